/*
 * Runs several grid cameras together and records one take per camera, all started at one shared
 * instant. Each camera has a Lane, and its thread calls deliver(). deliver() fills the pre-roll
 * buffer until a recorder is set and a picture taken at or after the start arrives; from then on
 * it hands the buffered pre-roll and every later picture to that lane's AviRecorder. record()
 * opens every file before giving any lane its recorder. stop() collects each lane's figures,
 * whether the lane still holds its recorder or its camera has already ended it. matchingFrame()
 * uses the takes' first-frame times to map a frame number from one take to another.
 */
#include "capture/camerasinstep.h"

#include "capture/gridcamera.h"
#include "capture/prerollbuffer.h"
#include "capture/soundsource.h"
#include "capture/stationcameras.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <mutex>

// What one camera's thread and the owner share.
struct CamerasInStep::Lane {
    GridCamera* camera = nullptr;
    int grid = 1;
    std::mutex mutex;
    // Shared ownership lets deliver() keep submitting after stop() or ended() has cleared this
    // pointer.
    std::shared_ptr<AviRecorder> recorder; // the camera's thread holds it while it hands a picture over
    std::int64_t startUs = 0;              // the take's start on the station clock
    // Set for a camera that restarts its scene; its pictures go to the pre-roll until one marks
    // the scene's start.
    bool waitingForSceneStart = false;
    // Only the first picture taken into the file hands over the pre-roll.
    bool prerollDue = false;
    // Station time of the file's first picture; -1 until the first picture is taken.
    std::int64_t firstFrameUs = -1;
    QString cameraReason;
    PrerollBuffer preroll; // locks itself

    void deliver(CapturedFrame frame)
    {
        std::shared_ptr<AviRecorder> taking;
        bool takePreroll = false;
        {
            std::lock_guard lock(mutex);
            // Pictures taken before the start, and a virtual camera's
            // before its scene starts over, belong to the pre-roll.
            if (recorder && frame.stationUs >= startUs && !(waitingForSceneStart && !frame.sceneStart)) {
                taking = recorder;
                waitingForSceneStart = false;
                takePreroll = std::exchange(prerollDue, false);
            }
        }
        if (!taking) {
            preroll.add(std::move(frame));
            return;
        }
        if (takePreroll) {
            // Pictures buffered before this first taken one become the start of the file.
            std::vector<CapturedFrame> before = preroll.take(frame.timeUs);
            {
                std::lock_guard lock(mutex);
                // The file's first picture is the oldest pre-roll picture, or this one when the
                // pre-roll is empty.
                firstFrameUs = before.empty() ? frame.stationUs : before.front().stationUs;
            }
            // Must come before submit(): the recorder accepts a pre-roll only before any live
            // picture.
            taking->submitPreroll(std::move(before));
        }
        taking->submit(std::move(frame));
    }

    // The camera's thread: the camera stopped by itself. Its file ends now
    // with what it holds; the others go on.
    void ended(const QString& reason)
    {
        std::shared_ptr<AviRecorder> ending;
        {
            std::lock_guard lock(mutex);
            cameraReason = reason;
            // Taking the recorder out lets stop() see that this lane has ended and read
            // endedFigures instead.
            ending = std::exchange(recorder, nullptr);
        }
        if (!ending)
            return;
        // The file is finished on the camera's thread while the other lanes keep recording.
        const AviRecorder::Statistics figures = ending->stop();
        std::lock_guard lock(mutex);
        endedFigures = figures;
        endedFailure = ending->failure();
    }
    // What a recording ended by its camera came to.
    AviRecorder::Statistics endedFigures;
    QString endedFailure;
};

CamerasInStep::CamerasInStep(std::vector<Member> cameras, const Settings& settings)
    : m_settings(settings)
{
    for (const Member& member : cameras) {
        auto lane = std::make_unique<Lane>();
        lane->camera = member.camera;
        lane->grid = member.grid;
        m_lanes.push_back(std::move(lane));
    }
}

CamerasInStep::~CamerasInStep()
{
    stopCameras();
}

std::expected<void, QString> CamerasInStep::run()
{
    for (std::size_t i = 0; i < m_lanes.size(); ++i) {
        Lane& lane = *m_lanes[i];
        // A camera already running is left as it is, along with its pre-roll.
        if (lane.camera->running())
            continue;
        {
            std::lock_guard lock(lane.mutex);
            lane.cameraReason.clear();
        }
        // The pre-roll is configured before the start, so the camera's first pictures already fill
        // it.
        lane.preroll.configure(m_settings.prerollSeconds, m_settings.size.width(), m_settings.size.height(),
                               m_settings.rate);
        const FrameSource::Format format = ChooseFormat(lane.camera->formats(), m_settings.size, QString());
        auto started = lane.camera->start(
            format, m_settings.rate, 0, [&lane](CapturedFrame frame) { lane.deliver(std::move(frame)); },
            [&lane](const QString& reason) { lane.ended(reason); });
        if (!started) {
            // One camera failing stops them all, including those already started in this loop.
            stopCameras();
            return std::unexpected(QStringLiteral("The camera of grid %1 (%2) cannot be started: %3")
                                       .arg(lane.grid)
                                       .arg(lane.camera->name(), started.error()));
        }
    }
    return {};
}

std::expected<void, QString> CamerasInStep::configure(const Settings& settings)
{
    if (recording())
        return std::unexpected(QStringLiteral("A recording is under way"));
    // A restart is needed only for a new size or rate, and only when some camera is running.
    const bool restart = settings.size != m_settings.size || settings.rate != m_settings.rate;
    const bool prerollChanged = settings.prerollSeconds != m_settings.prerollSeconds;
    const bool running = std::ranges::any_of(m_lanes, [](const auto& lane) { return lane->camera->running(); });
    m_settings = settings;
    if (running && restart) {
        stopCameras();
        return run();
    }
    // A stopped camera gets a pre-roll length of 0.
    if (prerollChanged)
        for (const auto& lane : m_lanes)
            lane->preroll.configure(lane->camera->running() ? settings.prerollSeconds : 0, settings.size.width(),
                                    settings.size.height(), settings.rate);
    return {};
}

std::expected<void, QString> CamerasInStep::record(const QStringList& paths)
{
    if (recording())
        return std::unexpected(QStringLiteral("A recording is under way"));
    // One path per lane, in lane order.
    if (paths.size() != qsizetype(m_lanes.size()))
        return std::unexpected(QStringLiteral("%1 files were named for %2 cameras").arg(paths.size()).arg(m_lanes.size()));
    std::vector<std::unique_ptr<AviRecorder>> recorders;
    for (std::size_t i = 0; i < m_lanes.size(); ++i) {
        // Quality 3 and an empty sound format: pictures only.
        auto recorder = AviRecorder::start({paths[qsizetype(i)], m_settings.size.width(), m_settings.size.height(),
                                            m_settings.rate, m_settings.timeLimitSeconds, 3, {}});
        if (!recorder) {
            // No take is half made: the files already opened go again.
            for (std::size_t made = 0; made < recorders.size(); ++made) {
                recorders[made]->stop();
                QFile::remove(paths[qsizetype(made)]);
            }
            return std::unexpected(QStringLiteral("The recording of grid %1 cannot be made (%2): %3")
                                       .arg(m_lanes[i]->grid)
                                       .arg(recorder.error(), paths[qsizetype(i)]));
        }
        recorders.push_back(std::move(*recorder));
    }
    // One instant for every camera: each file begins with its first picture
    // taken at or after it, its pre-roll reaching back from there.
    const std::int64_t startUs = SoundSource::SteadyNowUs();
    for (std::size_t i = 0; i < m_lanes.size(); ++i) {
        Lane& lane = *m_lanes[i];
        {
            std::lock_guard lock(lane.mutex);
            lane.recorder = std::move(recorders[i]);
            lane.startUs = startUs;
            // A camera that restarts its scene takes pictures only from the restarted scene
            // onward.
            lane.waitingForSceneStart = lane.camera->restartsScene();
            lane.prerollDue = true;
            lane.firstFrameUs = -1;
        }
        m_takes.push_back({paths[qsizetype(i)], {}, -1, {}, {}});
    }
    // The scenes restart only after every lane has its recorder, so the first picture of the new
    // scene finds one.
    for (const auto& lane : m_lanes)
        if (lane->camera->restartsScene())
            lane->camera->restartScene();
    return {};
}

std::vector<CamerasInStep::Take> CamerasInStep::stop()
{
    // With no take under way m_takes is empty and nothing is collected.
    for (std::size_t i = 0; i < m_lanes.size() && i < m_takes.size(); ++i) {
        Lane& lane = *m_lanes[i];
        std::shared_ptr<AviRecorder> recorder;
        {
            std::lock_guard lock(lane.mutex);
            recorder = std::exchange(lane.recorder, nullptr);
            lane.prerollDue = false;
            lane.waitingForSceneStart = false;
        }
        Take& take = m_takes[i];
        if (recorder) {
            take.figures = recorder->stop();
            take.failure = recorder->failure();
        } else {
            // Its camera ended it: that camera's thread is over once joined,
            // and with it the ending of the file.
            lane.camera->stop();
            std::lock_guard lock(lane.mutex);
            // The figures were saved by Lane::ended(); exchange clears them for the next take.
            take.figures = std::exchange(lane.endedFigures, {});
            take.failure = std::exchange(lane.endedFailure, {});
        }
        std::lock_guard lock(lane.mutex);
        take.firstFrameUs = lane.firstFrameUs;
        take.cameraReason = lane.cameraReason;
    }
    // A length or size changed while recording applies to the next take.
    for (const auto& lane : m_lanes)
        lane->preroll.configure(lane->camera->running() ? m_settings.prerollSeconds : 0, m_settings.size.width(),
                                m_settings.size.height(), m_settings.rate);
    // Returns the takes and leaves m_takes empty.
    return std::exchange(m_takes, {});
}

void CamerasInStep::stopCameras()
{
    (void)stop();
    for (const auto& lane : m_lanes) {
        lane->camera->stop();
        // A length of 0 leaves the pre-roll empty while the camera is stopped.
        lane->preroll.configure(0, m_settings.size.width(), m_settings.size.height(), m_settings.rate);
    }
}

std::int64_t CamerasInStep::matchingFrame(std::int64_t frame, const Take& from, const Take& in, int rate)
{
    // For example, frame 30 at rate 30 of a take starting at 1,000,000 µs falls at 2,000,000 µs;
    // in a take starting at 1,500,000 µs that is 0.5 s in, so frame 15.
    const double atUs = double(from.firstFrameUs) + double(frame) * 1e6 / rate;
    return std::llround((atUs - double(in.firstFrameUs)) * rate / 1e6);
}
