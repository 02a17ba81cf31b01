/*
 * Plays a generated day as a live camera. start() checks the request, then runs a jthread that
 * renders the day's lake through PaintFrames and hands each picture to the sink. stop() asks the
 * thread to stop and joins it, and both start() and the destructor call stop() first, so at most
 * one thread runs and none outlives day_.
 */
#include "capture/daycamerasource.h"

#include "capture/paintedframes.h"
#include "capture/virtualcamerasource.h"

#include <cmath>

DayCameraSource::DayCameraSource(JumpDay day) : day_(std::move(day)) {}

DayCameraSource::~DayCameraSource()
{
    stop();
}

QList<FrameSource::Format> DayCameraSource::formats() const
{
    // The formats are borrowed from a temporary VirtualCameraSource.
    return VirtualCameraSource().formats();
}

QStringList DayCameraSource::inputs() const
{
    return {QStringLiteral("Shore camera")};
}

std::expected<void, QString> DayCameraSource::start(const Format& format, int rate, int, Sink sink, Ended ended)
{
    // Stopping first means a second start() replaces the running thread instead of adding another.
    stop();
    if (!format.size.isValid() || rate <= 0)
        return std::unexpected(QStringLiteral("the virtual camera needs a picture size and a frame rate"));
    // The fmod in run() divides by the day's length, so the length must be positive; NaN is
    // refused too.
    if (!(day_.seconds > 0.0))
        return std::unexpected(QStringLiteral("the day to film is empty"));
    thread_ = std::jthread(
        [this, size = format.size, rate, sink = std::move(sink), ended = std::move(ended)](std::stop_token stop) {
            run(stop, size, rate, sink, ended);
        });
    return {};
}

void DayCameraSource::run(std::stop_token stop, QSize size, int rate, const Sink& sink, const Ended& ended) const
{
    const DayLake lake(day_, size);
    const auto painted = PaintFrames(
        stop, size, rate,
        [&](const PaintedTick& now, CapturedFrame& frame, QImage& picture) {
            frame.timeUs = now.tick * 1000000 / rate;
            // The picture's time wraps but timeUs keeps counting. On a 60 s day at 30 fps, tick
            // 1830 is stamped 61 s and shows the day at 1 s.
            lake.render(std::fmod(double(now.tick) / rate, day_.seconds), picture);
        },
        sink);
    // ended is called only when PaintFrames returns an error, and only if a callback was given.
    if (!painted && ended)
        ended(painted.error());
}

void DayCameraSource::stop()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}
