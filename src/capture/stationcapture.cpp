/*
 * Drives a camera found through a camera finder (V4L2 by default) and an optional sound input for
 * the station. It follows devices as they appear and disappear, runs the camera for the preview,
 * single pictures and AVI recordings, and reports through Qt signals. The camera's thread calls
 * the sink built in runCamera, which writes into the shared Feed under its mutex and wakes this
 * object with the queued workWaiting signal; takeWork then acts on this object's own thread.
 * Generation counters for the camera and the recording let takeWork ignore end notices from a
 * camera or recording that has already been replaced. Pictures that arrive before a recording wait
 * in the pre-roll buffer and reach the recorder ahead of its first frame.
 */
#include "capture/stationcapture.h"

#include "capture/camerafaults.h"
#include "capture/framewatch.h"
#include "capture/prerollbuffer.h"
#include "capture/previewpicture.h"


#include <atomic>
#include <mutex>

namespace {

// This is how often watchCamera asks CameraSilence whether the running camera has gone quiet.
constexpr int cameraWatchMs = 200;

CaptureResult Fail(uint32_t code, const QString& description)
{
    return std::unexpected(CaptureFailure{code, description});
}

CaptureResult NotConnected()
{
    return Fail(CaptureFailure::notConnected, QStringLiteral("No capture device is connected"));
}

CaptureResult Busy()
{
    return Fail(CaptureFailure::busy, QStringLiteral("A recording is under way"));
}

QString SizeName(QSize size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// Follows a device list to what is found now, telling each change: the
// devices gone first, from the end, so each index is the one the list had;
// then the new ones at their places.
template <typename Device, typename Removed, typename Added>
void FollowDevices(QList<Device>& devices, const QList<Device>& now, Removed removed, Added added)
{
    // Removal walks from the end, so takeAt(i) never shifts entries that have not been looked at
    // yet. Example: with devices [A,B,C] and now [A,C,D], B is removed at index 1, giving [A,C]; A
    // and C then match at 0 and 1, and D is added at 2.
    for (qsizetype i = devices.size() - 1; i >= 0; --i) {
        if (now.contains(devices[i]))
            continue;
        const Device gone = devices.takeAt(i);
        removed(int(i), gone);
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (i < devices.size() && now[i] == devices[i])
            continue;
        devices.insert(i, now[i]);
        added(int(i), now[i]);
    }
}

} // namespace

// What the other threads and this object's thread share. The camera's
// thread converts and hands over outside the lock, so the screen never
// waits for a picture to be decoded or a pre-roll to be gathered.
struct StationCapture::Feed {
    std::mutex mutex;
    // This is set only while a recording runs; the sink reads it to decide whether a picture is
    // recorded or goes to the pre-roll.
    std::shared_ptr<AviRecorder> recorder;
    bool waitingForSceneStart = false; // the recording begins with the scene
    bool prerollDue = false;           // the recording's first picture has not come yet
    // Set by setPreview. Together with previewTaken, it keeps at most one converted preview
    // picture waiting for takeWork.
    bool previewWanted = false;
    bool previewTaken = true; // the screen has taken the last preview picture
    QImage preview;
    // pictureWanted asks for the next picture. pictureReady tells takeWork that the picture is
    // waiting in picture, which may be null if conversion failed.
    bool pictureWanted = false;
    bool pictureReady = false;
    QImage picture;
    int cameraEnded = 0;    // the generation of a camera that ended by itself
    QString cameraEndedReason;
    int recordingEnded = 0; // the generation of a recording that ended by itself
    QString soundEndedReason;
    int64_t firstFrameUs = -1; // the station time of the recording's frame 0

    // This is atomic because the sink writes it outside the lock while watchCamera reads it on
    // this object's thread.
    std::atomic<int64_t> lastPictureUs = 0; // 0 until the camera's first picture
    std::shared_ptr<FrameWatch> watch; // sees every picture, whatever else takes it
    PrerollBuffer preroll;    // pictures of the seconds before a recording; locks itself
    PreviewPicture converter; // camera thread only
};

// The default constructor uses the system camera finder, watches /dev for cameras and /dev/snd for
// sound. The empty sound finder falls back to the system's sound inputs.
StationCapture::StationCapture(QObject* parent)
    : StationCapture([] { return FindV4l2Devices(); }, QStringLiteral("/dev"), {}, QStringLiteral("/dev/snd"),
                     parent)
{
}

StationCapture::StationCapture(CameraFinder findCameras, const QString& deviceDirectory, SoundFinder findSound,
                               const QString& soundDirectory, QObject* parent)
    : CaptureDevice(parent)
    , findCameras_(std::move(findCameras))
    , findSound_(findSound ? std::move(findSound) : SoundFinder(&StationCapture::SystemSoundInputs))
    , soundDirectory_(soundDirectory)
    , faults_(std::make_shared<CameraFaults>())
    , feed_(std::make_shared<Feed>())
    , otherFaults_{std::make_shared<CameraFaults>(), std::make_shared<CameraFaults>()}
{
    cameras_ = StationCameras(findCameras_());
    soundInputs_ = findSound_();
    // An empty directory is not watched, so a caller can turn off following either kind of device.
    for (const QString& directory : {deviceDirectory, soundDirectory})
        if (!directory.isEmpty())
            deviceWatcher_.addPath(directory);
    // Every change rescans the sound inputs; the cameras are rescanned only for changes outside
    // the sound directory.
    connect(&deviceWatcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& directory) {
        // A sound card's nodes appear in /dev too when its folder is new.
        if (directory != soundDirectory_)
            rescanCameras();
        rescanSound();
    });
    // The connection is queued so takeWork always runs on this object's thread, whichever thread
    // emitted workWaiting.
    connect(this, &StationCapture::workWaiting, this, &StationCapture::takeWork, Qt::QueuedConnection);
    statisticsTimer_.setInterval(500);
    connect(&statisticsTimer_, &QTimer::timeout, this, [this] {
        const CaptureStatistics s = statistics();
        Q_EMIT statusChanged(statisticsStatus, QStringLiteral("Recording: %1 frames captured, %2 dropped")
                                                   .arg(s.framesCaptured)
                                                   .arg(s.framesDropped));
    });
    cameraWatch_.setInterval(cameraWatchMs);
    connect(&cameraWatch_, &QTimer::timeout, this, &StationCapture::watchCamera);
}

StationCapture::~StationCapture()
{
    // The recording ends first, so the recorder is stopped before the camera that feeds it.
    if (recorder_)
        endRecording(false);
    if (source_)
        source_->stop();
}

QStringList StationCapture::videoDevices() const
{
    QStringList names;
    for (const StationCamera& camera : cameras_)
        names.append(camera.name);
    return names;
}

QStringList StationCapture::videoDevicePaths() const
{
    QStringList paths;
    for (const StationCamera& camera : cameras_)
        paths.append(camera.path);
    return paths;
}

void StationCapture::setVideoDeviceIndex(int index)
{
    // An out-of-range index is ignored. Only connectDevice actually opens a camera.
    if (index >= 0 && index < cameras_.size())
        deviceIndex_ = index;
}

void StationCapture::rescanCameras()
{
    FollowDevices(
        cameras_, StationCameras(findCameras_()),
        [this](int index, const StationCamera& gone) {
            if (connectedIndex_ == index) {
                connectedIndex_ = -1; // its formats went with it
                cameraFailed(CameraUnpluggedReason());
            } else if (connectedIndex_ > index) {
                --connectedIndex_;
            }
            // The chosen index is clamped to the last camera (−1 when none are left) or moves down
            // with a removal before it. Example: with three cameras and deviceIndex_ 2, removing
            // index 2 leaves two cameras and deviceIndex_ 1.
            if (deviceIndex_ >= cameras_.size())
                deviceIndex_ = int(cameras_.size()) - 1;
            else if (deviceIndex_ > index)
                --deviceIndex_;
            Q_EMIT deviceChanged(Category::Video, Change::Removed, index, gone.name);
        },
        [this](int index, const StationCamera& added) {
            // An addition at or before the connected camera moves that camera one along, so the
            // index still names the same camera; −1 stays −1 because index is never negative.
            if (connectedIndex_ >= index)
                ++connectedIndex_;
            Q_EMIT deviceChanged(Category::Video, Change::Added, index, added.name);
        });
}

void StationCapture::rescanSound()
{
    FollowDevices(
        soundInputs_, findSound_(),
        [this](int index, const SoundInput& gone) {
            if (audioDeviceIndex_ == index)
                audioDeviceIndex_ = -1; // "None": no recording waits for a card that has gone
            else if (audioDeviceIndex_ > index)
                --audioDeviceIndex_;
            Q_EMIT deviceChanged(Category::Audio, Change::Removed, index, gone.name);
        },
        [this](int index, const SoundInput& added) {
            // The same rule as for cameras: the chosen card keeps its index across insertions
            // before it.
            if (audioDeviceIndex_ >= index)
                ++audioDeviceIndex_;
            Q_EMIT deviceChanged(Category::Audio, Change::Added, index, added.name);
        });
}

CaptureResult StationCapture::connectDevice(int index)
{
    if (index < 0 || index >= cameras_.size())
        return Fail(CaptureFailure::notAvailable, QStringLiteral("There is no capture device %1").arg(index));
    if (recorder_)
        return Busy();
    // The previous camera is disconnected first, so only one source runs at a time.
    disconnectDevice();
    const StationCamera& camera = cameras_[index];
    source_ = openCamera(index, faults_);
    deviceIndex_ = index;
    connectedIndex_ = index;
    sizes_.clear();
    pixelFormats_.clear();
    // The distinct sizes and pixel formats are collected in the order the camera lists its
    // formats; resolutionIndex_ and colourFormatIndex_ index these lists.
    for (const FrameSource::Format& format : camera.formats) {
        if (!sizes_.contains(format.size))
            sizes_.append(format.size);
        if (!pixelFormats_.contains(format.pixelFormat))
            pixelFormats_.append(format.pixelFormat);
    }
    // A camera starts at 1280 x 720 when it offers it, else at its first size.
    resolutionIndex_ = sizes_.isEmpty() ? -1 : std::max(0, int(sizes_.indexOf(QSize(1280, 720))));
    colourFormatIndex_ = pixelFormats_.isEmpty() ? -1 : 0;
    inputIndex_ = 0;
    Q_EMIT connectionChanged(true);
    return {};
}

void StationCapture::disconnectDevice()
{
    if (recorder_)
        endRecording(false);
    // This is noted before the reset, so connectionChanged(false) is told only when a camera was
    // in fact connected.
    const bool wasConnected = source_ != nullptr;
    runOtherGrids(false);
    if (source_)
        source_->stop();
    source_.reset();
    // The generation is bumped so that an end notice from the stopped camera still in the queue is
    // ignored by takeWork.
    ++cameraGeneration_;
    cameraWatch_.stop();
    // A waiting picture is withdrawn from the sink first, then finished with a null image so the
    // wait ends.
    if (pendingPicture_) {
        {
            std::lock_guard lock(feed_->mutex);
            feed_->pictureWanted = false;
        }
        finishPicture({});
    }
    // Passing false turns the pre-roll off (zero seconds), as no camera runs.
    resetPreroll(false);
    connectedIndex_ = -1;
    preview_ = false;
    {
        std::lock_guard lock(feed_->mutex);
        feed_->previewWanted = false;
    }
    sizes_.clear();
    pixelFormats_.clear();
    resolutionIndex_ = colourFormatIndex_ = -1;
    if (wasConnected)
        Q_EMIT connectionChanged(false);
}

QStringList StationCapture::resolutions() const
{
    QStringList names;
    for (const QSize size : sizes_)
        names.append(SizeName(size));
    return names;
}

QStringList StationCapture::colourFormats() const
{
    return pixelFormats_;
}

QStringList StationCapture::inputs() const
{
    return source_ ? source_->inputs() : QStringList();
}

// The checks run in order: not connected, then an index out of range, then a recording under way.
// Only then is the index stored and a running camera restarted; a stopped camera simply uses the
// new index when it next starts.
CaptureResult StationCapture::chooseFormat(int& chosen, int index, qsizetype offered, const QString& what)
{
    if (!source_)
        return NotConnected();
    if (index < 0 || index >= offered)
        return Fail(CaptureFailure::notAvailable, QStringLiteral("The camera has no %1 %2").arg(what).arg(index));
    if (recorder_)
        return Busy();
    const int previous = std::exchange(chosen, index);
    const bool running = source_->running();
    CaptureResult restarted = restartCamera();
    if (!restarted) {
        // The camera runs on as it was, or is told stopped when it cannot.
        chosen = previous;
        if (running)
            if (const CaptureResult again = runCamera(true); !again)
                cameraFailed(again.error().description);
    }
    return restarted;
}

CaptureResult StationCapture::setResolutionIndex(int index)
{
    const int before = resolutionIndex_;
    CaptureResult chosen = chooseFormat(resolutionIndex_, index, sizes_.size(), QStringLiteral("resolution"));
    // resolutionChanged is told only when the index really changed; a refused or failed choice
    // restores the old one.
    if (resolutionIndex_ != before)
        Q_EMIT resolutionChanged();
    return chosen;
}

CaptureResult StationCapture::setColourFormatIndex(int index)
{
    return chooseFormat(colourFormatIndex_, index, pixelFormats_.size(), QStringLiteral("colour format"));
}

CaptureResult StationCapture::setInputIndex(int index)
{
    return chooseFormat(inputIndex_, index, source_ ? source_->inputs().size() : 0, QStringLiteral("input"));
}

CaptureResult StationCapture::setChannel(int)
{
    return Fail(CaptureFailure::notAvailable, QStringLiteral("The camera has no tuner"));
}

CaptureResult StationCapture::showVideoDialog()
{
    return Fail(CaptureFailure::notAvailable, QStringLiteral("The camera has no settings dialog of its own"));
}

void StationCapture::setFrameRate(int framesPerSecond)
{
    // A rate of zero or below, or the current rate, is ignored. During a recording the new rate is
    // only stored and applies at the next start of the camera.
    if (framesPerSecond <= 0 || framesPerSecond == frameRate_)
        return;
    frameRate_ = framesPerSecond;
    if (source_ && !recorder_)
        if (const CaptureResult restarted = restartCamera(); !restarted)
            cameraFailed(restarted.error().description);
}

void StationCapture::setTimeLimit(int seconds)
{
    timeLimit_ = std::max(0, seconds);
}

QStringList StationCapture::videoCompressors() const
{
    return {QStringLiteral("MJPEG")};
}

CaptureResult StationCapture::setVideoCompressor(int index)
{
    // Only index 0, MJPEG, exists.
    if (index != 0)
        return Fail(CaptureFailure::notAvailable, QStringLiteral("There is no compressor %1").arg(index));
    compressorIndex_ = index;
    return {};
}

CaptureResult StationCapture::setAudioCompressor(int)
{
    return Fail(CaptureFailure::notAvailable, QStringLiteral("Sound is not recorded on this station"));
}

int StationCapture::addEffect(const QString&, const QString&)
{
    return -1;
}

CaptureResult StationCapture::setEffect(int)
{
    return Fail(CaptureFailure::notAvailable, QStringLiteral("There are no video effects on this station"));
}

FrameSource::Format StationCapture::chosenFormat() const
{
    // This needs a connected camera. A −1 index gives a default QSize or an empty string through
    // value().
    return ChooseFormat(cameras_[connectedIndex_].formats, sizes_.value(resolutionIndex_),
                        pixelFormats_.value(colourFormatIndex_));
}

CaptureResult StationCapture::runCamera(bool wanted)
{
    if (!source_)
        return NotConnected();
    // Stopping bumps the generation, halts the silence watch and empties the pre-roll, so nothing
    // from this run is acted on later.
    if (!wanted) {
        runOtherGrids(false);
        source_->stop();
        ++cameraGeneration_;
        cameraWatch_.stop();
        resetPreroll(false);
        return {};
    }
    if (source_->running())
        return {};
    // The ended handler keeps this generation, so its notice counts only while this run is still
    // the current one.
    const int generation = ++cameraGeneration_;
    // The camera's thread reaches this object only through workWaiting,
    // whose queued calls Qt drops once the object is gone; it keeps the
    // feed alive while it hands a picture over.
    std::weak_ptr<Feed> weakFeed = feed_;
    // The sink runs on the camera's thread. It touches this object only to emit workWaiting, and
    // it reaches the feed through a weak pointer.
    auto sink = [this, weakFeed](CapturedFrame frame) {
        const std::shared_ptr<Feed> feed = weakFeed.lock();
        if (!feed)
            return;
        // Every picture is stamped first, even one nothing takes, so watchCamera sees that the
        // camera is alive.
        feed->lastPictureUs = SoundSource::SteadyNowUs();
        bool forPreview = false;
        bool forPicture = false;
        bool takePreroll = false;
        std::shared_ptr<AviRecorder> recorder;
        std::shared_ptr<FrameWatch> watch;
        {
            std::lock_guard lock(feed->mutex);
            // A new preview is converted only once the screen has taken the last one.
            forPreview = feed->previewWanted && feed->previewTaken;
            forPicture = feed->pictureWanted;
            watch = feed->watch;
            // Until the recording's first picture, pictures go to the
            // pre-roll: the virtual camera's pictures before its scene
            // starts over show the lake as the preview did, and come first
            // in the file.
            if (feed->recorder && !(feed->waitingForSceneStart && !frame.sceneStart)) {
                recorder = feed->recorder;
                feed->waitingForSceneStart = false;
                // prerollDue is exchanged, so only the recording's first picture takes the
                // pre-roll.
                takePreroll = std::exchange(feed->prerollDue, false);
            }
        }
        if (watch)
            watch->offer(frame);
        if (forPreview || forPicture) {
            // Conversion happens outside the lock; the wishes are checked again afterwards, since
            // setPreview or disconnectDevice may have withdrawn them meanwhile.
            QImage image = feed->converter.toImage(frame);
            bool handed = false;
            {
                std::lock_guard lock(feed->mutex);
                if (forPicture && feed->pictureWanted) {
                    feed->picture = image;
                    feed->pictureWanted = false;
                    feed->pictureReady = handed = true;
                }
                // A picture that failed to convert is not shown as a preview, but it still answers
                // a picture request.
                if (forPreview && feed->previewWanted && !image.isNull()) {
                    feed->preview = std::move(image);
                    feed->previewTaken = false;
                    handed = true;
                }
            }
            // One signal is enough when both a preview and a picture were handed over.
            if (handed)
                Q_EMIT workWaiting(QPrivateSignal());
        }
        if (!recorder) {
            feed->preroll.add(std::move(frame));
            return;
        }
        if (takePreroll) {
            std::vector<CapturedFrame> before = feed->preroll.take(frame.timeUs);
            {
                std::lock_guard lock(feed->mutex);
                // Frame 0 of the recording is the earliest pre-roll picture, or this picture when
                // the pre-roll is empty.
                feed->firstFrameUs = before.empty() ? frame.stationUs : before.front().stationUs;
            }
            // The pre-roll goes in before the first recorded picture, so the file keeps the
            // pictures in time order.
            recorder->submitPreroll(std::move(before));
        }
        recorder->submit(std::move(frame));
    };
    auto ended = [this, weakFeed, generation](const QString& reason) {
        const std::shared_ptr<Feed> feed = weakFeed.lock();
        if (!feed)
            return;
        {
            std::lock_guard lock(feed->mutex);
            feed->cameraEnded = generation;
            feed->cameraEndedReason = reason;
        }
        Q_EMIT workWaiting(QPrivateSignal());
    };
    // The pre-roll is set up before the camera starts, so its first pictures are kept.
    // lastPictureUs is set to 0 so that silence is counted from cameraStartedUs_.
    resetPreroll(true);
    feed_->lastPictureUs = 0;
    cameraStartedUs_ = SoundSource::SteadyNowUs();
    if (auto started = source_->start(chosenFormat(), frameRate_, inputIndex_, sink, ended); !started) {
        resetPreroll(false);
        return Fail(CaptureFailure::cameraRefused, started.error());
    }
    cameraWatch_.start();
    runOtherGrids(true);
    return {};
}

CaptureResult StationCapture::restartCamera()
{
    // A stopped camera is not restarted; it takes the new settings when it next runs.
    if (!source_ || !source_->running())
        return {};
    if (recorder_)
        return Busy();
    source_->stop();
    return runCamera(true);
}

void StationCapture::watchCamera()
{
    if (!source_ || !source_->running())
        return; // stopped, or it told its end itself
    // CameraSilence is given when the camera started, when its last picture came (0 if none yet)
    // and the time now.
    if (auto silent = CameraSilence(cameraStartedUs_, feed_->lastPictureUs, SoundSource::SteadyNowUs()))
        cameraFailed(*silent);
}

// Everything is taken under a single lock and acted on outside it: endRecording and
// disconnectDevice lock feed_->mutex themselves, and std::mutex cannot be locked twice.
void StationCapture::takeWork()
{
    QImage preview;
    QImage picture;
    bool pictureReady = false;
    QString cameraEnded;
    bool recordingEnded = false;
    QString soundEnded;
    {
        std::lock_guard lock(feed_->mutex);
        if (!feed_->previewTaken) {
            preview = std::move(feed_->preview);
            feed_->preview = QImage();
            feed_->previewTaken = true;
        }
        if (std::exchange(feed_->pictureReady, false)) {
            pictureReady = true;
            picture = std::move(feed_->picture);
            feed_->picture = QImage();
        }
        // Either way the notice is cleared; a notice from an older camera generation is dropped.
        if (std::exchange(feed_->cameraEnded, 0) == cameraGeneration_)
            cameraEnded = feed_->cameraEndedReason;
        recordingEnded = std::exchange(feed_->recordingEnded, 0) == recordingGeneration_;
        soundEnded = std::exchange(feed_->soundEndedReason, QString());
    }
    // A preview that arrives after the preview was turned off is dropped.
    if (!preview.isNull() && preview_)
        Q_EMIT previewFrame(preview);
    if (pictureReady)
        finishPicture(std::move(picture));
    if (recordingEnded && recorder_)
        endRecording(true);
    if (!soundEnded.isEmpty())
        Q_EMIT statusChanged(0, soundEnded);
    // The camera's end is handled last, because cameraFailed disconnects the camera.
    if (!cameraEnded.isEmpty() && source_)
        cameraFailed(cameraEnded);
}

void StationCapture::cameraFailed(const QString& reason)
{
    if (!source_)
        return;
    // The source stops first, so no more pictures reach the recorder. endRecording is given the
    // reason, so it leaves the camera alone and words its message for the camera. disconnectDevice
    // then finds no recording left.
    source_->stop();
    ++cameraGeneration_;
    cameraWatch_.stop();
    if (recorder_)
        endRecording(false, reason);
    disconnectDevice();
    // Told from the event loop, after the camera has gone: whoever listens
    // may show a message without this object being half way through a change.
    QMetaObject::invokeMethod(this, [this, reason] { Q_EMIT cameraStopped(reason); }, Qt::QueuedConnection);
}

CaptureResult StationCapture::setPreview(bool on)
{
    if (on && !source_)
        return NotConnected();
    {
        std::lock_guard lock(feed_->mutex);
        feed_->previewWanted = on;
        // Setting previewTaken and clearing preview drops any preview picture that is still
        // waiting.
        feed_->previewTaken = true;
        feed_->preview = QImage();
    }
    preview_ = on;
    if (!source_)
        return {};
    // The camera keeps running while a preview, a recording or a picture needs it.
    return runCamera(on || recorder_ || pendingPicture_);
}

CaptureResult StationCapture::captureFrame(const FrameCaptureOptions& options)
{
    if (!source_)
        return NotConnected();
    if (pendingPicture_)
        return Fail(CaptureFailure::busy, QStringLiteral("A picture is being taken"));
    const bool wasRunning = source_->running();
    // The camera is started before the wish is set, so a refusing camera leaves no picture
    // waiting.
    if (auto running = runCamera(true); !running)
        return running;
    {
        std::lock_guard lock(feed_->mutex);
        feed_->pictureWanted = true;
        feed_->pictureReady = false;
        feed_->picture = QImage();
    }
    // The next picture is the one; a camera that sends none is found by
    // the camera watch, which ends the wait.
    pendingPicture_ = PendingPicture{options, !wasRunning};
    return {};
}

CaptureResult StationCapture::startStream(const QString& aviFile)
{
    if (!source_)
        return NotConnected();
    if (recorder_)
        return Busy();
    // The recording takes the chosen resolution and the current rate and time limit.
    const QSize size = sizes_.value(resolutionIndex_);
    AviRecorder::Settings settings{aviFile, size.width(), size.height(), frameRate_, timeLimit_, 3, {}};
    // Sound goes to the recorder once it runs; a sound input that cannot be
    // opened leaves a recording of pictures, and the operator is told.
    std::unique_ptr<SoundSource> sound;
    std::weak_ptr<Feed> weakFeed = feed_;
    // −1, or an index past the list, means no sound is recorded.
    if (audioDeviceIndex_ >= 0 && audioDeviceIndex_ < soundInputs_.size()) {
        const SoundInput& input = soundInputs_[audioDeviceIndex_];
        // The sound starts before the recorder exists. Its blocks are dropped until startStream
        // hands the recorder to the feed.
        auto started = SoundSource::start(
            input.layer, input.url, audioFormat_,
            [weakFeed](SoundBlock block) {
                const std::shared_ptr<Feed> feed = weakFeed.lock();
                if (!feed)
                    return;
                std::shared_ptr<AviRecorder> recorder;
                {
                    std::lock_guard lock(feed->mutex);
                    recorder = feed->recorder;
                }
                if (recorder)
                    recorder->submitSound(std::move(block));
            },
            // Told in the status line: a box would stand between the
            // operator and Contact while the pictures go on.
            [this, weakFeed, name = input.name](const QString& reason) {
                if (const std::shared_ptr<Feed> feed = weakFeed.lock()) {
                    {
                        std::lock_guard lock(feed->mutex);
                        feed->soundEndedReason =
                            QStringLiteral("The sound input %1 stopped (%2); the recording goes on without sound")
                                .arg(name, reason);
                    }
                    Q_EMIT workWaiting(QPrivateSignal());
                }
            });
        // The recorder is told of sound only when a sound input actually opened.
        if (started) {
            sound = std::move(*started);
            settings.sound = audioFormat_;
        } else {
            Q_EMIT warning(QStringLiteral("The sound input %1 cannot be used (%2); the recording holds pictures only")
                               .arg(input.name, started.error()));
        }
    }
    auto recorder = AviRecorder::start(settings);
    // On failure the local sound source goes out of scope, and its destructor stops its thread.
    if (!recorder)
        return Fail(CaptureFailure::fileFailed, recorder.error() + QStringLiteral(": ") + aviFile);
    recorder_ = std::move(*recorder);
    sound_ = std::move(sound);
    recordingPath_ = aviFile;
    // takeWork ends a recording on its ended notice only while this generation is current.
    const int generation = ++recordingGeneration_;
    recorder_->setEndedHandler([this, weakFeed, generation] {
        if (const std::shared_ptr<Feed> feed = weakFeed.lock()) {
            {
                std::lock_guard lock(feed->mutex);
                feed->recordingEnded = generation;
            }
            Q_EMIT workWaiting(QPrivateSignal());
        }
    });
    // The virtual camera's jump starts over with the recording's first frame.
    const bool sceneStarts = source_->restartsScene();
    {
        // These are set together under the lock, so the sink sees the whole start of the recording
        // at once.
        std::lock_guard lock(feed_->mutex);
        feed_->recorder = recorder_;
        feed_->waitingForSceneStart = sceneStarts;
        feed_->prerollDue = true;
        feed_->firstFrameUs = -1;
    }
    lastPrerollFrames_ = 0;
    // A camera that is already running returns at once. One that cannot start takes the new
    // recording down with it.
    if (auto running = runCamera(true); !running) {
        endRecording(false);
        return running;
    }
    // The scene restarts only after the recorder waits for it, so its first picture is the
    // recording's first frame.
    if (sceneStarts)
        source_->restartScene();
    recordOtherGrids(aviFile);
    statisticsTimer_.start();
    Q_EMIT statusChanged(0, QStringLiteral("Recording to ") + aviFile);
    return {};
}

void StationCapture::stopStream()
{
    if (recorder_)
        endRecording(false);
}

void StationCapture::endRecording(bool byItself, const QString& cameraReason)
{
    if (!recorder_)
        return;
    // The generation is bumped first, so an ended notice from this recorder that is still queued
    // is ignored.
    ++recordingGeneration_;
    {
        // The recorder leaves the feed before it stops, so the sink submits nothing to a stopped
        // recorder.
        std::lock_guard lock(feed_->mutex);
        feed_->recorder.reset();
        feed_->waitingForSceneStart = false;
        feed_->prerollDue = false;
    }
    // The sound source is destroyed before the recorder stops; its destructor returns only once no
    // block reaches the sink.
    sound_.reset();
    const AviRecorder::Statistics figures = recorder_->stop();
    lastPrerollFrames_ = recorder_->prerollFrames();
    const QString failure = recorder_->failure();
    recorder_.reset();
    // This stays −1 if the recording never got its first picture.
    int64_t firstFrameUs = -1;
    {
        std::lock_guard lock(feed_->mutex);
        firstFrameUs = feed_->firstFrameUs;
    }
    endOtherGrids({recordingPath_, figures, firstFrameUs, failure, cameraReason});
    statisticsTimer_.stop();
    lastStatistics_ = {figures.framesCaptured, figures.framesDropped, figures.samples, figures.timeMs};
    // The camera is stopped unless a preview or a picture still needs it. After a camera failure,
    // cameraFailed deals with the camera itself.
    if (source_ && !preview_ && !pendingPicture_ && cameraReason.isEmpty())
        (void)runCamera(false);
    resetPreroll(source_ && source_->running()); // a length changed while recording applies now
    QString text = QStringLiteral("Recording ended: %1 frames captured, %2 dropped")
                       .arg(figures.framesCaptured)
                       .arg(figures.framesDropped);
    if (!cameraReason.isEmpty())
        text = QStringLiteral("Recording stopped: the camera stopped sending pictures (%1); the %2 frames "
                              "captured are kept in %3")
                   .arg(cameraReason)
                   .arg(figures.framesCaptured)
                   .arg(recordingPath_);
    else if (!failure.isEmpty())
        text = QStringLiteral("Recording stopped (%1); the %2 frames captured are kept in %3")
                   .arg(failure)
                   .arg(figures.framesCaptured)
                   .arg(recordingPath_);
    Q_EMIT statusChanged(byItself ? streamEndedStatus : statisticsStatus, text);
    // Only a failure of the recording is raised as a warning; a camera failure is told through
    // cameraStopped.
    if (!failure.isEmpty() && cameraReason.isEmpty())
        Q_EMIT warning(text);
}

CaptureStatistics StationCapture::statistics() const
{
    // Between recordings, the figures of the last recording are returned.
    if (!recorder_)
        return lastStatistics_;
    const AviRecorder::Statistics s = recorder_->statistics();
    return {s.framesCaptured, s.framesDropped, s.samples, s.timeMs};
}

void StationCapture::setPrerollSeconds(int seconds)
{
    // The length is clamped to 0 to maxPrerollSeconds. During a recording it is stored and applied
    // by endRecording.
    prerollSeconds_ = std::clamp(seconds, 0, maxPrerollSeconds);
    if (!recorder_)
        resetPreroll(source_ && source_->running());
}

void StationCapture::resetPreroll(bool cameraRuns)
{
    // Only a running camera keeps pictures, at the size and rate a
    // recording would take them.
    const QSize size = sizes_.value(resolutionIndex_);
    // A camera that is not running keeps no pictures: it is given zero seconds.
    feed_->preroll.configure(cameraRuns ? prerollSeconds_ : 0, size.width(), size.height(), frameRate_);
}

bool StationCapture::setFrameWatch(std::shared_ptr<FrameWatch> watch)
{
    std::lock_guard lock(feed_->mutex);
    feed_->watch = std::move(watch);
    // This always succeeds; an empty pointer removes the watch.
    return true;
}

void StationCapture::setVirtualScene(std::function<std::unique_ptr<FrameSource>()> open)
{
    virtualScene_ = std::move(open);
}

int64_t StationCapture::prerollFrames() const
{
    return recorder_ ? recorder_->prerollFrames() : lastPrerollFrames_;
}

int64_t StationCapture::prerollBytesKept() const
{
    return feed_->preroll.bytesKept();
}

int StationCapture::prerollPicturesKept() const
{
    return feed_->preroll.picturesKept();
}
