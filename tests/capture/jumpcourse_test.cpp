// Generated jump courses: a seed decides the course and every picture of
// it, every course keeps the ranges it promises, and the truth written
// beside a recording is exact.
#include "capture/courserecording.h"
#include "capture/lake/courselake.h"
#include "capture/lake/coursetruth.h"
#include "capture/lake/jumpcourse.h"
#include "capture/lake/jumpmotion.h"
#include "cli/clicommands.h"
#include "lakeusage.h"
#include "video/ffmpeghandles.h"
#include "video/framedecoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Returns an empty array when the file cannot be opened, so a missing truth file shows up as a
// failed comparison against the expected JSON instead of an error.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two courses from seed 7 must agree in their truth and in every rendered picture, while seed 8
// must give different truth; this is what makes a seed enough to reproduce a recording.
TEST(JumpCourse, SeedDecidesTheCourseAndEveryPicture)
{
    const QSize size(320, 180);
    const JumpCourse first = GenerateJumpCourse(7);
    const JumpCourse again = GenerateJumpCourse(7);
    const JumpCourse other = GenerateJumpCourse(8);
    const CourseLake lake(first, size);
    const CourseLake lakeAgain(again, size);
    const CourseLake otherLake(other, size);
    // Truth is compared through its JSON bytes, so the equality covers every field that TruthJson
    // writes, at the precision it writes them.
    EXPECT_EQ(TruthJson(TruthOf(first, lake.camera(), 30)), TruthJson(TruthOf(again, lakeAgain.camera(), 30)));
    EXPECT_NE(TruthJson(TruthOf(first, lake.camera(), 30)), TruthJson(TruthOf(other, otherLake.camera(), 30)));
    QImage a, b, c;
    // Pictures are checked at the start and at 0.1 s after the skis touch the water, so both the
    // still course and the skier on the water are covered.
    for (double seconds : {0.0, first.jump.contactSeconds + 0.1}) {
        lake.render(seconds, a);
        lakeAgain.render(seconds, b);
        // c is the frame one slot later at 30 frames per second, so it must differ from a even
        // though the seed is the same.
        lake.render(seconds + 1.0 / 30.0, c);
        EXPECT_EQ(a, b) << seconds;
        EXPECT_NE(a, c) << "the water, the noise and the skier move from frame to frame";
    }
}

TEST(JumpCourse, EverySeedKeepsTheCoursesPromises)
{
    const QSize size(1280, 720);
    // Three hundred seeds are walked one by one; SCOPED_TRACE names the seed of any failing
    // expectation.
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        const JumpCourse course = GenerateJumpCourse(seed);
        const CourseSite& site = course.site;
        const SkierJump& jump = course.jump;
        EXPECT_GE(course.jumpMetres(), 20.0);
        EXPECT_LE(course.jumpMetres(), 65.0);
        EXPECT_GE(site.camera.height, 5.0);
        EXPECT_LE(site.camera.height, 15.0);
        EXPECT_GE(site.camera.horizontalFieldOfViewDegrees, 20.0);
        EXPECT_LE(site.camera.horizontalFieldOfViewDegrees, 35.0);
        EXPECT_LE(std::fabs(site.camera.rollDegrees), 2.0);
        // The buoys and the landing in the picture, the front buoys
        // filling at least 80 % of it.
        const CourseTruth truth = TruthOf(course, PinholeCamera(site.camera, size), 30);
        // Each buoy's pixel must lie inside the full picture rectangle, edges included.
        for (const QPointF& p : truth.buoyPixels)
            EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(p)) << p.x() << " " << p.y();
        EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(truth.landingPixel));
        // Indexes 2 and 3 are lower_left and lower_right in the order TruthJson writes the buoys;
        // at 1280 pixels wide they must lie at least 1024 pixels apart.
        EXPECT_GE(truth.buoyPixels[3].x() - truth.buoyPixels[2].x(), 0.8 * size.width());
        // The tails leave the ramp's top edge at take-off and come down on
        // the first point of contact at contact, not a frame's time before.
        EXPECT_LT(truth.takeoffFrame, truth.contactFrame);
        // At take-off the tails sit exactly on the jump point's x and at the ramp's height, within
        // 1e-9 m.
        const JumpPose off = JumpPoseAt(site, jump, jump.takeOffSeconds);
        EXPECT_NEAR(off.tails.x, site.jumpPoint.x, 1e-9);
        EXPECT_NEAR(off.tails.z, site.rampHeightMetres, 1e-9);
        const JumpPose down = JumpPoseAt(site, jump, jump.contactSeconds);
        EXPECT_NEAR(down.tails.x, jump.landing.x, 1e-9);
        EXPECT_NEAR(down.tails.y, jump.landing.y, 1e-9);
        // Exact zero, not a tolerance: the pose at the contact instant must put the tails on the
        // water.
        EXPECT_EQ(down.tails.z, 0.0);
        // Two milliseconds earlier the tails must still be above the water, so contact is the
        // first instant at the water and not one after it.
        EXPECT_GT(JumpPoseAt(site, jump, jump.contactSeconds - 0.002).tails.z, 0.0);
    }
}

// The wide variety draws both framings, one with the whole ramp in the
// picture about as often as one of the landing zone alone, always with every
// buoy in the picture, and calm and blurred days often.
TEST(JumpCourse, WideVarietyDrawsItsRanges)
{
    const QSize size(1280, 720);
    int withRamp = 0, calm = 0, blurred = 0;
    const int seeds = 120;
    for (std::uint64_t seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE(seed);
        const JumpCourse course = GenerateJumpCourse(seed, CourseVariety::Wide);
        const CourseSite& site = course.site;
        const PinholeCamera camera(site.camera, size);
        const CourseTruth truth = TruthOf(course, camera, 30);
        for (const QPointF& p : truth.buoyPixels)
            EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(p));
        // The ramp's top edge is projected from the jump point lifted to the ramp height.
        const auto edge = camera.project({site.jumpPoint.x, site.jumpPoint.y, site.rampHeightMetres});
        // The edge counts as shown only if the projection exists and falls strictly inside the
        // picture, so a point on the border does not count.
        const bool rampShown = edge && edge->x > 0 && edge->x < size.width() && edge->y > 0 && edge->y < size.height();
        if (site.framing == CourseFraming::WithRamp) {
            ++withRamp;
            EXPECT_TRUE(rampShown);
        }
        // The comparisons add 1 or 0, counting calm and blurred days among the 120 seeds.
        calm += site.rippleStrength < 0.12;
        blurred += site.shutterSeconds > 0.01;
    }
    // With 120 seeds the ramp framing must come up more than 30 and fewer than 90 times.
    EXPECT_GT(withRamp, seeds / 4);
    EXPECT_LT(withRamp, 3 * seeds / 4);
    // Calm and blurred days must each come up more than 24 times.
    EXPECT_GT(calm, seeds / 5);
    EXPECT_GT(blurred, seeds / 5);
}

// What each new effect paints, against the same course without it: the
// skier's mirror image lies below the water line under the skis on calm
// water and is all but gone on rippled water; ripples move between frames;
// an open shutter smears the skier along its path and leaves the still
// water as it was.
TEST(CourseLake, WideEffectsPaintWhereTheyShould)
{
    // The plain course has noise, mirror and shutter turned off and only faint ripples, so each
    // copy below differs from it by the one effect it turns on.
    const QSize size(640, 360);
    JumpCourse plain = GenerateJumpCourse(5, CourseVariety::Wide);
    plain.site.noiseLevels = 0.0;
    plain.site.mirror = 0.0;
    plain.site.shutterSeconds = 0.0;
    plain.site.rippleStrength = 0.02;
    // 50 ms after contact, so the skier is on the water and the mirror image lies right below the
    // skis.
    const double moment = plain.jump.contactSeconds + 0.05;
    const PinholeCamera camera(plain.site.camera, size);
    const JumpPose pose = JumpPoseAt(plain.site, plain.jump, moment);
    // The point on the water under the tails; its y is the water line the mirror image must start
    // from.
    const auto water = camera.project({pose.tails.x, pose.tails.y, 0.0});
    ASSERT_TRUE(water);
    // An approximate skier height in pixels, 1.8 m scaled and projected at the water point's
    // depth; for example 600 focal pixels, scale 1 and depth 50 m give 21.6 pixels.
    const double skierPixels = camera.focalPixels() * 1.8 * plain.jump.skierScale / water->depth;
    // Pixels that differ by more than 6 levels: their count, and the
    // highest and lowest rows they lie on.
    struct Change {
        int pixels = 0;
        // top starts far below any row and bottom above row 0, so the first changed pixel sets
        // both and an unchanged pair leaves top greater than bottom.
        int top = 1 << 30;
        int bottom = -1;
    };
    const auto changed = [&](const QImage& a, const QImage& b) {
        Change c;
        for (int j = 0; j < a.height(); ++j)
            for (int i = 0; i < a.width(); ++i) {
                const QRgb p = a.pixel(i, j), q = b.pixel(i, j);
                // The summed absolute difference of the three colour channels must exceed 6; alpha
                // is not compared.
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 6) {
                    ++c.pixels;
                    c.top = std::min(c.top, j);
                    c.bottom = std::max(c.bottom, j);
                }
            }
        return c;
    };
    QImage without, with;
    CourseLake(plain, size).render(moment, without);

    JumpCourse mirrored = plain;
    mirrored.site.mirror = 0.6;
    CourseLake(mirrored, size).render(moment, with);
    const Change image = changed(without, with);
    EXPECT_GT(image.pixels, 20);
    // The mirror's changes must start no more than a row above the water line and end between 0.5
    // and 1.2 skier heights below it.
    EXPECT_GE(image.top, water->y - 1.0);
    EXPECT_LE(image.bottom, water->y + 1.2 * skierPixels);
    EXPECT_GT(image.bottom, water->y + 0.5 * skierPixels);

    JumpCourse breezy = plain;
    breezy.site.rippleStrength = 1.0;
    QImage breezyWithout, breezyWith;
    CourseLake(breezy, size).render(moment, breezyWithout);
    breezy.site.mirror = 0.6;
    CourseLake(breezy, size).render(moment, breezyWith);
    // On fully rippled water the same mirror strength must change fewer than a fifth of the pixels
    // it changed on calm water.
    EXPECT_LT(changed(breezyWithout, breezyWith).pixels, image.pixels / 5);
    // Far from the skier the water moves from frame to frame.
    QImage later;
    CourseLake(breezy, size).render(moment + 1.0 / 30.0, later);
    // Only the bottom 40 rows are compared between two frames one slot apart, a strip of water
    // away from the skier.
    EXPECT_GT(changed(breezyWith.copy(0, size.height() - 40, size.width(), 40),
                      later.copy(0, size.height() - 40, size.width(), 40))
                  .pixels,
              0);

    JumpCourse smeared = plain;
    smeared.site.shutterSeconds = 1.0 / 30.0;
    // The shutter is open for one frame's time, 1/30 s; the result overwrites with, which the
    // mirror check no longer needs.
    CourseLake(smeared, size).render(moment, with);
    // Against the picture of an instant the smear reaches a little ahead
    // and behind; what does not move is not touched.
    JumpCourse noSkier = plain;
    // A picture without the skier is the baseline: sharp holds what the skier alone changes, blur
    // what the smeared skier changes.
    noSkier.jump.skierAboard = false;
    QImage empty;
    CourseLake(noSkier, size).render(moment, empty);
    const Change sharp = changed(empty, without);
    const Change blur = changed(empty, with);
    EXPECT_GT(blur.pixels, sharp.pixels);
    // Every row above the topmost change of either picture, less a 20-row margin, and clamped to
    // zero height, must be the same with and without the open shutter.
    const QRect still(0, 0, size.width(), std::max(0, std::min(sharp.top, blur.top) - 20));
    EXPECT_EQ(without.copy(still), with.copy(still));
}

TEST(JumpCourse, TruthIsWrittenWithItsKeysAndTrimmedNumbers)
{
    // A truth built by hand, to check the keys and number trimming: survey values keep six
    // decimals and pixels four, so 68.1234564 becomes 68.123456, 359.12346 becomes 359.1235,
    // 640.00004 becomes 640, and -0.0000001 is written as 0 without a sign.
    CourseTruth truth;
    truth.contactFrame = 84;
    truth.takeoffFrame = 36;
    truth.jumpSurvey = {30.0, 45.5, 0.0};
    truth.landingSurvey = {68.1234564, -0.0000001, 0.0};
    truth.landingPixel = {640.00004, 359.12346};
    // The rows are, in order, upper_left, upper_right, lower_left, lower_right and check; their z
    // of 0 is never written.
    const double values[5][4] = {{31, 30, 12.5, 300.25},
                                 {73, 30, 1200, 301},
                                 {35, 63, 10.00006, 500},
                                 {69, 63, 1250.5, 505.75},
                                 {60, 37, 800, 350}};
    for (int k = 0; k < 5; ++k) {
        truth.buoySurvey[k] = {values[k][0], values[k][1], 0.0};
        truth.buoyPixels[k] = {values[k][2], values[k][3]};
    }
    EXPECT_EQ(TruthJson(truth), QByteArray("{\n"
                                           "  \"contact_frame\": 84,\n"
                                           "  \"takeoff_frame\": 36,\n"
                                           "  \"jump_survey\": [30, 45.5],\n"
                                           "  \"landing_survey\": [68.123456, 0],\n"
                                           "  \"landing_pixel\": [640, 359.1235],\n"
                                           "  \"buoys\": {\n"
                                           "    \"upper_left\": {\"survey\": [31, 30], \"pixel\": [12.5, 300.25]},\n"
                                           "    \"upper_right\": {\"survey\": [73, 30], \"pixel\": [1200, 301]},\n"
                                           "    \"lower_left\": {\"survey\": [35, 63], \"pixel\": [10.0001, 500]},\n"
                                           "    \"lower_right\": {\"survey\": [69, 63], \"pixel\": [1250.5, 505.75]},\n"
                                           "    \"check\": {\"survey\": [60, 37], \"pixel\": [800, 350]}\n"
                                           "  }\n"
                                           "}\n"));
}

// One run of the lake command: its arguments after the command name, the exit status it must
// return, and what standard error must hold; a null err means the usage line.
struct LakeCase {
    const char* name;
    QStringList args; // OUT stands for the video's path, LOST for one in a missing folder
    int status;
    // The whole of standard error (CONTACT stands for the seed's contact
    // frame), "*" for any one line, none for the usage line.
    const char* err;
};

TEST(LakeCommand, FilmsTheCourseWithItsTruthOrRefusesInOneLine)
{
    const JumpCourse course = GenerateJumpCourse(3);
    // The contact frame of seed 3 at 30 frames per second, put in place of CONTACT in the expected
    // error.
    const std::int64_t contact = FirstFrameFrom(course.jump.contactSeconds, 30);
    const JumpCourse wide = GenerateJumpCourse(3, CourseVariety::Wide);
    // In "ends before the skis come down", one second at 30 frames per second gives 30 frames, and
    // seed 3's contact frame lies beyond them.
    const LakeCase cases[] = {
        {"filmed", {"--seed", "3", "--size", "320x180", "--seconds", "5", "OUT"}, 0, ""},
        {"ends before the skis come down", {"--seed", "3", "--size", "320x180", "--seconds", "1", "OUT"}, 2,
         "rampscope-cli: the skis of seed 3 touch the water at frame CONTACT, after the end of the recording's 30 "
         "frames\n"},
        {"wide variety", {"--wide", "--seed", "3", "--size", "320x180", "--seconds", "5", "OUT"}, 0, ""},
        {"a day is of the standard variety", {"--day", "--wide", "--seed", "3", "--size", "320x180", "OUT"}, 2, nullptr},
        // The truth stays the view the grid was set up on.
        {"camera turned", {"--seed", "3", "--size", "320x180", "--seconds", "5", "--camera-turn", "0.3,-0.2,0.1", "OUT"},
         0, ""},
        {"buoy drifted", {"--seed", "3", "--size", "320x180", "--seconds", "5", "--buoy-drift", "Upper-Right,1.5,-2", "OUT"},
         0, ""},
        {"turn of two angles", {"--seed", "3", "--size", "320x180", "--camera-turn", "0.3,0.2", "OUT"}, 2, nullptr},
        {"turn beyond a bump", {"--seed", "3", "--size", "320x180", "--camera-turn", "0,0,30", "OUT"}, 2, nullptr},
        {"drift of no buoy", {"--seed", "3", "--size", "320x180", "--buoy-drift", "middle,1,0", "OUT"}, 2, nullptr},
        {"a day is not disturbed", {"--day", "--seed", "3", "--size", "320x180", "--camera-turn", "1,0,0", "OUT"}, 2,
         nullptr},
        {"no seed", {"--size", "320x180", "OUT"}, 2, nullptr},
        {"seed not a number", {"--seed", "three", "OUT"}, 2, nullptr},
        {"odd width", {"--seed", "3", "--size", "321x180", "OUT"}, 2, nullptr},
        {"no video", {"--seed", "3"}, 2, nullptr},
        {"folder missing", {"--seed", "3", "--size", "320x180", "--seconds", "5", "LOST"}, 2, "*"},
    };
    for (const LakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own empty folder, so a file left by one case cannot satisfy the next.
        QTemporaryDir dir;
        const QString video = dir.filePath(QStringLiteral("jump.avi"));
        // The first argument picks the lake command of RunCli.
        QStringList args{QStringLiteral("lake")};
        for (const QString& a : c.args)
            args << (a == QLatin1String("OUT")    ? video
                     : a == QLatin1String("LOST") ? dir.filePath(QStringLiteral("missing/jump.avi"))
                                                  : a);
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_EQ(RunCli(args, o, e), c.status);
        // The streams are flushed so the strings hold everything the command wrote before they are
        // compared.
        o.flush();
        e.flush();
        // "*" accepts any error made of exactly one line with the program's prefix, since the
        // wording depends on the system.
        if (c.err && QLatin1String(c.err) == QLatin1String("*"))
            EXPECT_TRUE(err.startsWith(QStringLiteral("rampscope-cli: ")) && err.count(QLatin1Char('\n')) == 1)
                << err.toStdString();
        else
            EXPECT_EQ(err, c.err ? QString::fromLatin1(c.err).replace(QStringLiteral("CONTACT"), QString::number(contact))
                                 : lakeUsage);
        // A refused run must leave neither the video nor its truth file behind.
        if (c.status != 0) {
            EXPECT_FALSE(QFile::exists(video));
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("jump.truth.json"))));
            continue;
        }
        const QString truthPath = dir.filePath(QStringLiteral("jump.truth.json"));
        // --wide films the wide course of the same seed, whose contact frame and truth differ from
        // the standard one.
        const JumpCourse& filmed = c.args.contains(QStringLiteral("--wide")) ? wide : course;
        // Standard output is exactly two lines: the contact frame, then the truth file's path.
        EXPECT_EQ(out, QStringLiteral("contact frame: %1\ntruth: %2\n")
                           .arg(FirstFrameFrom(filmed.jump.contactSeconds, 30))
                           .arg(truthPath));
        const CourseLake lake(filmed, QSize(320, 180));
        // The truth file must hold the same bytes as truth computed afresh from a 320 by 180 view
        // of the filmed course.
        EXPECT_EQ(fileBytes(truthPath), TruthJson(TruthOf(filmed, lake.camera(), 30)));
        auto decoder = FrameDecoder::open(video, FrameDecoder::singleFrame());
        ASSERT_TRUE(decoder.has_value());
        // Five seconds at 30 frames per second make 150 frames.
        EXPECT_EQ((*decoder)->frameCount(), 150);
        EXPECT_EQ((*decoder)->frameSize(), QSize(320, 180));
    }
}

// The stream as libavformat reads it back: its codec and, in decode
// order, which packets are key frames.
struct StreamRead {
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::vector<bool> keys;
};

StreamRead readBack(const QString& path)
{
    StreamRead read;
    AVFormatContext* raw = nullptr;
    // On failure the result keeps codec NONE and no keys, so the caller's expectations fail
    // instead of the test stopping.
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return read;
    // The owning pointer closes the input on every return below, the early one included.
    FormatContextPtr format(raw);
    // The file must hold exactly one stream; otherwise only the empty result is returned.
    if (avformat_find_stream_info(raw, nullptr) < 0 || raw->nb_streams != 1)
        return read;
    read.codec = raw->streams[0]->codecpar->codec_id;
    PacketPtr packet(av_packet_alloc());
    // One entry per packet in the order they are read; unref releases each packet's data so the
    // same packet can be reused.
    while (av_read_frame(raw, packet.get()) >= 0) {
        read.keys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(packet.get());
    }
    return read;
}

// One codec request: the arguments placed before the file name, the file name whose extension
// picks the container, the codec expected back, and the key frame spacing.
struct CodecCase {
    const char* name;
    QStringList args; // before the file's name
    const char* file;
    AVCodecID codec;  // AV_CODEC_ID_NONE: refused with the line below
    int keyEvery;     // frames between key frames
    const char* err;
};

// The codec and key frame spacing asked for are what the file holds, in the
// container its name says, with the same truth as the station's own MJPEG.
TEST(LakeCommand, WritesTheCodecAndKeyFramesAsked)
{
    // Spacing follows the asked seconds at 30 frames per second: the 2 s default gives 60, 1.5 s
    // gives 45 and 1 s gives 30; MJPEG makes every frame a key frame.
    const CodecCase cases[] = {
        {"MJPEG by default", {}, "jump.avi", AV_CODEC_ID_MJPEG, 1, ""},
        {"H.264 AVI, 2 s default", {"--codec", "h264"}, "jump.avi", AV_CODEC_ID_H264, 60, ""},
        {"H.264 MP4, 1.5 s", {"--codec", "h264", "--keyframe-seconds", "1.5"}, "jump.mp4", AV_CODEC_ID_H264, 45, ""},
        {"HEVC MP4, 1 s", {"--codec", "hevc", "--keyframe-seconds", "1"}, "jump.mp4", AV_CODEC_ID_HEVC, 30, ""},
        {"HEVC AVI", {"--codec", "hevc"}, "jump.avi", AV_CODEC_ID_NONE, 0,
         "rampscope-cli: HEVC is written into MP4 only: name the file OUT.mp4\n"},
        {"MJPEG MP4", {"--codec", "mjpeg"}, "jump.mp4", AV_CODEC_ID_NONE, 0, nullptr},
        {"MJPEG key frames", {"--keyframe-seconds", "2"}, "jump.avi", AV_CODEC_ID_NONE, 0, nullptr},
        {"unknown codec", {"--codec", "vp9"}, "jump.mp4", AV_CODEC_ID_NONE, 0, nullptr},
        {"no key frames", {"--codec", "h264", "--keyframe-seconds", "0"}, "jump.mp4", AV_CODEC_ID_NONE, 0, nullptr},
    };
    const JumpCourse course = GenerateJumpCourse(3);
    const CourseLake lake(course, QSize(320, 180));
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString video = dir.filePath(QLatin1String(c.file));
        // Four seconds at 30 frames per second make the 120 frames checked below.
        QStringList args{QStringLiteral("lake"), QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--size"),
                         QStringLiteral("320x180"), QStringLiteral("--seconds"), QStringLiteral("4")};
        args << c.args << video;
        QString out, err;
        QTextStream o(&out), e(&err);
        // Every case expecting no codec must be refused with status 2; the others must succeed
        // with 0.
        EXPECT_EQ(RunCli(args, o, e), c.codec == AV_CODEC_ID_NONE ? 2 : 0);
        o.flush();
        e.flush();
        EXPECT_EQ(err, c.err ? QString::fromLatin1(c.err) : lakeUsage);
        const QString truthPath = dir.filePath(QStringLiteral("jump.truth.json"));
        if (c.codec == AV_CODEC_ID_NONE) {
            EXPECT_FALSE(QFile::exists(video));
            EXPECT_FALSE(QFile::exists(truthPath));
            continue;
        }
        // The truth must not depend on the codec: it is the same as for the default MJPEG
        // recording of seed 3.
        EXPECT_EQ(fileBytes(truthPath), TruthJson(TruthOf(course, lake.camera(), 30)));
        const StreamRead read = readBack(video);
        EXPECT_EQ(read.codec, c.codec);
        ASSERT_EQ(read.keys.size(), 120u);
        for (std::size_t k = 0; k < read.keys.size(); ++k)
            EXPECT_EQ(read.keys[k], k % static_cast<std::size_t>(c.keyEvery) == 0) << k;
        // The station reads every frame of it.
        auto decoder = FrameDecoder::open(video, FrameDecoder::singleFrame());
        ASSERT_TRUE(decoder.has_value());
        // The station's own decoder must count all 120 frames, whatever the codec.
        EXPECT_EQ((*decoder)->frameCount(), 120);
    }
}

} // namespace
