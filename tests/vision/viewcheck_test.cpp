// The view check: the camera moved, one buoy moved or nothing, told apart
// from the noise of finding the buoys; on generated courses filmed as set
// up, with the camera turned and with a buoy drifted, against the grid of
// the view as set up. Seeds here are below 1000; the benchmark measures on
// others.
#include "capture/lake/courselake.h"
#include "capture/lake/coursetruth.h"
#include "capture/lake/viewdisturbance.h"
#include "cli/clicommands.h"
#include "support/coursetrials.h"
#include "vision/recordingframes.h"
#include "vision/viewcheck.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QSize pictureSize(1280, 720);

// The grid an operator sets up by clicking the generated course's buoys.
struct CourseSetUp {
    JumpCourse course;
    CourseTruth truth;
    GridRecord grid;
};

CourseSetUp setUpCourse(std::uint64_t seed)
{
    CourseSetUp s;
    s.course = GenerateJumpCourse(seed);
    s.truth = TruthOf(s.course, PinholeCamera(s.course.site.camera, pictureSize), 30);
    s.grid = GridFromPixels(s.truth, TruthBuoyPixels(s.truth)).value();
    return s;
}

// Each frame's five as the grid has them, moved by `offsets` (pixels).
BuoyPlaces offsetBy(const BuoyPlaces& places, const std::array<QPointF, 5>& offsets)
{
    BuoyPlaces moved;
    for (std::size_t i = 0; i < places.size(); ++i)
        moved[i] = PicturePoint::fromPixels(places[i].pixels() + offsets[i]);
    return moved;
}

struct FoundCase {
    const char* name;
    // Per frame, each buoy's offset from the grid's point.
    std::vector<std::array<QPointF, 5>> frames;
    ViewState state;
    double pixels;   // the size said, to a tenth of a pixel (camera and buoy moved)
    std::size_t buoy; // buoy moved
};

} // namespace

TEST(ViewCheck, TellsAMoveFromTheNoiseOfFindingTheBuoys)
{
    const CourseSetUp s = setUpCourse(5);
    const BuoyPlaces gridPlaces = TruthBuoyPixels(s.truth);
    // Find Buoys reads a waterline a few pixels high or low, the same on
    // every frame, and across the picture within a fraction of a pixel.
    const std::array<QPointF, 5> noise{QPointF(0.3, -1.5), QPointF(-0.2, 3.0), QPointF(0.1, 0.8), QPointF(-0.4, -2.0),
                                       QPointF(0.2, 1.0)};
    auto plus = [](std::array<QPointF, 5> a, QPointF d) {
        for (QPointF& p : a)
            p += d;
        return a;
    };
    auto one = [](std::array<QPointF, 5> a, std::size_t i, QPointF d) {
        a[i] += d;
        return a;
    };
    const FoundCase cases[] = {
        {"nothing moved", {noise, noise, noise}, ViewState::Unchanged, 0.0, 0},
        // The camera panned: every buoy 6 px to the left.
        {"camera moved", {plus(noise, {-6, 0}), plus(noise, {-6, 0}), plus(noise, {-6, 0})}, ViewState::CameraMoved, 6.0,
         0},
        // Half a pixel's worth of a distance is a warning, across the
        // picture where the finding is sure to a pixel.
        {"camera moved 2 px", {plus(noise, {2, 0}), plus(noise, {2, 0})}, ViewState::CameraMoved, 2.0, 0},
        {"upper right drifted", {one(noise, 1, {9, 1}), one(noise, 1, {9, 1}), one(noise, 1, {9, 1})},
         ViewState::BuoyMoved, 9.67, 1},
        // Upper left dragged far while Find Buoys reads lower left's
        // waterline well low: the four left must not make a camera move
        // out of that.
        {"upper left drifted, lower left read low",
         {{QPointF(23.5, -5.2), QPointF(0.0, -1.2), QPointF(0.0, 5.7), QPointF(0.1, -0.3), QPointF(-0.4, -0.1)},
          {QPointF(23.5, -5.2), QPointF(0.0, -1.2), QPointF(0.0, 5.7), QPointF(0.1, -0.3), QPointF(-0.4, -0.1)}},
         ViewState::BuoyMoved, 24.06, 0},
        // The boat hides the check buoy on one frame: the finder places it
        // pixels off there, and the other frames outvote it.
        {"hidden once", {one(noise, 4, {-3, 6}), noise, noise}, ViewState::Unchanged, 0.0, 0},
        {"one frame is not enough", {noise}, ViewState::NotChecked, 0.0, 0},
        {"each frame elsewhere", {noise, plus(noise, {5, 0}), plus(noise, {-5, 0})}, ViewState::NotChecked, 0.0, 0},
        // Two buoys off in different ways: no one move, no one buoy.
        {"two buoys off", {one(one(noise, 0, {6, 0}), 3, {0, -12}), one(one(noise, 0, {6, 0}), 3, {0, -12})},
         ViewState::NotChecked, 0.0, 0},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BuoyPlaces> found;
        for (const auto& offsets : c.frames)
            found.push_back(offsetBy(gridPlaces, offsets));
        const ViewCheck check = CheckView(s.grid, pictureSize, found);
        EXPECT_EQ(check.state, c.state);
        EXPECT_EQ(check.unsure.isEmpty(), c.state != ViewState::NotChecked);
        if (c.state == ViewState::CameraMoved) {
            EXPECT_NEAR(check.pixels, c.pixels, 0.15 * c.pixels);
            EXPECT_GT(check.metres, 0.0);
        }
        if (c.state == ViewState::BuoyMoved) {
            EXPECT_EQ(check.buoy, c.buoy);
            // From where the grid has it, the finding's own offset included.
            EXPECT_NEAR(check.pixels, c.pixels, 0.05);
        }
    }
}

namespace {

// The frames of a generated course as its camera films them, without the
// recording: rendered when asked for.
class RenderedFrames final : public RecordingFrames {
public:
    RenderedFrames(const JumpCourse& filmed, QSize size) : m_lake(filmed, size) {}

    std::int64_t frameCount() const override { return 180; }
    double framesPerSecond() const override { return 30.0; }
    QSize frameSize() const override { return m_lake.frameSize(); }
    std::int64_t picturesDecoded() const override { return m_rendered; }
    std::expected<QImage, QString> frame(std::int64_t n, int shift) override
    {
        if (shift != 0)
            return std::unexpected(QStringLiteral("full size only"));
        QImage picture;
        m_lake.render(n / 30.0, picture);
        ++m_rendered;
        return picture.convertToFormat(QImage::Format_BGR888);
    }

private:
    CourseLake m_lake;
    std::int64_t m_rendered = 0;
};

struct CourseCase {
    const char* name;
    ViewDisturbance disturbance;
};

ViewDisturbance turned(double pan, double tilt, double roll)
{
    ViewDisturbance d;
    d.panDegrees = pan;
    d.tiltDegrees = tilt;
    d.rollDegrees = roll;
    return d;
}

ViewDisturbance drifted(std::size_t buoy, double dx, double dy)
{
    ViewDisturbance d;
    d.driftedBuoy = buoy;
    d.driftXMetres = dx;
    d.driftYMetres = dy;
    return d;
}

} // namespace

// On generated courses: never a false alarm on a course filmed as set up;
// a camera turned or a buoy drifted is warned with its size within 25 %,
// or (where the buoys are not found surely) not checked, on few courses.
TEST(ViewCheck, OnGeneratedCoursesWarnsOfMovesAndNeverOfNoise)
{
    const CourseCase cases[] = {
        {"as set up", {}},
        {"panned 0.3 degrees", turned(0.3, 0.0, 0.0)},
        {"tilted 0.2 degrees", turned(0.0, 0.2, 0.0)},
        {"rolled 0.4 degrees", turned(0.05, 0.0, 0.4)},
        {"upper right drifted 2 m", drifted(1, 2.0, 0.0)},
        {"lower left drifted 1.5 m", drifted(2, -1.0, 1.1)},
    };
    int unsure = 0, checks = 0;
    for (std::uint64_t seed : {21u, 22u, 23u, 24u, 25u}) {
        const CourseSetUp s = setUpCourse(seed);
        for (const CourseCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << c.name);
            const JumpCourse filmed = Disturbed(s.course, c.disturbance);
            RenderedFrames frames(filmed, pictureSize);
            const ViewCheck check = CheckRecordingView(frames, s.grid);
            ++checks;
            if (check.state == ViewState::NotChecked) {
                ++unsure;
                continue;
            }
            const PinholeCamera before(s.course.site.camera, pictureSize), after(filmed.site.camera, pictureSize);
            if (!c.disturbance.any()) {
                EXPECT_EQ(check.state, ViewState::Unchanged);
            } else if (c.disturbance.driftedBuoy) {
                const std::size_t slot = *c.disturbance.driftedBuoy;
                const auto a = before.project(s.course.site.buoys[slot]), b = after.project(filmed.site.buoys[slot]);
                const double truePixels = std::hypot(b->x - a->x, b->y - a->y);
                EXPECT_EQ(check.state, ViewState::BuoyMoved);
                EXPECT_EQ(check.buoy, slot);
                EXPECT_NEAR(check.pixels, truePixels, 0.25 * truePixels);
            } else {
                double truePixels = 0.0;
                for (const LakePoint& p : s.course.site.buoys) {
                    const auto a = before.project(p), b = after.project(p);
                    truePixels = std::max(truePixels, std::hypot(b->x - a->x, b->y - a->y));
                }
                EXPECT_EQ(check.state, ViewState::CameraMoved);
                EXPECT_NEAR(check.pixels, truePixels, 0.25 * truePixels);
            }
        }
    }
    // Find Buoys refuses on some courses (here 22 and 25, on every frame);
    // the check says so there, and answers on the others.
    EXPECT_LE(unsure, checks * 2 / 5) << unsure << " of " << checks << " not checked";
}

namespace {

struct CliCase {
    const char* name;
    QStringList args; // STILL, TURNED, DRIFTED for the recordings, IPT the grid, MISSING no file
    int status;
    const char* out; // a pattern for the whole of standard output
    const char* err; // the whole of standard error
};

int runCli(const QStringList& args, QString& out, QString& err)
{
    QTextStream o(&out), e(&err);
    const int status = RunCli(args, o, e);
    o.flush();
    e.flush();
    return status;
}

} // namespace

// check-view on recordings made by lake, as set up, with the camera turned
// and with a buoy drifted, through the grid of the view as set up.
TEST(CheckViewCommand, SaysWhatMovedWithItsExitStatus)
{
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    const QStringList lake{"lake", "--seed", "21", "--size", "1280x720", "--rate", "10", "--seconds", "6"};
    QString out, err;
    ASSERT_EQ(runCli(lake + QStringList{path("still.avi")}, out, err), 0) << err.toStdString();
    ASSERT_EQ(runCli(lake + QStringList{"--camera-turn", "0.4,0,0", path("turned.avi")}, out, err), 0);
    ASSERT_EQ(runCli(lake + QStringList{"--buoy-drift", "upper right,2,0", path("drifted.avi")}, out, err), 0);
    // The grid as the set-up screen saves it, from the truth's buoys.
    {
        const JumpCourse course = GenerateJumpCourse(21);
        const CourseTruth truth = TruthOf(course, PinholeCamera(course.site.camera, pictureSize), 10);
        const char* const names[5][4] = {{"upper_left_x", "upper_left_y", "ul_survey_x", "ul_survey_y"},
                                         {"upper_right_x", "upper_right_y", "ur_survey_x", "ur_survey_y"},
                                         {"lower_left_x", "lower_left_y", "ll_survey_x", "ll_survey_y"},
                                         {"lower_right_x", "lower_right_y", "lr_survey_x", "lr_survey_y"},
                                         {"txtCheckXpix", "txtCheckYpix", "txtCheckX", "txtCheckY"}};
        const auto number = [](double v) { return QString::number(v, 'g', 17); };
        QStringList lines{"jump_x=" + number(truth.jumpSurvey.x), "jump_y=" + number(truth.jumpSurvey.y),
                          QStringLiteral("txtPicWidth=19200")};
        for (int k = 0; k < 5; ++k) {
            const PicturePoint p = PicturePoint::fromPixels(truth.buoyPixels[k]);
            const double values[4] = {p.xTwips(), p.yTwips(), truth.buoySurvey[k].x, truth.buoySurvey[k].y};
            for (int v = 0; v < 4; ++v)
                lines << QString::fromLatin1(names[k][v]) + '=' + number(values[v]);
        }
        QFile fields(path("fields.txt"));
        ASSERT_TRUE(fields.open(QIODevice::WriteOnly));
        fields.write(lines.join('\n').toLatin1());
        fields.close();
        ASSERT_EQ(runCli({"solve", fields.fileName(), "--save", path("grid.ipt")}, out, err), 0) << err.toStdString();
    }
    const CliCase cases[] = {
        {"as set up", {"STILL", "IPT"}, 0, "view: unchanged\n", ""},
        {"camera turned", {"TURNED", "IPT"}, 3,
         "view: camera moved [0-9]+\\.[0-9] px \\(about [0-9]+\\.[0-9]+ m at the landing zone\\)\n", ""},
        {"buoy drifted", {"DRIFTED", "IPT"}, 3, "view: buoy moved: upper right [0-9]+ px\n", ""},
        {"no grid", {"STILL", "MISSING"}, 2, "", "rampscope-cli: cannot read MISSING\n"},
        {"no video", {"MISSING", "IPT"}, 2, "", nullptr},
        {"one argument", {"STILL"}, 2, "", "rampscope-cli: usage: rampscope-cli check-view VIDEO FILE.ipt\n"},
    };
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args{"check-view"};
        for (const QString& a : c.args)
            args << (a == QLatin1String("STILL")     ? path("still.avi")
                     : a == QLatin1String("TURNED")  ? path("turned.avi")
                     : a == QLatin1String("DRIFTED") ? path("drifted.avi")
                     : a == QLatin1String("IPT")     ? path("grid.ipt")
                                                     : path("missing"));
        out.clear();
        err.clear();
        EXPECT_EQ(runCli(args, out, err), c.status);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(QLatin1String(c.out))).match(out).hasMatch())
            << out.toStdString();
        if (c.err)
            EXPECT_EQ(err, QString::fromLatin1(c.err).replace(QStringLiteral("MISSING"), path("missing")));
        else
            EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    }
}
