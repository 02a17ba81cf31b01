/*
 * Paints a virtual camera's pictures on a fixed clock: each tick's due time is the loop's start
 * plus that many periods, so timing errors do not add up, and every picture is painted straight
 * into the memory of the frame the sink receives.
 */
#include "capture/paintedframes.h"

#include <cstring>
#include <thread>

std::expected<void, QString> PaintFrames(std::stop_token stop, QSize size, int rate, const FramePainter& paint,
                                         const FrameSource::Sink& sink)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(1.0 / rate);
    const auto begin = Clock::now();
    PaintedTick now;
    while (!stop.stop_requested()) {
        now.due = begin + std::chrono::duration_cast<Clock::duration>(period * now.tick);
        std::this_thread::sleep_until(now.due);
        // More than a period late, the loop jumps to the current slot instead of catching up: at
        // 25 a second (40 ms), waking at 210 ms for tick 2 gives tick 5, due at 200 ms.
        if (Clock::now() - now.due > period) {
            now.tick = std::int64_t(std::chrono::duration<double>(Clock::now() - begin) / period);
            now.due = begin + std::chrono::duration_cast<Clock::duration>(period * now.tick);
        }
        CapturedFrame frame;
        frame.picture.reset(av_frame_alloc());
        if (frame.picture) {
            frame.picture->format = AV_PIX_FMT_BGRA; // QImage::Format_RGB32 in memory
            frame.picture->width = size.width();
            frame.picture->height = size.height();
        }
        if (!frame.picture || av_frame_get_buffer(frame.picture.get(), 0) < 0)
            return std::unexpected(QStringLiteral("the virtual camera ran out of memory"));
        QImage picture(frame.picture->data[0], size.width(), size.height(), frame.picture->linesize[0],
                       QImage::Format_RGB32);
        const uchar* const buffer = picture.constBits();
        paint(now, frame, picture);
        // Rows are copied back at four bytes a pixel, since the sink gets the frame's memory, not
        // the QImage.
        if (picture.constBits() != buffer) // the painter gave the picture a buffer of its own
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(frame.picture->data[0] + y * frame.picture->linesize[0], picture.constScanLine(y),
                            size_t(size.width()) * 4);
        sink(std::move(frame));
        ++now.tick;
    }
    return {};
}
