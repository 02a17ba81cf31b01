#include "numberedvideo.h"
#include "testvideos.h"

#include "video/compactpicture.h"
#include "video/framedecoder.h"
#include "video/pictureconverter.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TestVideos::Kind;

struct SizeCase {
    QSize picture;
    QSize kept;
};

TEST(CompactSizes, FitTheDisplayLimitKeepingTheShapeNeverLarger)
{
    const SizeCase cases[] = {
        {{3840, 2160}, {1280, 720}}, {{1920, 1080}, {1280, 720}}, {{1080, 1920}, {405, 720}},
        {{4000, 3000}, {960, 720}},  {{160, 120}, {160, 120}},    {{1281, 3}, {1280, 3}},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(CompactSize(c.picture, QSize(1280, 720)), c.kept) << c.picture.width() << "x" << c.picture.height();
    EXPECT_EQ(CompactPlaneBytes(QSize(161, 121)), 161 * 121 + 2 * 81 * 61);
}

struct AheadCase {
    const char* name;
    Kind kind;
    int64_t keepBytes; // planes of all 60 frames take 1.7 MB
    bool allKept;
};

const AheadCase aheadCases[] = {
    {"AviPlanes", Kind::H264, int64_t{256} << 20, true},
    {"Mp4Planes", Kind::Mp4H264, int64_t{256} << 20, true},
    {"HevcJpeg", Kind::MovHevc, 400 << 10, true},
    // Room for a few JPEG pictures: those nearest the position stay.
    {"AviJpegOverBudget", Kind::H264OpenGop, 12 << 10, false},
};

class DecodeAhead : public ::testing::TestWithParam<AheadCase> {};

TEST_P(DecodeAhead, TheWholeRecordingIsReadyAroundThePositionAndExact)
{
    const AheadCase& c = GetParam();
    if (!TestVideos::Available(c.kind))
        GTEST_SKIP();
    FrameDecoder::Options options = FrameDecoder::player();
    options.keepBytes = c.keepBytes;
    auto opened = FrameDecoder::open(TestVideos::Path(c.kind), options);
    ASSERT_TRUE(opened.has_value()) << opened.error().text.toStdString();
    FrameDecoder& decoder = **opened;
    ASSERT_EQ(decoder.frameCount(), 60);
    ASSERT_TRUE(decoder.frame(40).has_value());
    decoder.waitUntilIdle();
    for (int64_t n = 0; n < 60; ++n)
        EXPECT_TRUE(decoder.isKept(n) || !(c.allKept || (n >= 38 && n <= 40))) << n;
    if (!c.allKept) {
        EXPECT_FALSE(decoder.isKept(0));
        EXPECT_FALSE(decoder.isKept(59));
    }
    // Kept or decoded again, both ways: always the frame asked for.
    for (int64_t n : {39, 38, 59, 0, 1, 31, 30, 29}) {
        const auto image = decoder.frame(n);
        ASSERT_TRUE(image.has_value()) << n;
        EXPECT_EQ(image->size(), QSize(160, 120));
        EXPECT_EQ(NumberedVideo::ReadNumber(*image), n) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, DecodeAhead, ::testing::ValuesIn(aheadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayStart, WaitsUntilTheFramesStillToComeWillBeReadyBeforeTheyAreDue)
{
    const struct {
        int64_t frames, ready, kept;
        double seconds, rate;
        bool start;
    } cases[] = {
        {150, 150, 0, 0.0, 30, true},   // all kept
        {150, 149, 7, 1.0, 30, false},  // too few frames to know the pace
        {150, 149, 30, 0.4, 30, false}, // too short a time
        {150, 0, 30, 0.5, 30, false},   // the first frame not yet kept
        // 20 frames a second for a replay at 30: 10 with room for the
        // screen; the last frame is due 149/30 s after the start, and ready
        // (150 - ready)/10 s from now.
        {150, 100, 21, 1.0, 30, false},
        {150, 101, 21, 1.0, 30, true},
        // 60 a second with room: one frame ready is enough at 50 frames a
        // second, not at 120.
        {150, 1, 61, 0.5, 50, true},
        {150, 1, 61, 0.5, 120, false},
        {150, 149, 30, 1.0, 0, false}, // no rate: all of them
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplayCanStartAt(c.frames, c.ready, c.kept, c.seconds, c.rate), c.start)
            << c.frames << " " << c.ready << " " << c.kept << " " << c.seconds << " " << c.rate;
}

// A kept picture, as planes and as JPEG, shows the colours of the picture at
// full size, whatever levels and matrix the recording has.
TEST(CompactPictures, KeepTheLevelsAndMatrixOfTheRecording)
{
    const struct {
        AVColorRange range;
        AVColorSpace matrix;
    } cases[] = {
        {AVCOL_RANGE_MPEG, AVCOL_SPC_BT709},
        {AVCOL_RANGE_MPEG, AVCOL_SPC_BT470BG},
        {AVCOL_RANGE_JPEG, AVCOL_SPC_BT470BG},
    };
    for (const auto& c : cases) {
        FramePtr picture(av_frame_alloc());
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = 64;
        picture->height = 48;
        picture->color_range = c.range;
        picture->colorspace = c.matrix;
        ASSERT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
        // A dark bluish red, where levels or matrix taken wrongly move
        // each colour by 6 or more.
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane ? 24 : 48;
            for (int y = 0; y < rows; ++y)
                std::fill_n(picture->data[plane] + y * picture->linesize[plane], plane ? 32 : 64,
                            plane == 0 ? 60 : plane == 1 ? 150 : 170);
        }
        PictureConverter converter;
        const QImage full = converter.toBgr(*picture);
        for (const bool compress : {false, true}) {
            PictureShrinker shrinker(QSize(32, 24), compress);
            const auto kept = shrinker.shrink(*picture);
            ASSERT_TRUE(kept.has_value());
            PictureExpander expander;
            const QImage shown = expander.toBgr(*kept);
            ASSERT_EQ(shown.size(), QSize(32, 24));
            const QColor expected = full.pixelColor(32, 24);
            const QColor got = shown.pixelColor(16, 12);
            const auto where = [&] { return ::testing::Message() << c.range << " " << c.matrix << " " << compress; };
            EXPECT_NEAR(got.red(), expected.red(), 2) << where();
            EXPECT_NEAR(got.green(), expected.green(), 2) << where();
            EXPECT_NEAR(got.blue(), expected.blue(), 2) << where();
        }
    }
}

} // namespace
