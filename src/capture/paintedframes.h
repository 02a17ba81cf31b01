#pragma once

#include "capture/framesource.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <stop_token>

// The frame loop of a camera whose pictures are painted (the virtual
// camera): a picture every 1 / rate seconds, painted straight into the frame
// that goes to the sink. A camera that falls behind skips the pictures it
// missed, as a real one does; the recorder counts their slots as dropped.
struct PaintedTick {
    std::int64_t tick = 0; // pictures since the loop began, skipped ones included
    std::chrono::steady_clock::time_point due;
};

// Paints one picture: sets the frame's time (and scene start) and draws into
// `picture`, which shows the frame's memory as QImage::Format_RGB32.
using FramePainter = std::function<void(const PaintedTick& tick, CapturedFrame& frame, QImage& picture)>;

// Runs until `stop`; fails with one sentence when the memory for a picture
// cannot be had.
std::expected<void, QString> PaintFrames(std::stop_token stop, QSize size, int rate, const FramePainter& paint,
                                         const FrameSource::Sink& sink);
