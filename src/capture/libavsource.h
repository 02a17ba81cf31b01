#pragma once

#include "capture/framesource.h"

#include <QByteArray>

#include <atomic>
#include <stop_token>
#include <thread>

// A camera read through FFmpeg's device layer: a Video4Linux2 device, or an
// FFmpeg test source ("lavfi") for trying the recorder without a camera.
// JPEG pictures are handed over as they came; any other format decoded.
// The device is read without blocking, so a camera that stops sending never
// holds up stop(); a read the driver refuses (the cable pulled out) or the
// end of a test source ends the camera, with the reason.
class LibavSource final : public FrameSource {
public:
    // `deviceFormat` is FFmpeg's name of the device layer ("video4linux2",
    // "lavfi"); `url` names the device or the test source. A source that
    // does not run in real time by itself (lavfi) is paced to its timestamps.
    LibavSource(QByteArray deviceFormat, QByteArray url, QList<Format> formats, QStringList inputs);
    ~LibavSource() override;

    QList<Format> formats() const override { return formats_; }
    QStringList inputs() const override { return inputs_; }
    std::expected<void, QString> start(const Format& format, int rate, int input, Sink sink,
                                       Ended ended = {}) override;
    void stop() override;
    bool running() const override { return thread_.joinable() && !ended_; }

private:
    void run(std::stop_token stop, struct AVFormatContext* input, const Sink& sink, const Ended& ended);

    QByteArray deviceFormat_;
    QByteArray url_;
    QList<Format> formats_;
    QStringList inputs_;
    std::atomic<bool> ended_ = false;
    std::jthread thread_; // last: started once everything it uses exists
};
