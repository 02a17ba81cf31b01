/*
 * Tests FrameDecoder and its FrameIndex on numbered test videos, where each frame shows its own
 * number, so every check reads the number back from the decoded picture. FrameExact runs each
 * codec through counting, sequential, shuffled, backward, boundary-crossing and single-frame
 * reads. Other tests cover late starts, picture-order indexing, empty slots in dropped-frame
 * captures, packed B-pictures, the kept-frame window and its byte budget, and failures on damaged,
 * foreign, unknown-codec and truncated files. Frames outside the stream are refused with a message
 * giving the valid range and the path.
 */
#include "numberedvideo.h"
#include "testvideos.h"

#include "video/avifile.h"
#include "video/decodesession.h"
#include "video/framedecoder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using TestVideos::Kind;

struct CodecCase {
    const char* name;
    Kind kind;
};

const CodecCase codecCases[] = {
    {"Mjpeg", Kind::Mjpeg},
    {"Raw", Kind::Raw},
    {"H264", Kind::H264},
    {"H264OpenGop", Kind::H264OpenGop},
    {"MjpegLateStart", Kind::MjpegLateStart},
    {"H264LateStart", Kind::H264LateStart},
    {"Mpeg4", Kind::Mpeg4},
    {"Mpeg4OpenGop", Kind::Mpeg4OpenGop},
    {"Mpeg2", Kind::Mpeg2},
};

class FrameExact : public ::testing::TestWithParam<CodecCase> {
protected:
    void SetUp() override
    {
        // A codec whose encoder ffmpeg lacks has no test video, so its case is skipped rather than
        // failed.
        if (!TestVideos::Available(GetParam().kind))
            GTEST_SKIP() << "ffmpeg has no " << TestVideos::EncoderOf(GetParam().kind).toStdString() << " encoder";
        path = TestVideos::Path(GetParam().kind);
        ASSERT_FALSE(path.isEmpty());
    }

    std::unique_ptr<FrameDecoder> open(FrameDecoder::Options options = {})
    {
        auto decoder = FrameDecoder::open(path, options);
        // On failure this records the error text and still returns, with a null pointer, so
        // callers check the result with ASSERT_TRUE.
        EXPECT_TRUE(decoder.has_value()) << (decoder ? "" : decoder.error().text.toStdString());
        return decoder ? std::move(*decoder) : nullptr;
    }

    int numberOf(FrameDecoder& decoder, int64_t n)
    {
        const auto image = decoder.frame(n);
        if (!image) {
            ADD_FAILURE() << "frame " << n << ": " << image.error().text.toStdString();
            // -2 can never equal a frame number, so the caller's comparison fails as well, after
            // the error text is reported.
            return -2;
        }
        // Every decoded frame is expected as 160 x 120 BGR888, whatever the codec.
        EXPECT_EQ(image->format(), QImage::Format_BGR888);
        EXPECT_EQ(image->size(), QSize(160, 120));
        return NumberedVideo::ReadNumber(*image);
    }

    QString path;
};

TEST_P(FrameExact, CountsEveryFrame)
{
    const auto decoder = open();
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->frameCount(), TestVideos::frames);
    EXPECT_EQ(decoder->frameSize(), QSize(160, 120));
    // av_q2d turns the rational rate into a double; the test videos run at exactly 30 frames a
    // second.
    EXPECT_EQ(av_q2d(decoder->frameRate()), 30.0);
}

TEST_P(FrameExact, SequentialDecodeShowsEveryNumberInTurn)
{
    const auto decoder = open();
    ASSERT_TRUE(decoder);
    for (int n = 0; n < TestVideos::frames; ++n)
        ASSERT_EQ(numberOf(*decoder, n), n);
}

TEST_P(FrameExact, RandomAccessInAnyOrderShowsTheFrameAskedFor)
{
    const auto decoder = open();
    ASSERT_TRUE(decoder);
    std::vector<int> order(TestVideos::frames);
    std::iota(order.begin(), order.end(), 0);
    // A fixed seed keeps the shuffled order the same on every run, so a failure can be repeated.
    std::mt19937 shuffle(20050);
    std::shuffle(order.begin(), order.end(), shuffle);
    for (int n : order)
        ASSERT_EQ(numberOf(*decoder, n), n);
}

TEST_P(FrameExact, OneOffDecodingSkipsOnlyWhatTheFrameDoesNotNeed)
{
    // A fresh decoder per frame, as the extraction opens one.
    for (int n : {0, 1, 2, 3, 28, 29, 30, 31, 32, 33, 45, 57, 58, 59}) {
        const auto decoder = open(FrameDecoder::singleFrame());
        ASSERT_TRUE(decoder);
        EXPECT_EQ(numberOf(*decoder, n), n);
    }
}

TEST_P(FrameExact, SteppingBackwardsFromTheLastFrameToTheFirst)
{
    const auto decoder = open();
    ASSERT_TRUE(decoder);
    for (int n = TestVideos::frames - 1; n >= 0; --n)
        ASSERT_EQ(numberOf(*decoder, n), n);
}

TEST_P(FrameExact, SteppingBackAndForthAcrossGroupBoundaries)
{
    const auto decoder = open();
    ASSERT_TRUE(decoder);
    // The walk crosses back over 30 to 28, then jumps to the end and to the start, so the decoder
    // must restart in another group in both directions.
    for (int n : {31, 30, 29, 28, 29, 30, 31, 32, 59, 58, 0, 1, 0})
        ASSERT_EQ(numberOf(*decoder, n), n);
}

TEST_P(FrameExact, FramesOutsideTheStreamAreRefusedWithTheirRange)
{
    const auto decoder = open();
    ASSERT_TRUE(decoder);
    // Past the end, below zero and far beyond any count: each is refused with the same message
    // shape, naming the number that was asked for.
    for (int64_t n : {int64_t{60}, int64_t{-1}, int64_t{1} << 33}) {
        const auto image = decoder->frame(n);
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error().text,
                  QStringLiteral("Frame %1 is outside the video stream (frames 0 to 59):\r\n").arg(n) + path);
    }
    // A refused request must leave the decoder still able to read the last frame.
    EXPECT_EQ(numberOf(*decoder, 59), 59);
}

INSTANTIATE_TEST_SUITE_P(Codecs, FrameExact, ::testing::ValuesIn(codecCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameIndexOfFiles, LateStartFileReallyStartsLate)
{
    const QString path = TestVideos::Path(Kind::MjpegLateStart);
    const auto session = DecodeSession::open(path);
    ASSERT_TRUE(session.has_value());
    // The first packet's timestamp is 7, yet the index counts 60 frames; FrameExact reads frame 0
    // of this file as number 0, so numbering starts from the first packet present.
    EXPECT_EQ((*session)->index().packet(0).timestamp, 7);
    EXPECT_EQ((*session)->index().frameCount(), 60);
}

TEST(FrameIndexOfFiles, Mpeg4AndMpeg2AreRankedByTheirPictureTypes)
{
    for (const Kind kind : {Kind::Mpeg4, Kind::Mpeg4OpenGop}) {
        // GTEST_SKIP leaves the whole test, so one missing encoder skips both kinds.
        if (!TestVideos::Available(kind))
            GTEST_SKIP();
        const auto session = DecodeSession::open(TestVideos::Path(kind));
        ASSERT_TRUE(session.has_value());
        const FrameIndex& index = (*session)->index();
        EXPECT_EQ(index.order(), FrameIndex::Order::PictureOrder);
        // The second group's key picture, wherever the B-pictures put it.
        EXPECT_EQ(index.startPacketFor(45), index.startPacketFor(40));
        EXPECT_GT(index.startPacketFor(45), 25);
        // Frame 20 belongs to the first group and starts from packet 0.
        EXPECT_EQ(index.startPacketFor(20), 0);
        // In an open group the B-pictures shown just before the key picture
        // need the group before it.
        EXPECT_EQ(index.startPacketFor(29), kind == Kind::Mpeg4 ? index.startPacketFor(30) : 0)
            << static_cast<int>(kind);
    }
}

// A capture that could not keep up leaves empty slots: each is a frame that
// shows the picture before it, so frame n stays at n / rate seconds.
TEST(FrameIndexOfFiles, EmptySlotsAreFramesShowingThePictureBeforeThem)
{
    const QString path = TestVideos::Path(Kind::MjpegDroppedFrames);
    // Frames 4 to 17 are empty slots that repeat picture 3; every other frame shows its own
    // number, so frame 18 shows 18.
    const auto shownAt = [](int64_t n) { return n >= 4 && n <= 17 ? 3 : static_cast<int>(n); };
    auto sequential = FrameDecoder::open(path);
    ASSERT_TRUE(sequential.has_value());
    ASSERT_EQ((*sequential)->frameCount(), 74);
    for (int64_t n = 0; n < 74; ++n) {
        const auto image = (*sequential)->frame(n);
        ASSERT_TRUE(image.has_value()) << n;
        ASSERT_EQ(NumberedVideo::ReadNumber(*image), shownAt(n)) << n;
    }
    // Fresh single-frame decoders must reach the same pictures without the sequential history,
    // including the slot edges 4 and 17 and their neighbours 3 and 18.
    for (int64_t n : {73, 17, 18, 4, 3, 10, 40}) {
        auto single = FrameDecoder::open(path, FrameDecoder::singleFrame());
        ASSERT_TRUE(single.has_value());
        const auto image = (*single)->frame(n);
        ASSERT_TRUE(image.has_value()) << n;
        EXPECT_EQ(NumberedVideo::ReadNumber(*image), shownAt(n)) << n;
    }
}

TEST(FrameIndexOfFiles, PackedBPicturesAreCountedAsTheDecoderShowsThem)
{
    if (!TestVideos::Available(Kind::Xvid))
        GTEST_SKIP() << "ffmpeg has no libxvid encoder";
    auto decoder = FrameDecoder::open(TestVideos::Path(Kind::Xvid));
    ASSERT_TRUE(decoder.has_value());
    // In Counted order, frames are numbered as the decoder outputs them.
    EXPECT_EQ((*decoder)->index().order(), FrameIndex::Order::Counted);
    for (int64_t n = 0; n < (*decoder)->frameCount(); ++n) {
        const auto image = (*decoder)->frame(n);
        ASSERT_TRUE(image.has_value()) << n;
        ASSERT_EQ(NumberedVideo::ReadNumber(*image), n);
    }
}

TEST(FrameIndexOfFiles, H264IsOrderedByPictureOrderWithKeyFramesEveryGroup)
{
    if (!TestVideos::Available(Kind::H264))
        GTEST_SKIP();
    const auto session = DecodeSession::open(TestVideos::Path(Kind::H264));
    ASSERT_TRUE(session.has_value());
    const FrameIndex& index = (*session)->index();
    EXPECT_EQ(index.order(), FrameIndex::Order::PictureOrder);
    EXPECT_TRUE(index.packet(0).key);
    // Key frames at packets 0 and 30 mark groups of 30.
    EXPECT_TRUE(index.packet(30).key);
    EXPECT_FALSE(index.allKeyFrames());
    // B-pictures: some frame is shown before a picture stored ahead of it.
    bool reordered = false;
    for (int64_t n = 0; n < index.frameCount(); ++n)
        reordered = reordered || index.decodeIndexOfFrame(n) != n;
    EXPECT_TRUE(reordered);
}

// Kept pictures: what is decoded on the way to a frame stays for stepping
// back, and stepping back fills in the frames further back.
class KeptFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestVideos::Available(Kind::H264))
            GTEST_SKIP();
        path = TestVideos::Path(Kind::H264);
    }
    QString path;
};

TEST_F(KeptFrames, FramesDecodedOnTheWayAreKeptWithinTheWindow)
{
    FrameDecoder::Options options;
    // The window is 10 frames behind the position and 4 ahead.
    options.keepBehind = 10;
    options.keepAhead = 4;
    auto decoder = FrameDecoder::open(path, options);
    ASSERT_TRUE(decoder.has_value());
    ASSERT_TRUE((*decoder)->frame(45).has_value());
    // Frames 30 to 45 were decoded on the way from the key frame at 30. Only 45 and the 10 before
    // it fall inside the window, so 30 to 34 are dropped.
    for (int n = 35; n <= 45; ++n)
        EXPECT_TRUE((*decoder)->isKept(n)) << n;
    EXPECT_FALSE((*decoder)->isKept(34));
    EXPECT_FALSE((*decoder)->isKept(29)); // another group, never decoded
}

TEST_F(KeptFrames, LargePicturesKeepFewerFramesWithinTheMemoryBudget)
{
    // Room for 5 pictures of 160 x 120 in 4:2:0 (28,800 bytes each): the
    // window of 10 behind and 4 ahead shrinks to 3 behind and 1 ahead.
    FrameDecoder::Options options;
    options.keepBehind = 10;
    options.keepAhead = 4;
    // Each picture is 160 x 120 luma plus two 80 x 60 chroma planes: 19,200 + 9,600 = 28,800
    // bytes.
    options.keepBytes = 5 * 28800;
    // Indexed afresh (the last frame decoded on the way), and with the index
    // its information was read with: nothing decoded yet, and the AVI
    // stream does not say its pixel format.
    const auto info = ReadAviFileInfo(path);
    ASSERT_TRUE(info.has_value());
    for (const auto& index : {std::shared_ptr<const FrameIndex>(), info->frameIndex}) {
        auto decoder = FrameDecoder::open(path, options, index);
        ASSERT_TRUE(decoder.has_value());
        const auto image = (*decoder)->frame(45);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(NumberedVideo::ReadNumber(*image), 45);
        // Whichever index was given, only 42 to 45 are expected kept.
        for (int n = 30; n <= 59; ++n)
            EXPECT_EQ((*decoder)->isKept(n), n >= 42 && n <= 45) << n << (index ? " (index given)" : "");
    }
}

TEST_F(KeptFrames, SteppingBackFillsTheFramesFurtherBackAcrossAGroupBoundary)
{
    FrameDecoder::Options options;
    options.keepBehind = 10;
    options.keepAhead = 4;
    auto opened = FrameDecoder::open(path, options);
    ASSERT_TRUE(opened.has_value());
    FrameDecoder& decoder = **opened;
    ASSERT_TRUE(decoder.frame(45).has_value());
    for (int n = 44; n >= 39; --n) {
        const auto image = decoder.frame(n);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(NumberedVideo::ReadNumber(*image), n);
    }
    // Filling in runs in the background, so isKept is read only once it has stopped.
    decoder.waitUntilIdle();
    // Window of 39: 29 to 43; 29 lies in the group before.
    for (int n = 29; n <= 43; ++n)
        EXPECT_TRUE(decoder.isKept(n)) << n;
    // The walk continues back past 30 into the first group, and each frame must still be exact.
    for (int n = 38; n >= 25; --n) {
        const auto image = decoder.frame(n);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(NumberedVideo::ReadNumber(*image), n);
    }
}

TEST_F(KeptFrames, SingleFrameModeKeepsNothingBeyondTheFrame)
{
    auto decoder = FrameDecoder::open(path, FrameDecoder::singleFrame());
    ASSERT_TRUE(decoder.has_value());
    ASSERT_TRUE((*decoder)->frame(45).has_value());
    // Even 44, decoded on the way to 45, is not kept.
    EXPECT_FALSE((*decoder)->isKept(44));
}

TEST(FrameDecoderFailures, DamagedAndForeignFiles)
{
    const QString scratch = TestVideos::ScratchDirectory();
    const QString text = scratch + QStringLiteral("/notes.avi");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("This is not a video.\r\n");
    file.close();
    const QString missing = scratch + QStringLiteral("/missing.avi");
    const QString stub = TestVideos::TruncatedCopy(TestVideos::Path(Kind::Mjpeg), 100, QStringLiteral("stub.avi"));

    // A text file, a missing path and the first 100 bytes of a real video all give the same
    // message, with the path after CRLF and the Information icon.
    for (const QString& path : {text, missing, stub}) {
        const auto decoder = FrameDecoder::open(path);
        ASSERT_FALSE(decoder.has_value()) << path.toStdString();
        EXPECT_EQ(decoder.error().text, QStringLiteral("There was an error working with the file:\r\n") + path);
        EXPECT_EQ(decoder.error().icon, OperatorDialogs::Icon::Information);
    }
}

TEST(FrameDecoderFailures, UnknownCodecHasNoDecompressor)
{
    const QString path = TestVideos::TruncatedCopy(TestVideos::Path(Kind::Mjpeg), 1 << 30, QStringLiteral("zz.avi"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The stream handler and the bitmap header's compression both name the codec.
    ASSERT_GE(bytes.count("MJPG"), 2);
    // The replacement has the same length, so writing back from offset 0 overwrites the file in
    // place without changing its size.
    bytes.replace("MJPG", "ZZZZ");
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    const auto decoder = FrameDecoder::open(path);
    ASSERT_FALSE(decoder.has_value());
    // Unlike the damaged files, this one gets the decompressor message rather than the generic
    // file message.
    EXPECT_EQ(decoder.error().text, QStringLiteral("No suitable decompressor found for this video stream!"));
}

class TruncatedFiles : public ::testing::TestWithParam<CodecCase> {};

TEST_P(TruncatedFiles, TheFramesLeftAreExactAndTheRestAreOutside)
{
    if (!TestVideos::Available(GetParam().kind))
        GTEST_SKIP();
    const QString whole = TestVideos::Path(GetParam().kind);
    // Cut the picture data in half, headers whole (no index at the end then).
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Picture data follows the movi tag; everything before it is headers.
    const qsizetype data = bytes.indexOf("movi");
    ASSERT_GT(data, 0);
    // Worked example: with movi at 1,000 in a 101,000-byte file, the cut falls at 1,000 + 50,000 =
    // 51,000.
    const QString path = TestVideos::TruncatedCopy(whole, data + (bytes.size() - data) / 2,
                                                   QStringLiteral("half%1.avi").arg(GetParam().name));
    auto opened = FrameDecoder::open(path);
    ASSERT_TRUE(opened.has_value()) << opened.error().text.toStdString();
    FrameDecoder& decoder = **opened;
    const int64_t count = decoder.frameCount();
    // About half of the 60 frames survive, so the count lies strictly between 10 and 60.
    EXPECT_GT(count, 10);
    EXPECT_LT(count, 60);
    // The last frame may be cut; the ones before it are whole.
    for (int64_t n : {count - 2, int64_t{0}, count / 2, int64_t{1}}) {
        const auto image = decoder.frame(n);
        ASSERT_TRUE(image.has_value()) << n;
        EXPECT_EQ(NumberedVideo::ReadNumber(*image), n);
    }
    const auto beyond = decoder.frame(59);
    ASSERT_FALSE(beyond.has_value());
    // The range in the message ends at the last frame left, count - 1.
    EXPECT_EQ(beyond.error().text,
              QStringLiteral("Frame 59 is outside the video stream (frames 0 to %1):\r\n").arg(count - 1) + path);
}

INSTANTIATE_TEST_SUITE_P(Codecs, TruncatedFiles,
                         ::testing::Values(CodecCase{"Mjpeg", Kind::Mjpeg}, CodecCase{"H264", Kind::H264}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
