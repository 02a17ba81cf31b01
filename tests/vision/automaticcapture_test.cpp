// Hands-free capture: the ramp trigger on generated days (every jump
// recorded with its take-off and contact, nothing recorded for boats,
// wakes, birds and light), the rules of arming and of the operator's Start,
// and the whole chain on the virtual camera filming a day.
#include "app/capturepanel.h"
#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "capture/automaticcapture.h"
#include "capture/daycamerasource.h"
#include "capture/lake/coursetruth.h"
#include "capture/mjpegencoder.h"
#include "capture/stationcapture.h"
#include "capture/virtualcamerasource.h"
#include "support/coursetrials.h"
#include "support/daytrials.h"
#include "support/scripteddialogs.h"
#include "video/framedecoder.h"
#include "video/previewform.h"
#include "vision/rampwatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The picture size the trigger watches, the 640 x 480 chosen on the virtual camera further down.
const QSize watchedSize(640, 480);
constexpr int rate = 30;
constexpr double shortestCapture = 3.0; // the capture screen's shortest recording

// Days whose camera sees the ramp and days whose camera frames the landing
// zone only, where the flight is watched as it comes into the picture.
TEST(AutomaticCapture, RecordsEveryJumpOfAGeneratedDayWithTakeOffAndContact)
{
    struct Case {
        std::uint64_t seed;
        double seconds;
        bool rampInPicture;
    };
    // Seeds 1 and 4 give days with the ramp in the picture, 2 and 5 days framing the landing zone
    // only; the assertion below fails if a seed's day changes kind.
    const Case cases[] = {{1, 60.0, true}, {2, 45.0, false}, {4, 45.0, true}, {5, 70.0, false}};
    for (const Case& c : cases) {
        // The second field is true here and false in the test of the lake without a skier.
        const JumpDay day = GenerateJumpDay(c.seed, {c.seconds, true});
        ASSERT_EQ(day.rampInPicture, c.rampInPicture) << c.seed;
        const auto watched = WatchDay(day, watchedSize, rate, shortestCapture);
        ASSERT_TRUE(watched.has_value()) << watched.error().toStdString();
        EXPECT_GE(watched->jumps, 1) << c.seed;
        // Every jump of the day must start a recording, and no recording may start without a jump.
        EXPECT_EQ(watched->caught, watched->jumps) << c.seed;
        EXPECT_EQ(watched->falseStarts, 0) << c.seed;
    }
}

// The lake without a skier: the boat passing and coming back, its wake,
// birds over the ramp and near the camera, clouds and exposure steps.
TEST(AutomaticCapture, StartsNothingOnALakeWithoutSkier)
{
    for (const std::uint64_t seed : {21u, 22u}) {
        const JumpDay day = GenerateJumpDay(seed, {120.0, false});
        const auto watched = WatchDay(day, watchedSize, rate, shortestCapture);
        ASSERT_TRUE(watched.has_value()) << watched.error().toStdString();
        // 120 seconds of each lake without a skier must start no recording at all.
        EXPECT_EQ(watched->recordings.size(), 0u) << seed;
    }
}

// The camera's picture as the trigger reads it: the watched part, reduced,
// the same whatever the camera sends (a shifted chroma plane, a stride
// taken for the width or a JPEG's full range read as video range would
// show here).
TEST(AutomaticCapture, ReadsTheWatchedPartAlikeFromEveryKindOfPicture)
{
    const JumpDay day = GenerateJumpDay(4, {30.0, true});
    const QSize size(1280, 720);
    const DayLake lake(day, size);
    const CourseTruth truth = TruthOf(JumpCourse{day.seed, day.site, {}}, lake.camera(), rate);
    const auto trigger = RampTrigger::create(GridFromPixels(truth, TruthBuoyPixels(truth)).value(), size);
    ASSERT_TRUE(trigger.has_value());
    // The check needs a trigger whose shift() is at least 1 before any picture is compared.
    ASSERT_GE(trigger->shift(), 1);
    // The reference picture: a BGRA frame whose buffer is aligned to 64, so each line may be
    // longer than width × 4; the QImage wraps that buffer with the frame's own line length, and
    // the lake is drawn straight into it at the first jump's take-off.
    const auto bgra = [&] {
        FramePtr frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_BGRA;
        frame->width = size.width();
        frame->height = size.height();
        av_frame_get_buffer(frame.get(), 64);
        QImage picture(frame->data[0], size.width(), size.height(), frame->linesize[0], QImage::Format_RGB32);
        lake.render(day.jumps().front().takeOffSeconds, picture);
        return frame;
    }();
    // Converts the reference into another pixel format at the same size; with point sampling only
    // the format changes, so any larger difference in the reduced picture comes from how that
    // format is read.
    const auto converted = [&](AVPixelFormat format) {
        FramePtr frame(av_frame_alloc());
        frame->format = format;
        frame->width = size.width();
        frame->height = size.height();
        av_frame_get_buffer(frame.get(), 0);
        SwsContextPtr scaler(sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(), size.height(),
                                            format, SWS_POINT, nullptr, nullptr, nullptr));
        sws_scale(scaler.get(), bgra->data, bgra->linesize, 0, size.height(), frame->data, frame->linesize);
        return frame;
    };
    TriggerPictures reader(*trigger);
    CapturedFrame original;
    original.picture = ShareFrame(bgra.get());
    // The reduction of the BGRA frame is the reference each other kind is measured against; its
    // bytes are copied out before any other picture is reduced.
    const auto expected = reader.reduce(original);
    ASSERT_TRUE(expected.has_value());
    const std::vector<std::uint8_t> reference(expected->bits, expected->bits + expected->bytesPerLine * expected->height);
    const std::ptrdiff_t line = expected->bytesPerLine;

    // Four decoded layouts (planar 4:2:0, semi-planar NV12, packed 4:2:2, packed RGB) and one
    // JPEG; the JPEG kind carries encoded bytes with its width and height instead of a picture.
    std::vector<CapturedFrame> kinds(5);
    kinds[0].picture = converted(AV_PIX_FMT_YUV420P);
    kinds[1].picture = converted(AV_PIX_FMT_NV12);
    kinds[2].picture = converted(AV_PIX_FMT_YUYV422);
    kinds[3].picture = converted(AV_PIX_FMT_RGB24);
    auto jpeg = MjpegEncoder::open({size.width(), size.height(), rate, 2});
    ASSERT_TRUE(jpeg.has_value());
    kinds[4].jpeg = (*jpeg)->encode(*bgra).value();
    kinds[4].width = size.width();
    kinds[4].height = size.height();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const auto reduced = reader.reduce(kinds[k]);
        ASSERT_TRUE(reduced.has_value()) << k;
        ASSERT_EQ(reduced->width, expected->width) << k;
        ASSERT_EQ(reduced->height, expected->height) << k;
        double difference = 0.0;
        // The reduced picture holds 3 bytes a pixel, so x runs over width × 3; the mean absolute
        // difference per byte must stay under 4 of 255 for each kind.
        for (int y = 0; y < reduced->height; ++y)
            for (int x = 0; x < reduced->width * 3; ++x)
                difference += std::abs(int(reduced->bits[y * reduced->bytesPerLine + x]) - int(reference[y * line + x]));
        EXPECT_LT(difference / (reduced->width * reduced->height * 3), 4.0) << k;
    }
    // Another resolution puts the ramp elsewhere, whether or not the
    // watched part would fit in it.
    for (const QSize other : {QSize(640, 360), QSize(1920, 1080)}) {
        // The frames are allocated at the wrong size and never drawn; reduce must refuse them
        // because the trigger was made for 1280 x 720, whether the frame is smaller or larger.
        CapturedFrame wrongSize;
        wrongSize.picture.reset(av_frame_alloc());
        wrongSize.picture->format = AV_PIX_FMT_BGRA;
        wrongSize.picture->width = other.width();
        wrongSize.picture->height = other.height();
        av_frame_get_buffer(wrongSize.picture.get(), 0);
        EXPECT_FALSE(reader.reduce(wrongSize).has_value()) << other.width();
    }
}

// A watch told by the test what it saw.
class ToldWatch final : public TriggerWatch {
public:
    // Offered pictures and relearning are ignored; only tell reaches the listener AutomaticCapture
    // registered, always with time 0.
    void offer(const CapturedFrame&) override {}
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    void relearn() override {}
    void tell(News news) { listener_(news, 0); }

private:
    Listener listener_;
};

TEST(AutomaticCapture, StartsOneRecordingWhenArmedAndLeavesTheOperatorsStartAlone)
{
    // Each step is one thing the watch says or the operator does; a case lists them in order with
    // the number of starts and the state expected at the end.
    enum Step { Learned, Relearning, Fired, OperatorStarts, RecordingEnds, ArmedAgain, OldWatchFires, StartRefused };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int starts;
        AutomaticCapture::State state;
    };
    using State = AutomaticCapture::State;
    // For example "a refused start stays armed": Learned arms, StartRefused makes the start
    // callback return false, and Fired then starts nothing, so starts stays 0 and the state stays
    // Armed.
    const Case cases[] = {
        {"armed once learned", {Learned, Fired}, 1, State::Recording},
        {"not while learning", {Fired}, 0, State::Waiting},
        {"the operator's Start wins", {Learned, OperatorStarts, Fired}, 0, State::Recording},
        {"armed again after a recording", {Learned, Fired, RecordingEnds, Fired}, 2, State::Recording},
        {"an old watch is not heard", {Learned, ArmedAgain, OldWatchFires}, 0, State::Waiting},
        {"a refused start stays armed", {Learned, StartRefused, Fired}, 0, State::Armed},
        {"waiting while the lake is learned again", {Learned, Relearning, Fired}, 0, State::Waiting},
    };
    for (const Case& c : cases) {
        // A station with an empty device list and no real camera, enough for arming and state
        // changes.
        StationCapture device([] { return QList<V4l2Device>(); }, QString());
        int starts = 0;
        bool refuse = false;
        // The start callback counts accepted starts: with refuse set, && stops before ++starts and
        // false is returned; otherwise starts goes up and true is returned.
        AutomaticCapture automatic(device, [&] { return !refuse && ++starts > 0; });
        auto watch = std::make_shared<ToldWatch>();
        // old keeps the first watch alive after ArmedAgain replaces it, so OldWatchFires can still
        // call the listener that first watch was given.
        auto old = watch;
        automatic.arm(watch);
        for (const Step step : c.steps) {
            switch (step) {
            case Learned: watch->tell(TriggerWatch::News::Learned); break;
            case Relearning: watch->tell(TriggerWatch::News::Learning); break;
            case Fired: watch->tell(TriggerWatch::News::Fired); break;
            case OperatorStarts: automatic.recordingStarted(); break;
            case RecordingEnds: automatic.recordingEnded(); break;
            case ArmedAgain:
                watch = std::make_shared<ToldWatch>();
                automatic.arm(watch);
                break;
            case OldWatchFires: old->tell(TriggerWatch::News::Fired); break;
            case StartRefused: refuse = true; break;
            }
            // Lets any queued call or signal run before the next step and before the results are
            // checked.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(starts, c.starts) << c.name;
        EXPECT_EQ(automatic.state(), c.state) << c.name;
    }
}

TEST(AutomaticCapture, KeepsTheMinimumPrerollWhileArmed)
{
    // Whichever chosen pre-roll lies below AutomaticCapture::minimumPrerollSeconds is raised while
    // armed, a larger one is kept, and disarming restores exactly the chosen value.
    for (const int chosen : {0, 1, 3}) {
        StationCapture device([] { return QList<V4l2Device>(); }, QString());
        device.setPrerollSeconds(chosen);
        AutomaticCapture automatic(device, [] { return false; });
        automatic.arm(std::make_shared<ToldWatch>());
        EXPECT_EQ(device.prerollSeconds(), std::max(chosen, AutomaticCapture::minimumPrerollSeconds)) << chosen;
        automatic.disarm();
        EXPECT_EQ(device.prerollSeconds(), chosen) << chosen;
    }
}

// A camera started again counts its time from the start, and one that
// stalled shows another lake: the watch learns the lake afresh, or it would
// follow old tracks into the new pictures.
TEST(AutomaticCapture, LearnsTheLakeAgainWhenTheCamerasTimeBreaks)
{
    const JumpDay day = GenerateJumpDay(4, {30.0, true});
    const DayLake lake(day, watchedSize);
    const CourseTruth truth = TruthOf(JumpCourse{day.seed, day.site, {}}, lake.camera(), rate);
    const GridRecord grid = GridFromPixels(truth, TruthBuoyPixels(truth)).value();
    FramePtr picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_BGRA;
    picture->width = watchedSize.width();
    picture->height = watchedSize.height();
    ASSERT_GE(av_frame_get_buffer(picture.get(), 0), 0);
    QImage image(picture->data[0], watchedSize.width(), watchedSize.height(), picture->linesize[0],
                 QImage::Format_RGB32);
    lake.render(1.0, image);

    // Two breaks in the camera's time: back to 0, as after a restart, and a jump 5 s ahead, as
    // after a stall.
    for (const std::int64_t brokenUs : {std::int64_t(0), std::int64_t(5000000)}) {
        RampWatch watch(RampTrigger::create(grid, watchedSize).value());
        std::mutex mutex;
        std::vector<TriggerWatch::News> heard;
        watch.setListener([&](TriggerWatch::News news, std::int64_t) {
            std::lock_guard lock(mutex);
            heard.push_back(news);
        });
        // Offers one frame and waits, up to 1000 pauses of 2 ms, until the watch's looked count
        // moves, so each frame has been looked at before the next is offered.
        const auto show = [&](std::int64_t timeUs) {
            const std::int64_t looked = watch.figures().looked;
            CapturedFrame frame;
            frame.timeUs = timeUs;
            frame.picture = ShareFrame(picture.get());
            watch.offer(frame);
            for (int i = 0; i < 1000 && watch.figures().looked == looked; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        // 60 frames from 1 s in steps of 1000000 / 30 = 33333 µs end at 2999980 µs; the break then
        // shows 0 or 7999980 µs.
        std::int64_t timeUs = 1000000;
        for (int n = 0; n < 60; ++n, timeUs += 1000000 / rate)
            show(timeUs);
        show(brokenUs ? timeUs + brokenUs : brokenUs);
        std::lock_guard lock(mutex);
        // The same picture every frame can fire nothing: the watch reports Learned once from the
        // steady frames, then Learning after the break, and nothing more.
        const std::vector<TriggerWatch::News> expected{TriggerWatch::News::Learned, TriggerWatch::News::Learning};
        EXPECT_EQ(heard, expected) << brokenUs;
    }
}

// The day of the virtual camera's picture that frame `n` of a recording
// shows, found by comparing it with the day rendered around `near`.
double DaySecondsOf(FrameDecoder& file, std::int64_t n, const DayLake& lake, double near)
{
    // Tries the 41 frame times from 20 frames before to 20 after near, rounded to the rate (near
    // 2.0 at 30 fps tries frames 40 to 80), comparing gray levels on every fourth row and every
    // other column; the smallest difference wins, the earliest on a tie.
    const QImage recorded = file.frame(n).value().convertToFormat(QImage::Format_RGB32);
    QImage rendered;
    double best = 0.0;
    double bestDifference = 1e300;
    for (int k = -20; k <= 20; ++k) {
        const double seconds = std::round(near * rate + k) / rate;
        lake.render(seconds, rendered);
        double difference = 0.0;
        for (int y = 0; y < recorded.height(); y += 4) {
            const auto* a = reinterpret_cast<const QRgb*>(recorded.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(rendered.constScanLine(y));
            for (int x = 0; x < recorded.width(); x += 2)
                difference += std::abs(qGray(a[x]) - qGray(b[x]));
        }
        if (difference < bestDifference) {
            bestDifference = difference;
            best = seconds;
        }
    }
    return best;
}

// The virtual camera filming a day: the trigger on the running camera, the
// recording started by it with the pre-roll before it, the file holding the
// skier's take-off and contact.
TEST(AutomaticCapture, RecordsAJumpOfTheVirtualCamerasDay)
{
    const JumpDay day = GenerateJumpDay(1, {60.0, true});
    const SkierJump jump = day.jumps().front();
    const DayLake lake(day, watchedSize);
    const CourseTruth truth = TruthOf(JumpCourse{day.seed, day.site, {}}, lake.camera(), rate);
    auto trigger = RampTrigger::create(GridFromPixels(truth, TruthBuoyPixels(truth)).value(), watchedSize);
    ASSERT_TRUE(trigger.has_value());

    QTemporaryDir dir;
    StationCapture capture([] { return QList<V4l2Device>(); }, QString());
    // The virtual camera films this day; its index is looked up by the virtual device's name in
    // the station's list.
    capture.setVirtualScene([&day] { return std::make_unique<DayCameraSource>(day); });
    const int virtualCamera = int(capture.videoDevices().indexOf(QString::fromLatin1(VirtualCameraSource::deviceName)));
    ASSERT_TRUE(capture.connectDevice(virtualCamera));
    ASSERT_TRUE(capture.setResolutionIndex(int(capture.resolutions().indexOf(QStringLiteral("640 x 480")))));
    capture.setFrameRate(rate);
    const QString path = dir.filePath(QStringLiteral("Skier1jump1.avi"));
    // The start callback needs the AutomaticCapture it is passed to, which cannot be named while
    // it is built; the pointer is set right after, before the timer can fire.
    AutomaticCapture* automaticPointer = nullptr;
    AutomaticCapture automatic(capture, [&] {
        if (!capture.startStream(path))
            return false;
        // Each started recording stops after the shortest capture time, 3 s, and tells the
        // automatic capture it ended, which arms it again.
        QTimer::singleShot(int(shortestCapture * 1000), &capture, [&] {
            capture.stopStream();
            automaticPointer->recordingEnded();
        });
        return true;
    });
    automaticPointer = &automatic;
    QSignalSpy states(&automatic, &AutomaticCapture::stateChanged);
    QSignalSpy triggered(&automatic, &AutomaticCapture::triggered);
    // Armed before the preview starts, so the watch learns the lake from the first pictures, with
    // the state Waiting meanwhile.
    automatic.arm(std::make_shared<RampWatch>(std::move(*trigger)));
    ASSERT_TRUE(capture.setPreview(true));
    for (int i = 0; i < 200 && automatic.state() != AutomaticCapture::State::Armed; ++i)
        states.wait(200);
    ASSERT_EQ(automatic.state(), AutomaticCapture::State::Armed);
    // Waits in 25 ms steps for up to the contact time plus 10 s, until four state changes
    // (Waiting, Armed, Recording, Armed) have come; disarming adds the fifth, Off.
    for (int i = 0; i < 40 * (int(jump.contactSeconds) + 10) && states.size() < 4; ++i)
        states.wait(25);
    automatic.disarm();
    capture.disconnectDevice();
    ASSERT_EQ(triggered.size(), 1);
    // The trigger's argument is the firing frame's time in microseconds; it must not come before
    // take-off by more than 0.1 s.
    const double seenSeconds = triggered.at(0).at(0).toLongLong() / 1e6;
    EXPECT_GT(seenSeconds, jump.takeOffSeconds - 0.1);
    using State = AutomaticCapture::State;
    const std::vector<State> expected{State::Waiting, State::Armed, State::Recording, State::Armed, State::Off};
    std::vector<State> seen;
    for (const QList<QVariant>& s : states)
        seen.push_back(s.at(0).value<State>());
    EXPECT_EQ(seen, expected);

    auto file = FrameDecoder::open(path);
    ASSERT_TRUE(file.has_value());
    const std::int64_t frames = (*file)->frameCount();
    // The first frame should show the day about the minimum pre-roll before the trigger, the last
    // one frame interval apart for each stored frame; a tolerance of 1.5 intervals fails on any
    // dropped or doubled frame.
    const double first = DaySecondsOf(**file, 0, lake, seenSeconds - AutomaticCapture::minimumPrerollSeconds);
    const double last = DaySecondsOf(**file, frames - 1, lake, first + double(frames - 1) / rate);
    EXPECT_NEAR(last - first, double(frames - 1) / rate, 1.5 / rate); // every slot counts
    // The recording must begin no later than the take-off frame and reach at least the contact
    // frame.
    EXPECT_LE(first, double(FirstFrameFrom(jump.takeOffSeconds, rate)) / rate);
    EXPECT_GE(last, double(FirstFrameFrom(jump.contactSeconds, rate)) / rate);
}

} // namespace

// The capture screen in automatic mode on the virtual camera filming a day:
// the trigger's state shown, the skier's recording started by the trigger
// named and handed over as one started by Start, and the operator's Start
// taken while armed.
TEST(AutomaticCapture, TheCaptureScreenRecordsTheSkierAndHandsTheRecordingOver)
{
    const JumpDay day = GenerateJumpDay(1, {60.0, true});
    const double firstJump = day.jumps().front().takeOffSeconds;
    const DayLake lake(day, watchedSize);
    const CourseTruth truth = TruthOf(JumpCourse{day.seed, day.site, {}}, lake.camera(), rate);
    const GridRecord grid = GridFromPixels(truth, TruthBuoyPixels(truth)).value();

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    // A capture time of 3.0 s, the same shortest recording the other tests use.
    settings.WriteSetting(QStringLiteral("captureTime"), QStringLiteral("3.0"));
    ScriptedDialogs dialogs;
    StationCapture capture([] { return QList<V4l2Device>(); }, QString());
    capture.setVirtualScene([&day] { return std::make_unique<DayCameraSource>(day); });
    CapturePanel panel(capture, settings, dialogs);
    ConfigState config;
    config.videoDirectory = dir.path();
    config.automaticCapture = true;
    std::vector<QSize> asked;
    // The watch factory notes each picture size the screen asks for and returns a RampWatch for
    // that size on the day's grid.
    PreviewForm screen({capture, panel, settings, config, dialogs, dir.filePath(QStringLiteral("SkierNames.txt")),
                        [] { return std::expected<QString, QString>(QStringLiteral("Skier")); }, ProbeVideoFolder,
                        [&](QSize size) -> std::expected<std::shared_ptr<TriggerWatch>, QString> {
                            asked.push_back(size);
                            return std::make_shared<RampWatch>(RampTrigger::create(grid, size).value());
                        }, nullptr, [] { return 1; }});
    std::vector<Recording> handed;
    QObject::connect(&screen, &PreviewForm::recordingFinished, &screen,
                     [&](const Recording& recording) { handed.push_back(recording); });
    // Processes events in slices of 20 ms until done holds or the time runs out, then returns done
    // once more.
    const auto waitFor = [&](auto done, double seconds) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < seconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    using State = AutomaticCapture::State;
    const QLabel* label = screen.ui().lblAutomatic;

    ASSERT_TRUE(capture.connectDevice(int(capture.videoDevices().indexOf(QString::fromLatin1(VirtualCameraSource::deviceName)))));
    ASSERT_TRUE(capture.setResolutionIndex(int(capture.resolutions().indexOf(QStringLiteral("640 x 480")))));
    capture.setFrameRate(rate);
    ASSERT_TRUE(capture.setPreview(true));
    screen.ui().txtSkierName->setText(QStringLiteral("Skier1"));
    screen.open(ScreenMode::Setup);
    EXPECT_EQ(label->text(), QStringLiteral("Automatic: WAITING - watching the lake, not armed yet"));
    // Opening the screen asks for exactly one watch, at the camera's 640 x 480.
    EXPECT_EQ(asked, std::vector<QSize>{watchedSize});
    ASSERT_TRUE(waitFor([&] { return screen.automaticState() == State::Armed; }, 10.0));
    EXPECT_EQ(label->text(), QStringLiteral("Automatic: ARMED - a skier leaving the ramp starts the recording"));
    EXPECT_EQ(capture.prerollSeconds(), AutomaticCapture::minimumPrerollSeconds);

    // The trigger must start the recording within 10 s after the day's first take-off.
    ASSERT_TRUE(waitFor([&] { return screen.recording(); }, firstJump + 10.0));
    EXPECT_EQ(label->text(), QStringLiteral("Automatic: RECORDING"));
    ASSERT_TRUE(waitFor([&] { return !handed.empty(); }, 10.0));
    EXPECT_EQ(handed.front().jump.recordingPath, QDir(dir.path()).filePath(QStringLiteral("Skier1jump1.avi")));
    // The finished recording is handed over as one started by Start: the screen hides and the
    // automatic capture turns off.
    EXPECT_FALSE(screen.isVisible()) << "frame selection takes the recording over";
    EXPECT_EQ(screen.automaticState(), State::Off);

    // Back for the next jump, the operator presses Start while armed.
    screen.open(ScreenMode::Timer);
    ASSERT_TRUE(waitFor([&] { return screen.automaticState() == State::Armed; }, 10.0));
    // Start pressed while armed records at once and is counted as the next jump, named jump2.
    screen.ui().cmdStartCapture->click();
    EXPECT_EQ(screen.automaticState(), State::Recording);
    ASSERT_TRUE(waitFor([&] { return handed.size() == 2; }, 10.0));
    EXPECT_EQ(handed.back().jump.recordingPath, QDir(dir.path()).filePath(QStringLiteral("Skier1jump2.avi")));

    // Another resolution chosen on the panel while the screen is up: the
    // ramp is watched on the new pictures.
    screen.open(ScreenMode::Timer);
    // Changing the resolution while the screen is up asks for a new watch at 1280 x 720 and goes
    // back to Waiting while it learns, with no dialog shown.
    ASSERT_TRUE(capture.setResolutionIndex(int(capture.resolutions().indexOf(QStringLiteral("1280 x 720")))));
    EXPECT_EQ(asked.back(), QSize(1280, 720));
    EXPECT_EQ(label->text(), QStringLiteral("Automatic: WAITING - watching the lake, not armed yet"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    capture.disconnectDevice();
}
