/*
 * Checks two things. CompactSize scales a picture down to fit a display limit, keeping its shape
 * and never enlarging it. A player-mode FrameDecoder, asked for one frame and then left to go
 * idle, has either kept the whole recording or, over its byte budget, the frames nearest that
 * position. Each recording is then read back in a jumping order, so both kept and freshly decoded
 * frames must show the right number.
 */
#include "numberedvideo.h"
#include "testvideos.h"

#include "video/compactpicture.h"
#include "video/framedecoder.h"

#include <gtest/gtest.h>

namespace {

using TestVideos::Kind;

struct SizeCase {
    QSize picture;
    QSize kept;
};

TEST(CompactSizes, FitTheDisplayLimitKeepingTheShapeNeverLarger)
{
    // A tall picture fits by height: 1080 x 1920 scales by 720 / 1920 = 0.375, giving 405 x 720. A
    // 1281 x 3 picture scales by 1280/1281, and its height still rounds to 3.
    const SizeCase cases[] = {
        {{3840, 2160}, {1280, 720}}, {{1920, 1080}, {1280, 720}}, {{1080, 1920}, {405, 720}},
        {{4000, 3000}, {960, 720}},  {{160, 120}, {160, 120}},    {{1281, 3}, {1280, 3}},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(CompactSize(c.picture, QSize(1280, 720)), c.kept) << c.picture.width() << "x" << c.picture.height();
    // Each chroma plane rounds odd sides up, so 161 and 121 halve to 81 and 61.
    EXPECT_EQ(CompactPlaneBytes(QSize(161, 121)), 161 * 121 + 2 * 81 * 61);
}

struct AheadCase {
    const char* name;
    Kind kind;
    int64_t keepBytes; // planes of all 60 frames take 1.7 MB
    bool allKept;
};

// The MovHevc case expects every frame kept with only 400 KiB, below the 1.7 MB the planes of all
// frames take, so pictures must be held more compactly than planes.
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
    // isKept is read only after background decoding has stopped, so the results do not depend on
    // timing.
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

} // namespace
