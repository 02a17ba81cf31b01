#pragma once

#include "grid/gridrecord.h"
#include "vision/viewcheck.h"

#include <QString>

#include <functional>
#include <thread>

// The view check of a recording on a thread of its own, beside the search
// for the jump, so the screen stays usable. The answer goes to `done` on
// that thread, once; a recording that cannot be read answers NotChecked
// with the reason. Destroying the check stops it at the next frame it reads
// and waits for the thread; a check stopped so answers nothing.
class BackgroundViewCheck {
public:
    BackgroundViewCheck(QString videoPath, GridRecord grid, std::function<void(ViewCheck)> done);
    ~BackgroundViewCheck() = default;

    BackgroundViewCheck(const BackgroundViewCheck&) = delete;
    BackgroundViewCheck& operator=(const BackgroundViewCheck&) = delete;

private:
    std::jthread m_thread; // last: started once everything it uses exists, joined first
};
