// The analysis's reading of a recording: in its order, the frames the
// station shows under the same numbers, each picture decoded once, on
// long groups of pictures of every codec.
#include "capture/codecwriter.h"
#include "numberedvideo.h"
#include "testvideos.h"
#include "video/framedecoder.h"
#include "vision/recordingframes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct LongGroupCase {
    const char* name;
    NumberedVideo::Codec codec;
    const char* file;
    std::int64_t keptBytes;  // room for whole pictures kept
    std::int64_t mostDecoded; // pictures the reading may decode
    bool closeExpected = false; // the close look's frames told before the quick look
};

// The quick look reads every other frame small, then the close look reads
// the last of them whole and goes back to read a run of frames whole. With
// room to keep them all, nothing is decoded twice; with room for a few, the
// quick look decodes roughly and the close look exactly from the key frame,
// once for each going back: never again for each frame read. Told which
// frames the close look will read, and which part of them, the reading
// keeps those parts in little room, and nothing is decoded twice.
TEST(RecordingFrames, AnalysisOrderReadsTheFramesShownDecodingEachOnce)
{
    constexpr int count = 90;
    constexpr std::int64_t closeFrom = 50, closeTo = 70;
    constexpr std::int64_t picture = 320 * 240 * 3 / 2;
    const LongGroupCase cases[] = {
        {"H.264 AVI, one group", NumberedVideo::Codec::H264, "long.avi", recordingFramesKeptBytes, count},
        {"H.264 MP4, open groups", NumberedVideo::Codec::H264OpenGop, "long.mp4", recordingFramesKeptBytes, count},
        {"HEVC MP4, open groups", NumberedVideo::Codec::Hevc, "long.mov", recordingFramesKeptBytes, count},
        {"H.264 AVI, room for 8", NumberedVideo::Codec::H264, "long.avi", 8 * picture, 3 * count},
        {"HEVC MP4, room for 8", NumberedVideo::Codec::Hevc, "long.mov", 8 * picture, 3 * count},
        {"H.264 AVI, room for 24, close frames told", NumberedVideo::Codec::H264, "long.avi", 24 * picture, count,
         true},
        {"HEVC MP4, room for 24, close frames told", NumberedVideo::Codec::Hevc, "long.mov", 24 * picture, count,
         true},
    };
    for (const LongGroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!NumberedVideo::HasEncoder(c.codec == NumberedVideo::Codec::Hevc ? QStringLiteral("libx265")
                                                                             : QStringLiteral("libx264")))
            continue;
        NumberedVideo::Recipe recipe;
        recipe.codec = c.codec;
        recipe.size = QSize(320, 240);
        recipe.frames = count;
        recipe.groupOfPictures = count;
        recipe.movingBackground = true;
        const QString path = QDir(TestVideos::ScratchDirectory())
                                 .filePath(QString::number(static_cast<int>(c.codec)) + QLatin1String(c.file));
        if (!QFile::exists(path)) {
            const auto failure = NumberedVideo::Make(recipe, path);
            ASSERT_FALSE(failure.has_value()) << failure->toStdString();
        }
        auto frames = OpenRecordingFrames(path, c.keptBytes);
        ASSERT_TRUE(frames.has_value()) << frames.error().toStdString();
        auto shown = FrameDecoder::open(path);
        ASSERT_TRUE(shown.has_value());
        ASSERT_EQ((*frames)->frameCount(), count);
        // Told a little after the quick look has passed the first of them,
        // as the flight is seen; a part at odd pixels, as the skier's is.
        const QRect part(41, 31, 161, 121);
        for (std::int64_t n = 0; n < count; n += 2) {
            SCOPED_TRACE(n);
            if (c.closeExpected && n == closeFrom + 6)
                (*frames)->expectParts(closeFrom, closeTo, part);
            const auto small = (*frames)->frame(n, 2);
            ASSERT_TRUE(small.has_value()) << small.error().toStdString();
            EXPECT_EQ(small->size(), QSize(80, 60));
            const QImage enlarged = small->scaled(QSize(320, 240), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            EXPECT_EQ(NumberedVideo::ReadNumber(enlarged), n);
        }
        std::vector<std::int64_t> close{count - 2};
        for (std::int64_t n = closeFrom; n <= closeTo; ++n)
            close.push_back(n);
        for (const std::int64_t n : close) {
            SCOPED_TRACE(n);
            const bool inPart = c.closeExpected && n <= closeTo;
            const auto whole = inPart ? (*frames)->framePart(n, part) : (*frames)->frame(n, 0);
            const auto onScreen = (*shown)->frame(n);
            ASSERT_TRUE(whole.has_value() && onScreen.has_value());
            // The very picture, pixel for pixel.
            EXPECT_EQ(*whole, inPart ? onScreen->copy(part) : *onScreen);
        }
        EXPECT_LE((*frames)->picturesDecoded(), c.mostDecoded);
        EXPECT_GE((*frames)->picturesDecoded(), count / 2);
    }
}

// A coarsely compressed recording, where the loop filter changes every
// picture: read small first, a frame then asked for whole is the exact
// picture the screen shows, never one decoded more cheaply for the quick
// look.
TEST(RecordingFrames, FrameAskedWholeIsExactAfterRoughQuickLook)
{
    constexpr int count = 40;
    const QString path = QDir(TestVideos::ScratchDirectory()).filePath(QStringLiteral("coarse.mp4"));
    {
        auto writer = CodecWriter::open({path, QSize(320, 240), 30, CourseCodec::H264, count, 45});
        ASSERT_TRUE(writer.has_value()) << writer.error().toStdString();
        QImage picture(320, 240, QImage::Format_RGB32);
        std::uint32_t seed = 7;
        for (int n = 0; n < count; ++n) {
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const int shade = ((x + 3 * n) / 16 + y / 16) % 2 ? 200 : 40;
                    const int noise = static_cast<int>(seed >> 27);
                    picture.setPixel(x, y, qRgb(shade + noise, shade - noise, (x + y + 5 * n) % 256));
                }
            ASSERT_TRUE((*writer)->write(picture).has_value());
        }
        ASSERT_TRUE((*writer)->finish().has_value());
    }
    auto frames = OpenRecordingFrames(path, 8 * 320 * 240 * 3 / 2);
    ASSERT_TRUE(frames.has_value());
    auto shown = FrameDecoder::open(path);
    ASSERT_TRUE(shown.has_value());
    for (std::int64_t n = 0; n < count; n += 2)
        ASSERT_TRUE((*frames)->frame(n, 2).has_value());
    for (const std::int64_t n : {count - 2, count - 3}) {
        SCOPED_TRACE(n);
        const auto whole = (*frames)->frame(n, 0);
        const auto onScreen = (*shown)->frame(n);
        ASSERT_TRUE(whole.has_value() && onScreen.has_value());
        EXPECT_EQ(*whole, *onScreen);
        // A part at odd pixels, converted alone, is the same pixels in
        // colour too: its chroma samples are those of its own pixels.
        for (const QRect part : {QRect(41, 31, 161, 121), QRect(0, 0, 7, 5), QRect(313, 235, 7, 5)}) {
            const auto cut = (*frames)->framePart(n, part);
            ASSERT_TRUE(cut.has_value());
            EXPECT_EQ(*cut, onScreen->copy(part));
        }
    }
}

} // namespace
