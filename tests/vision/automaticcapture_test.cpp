// Hands-free capture: the ramp trigger on generated days (every jump
// recorded with its take-off and contact, nothing recorded for boats,
// wakes, birds and light), the rules of arming and of the operator's Start,
// and the whole chain on the virtual camera filming a day.
#include "capture/automaticcapture.h"
#include "capture/daycamerasource.h"
#include "capture/lake/coursetruth.h"
#include "capture/mjpegencoder.h"
#include "capture/stationcapture.h"
#include "capture/virtualcamerasource.h"
#include "support/coursetrials.h"
#include "support/daytrials.h"
#include "video/framedecoder.h"
#include "vision/rampwatch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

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
    const Case cases[] = {{1, 60.0, true}, {2, 45.0, false}, {4, 45.0, true}, {5, 70.0, false}};
    for (const Case& c : cases) {
        const JumpDay day = GenerateJumpDay(c.seed, {c.seconds, true});
        ASSERT_EQ(day.rampInPicture, c.rampInPicture) << c.seed;
        const auto watched = WatchDay(day, watchedSize, rate, shortestCapture);
        ASSERT_TRUE(watched.has_value()) << watched.error().toStdString();
        EXPECT_GE(watched->jumps, 1) << c.seed;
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
    ASSERT_GE(trigger->shift(), 1);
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
    const auto expected = reader.reduce(original);
    ASSERT_TRUE(expected.has_value());
    const std::vector<std::uint8_t> reference(expected->bits, expected->bits + expected->bytesPerLine * expected->height);
    const std::ptrdiff_t line = expected->bytesPerLine;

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
        for (int y = 0; y < reduced->height; ++y)
            for (int x = 0; x < reduced->width * 3; ++x)
                difference += std::abs(int(reduced->bits[y * reduced->bytesPerLine + x]) - int(reference[y * line + x]));
        EXPECT_LT(difference / (reduced->width * reduced->height * 3), 4.0) << k;
    }
    CapturedFrame wrongSize;
    wrongSize.picture.reset(av_frame_alloc());
    wrongSize.picture->format = AV_PIX_FMT_BGRA;
    wrongSize.picture->width = 640;
    wrongSize.picture->height = 360;
    av_frame_get_buffer(wrongSize.picture.get(), 0);
    EXPECT_FALSE(reader.reduce(wrongSize).has_value());
}

// A watch told by the test what it saw.
class ToldWatch final : public TriggerWatch {
public:
    void offer(const CapturedFrame&) override {}
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    void relearn() override {}
    void tell(News news) { listener_(news, 0); }

private:
    Listener listener_;
};

TEST(AutomaticCapture, StartsOneRecordingWhenArmedAndLeavesTheOperatorsStartAlone)
{
    enum Step { Learned, Fired, OperatorStarts, RecordingEnds, ArmedAgain, OldWatchFires, StartRefused };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int starts;
        AutomaticCapture::State state;
    };
    using State = AutomaticCapture::State;
    const Case cases[] = {
        {"armed once learned", {Learned, Fired}, 1, State::Recording},
        {"not while learning", {Fired}, 0, State::Waiting},
        {"the operator's Start wins", {Learned, OperatorStarts, Fired}, 0, State::Recording},
        {"armed again after a recording", {Learned, Fired, RecordingEnds, Fired}, 2, State::Recording},
        {"an old watch is not heard", {Learned, ArmedAgain, OldWatchFires}, 0, State::Waiting},
        {"a refused start stays armed", {Learned, StartRefused, Fired}, 0, State::Armed},
    };
    for (const Case& c : cases) {
        StationCapture device([] { return QList<V4l2Device>(); }, QString());
        int starts = 0;
        bool refuse = false;
        AutomaticCapture automatic(device, [&] { return !refuse && ++starts > 0; });
        auto watch = std::make_shared<ToldWatch>();
        auto old = watch;
        automatic.arm(watch);
        for (const Step step : c.steps) {
            switch (step) {
            case Learned: watch->tell(TriggerWatch::News::Learned); break;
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
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(starts, c.starts) << c.name;
        EXPECT_EQ(automatic.state(), c.state) << c.name;
    }
}

TEST(AutomaticCapture, KeepsTheMinimumPrerollWhileArmed)
{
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

// The day of the virtual camera's picture that frame `n` of a recording
// shows, found by comparing it with the day rendered around `near`.
double DaySecondsOf(FrameDecoder& file, std::int64_t n, const DayLake& lake, double near)
{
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
    capture.setVirtualScene([&day] { return std::make_unique<DayCameraSource>(day); });
    const int virtualCamera = int(capture.videoDevices().indexOf(QString::fromLatin1(VirtualCameraSource::deviceName)));
    ASSERT_TRUE(capture.connectDevice(virtualCamera));
    ASSERT_TRUE(capture.setResolutionIndex(int(capture.resolutions().indexOf(QStringLiteral("640 x 480")))));
    capture.setFrameRate(rate);
    const QString path = dir.filePath(QStringLiteral("Skier1jump1.avi"));
    AutomaticCapture* automaticPointer = nullptr;
    AutomaticCapture automatic(capture, [&] {
        if (!capture.startStream(path))
            return false;
        QTimer::singleShot(int(shortestCapture * 1000), &capture, [&] {
            capture.stopStream();
            automaticPointer->recordingEnded();
        });
        return true;
    });
    automaticPointer = &automatic;
    QSignalSpy states(&automatic, &AutomaticCapture::stateChanged);
    QSignalSpy triggered(&automatic, &AutomaticCapture::triggered);
    automatic.arm(std::make_shared<RampWatch>(std::move(*trigger)));
    ASSERT_TRUE(capture.setPreview(true));
    for (int i = 0; i < 200 && automatic.state() != AutomaticCapture::State::Armed; ++i)
        states.wait(200);
    ASSERT_EQ(automatic.state(), AutomaticCapture::State::Armed);
    for (int i = 0; i < 40 * (int(jump.contactSeconds) + 10) && states.size() < 4; ++i)
        states.wait(25);
    automatic.disarm();
    capture.disconnectDevice();
    ASSERT_EQ(triggered.size(), 1);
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
    const double first = DaySecondsOf(**file, 0, lake, seenSeconds - AutomaticCapture::minimumPrerollSeconds);
    const double last = DaySecondsOf(**file, frames - 1, lake, first + double(frames - 1) / rate);
    EXPECT_NEAR(last - first, double(frames - 1) / rate, 1.5 / rate); // every slot counts
    EXPECT_LE(first, double(FirstFrameFrom(jump.takeOffSeconds, rate)) / rate);
    EXPECT_GE(last, double(FirstFrameFrom(jump.contactSeconds, rate)) / rate);
}

} // namespace
