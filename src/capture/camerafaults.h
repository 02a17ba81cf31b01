#pragma once

#include "capture/framesource.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// Why a camera stopped sending pictures, as the operator reads it after
// "The camera stopped sending pictures".
QString CameraUnpluggedReason();
// A read the camera's driver refused, with FFmpeg's error number.
QString CameraReadFailedReason(int ffmpegError);

// A running camera that has gone quiet: no picture for more than a second
// since its last one, or none within ten seconds of starting (a camera
// takes a moment to start, never that long). Times are microseconds on one
// steady clock; lastPictureUs is 0 before the first picture. Returns the
// reason, or nothing while the camera is fine.
std::optional<QString> CameraSilence(int64_t startedUs, int64_t lastPictureUs, int64_t nowUs);

// Faults put on the connected camera on purpose, so a test or a rehearsal
// can see what the station does when a camera is pulled out or stops
// sending pictures in the middle of a jump. Shared between the capture
// control and the camera's thread.
class CameraFaults {
public:
    // The camera is pulled out: a running camera ends as an unplugged one
    // does, and none starts until it is plugged back in.
    void pull() { pulled_ = true; }
    void plugBackIn() { pulled_ = false; }
    bool pulled() const { return pulled_; }
    // Pictures stop coming while the camera seems to run.
    void stall(bool on) { stalled_ = on; }
    bool stalled() const { return stalled_; }
    // The camera refuses to start at this size (a USB port without the
    // bandwidth for it); an invalid size refuses none.
    void refuseSize(QSize size);
    QSize refusedSize() const;

private:
    std::atomic<bool> pulled_ = false;
    std::atomic<bool> stalled_ = false;
    mutable std::mutex mutex_;
    QSize refused_;
};

// A camera with CameraFaults laid over it; without any fault it is the
// camera itself.
class FaultableSource final : public FrameSource {
public:
    FaultableSource(std::unique_ptr<FrameSource> camera, std::shared_ptr<CameraFaults> faults);
    ~FaultableSource() override;

    QList<Format> formats() const override { return camera_->formats(); }
    QStringList inputs() const override { return camera_->inputs(); }
    std::expected<void, QString> start(const Format& format, int rate, int input, Sink sink,
                                       Ended ended = {}) override;
    void stop() override;
    bool running() const override { return camera_->running() && !ended_; }
    bool restartsScene() const override { return camera_->restartsScene(); }
    void restartScene() override { camera_->restartScene(); }

private:
    std::unique_ptr<FrameSource> camera_;
    std::shared_ptr<CameraFaults> faults_;
    std::atomic<bool> ended_ = false; // told once per start, from the camera's thread
};
