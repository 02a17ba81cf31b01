// Hands-free capture on generated days (seeds the tests do not use):
//  1. jumps caught: every jump of days with skiers, watched picture by
//     picture, recorded with its take-off and contact inside one file
//     (the automatic pre-roll before, the shortest capture time after);
//     goal >= 99 %;
//  2. false starts on days without a skier (boats both ways, wakes, birds,
//     clouds, exposure steps); goal 0 in 30 minutes;
//  3. watching a 1920 x 1080 camera at 30 fps sending JPEG pictures, as
//     such cameras do, through the station's capture control while it
//     records: the processor time watching adds (goal under 25 % of one
//     core) and the frames the recorder drops (goal 0).
//
// rampscope-trigger-bench [--jumps N] [--quiet-minutes M] [--size WxH]
//                         [--live-seconds S] [--explain 1]
// --explain 1 names, under each day, every jump missed and every recording
// started for nothing, with what was going on at the time.
#include "capture/automaticcapture.h"
#include "capture/framewatch.h"
#include "capture/framesource.h"
#include "capture/lake/coursetruth.h"
#include "capture/lake/jumpday.h"
#include "capture/lake/jumpmotion.h"
#include "capture/mjpegencoder.h"
#include "capture/stationcapture.h"
#include "capture/virtualcamerasource.h"
#include "support/coursetrials.h"
#include "support/daytrials.h"
#include "vision/rampwatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Frames a second for every generated day watched, for the 1080p encoder and for the live
// capture's frame rate.
constexpr int rate = 30;
constexpr double shortestCapture = 3.0;

// User plus system time of the whole process, every thread included, so the replay thread, the
// recorder and the watch all count; runLive takes the difference across one run.
double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A camera that sends JPEG pictures, as 1080p cameras at 30 frames a second
// do: pictures made beforehand, sent in a loop at the rate.
class JpegReplaySource final : public FrameSource {
public:
    // Holds the pictures for as long as the source lives; frames sent carry clones of them, so
    // each one is still there on the next pass of the loop.
    JpegReplaySource(std::vector<PacketPtr> pictures, QSize size) : pictures_(std::move(pictures)), size_(size) {}
    // Joins the sending thread while the object is whole, since that thread reads pictures_ and
    // size_ through this.
    ~JpegReplaySource() override { stop(); }

    // Borrows the virtual camera's list, so the capture control offers the same sizes it does.
    QList<Format> formats() const override { return VirtualCameraSource().formats(); }
    QStringList inputs() const override { return {QStringLiteral("Shore camera")}; }
    // Only the frame rate and the sink are used; the format, the third argument and the ended
    // callback are ignored.
    std::expected<void, QString> start(const Format&, int frameRate, int, Sink sink, Ended) override
    {
        // Stopping first means a second start replaces the running thread instead of adding
        // another.
        stop();
        thread_ = std::jthread([this, frameRate, sink = std::move(sink)](std::stop_token stop) {
            // Each picture is due at a fixed offset from begin, not from the last one, so a late
            // wake-up does not delay the rest: at 30 fps, picture 3 is due 3 × 1000000 / 30 =
            // 100000 µs after begin.
            const auto begin = std::chrono::steady_clock::now();
            for (std::int64_t n = 0; !stop.stop_requested(); ++n) {
                std::this_thread::sleep_until(begin + std::chrono::microseconds(n * 1000000 / frameRate));
                CapturedFrame frame;
                // The time stamp is the scheduled time, not the moment the picture was actually
                // sent.
                frame.timeUs = n * 1000000 / frameRate;
                // Cycles through the pictures: with 300 of them, picture 300 sends the first
                // again.
                frame.jpeg.reset(av_packet_clone(pictures_[std::size_t(n) % pictures_.size()].get()));
                frame.width = size_.width();
                frame.height = size_.height();
                sink(std::move(frame));
            }
        });
        return {};
    }
    // The loop checks for a stop only between pictures, and sleep_until is not woken by it, so
    // stopping can wait up to one frame interval.
    void stop() override
    {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
    }
    bool running() const override { return thread_.joinable(); }

private:
    std::vector<PacketPtr> pictures_;
    QSize size_;
    std::jthread thread_;
};

// What one runLive measured; it stays all zeros if the stream could not start.
struct LiveRun {
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    CaptureStatistics recording;
    RampWatch::Figures watched;
    int firings = 0;
};

// The camera recorded for `seconds`, with the watch or without.
LiveRun runLive(const std::vector<PacketPtr>& pictures, QSize size, const GridRecord& grid, double seconds,
                bool watch, const QString& path)
{
    // The device lister finds no V4L2 cameras, so no real camera on the machine is picked up.
    StationCapture capture([] { return QList<V4l2Device>(); }, QString());
    // The factory may be called more than once; each call clones the shared copies again, so every
    // source owns its own packets and the caller's vector is never touched.
    std::vector<PacketPtr> copies;
    for (const PacketPtr& p : pictures)
        copies.emplace_back(av_packet_clone(p.get()));
    auto shared = std::make_shared<std::vector<PacketPtr>>(std::move(copies));
    capture.setVirtualScene([shared, size] {
        std::vector<PacketPtr> own;
        for (const PacketPtr& p : *shared)
            own.emplace_back(av_packet_clone(p.get()));
        return std::make_unique<JpegReplaySource>(std::move(own), size);
    });
    // The camera is chosen by looking up the virtual camera's name in the device list.
    const int camera = int(capture.videoDevices().indexOf(QString::fromLatin1(VirtualCameraSource::deviceName)));
    (void)capture.connectDevice(camera);
    (void)capture.setResolutionIndex(int(capture.resolutions().indexOf(QStringLiteral("1920 x 1080"))));
    capture.setFrameRate(rate);
    LiveRun run;
    // The listener captures this counter by reference, so the watch is taken off the capture at
    // the end of the run, before the counter goes out of scope.
    std::atomic<int> firings = 0;
    std::shared_ptr<RampWatch> ramp;
    if (watch) {
        // value() throws if no trigger can be made from the grid at this size.
        ramp = std::make_shared<RampWatch>(RampTrigger::create(grid, size).value());
        ramp->setListener([&firings](TriggerWatch::News news, std::int64_t) {
            if (news == TriggerWatch::News::Fired)
                ++firings;
        });
        capture.setFrameWatch(ramp);
    }
    // Taken just before streaming begins, so the cloning and the trigger set-up are not counted.
    const double cpuBefore = processSeconds();
    QElapsedTimer wall;
    wall.start();
    if (!capture.startStream(path))
        return run;
    // Runs the Qt event loop in slices of up to 50 ms, checking the wall clock between them.
    while (wall.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    capture.stopStream();
    run.wallSeconds = wall.elapsed() / 1000.0;
    // Whole-process time, so the replay thread counts too; main subtracts the plain run from the
    // watched one to get what watching adds.
    run.cpuSeconds = processSeconds() - cpuBefore;
    run.recording = capture.statistics();
    capture.setFrameWatch(nullptr);
    if (ramp)
        run.watched = ramp->figures();
    run.firings = firings;
    capture.disconnectDevice();
    return run;
}

// Why the jumps of a day were missed and its recordings started for
// nothing: the firings near each missed jump, and what passed the ramp or
// flew near it when a recording started without a jump.
void explain(const JumpDay& day, const DayWatch& watched)
{
    const std::vector<SkierJump> jumps = day.jumps();
    // A recording holds a jump when it starts at or before take-off and ends after contact.
    const auto holds = [&](const DayWatch::Recording& r, const SkierJump& jump) {
        return r.firstSeconds <= jump.takeOffSeconds && jump.contactSeconds < r.endSeconds;
    };
    for (const SkierJump& jump : jumps) {
        // Jumps held by any recording were caught and need no explanation.
        if (std::ranges::any_of(watched.recordings, [&](const auto& r) { return holds(r, jump); }))
            continue;
        std::printf("  missed: take-off %.2f s, contact %.2f s, %.1f m/s, climb %.1f m/s, %.1f m across;",
                    jump.takeOffSeconds, jump.contactSeconds, jump.speed, jump.climb,
                    jump.takeOff.y - day.site.jumpPoint.y);
        bool any = false;
        // Firings from 5 s before take-off to 3 s after contact, given relative to take-off.
        for (const double f : watched.firings)
            if (f > jump.takeOffSeconds - 5.0 && f < jump.contactSeconds + 3.0) {
                std::printf(" fired %+.2f s from take-off;", f - jump.takeOffSeconds);
                any = true;
            }
        if (!any)
            std::printf(" no firing;");
        // Recordings that come within a second of the jump but do not hold it.
        for (const DayWatch::Recording& r : watched.recordings)
            if (r.endSeconds > jump.takeOffSeconds - 1.0 && r.firstSeconds < jump.contactSeconds + 1.0)
                std::printf(" recording %.2f..%.2f s;", r.firstSeconds, r.endSeconds);
        std::printf("\n");
    }
    for (const DayWatch::Recording& r : watched.recordings) {
        if (std::ranges::any_of(jumps, [&](const SkierJump& jump) { return holds(r, jump); }))
            continue;
        // The recording start plus the minimum pre-roll, taken as the moment the trigger fired.
        const double at = r.firstSeconds + AutomaticCapture::minimumPrerollSeconds;
        std::printf("  for nothing: recording from %.2f s;", r.firstSeconds);
        // Passes whose take-off time lies within 20 s of that moment, with the boat's bow given
        // relative to the jump point at that moment.
        for (const SkierJump& pass : day.passes)
            if (std::fabs(pass.takeOffSeconds - at) < 20.0)
                std::printf(" %s %+.2f s from the ramp (bow %+.1f m past it, %.1f m/s, %.1f m across);",
                            pass.skierAboard ? "jump" : "boat", at - pass.takeOffSeconds,
                            BoatBowX(pass, at) - day.site.jumpPoint.x, pass.boat.speed,
                            pass.boat.trackY - day.site.jumpPoint.y);
        for (const FlyingBird& bird : day.birds)
            if (at >= bird.fromSeconds && at <= bird.toSeconds) {
                // The bird moves in a straight line: its start plus the elapsed time times its
                // velocity.
                const LakePoint p = bird.start + (at - bird.fromSeconds) * bird.velocity;
                std::printf(" bird at %+.1f, %+.1f, %.1f m from the jump point;", p.x - day.site.jumpPoint.x,
                            p.y - day.site.jumpPoint.y, p.z);
            }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int wantedJumps = 100;
    double quietMinutes = 30.0;
    QSize size(1280, 720);
    double liveSeconds = 20.0;
    bool explaining = false;
    // Options come in pairs; a last option with no value, or an unknown one, is ignored, and atoi
    // or atof turn text that is not a number into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--jumps")
            wantedJumps = std::atoi(argv[i + 1]);
        else if (arg == "--quiet-minutes")
            quietMinutes = std::atof(argv[i + 1]);
        else if (arg == "--size")
            std::sscanf(argv[i + 1], "%dx%d", &size.rwidth(), &size.rheight());
        else if (arg == "--live-seconds")
            liveSeconds = std::atof(argv[i + 1]);
        else if (arg == "--explain")
            explaining = std::atoi(argv[i + 1]) != 0;
    }
    // Line buffering makes each day's row appear as soon as it is printed, even through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("Ramp trigger on generated days at %d x %d, %d frames a second\n", size.width(), size.height(), rate);
    std::printf("%-6s %-6s %6s %6s %6s %6s\n", "seed", "ramp", "min", "jumps", "caught", "false");
    int jumps = 0, caught = 0, falseStarts = 0, days = 0;
    long pictures = 0;
    double looking = 0.0;
    // Seeds from 1001 are added until enough jumps are counted; whole days are added, so the total
    // can pass wantedJumps, and days that fail to be watched are printed but not counted.
    for (std::uint64_t seed = 1001; jumps < wantedJumps; ++seed) {
        const JumpDay day = GenerateJumpDay(seed, {600.0, true});
        const auto watched = WatchDay(day, size, rate, shortestCapture);
        if (!watched) {
            std::printf("%-6llu %s\n", static_cast<unsigned long long>(seed), qPrintable(watched.error()));
            continue;
        }
        ++days;
        jumps += watched->jumps;
        caught += watched->caught;
        falseStarts += watched->falseStarts;
        pictures += watched->pictures;
        looking += watched->lookingSeconds;
        std::printf("%-6llu %-6s %6.0f %6d %6d %6d\n", static_cast<unsigned long long>(seed),
                    day.rampInPicture ? "seen" : "beyond", day.seconds / 60.0, watched->jumps, watched->caught,
                    watched->falseStarts);
        if (explaining)
            explain(day, *watched);
    }
    // The max guards the percentage when no jump was counted, for example with --jumps 0, which
    // prints 0 of 0 (0.0 %).
    std::printf("jumps caught: %d of %d (%.1f %%, goal >= 99 %%) on %d days; false starts among them: %d\n", caught,
                jumps, 100.0 * caught / std::max(1, jumps), days, falseStarts);

    std::printf("\nLake without a skier\n");
    double quietSeconds = 0.0;
    int quietFalse = 0, boats = 0, birds = 0;
    // Seeds from 2001 until the days add up to the quiet time: 30 minutes means 1800 s, so three
    // 600 s days if each day lasts that long; every recording on these days counts as a false
    // start.
    for (std::uint64_t seed = 2001; quietSeconds < quietMinutes * 60.0; ++seed) {
        const JumpDay day = GenerateJumpDay(seed, {600.0, false});
        const auto watched = WatchDay(day, size, rate, shortestCapture);
        if (!watched)
            continue;
        quietSeconds += day.seconds;
        quietFalse += static_cast<int>(watched->recordings.size());
        boats += static_cast<int>(day.passes.size());
        birds += static_cast<int>(day.birds.size());
        pictures += watched->pictures;
        looking += watched->lookingSeconds;
        std::printf("%-6llu %-6s %6.0f boats %3zu birds %3zu false starts %zu\n", static_cast<unsigned long long>(seed),
                    day.rampInPicture ? "seen" : "beyond", day.seconds / 60.0, day.passes.size(), day.birds.size(),
                    watched->recordings.size());
        if (explaining)
            explain(day, *watched);
    }
    std::printf("false starts: %d in %.0f minutes without a skier (%d boat passes, %d birds; goal 0)\n", quietFalse,
                quietSeconds / 60.0, boats, birds);
    // Averaged over the pictures of both loops above.
    std::printf("looking at a %d x %d picture: %.2f ms on average\n", size.width(), size.height(),
                1000.0 * looking / std::max(1L, pictures));

    // 3. The live camera at 1080p30.
    const QSize full(1920, 1080);
    // The live part reuses seed 1001 at 1080p; the true buoy pixels give the grid the watch
    // triggers on.
    const JumpDay day = GenerateJumpDay(1001, {600.0, true});
    const DayLake lake(day, full);
    const CourseTruth truth = TruthOf(JumpCourse{day.seed, day.site, {}}, lake.camera(), rate);
    const auto grid = GridFromPixels(truth, TruthBuoyPixels(truth));
    auto encoder = MjpegEncoder::open({full.width(), full.height(), rate, day.site.jpegQuantiser});
    if (!grid || !encoder) {
        std::printf("cannot make the 1080p camera\n");
        return 1;
    }
    // Ten seconds around the day's first jump, in a loop.
    const double from = day.jumps().front().takeOffSeconds - 6.0;
    std::vector<PacketPtr> packets;
    // One BGRA frame is reused; the QImage wraps its buffer without copying, so lake.render draws
    // straight into the pixels the encoder reads.
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = full.width();
    frame->height = full.height();
    av_frame_get_buffer(frame.get(), 0);
    // 10 × 30 = 300 pictures, ten seconds of camera.
    for (int n = 0; n < 10 * rate; ++n) {
        QImage picture(frame->data[0], full.width(), full.height(), frame->linesize[0], QImage::Format_RGB32);
        lake.render(from + double(n) / rate, picture);
        auto packet = (*encoder)->encode(*frame);
        if (!packet) {
            std::printf("cannot encode: %s\n", qPrintable(packet.error()));
            return 1;
        }
        packets.push_back(std::move(*packet));
    }
    QTemporaryDir folder;
    std::printf("\nWatching a 1920 x 1080 camera sending JPEG at %d frames a second, recording, %.0f s each\n", rate,
                liveSeconds);
    // The same packets for the same length, without the watch and then with it, each recorded to
    // its own file.
    const LiveRun plain = runLive(packets, full, *grid, liveSeconds, false, folder.filePath(QStringLiteral("a.avi")));
    const LiveRun watched = runLive(packets, full, *grid, liveSeconds, true, folder.filePath(QStringLiteral("b.avi")));
    std::printf("%-16s %10s %10s %10s %10s\n", "", "captured", "dropped", "cpu s", "cpu/wall");
    for (const auto& [name, run] : {std::pair{"recording", plain}, std::pair{"recording+watch", watched}})
        std::printf("%-16s %10lld %10lld %10.2f %9.0f %%\n", name, static_cast<long long>(run.recording.framesCaptured),
                    static_cast<long long>(run.recording.framesDropped), run.cpuSeconds,
                    100.0 * run.cpuSeconds / std::max(1e-9, run.wallSeconds));
    // For example, 4.0 s of CPU without the watch and 7.0 s with it over 20 s of wall time gives
    // (7.0 − 4.0) / 20 = 15 % of one core.
    const double share = (watched.cpuSeconds - plain.cpuSeconds) / std::max(1e-9, watched.wallSeconds);
    // The time per picture divides the watch's busy time by the pictures looked at, counting at
    // least one.
    std::printf("watching: %.1f %% of one core (goal under 25 %%); %lld pictures looked at, %lld skipped, %.2f ms "
                "each; %d firings; frames dropped while watching: %lld (goal 0)\n",
                100.0 * share, static_cast<long long>(watched.watched.looked),
                static_cast<long long>(watched.watched.skipped),
                1000.0 * watched.watched.busySeconds / std::max<std::int64_t>(1, watched.watched.looked),
                watched.firings, static_cast<long long>(watched.recording.framesDropped));
    return 0;
}
