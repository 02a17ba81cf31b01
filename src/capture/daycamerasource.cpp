#include "capture/daycamerasource.h"

#include "capture/virtualcamerasource.h"

#include <QImage>

#include <chrono>
#include <cmath>
#include <cstring>

DayCameraSource::DayCameraSource(JumpDay day) : day_(std::move(day)) {}

DayCameraSource::~DayCameraSource()
{
    stop();
}

QList<FrameSource::Format> DayCameraSource::formats() const
{
    return VirtualCameraSource().formats();
}

QStringList DayCameraSource::inputs() const
{
    return {QStringLiteral("Shore camera")};
}

std::expected<void, QString> DayCameraSource::start(const Format& format, int rate, int, Sink sink, Ended ended)
{
    stop();
    if (!format.size.isValid() || rate <= 0)
        return std::unexpected(QStringLiteral("the virtual camera needs a picture size and a frame rate"));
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
    using Clock = std::chrono::steady_clock;
    const DayLake lake(day_, size);
    const auto period = std::chrono::duration<double>(1.0 / rate);
    const auto begin = Clock::now();
    int64_t tick = 0;
    while (!stop.stop_requested()) {
        auto due = begin + std::chrono::duration_cast<Clock::duration>(period * tick);
        std::this_thread::sleep_until(due);
        // A camera that falls behind skips the pictures it missed, as a real
        // one does; the recorder counts their slots as dropped.
        const auto now = Clock::now();
        if (now - due > period)
            tick = int64_t(std::chrono::duration<double>(now - begin) / period);
        const double seconds = double(tick) / rate;
        CapturedFrame frame;
        frame.timeUs = tick * 1000000 / rate;
        frame.picture.reset(av_frame_alloc());
        if (frame.picture) {
            frame.picture->format = AV_PIX_FMT_BGRA; // QImage::Format_RGB32 in memory
            frame.picture->width = size.width();
            frame.picture->height = size.height();
        }
        if (!frame.picture || av_frame_get_buffer(frame.picture.get(), 0) < 0) {
            if (ended)
                ended(QStringLiteral("the virtual camera ran out of memory"));
            return;
        }
        QImage picture(frame.picture->data[0], size.width(), size.height(), frame.picture->linesize[0],
                       QImage::Format_RGB32);
        const uchar* const buffer = picture.constBits();
        lake.render(std::fmod(seconds, day_.seconds), picture);
        if (picture.constBits() != buffer) // the renderer gave the picture a buffer of its own
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(frame.picture->data[0] + y * frame.picture->linesize[0], picture.constScanLine(y),
                            size_t(size.width()) * 4);
        sink(std::move(frame));
        ++tick;
    }
}

void DayCameraSource::stop()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}
