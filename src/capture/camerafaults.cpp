/*
 * Gives the operator-readable reasons a camera stops, decides when a running camera has gone
 * quiet, and lays deliberate faults over a real camera. FaultableSource wraps another FrameSource.
 * Its start() refuses when the camera is pulled or the requested size is refused; otherwise it
 * starts the wrapped camera with its own sink and ended callback. That sink drops pictures while
 * the camera is stalled and ends the camera as unplugged once it is pulled, and the ended news is
 * passed on at most once per start.
 */
#include "capture/camerafaults.h"

#include "capture/ffmpegerror.h"

#include <cerrno>

namespace {

constexpr int64_t silenceUs = 1'000'000;
// A camera takes a moment to start; the virtual one paints its lake first,
// which on a busy machine takes seconds.
constexpr int64_t firstPictureUs = 10'000'000;

} // namespace

QString CameraUnpluggedReason()
{
    return QStringLiteral("the camera was unplugged");
}

QString CameraReadFailedReason(int ffmpegError)
{
    // The driver says "No such device" when the cable is pulled.
    if (ffmpegError == AVERROR(ENODEV))
        return CameraUnpluggedReason();
    return QStringLiteral("the camera could not be read: %1").arg(FfmpegErrorText(ffmpegError));
}

std::optional<QString> CameraSilence(int64_t startedUs, int64_t lastPictureUs, int64_t nowUs)
{
    // A lastPictureUs of 0 means no picture has come yet. For example, a last picture at 5,000,000
    // µs and a check at 6,200,000 µs is 1.2 s of silence, which is more than a second.
    if (lastPictureUs > 0) {
        if (nowUs - lastPictureUs > silenceUs)
            return QStringLiteral("no picture came for more than a second");
        return std::nullopt;
    }
    // Before the first picture, the camera gets ten seconds from its start.
    if (nowUs - startedUs > firstPictureUs)
        return QStringLiteral("no picture came within ten seconds of starting the camera");
    return std::nullopt;
}

void CameraFaults::refuseSize(QSize size)
{
    std::lock_guard lock(mutex_);
    refused_ = size;
}

QSize CameraFaults::refusedSize() const
{
    std::lock_guard lock(mutex_);
    return refused_;
}

FaultableSource::FaultableSource(std::unique_ptr<FrameSource> camera, std::shared_ptr<CameraFaults> faults)
    : camera_(std::move(camera)), faults_(std::move(faults))
{
}

FaultableSource::~FaultableSource()
{
    camera_->stop(); // before the lambdas that point here can run again
}

std::expected<void, QString> FaultableSource::start(const Format& format, int rate, int input, Sink sink,
                                                    Ended ended)
{
    // Stopping first means the earlier sink and callback are not running when ended_ is reset.
    stop();
    if (faults_->pulled())
        return std::unexpected(CameraUnpluggedReason());
    if (const QSize refused = faults_->refusedSize(); refused.isValid() && refused == format.size)
        return std::unexpected(QStringLiteral("the camera refuses %1 x %2 pictures")
                                   .arg(refused.width())
                                   .arg(refused.height()));
    // Reset on every start, so each start can report its end once.
    ended_ = false;
    auto end = [this, ended](const QString& reason) {
        // exchange lets only the first caller pass, whether the camera reported the end or this
        // sink did.
        if (!ended_.exchange(true) && ended)
            ended(reason);
    };
    return camera_->start(
        format, rate, input,
        [this, sink = std::move(sink), end](CapturedFrame frame) {
            // Once the camera has ended, pictures still arriving are dropped.
            if (ended_)
                return;
            if (faults_->pulled())
                end(CameraUnpluggedReason());
            else if (!faults_->stalled())
                sink(std::move(frame));
        },
        end);
}

void FaultableSource::stop()
{
    camera_->stop();
}
