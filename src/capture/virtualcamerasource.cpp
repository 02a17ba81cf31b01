/*
 * Paints the virtual camera's lake on a thread of its own. start launches the thread at the chosen
 * size and rate, and passes the sink to PaintFrames. restartScene makes the next painted frame
 * begin the jump again. stop, also called by the destructor, ends the thread and joins it.
 */
#include "capture/virtualcamerasource.h"

#include "capture/lake/virtuallake.h"
#include "capture/paintedframes.h"

#include <chrono>
#include <cmath>
#include <optional>

namespace {
constexpr const char* pixelFormatName = "RGB32";
}

VirtualCameraSource::~VirtualCameraSource()
{
    stop();
}

QList<FrameSource::Format> VirtualCameraSource::formats() const
{
    QList<Format> formats;
    // Three sizes, each offered in RGB32 at 25, 30, 50 or 60 frames a second.
    for (const QSize size : {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080)})
        formats.append({size, QString::fromLatin1(pixelFormatName), {25, 30, 50, 60}});
    return formats;
}

QStringList VirtualCameraSource::inputs() const
{
    return {QStringLiteral("Shore camera")};
}

// The lake never fails by itself; `ended` tells only of memory running out.
std::expected<void, QString> VirtualCameraSource::start(const Format& format, int rate, int, Sink sink, Ended ended)
{
    // Stopping first means a second start never leaves two threads painting.
    stop();
    if (!format.size.isValid() || rate <= 0)
        return std::unexpected(QStringLiteral("the virtual camera needs a picture size and a frame rate"));
    thread_ = std::jthread(
        [this, size = format.size, rate, sink = std::move(sink), ended = std::move(ended)](std::stop_token stop) {
            run(stop, size, rate, sink, ended);
        });
    return {};
}

void VirtualCameraSource::run(std::stop_token stop, QSize size, int rate, const Sink& sink, const Ended& ended)
{
    const VirtualLake lake(size);
    std::optional<std::chrono::steady_clock::time_point> sceneStart;
    const auto painted = PaintFrames(
        stop, size, rate,
        [&](const PaintedTick& now, CapturedFrame& frame, QImage& picture) {
            // The scene clock starts at the first painted frame's due time.
            if (!sceneStart)
                sceneStart = now.due;
            // exchange clears the flag, so one restart request marks exactly one frame as a scene
            // start.
            if (restart_.exchange(false)) {
                sceneStart = now.due;
                frame.sceneStart = true;
            }
            frame.timeUs = std::chrono::duration_cast<std::chrono::microseconds>(now.due.time_since_epoch()).count();
            // The scene time wraps at repeatSeconds: 23.5 s after the scene start renders the lake
            // at 3.5 s.
            lake.render(std::fmod(std::chrono::duration<double>(now.due - *sceneStart).count(), repeatSeconds), picture);
        },
        sink);
    // ended is called only when painting fails, and only if it was given.
    if (!painted && ended)
        ended(painted.error());
}

void VirtualCameraSource::stop()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}
