#pragma once

#include "grid/gridrecord.h"
#include "vision/jumpfinder.h"

#include <QString>

#include <expected>
#include <functional>
#include <thread>

// FindJump on a thread of its own, so the screen showing the recording stays
// usable while the station looks for the jump. The answer (the proposal, or
// the sentence saying why there is none) goes to `done` on that thread,
// once. Destroying the finder stops the search at the next frame it reads
// and waits for the thread; a search stopped so answers nothing.
class BackgroundJumpFinder {
public:
    using Answer = std::expected<JumpProposal, QString>;

    BackgroundJumpFinder(QString videoPath, GridRecord grid, std::function<void(Answer)> done);
    ~BackgroundJumpFinder() = default;

    BackgroundJumpFinder(const BackgroundJumpFinder&) = delete;
    BackgroundJumpFinder& operator=(const BackgroundJumpFinder&) = delete;

    const QString& videoPath() const { return m_videoPath; }

private:
    QString m_videoPath;
    std::jthread m_thread; // last: started once everything it uses exists, joined first
};
