// One generated course filmed by two or three cameras at once from the
// shore: every camera sees the whole landing zone from a stand of its own,
// and their truths put the same landing on the same survey metres.
#include "capture/lake/coursetruth.h"
#include "capture/lake/jumpcourse.h"
#include "capture/lake/shorecameras.h"
#include "cli/clicommands.h"
#include "lakeusage.h"
#include "video/framedecoder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An unreadable or missing file gives an empty array, so a truth that was never written parses to
// an empty object and every field keeps its default.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An element that is missing or not a number becomes NaN, which compares unequal to any number, so
// an absent coordinate cannot pass a check by accident.
QPointF pairOf(const QJsonValue& value)
{
    const QJsonArray pair = value.toArray();
    return {pair.at(0).toDouble(qQNaN()), pair.at(1).toDouble(qQNaN())};
}

// One camera's truth file as read back; contactFrame stays -1 when the file lacks it.
struct ReadTruth {
    int contactFrame = -1;
    QPointF landingSurvey;
    QPointF landingPixel;
    QPolygonF cornerSurvey; // upper left, upper right, lower right, lower left
    QPolygonF cornerPixels;
};

// Corners are appended in one fixed order, so cornerSurvey and cornerPixels pair up index by
// index, as quadToQuad needs.
ReadTruth readTruth(const QString& path)
{
    const QJsonObject json = QJsonDocument::fromJson(fileBytes(path)).object();
    ReadTruth truth;
    truth.contactFrame = json.value(QLatin1String("contact_frame")).toInt(-1);
    truth.landingSurvey = pairOf(json.value(QLatin1String("landing_survey")));
    truth.landingPixel = pairOf(json.value(QLatin1String("landing_pixel")));
    const QJsonObject buoys = json.value(QLatin1String("buoys")).toObject();
    for (const char* name : {"upper_left", "upper_right", "lower_right", "lower_left"}) {
        const QJsonObject buoy = buoys.value(QLatin1String(name)).toObject();
        truth.cornerSurvey << pairOf(buoy.value(QLatin1String("survey")));
        truth.cornerPixels << pairOf(buoy.value(QLatin1String("pixel")));
    }
    return truth;
}

// One run of the lake command, with the extra options it is given and how many cameras should come
// out of it.
struct CamerasCase {
    const char* name;
    QStringList args; // before the video's name
    int cameras;      // 0: refused with the usage line
};

// Each camera's file holds the whole course; its truth's own buoy pixels
// carry its landing pixel to the landing's survey point (the plane of the
// water seen through that camera alone), so the views agree in metres.
TEST(LakeCommand, FilmsTheCourseFromEveryCameraAtOnce)
{
    const CamerasCase cases[] = {
        {"two cameras", {"--cameras", "2"}, 2},
        {"three cameras", {"--cameras", "3"}, 3},
        {"four is more than a station has grids", {"--cameras", "4"}, 0},
        {"none", {"--cameras", "0"}, 0},
        {"not a number", {"--cameras", "two"}, 0},
        {"a day is filmed by one camera", {"--day", "--cameras", "2"}, 0},
    };
    // The expected contact frame comes from the same seed-3 course at 30 frames a second that the
    // command films, so the printed frame and every truth can be checked against it.
    const std::int64_t contact = FirstFrameFrom(GenerateJumpCourse(3).jump.contactSeconds, 30);
    for (const CamerasCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so the emptiness check after a refusal sees only this
        // run's files.
        QTemporaryDir dir;
        const QString video = dir.filePath(QStringLiteral("jump.avi"));
        QStringList args{QStringLiteral("lake"), QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--size"),
                         QStringLiteral("320x180"), QStringLiteral("--seconds"), QStringLiteral("5")};
        // The case's options go after the common ones and before the video's path.
        args << c.args << video;
        QString out, err;
        QTextStream o(&out), e(&err);
        // A refused run exits with 2 and a filmed one with 0.
        EXPECT_EQ(RunCli(args, o, e), c.cameras == 0 ? 2 : 0);
        o.flush();
        e.flush();
        if (c.cameras == 0) {
            EXPECT_EQ(err, lakeUsage);
            // A refused run writes no file at all.
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
            continue;
        }
        EXPECT_EQ(err, QString());
        // The output is the contact line, then one truth line per camera: with 3 cameras these
        // name jump.truth.json, jump-2.truth.json and jump-3.truth.json, in that order.
        QString expectedOut = QStringLiteral("contact frame: %1\n").arg(contact);
        for (int k = 1; k <= c.cameras; ++k)
            expectedOut += QStringLiteral("truth: ") + dir.filePath(k == 1 ? QStringLiteral("jump.truth.json")
                                                                         : QStringLiteral("jump-%1.truth.json").arg(k))
                + QLatin1Char('\n');
        EXPECT_EQ(out, expectedOut);
        // No video exists for one camera more than was asked for.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("jump-%1.avi").arg(c.cameras + 1))));

        // Camera 1's truth is the reference that every other camera's survey points must match
        // exactly.
        const ReadTruth first = readTruth(dir.filePath(QStringLiteral("jump.truth.json")));
        for (int k = 1; k <= c.cameras; ++k) {
            SCOPED_TRACE(k);
            const QString name = k == 1 ? QStringLiteral("jump") : QStringLiteral("jump-%1").arg(k);
            const ReadTruth truth = readTruth(dir.filePath(name + QStringLiteral(".truth.json")));
            EXPECT_EQ(truth.contactFrame, contact);
            EXPECT_EQ(truth.landingSurvey, first.landingSurvey);
            EXPECT_EQ(truth.cornerSurvey, first.cornerSurvey);
            // A landing pixel moved by more than 5 pixels from camera 1's shows that this camera
            // films from a stand of its own.
            if (k > 1) {
                const QPointF moved = truth.landingPixel - first.landingPixel;
                EXPECT_GT(std::hypot(moved.x(), moved.y()), 5.0) << "the same view as camera 1";
            }
            // The four buoy pixels and their survey points fix a projective map of the water plane
            // for this camera alone; the landing pixel taken through it must land within 0.01 of
            // the landing's survey point.
            QTransform toWater;
            ASSERT_TRUE(QTransform::quadToQuad(truth.cornerPixels, truth.cornerSurvey, toWater));
            const QPointF landing = toWater.map(truth.landingPixel);
            EXPECT_NEAR(landing.x(), truth.landingSurvey.x(), 0.01);
            EXPECT_NEAR(landing.y(), truth.landingSurvey.y(), 0.01);
            auto decoder = FrameDecoder::open(dir.filePath(name + QStringLiteral(".avi")), FrameDecoder::singleFrame());
            ASSERT_TRUE(decoder.has_value());
            // 5 seconds at 30 frames a second give 150 frames.
            EXPECT_EQ((*decoder)->frameCount(), 150);
            EXPECT_EQ((*decoder)->frameSize(), QSize(320, 180));
        }
    }
}

// One camera asked for is the station's single camera: the very files
// written without the option.
TEST(LakeCommand, OneCameraWritesTheFilesOfToday)
{
    QTemporaryDir dir;
    // Both runs share the seed, size and length; only the extra options and the file's name differ
    // between them.
    const auto film = [&](const QString& name, const QStringList& extra) {
        QStringList args{QStringLiteral("lake"), QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--size"),
                         QStringLiteral("320x180"), QStringLiteral("--seconds"), QStringLiteral("5")};
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_EQ(RunCli(args << extra << dir.filePath(name + QStringLiteral(".avi")), o, e), 0);
    };
    film(QStringLiteral("today"), {});
    film(QStringLiteral("one"), {QStringLiteral("--cameras"), QStringLiteral("1")});
    // The two videos are compared byte for byte, and so are the two truths.
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("one.avi"))), fileBytes(dir.filePath(QStringLiteral("today.avi"))));
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("one.truth.json"))),
              fileBytes(dir.filePath(QStringLiteral("today.truth.json"))));
    // One camera asked for writes no second camera's file.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("one-2.avi"))));
}

// Over courses of both varieties, every other camera sees every buoy and
// the landing in a 16:9 and a 4:3 picture, from a stand of its own down or
// up the shore.
TEST(ShoreCameras, EveryStandSeesTheWholeLandingZone)
{
    // 2 varieties times 12 seeds give 24 courses, each asked for 3 stands.
    for (const CourseVariety variety : {CourseVariety::Standard, CourseVariety::Wide}) {
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(seed);
            const JumpCourse course = GenerateJumpCourse(seed, variety);
            const auto stands = ShoreCameras(course, 3);
            ASSERT_TRUE(stands.has_value()) << stands.error().toStdString();
            ASSERT_EQ(stands->size(), 3u);
            // Stand 1 is the course's own camera; stand 2 lies at least 12 above it in x and stand
            // 3 at least 12 below it.
            EXPECT_EQ((*stands)[0].x, course.site.camera.x);
            EXPECT_GE((*stands)[1].x - course.site.camera.x, 12.0);
            EXPECT_LE((*stands)[2].x - course.site.camera.x, -12.0);
            for (std::size_t k = 1; k < stands->size(); ++k) {
                for (const QSize size : {QSize(1280, 720), QSize(640, 480)}) {
                    // A copy of the course with its camera moved to the other stand, so the truth
                    // is computed as that stand sees it.
                    JumpCourse filmed = course;
                    filmed.site.camera = (*stands)[k];
                    // Each stand is checked at a 16:9 and at a 4:3 picture size.
                    const PinholeCamera camera((*stands)[k], size);
                    const CourseTruth truth = TruthOf(filmed, camera, 30);
                    // The landing and every buoy must fall inside the full picture rectangle.
                    const QRectF picture(0, 0, size.width(), size.height());
                    EXPECT_TRUE(picture.contains(truth.landingPixel)) << k;
                    for (const QPointF& buoy : truth.buoyPixels)
                        EXPECT_TRUE(picture.contains(buoy)) << k;
                }
            }
        }
    }
}

TEST(ShoreCameras, OtherCamerasWriteBesideTheFirst)
{
    // Each case gives a first camera's video path, a camera number and the path that camera must
    // write to.
    const struct {
        const char* path;
        int camera;
        const char* expected;
    } cases[] = {
        {"/t/jump.avi", 1, "/t/jump.avi"},
        {"/t/jump.avi", 2, "/t/jump-2.avi"},
        {"/t/jump.mp4", 3, "/t/jump-3.mp4"},
        {"/t/day.1/jump", 2, "/t/day.1/jump-2"},
    };
    // Camera 1 keeps the path as given; a later camera adds -k before the extension, and a dot in
    // a directory's name is not taken for one, as the last case shows.
    for (const auto& c : cases)
        EXPECT_EQ(ShoreCameraVideoPath(QString::fromLatin1(c.path), c.camera), QString::fromLatin1(c.expected))
            << c.path;
}

} // namespace
