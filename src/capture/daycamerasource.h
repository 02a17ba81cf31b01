#pragma once

#include "capture/framesource.h"
#include "capture/lake/jumpday.h"

#include <stop_token>
#include <thread>

// A generated day of jumps as a live camera: "Rampscope Virtual Camera"
// filming a day (see JumpDay) in real time from its start, for rehearsing
// and testing hands-free capture. Unlike the documented course it does not
// start over when a recording starts; at the day's end it begins again.
//
// A picture's time is the day's: timeUs is the microseconds since the day
// began (plus the day's length for every time it has begun again).
class DayCameraSource final : public FrameSource {
public:
    explicit DayCameraSource(JumpDay day);
    ~DayCameraSource() override;

    // The virtual camera's sizes, colour format and rates.
    QList<Format> formats() const override;
    QStringList inputs() const override;
    std::expected<void, QString> start(const Format& format, int rate, int input, Sink sink,
                                       Ended ended = {}) override;
    void stop() override;
    bool running() const override { return thread_.joinable(); }

private:
    void run(std::stop_token stop, QSize size, int rate, const Sink& sink, const Ended& ended) const;

    JumpDay day_;
    std::jthread thread_; // last: started once everything it uses exists
};
