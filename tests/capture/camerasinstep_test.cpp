// Every grid's camera recorded at once: pictures placed on the station's
// one clock whatever clock their camera keeps, frames of different views
// matched by when they were taken, and a camera pulled out mid-take ending
// only its own file.
#include "capture/camerasinstep.h"
#include "capture/capturenaming.h"
#include "capture/gridcamera.h"
#include "cli/clicommands.h"
#include "capture/paintedframes.h"
#include "video/framedecoder.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(StationTimes, PlacesEveryCameraOnTheStationClock)
{
    struct Picture {
        std::int64_t cameraUs;
        std::int64_t arrivalUs;
        std::int64_t stationUs;
    };
    const struct {
        const char* name;
        std::vector<Picture> pictures;
    } cases[] = {
        {"already on the station clock: kept as stamped",
         {{50'000'000, 50'004'000, 50'000'000}, {50'033'000, 50'090'000, 50'033'000}}},
        // A test source counting from 0: shifted by the least delay seen
        // while settling, so a late first picture does not put the rest late.
        {"counting from 0",
         {{0, 80'020'000, 80'020'000}, {33'000, 80'038'000, 80'038'000}, {66'000, 80'071'000, 80'071'000}}},
        {"wall-clock time of a V4L2 device",
         {{1'765'000'000'000'000, 90'000'500, 90'000'500}, {1'765'000'000'033'333, 90'033'833, 90'033'833}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StationTimes times;
        for (const Picture& p : c.pictures)
            EXPECT_EQ(times.stationUs(p.cameraUs, p.arrivalUs), p.stationUs) << p.cameraUs;
    }
    // Once settled, a picture that arrives early (a burst after a stall)
    // moves nothing: the camera's own spacing stays exact.
    StationTimes settled;
    for (int i = 0; i < StationTimes::settlingPictures; ++i)
        settled.stationUs(i * 33'333, 10'000'000 + i * 33'333 + 5'000);
    EXPECT_EQ(settled.stationUs(30 * 33'333, 10'000'000 + 30 * 33'333 + 1'000), 10'000'000 + 30 * 33'333 + 5'000);
}

// A camera that paints when it took each picture (milliseconds of the
// station clock, 12 bits in three grey stripes coarse enough to come
// through JPEG) and stamps it on a clock of its own counting from 5 s, as a
// test source or a device does. It starts `phaseMs` late, so cameras of one
// take are out of step with each other, and can be pulled out.
class ClockCamera final : public FrameSource {
public:
    explicit ClockCamera(int phaseMs) : m_phaseMs(phaseMs) {}
    ~ClockCamera() override { stop(); }

    QList<Format> formats() const override { return {{QSize(320, 240), QStringLiteral("RGB32"), {30}}}; }
    QStringList inputs() const override { return {}; }
    std::expected<void, QString> start(const Format& format, int rate, int, Sink sink, Ended ended) override
    {
        stop();
        m_thread = std::jthread([this, format, rate, sink = std::move(sink), ended = std::move(ended)](
                                    std::stop_token stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_phaseMs));
            const auto began = std::chrono::steady_clock::now();
            bool told = false;
            (void)PaintFrames(
                stop, format.size, rate,
                [&](const PaintedTick& tick, CapturedFrame& frame, QImage& picture) {
                    frame.timeUs = 5'000'000 + std::chrono::duration_cast<std::chrono::microseconds>(tick.due - began).count();
                    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tick.due.time_since_epoch()).count();
                    for (int stripe = 0; stripe < 3; ++stripe) {
                        const int level = int((ms >> (4 * stripe)) & 15) * 16 + 8;
                        for (int y = 0; y < picture.height(); ++y)
                            for (int x = stripe * picture.width() / 3; x < (stripe + 1) * picture.width() / 3; ++x)
                                picture.setPixel(x, y, qRgb(level, level, level));
                    }
                },
                [&](CapturedFrame frame) {
                    if (!m_pulled)
                        sink(std::move(frame));
                    else if (!std::exchange(told, true) && ended)
                        ended(QStringLiteral("the cable was pulled out"));
                });
        });
        return {};
    }
    void stop() override
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
    }
    bool running() const override { return m_thread.joinable() && !m_pulled; }
    void pull() { m_pulled = true; }

private:
    int m_phaseMs;
    std::atomic<bool> m_pulled = false;
    std::jthread m_thread;
};

// The millisecond painted into each frame of a recording (mod 4096).
std::vector<int> paintedTimes(const QString& path)
{
    std::vector<int> times;
    auto decoder = FrameDecoder::open(path, FrameDecoder::singleFrame());
    if (!decoder)
        return times;
    for (std::int64_t n = 0; n < (*decoder)->frameCount(); ++n) {
        const auto picture = (*decoder)->frame(n);
        if (!picture)
            return {};
        int ms = 0;
        for (int stripe = 0; stripe < 3; ++stripe) {
            const QPoint middle((2 * stripe + 1) * picture->width() / 6, picture->height() / 2);
            ms |= std::clamp((qGray(picture->pixel(middle)) - 8 + 8) / 16, 0, 15) << (4 * stripe);
        }
        times.push_back(ms);
    }
    return times;
}

// Milliseconds between two painted times, across the 4096 ms wrap.
int apart(int a, int b)
{
    const int d = std::abs(a - b) % 4096;
    return std::min(d, 4096 - d);
}

TEST(CamerasInStep, FramesOfEveryViewMatchByCaptureTime)
{
    for (const int count : {2, 3}) {
        SCOPED_TRACE(count);
        QTemporaryDir dir;
        const int phases[] = {0, 13, 23};
        std::vector<std::unique_ptr<GridCamera>> cameras;
        std::vector<CamerasInStep::Member> inStep;
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            cameras.push_back(std::make_unique<GridCamera>(QStringLiteral("clock"), std::make_unique<ClockCamera>(phases[i])));
            inStep.push_back({i + 1, cameras.back().get()});
            paths << dir.filePath(QStringLiteral("Smithjump1-%1.avi").arg(i + 1));
        }
        CamerasInStep recorder(inStep, {QSize(320, 240), 30, 1, 0});
        ASSERT_TRUE(recorder.run().has_value());
        std::this_thread::sleep_for(1300ms);
        ASSERT_TRUE(recorder.record(paths).has_value());
        std::this_thread::sleep_for(1500ms);
        const std::vector<CamerasInStep::Take> takes = recorder.stop();
        ASSERT_EQ(takes.size(), std::size_t(count));
        std::vector<std::vector<int>> painted;
        for (const CamerasInStep::Take& take : takes) {
            EXPECT_TRUE(take.failure.isEmpty() && take.cameraReason.isEmpty());
            EXPECT_GE(take.figures.framesCaptured, 30 + 40); // the pre-roll and the take
            painted.push_back(paintedTimes(take.path));
            ASSERT_EQ(std::int64_t(painted.back().size()), take.figures.framesCaptured + take.figures.framesDropped);
        }
        // Each camera paints its millisecond cut down to a whole one: two
        // views half a period apart may read a millisecond more.
        const double halfPeriodMs = 1000.0 / 30 / 2;
        const double paintedMs = 1.0;
        for (int k = 1; k < count; ++k) {
            int matched = 0;
            for (std::size_t n = 1; n < painted[0].size(); ++n) {
                // An empty slot shows the picture before: no time of its own.
                if (painted[0][n] == painted[0][n - 1])
                    continue;
                const std::int64_t m = CamerasInStep::matchingFrame(std::int64_t(n), takes[0], takes[k], 30);
                if (m < 1 || m >= std::int64_t(painted[k].size()) || painted[k][m] == painted[k][m - 1])
                    continue;
                EXPECT_LE(apart(painted[0][n], painted[k][m]), halfPeriodMs + paintedMs) << "frame " << n << " of camera 1";
                ++matched;
            }
            EXPECT_GE(matched, 60) << "camera " << k + 1;
        }
    }
}

TEST(CamerasInStep, CameraPulledMidTakeEndsOnlyItsOwnFile)
{
    QTemporaryDir dir;
    auto first = std::make_unique<ClockCamera>(0);
    auto second = std::make_unique<ClockCamera>(11);
    ClockCamera& pulled = *second;
    GridCamera grid1(QStringLiteral("shore"), std::move(first));
    GridCamera grid2(QStringLiteral("tower"), std::move(second));
    CamerasInStep recorder({{1, &grid1}, {2, &grid2}}, {QSize(320, 240), 30, 1, 0});
    ASSERT_TRUE(recorder.run().has_value());
    std::this_thread::sleep_for(1200ms);
    const QStringList paths{dir.filePath(QStringLiteral("a.avi")), dir.filePath(QStringLiteral("b.avi"))};
    ASSERT_TRUE(recorder.record(paths).has_value());
    std::this_thread::sleep_for(700ms);
    pulled.pull();
    std::this_thread::sleep_for(800ms);
    const std::vector<CamerasInStep::Take> takes = recorder.stop();
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_EQ(takes[1].cameraReason, QStringLiteral("the cable was pulled out"));
    EXPECT_EQ(takes[0].cameraReason, QString());
    EXPECT_EQ(takes[0].failure, QString());
    // The first camera's file holds the whole take: the pre-roll and 1.5 s.
    const std::int64_t slots0 = takes[0].figures.framesCaptured + takes[0].figures.framesDropped;
    EXPECT_GE(slots0, 30 + 42);
    EXPECT_EQ(std::int64_t(paintedTimes(paths[0]).size()), slots0);
    // The pulled one's ends where its pictures did, readable to its end.
    const std::int64_t slots1 = takes[1].figures.framesCaptured + takes[1].figures.framesDropped;
    EXPECT_GE(slots1, 30 + 15);
    EXPECT_LE(slots1, 30 + 27);
    EXPECT_EQ(std::int64_t(paintedTimes(paths[1]).size()), slots1);
}

} // namespace

namespace {

// The headless recorder with a --device for each grid: one take of every
// camera, grid 1's file named as asked and the others as the capture screen
// names them, every slot of each accounted for.
TEST(RecordCommand, RecordsEveryCameraNamedAtOnce)
{
    const struct {
        const char* name;
        int cameras; // 0: refused with the usage line
    } cases[] = {{"two", 2}, {"three", 3}, {"four", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Smithjump1.avi"));
        QStringList args{QStringLiteral("record")};
        for (int k = 0; k < c.cameras; ++k)
            args << QStringLiteral("--device") << QStringLiteral("lavfi:testsrc2=size=320x240:rate=30");
        args << QStringLiteral("--size") << QStringLiteral("320x240") << QStringLiteral("--seconds")
             << QStringLiteral("1") << path;
        QString out, err;
        QTextStream o(&out), e(&err);
        const int status = RunCli(args, o, e);
        o.flush();
        e.flush();
        if (c.cameras > 3) {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(err, QStringLiteral("rampscope-cli: usage: rampscope-cli record [--device NAME|INDEX]... "
                                          "[--size WxH] [--rate N] --seconds S OUT.avi\n"));
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
            continue;
        }
        EXPECT_EQ(status, 0) << err.toStdString();
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3 * c.cameras) << out.toStdString();
        for (int k = 1; k <= c.cameras; ++k) {
            const QString file = InStepCapturePath(path, k);
            EXPECT_EQ(lines[3 * (k - 1)], QStringLiteral("camera %1: %2").arg(k).arg(file));
            const qint64 captured = lines[3 * (k - 1) + 1].section(QLatin1Char(' '), 2).toLongLong();
            const qint64 dropped = lines[3 * (k - 1) + 2].section(QLatin1Char(' '), 2).toLongLong();
            EXPECT_EQ(captured + dropped, 30) << k;
            auto decoder = FrameDecoder::open(file, FrameDecoder::singleFrame());
            ASSERT_TRUE(decoder.has_value()) << k;
            EXPECT_EQ((*decoder)->frameCount(), 30);
        }
    }
}

} // namespace
