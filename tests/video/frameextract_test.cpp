/*
 * Tests ExtractFrameToBitmap, ExtractFrameToFile and WriteFrameBitmap, which write one video frame
 * as a 24-bit bottom-up BMP. Each result is checked by reading header fields back and by reading
 * the frame number drawn into the picture. ExtractFrameToBitmap writes currentcapture.bmp in the
 * folder it is given, replacing what is there. On failure it returns an error with text and icon;
 * the tests check that no file appears and an earlier one stays. ShowVideoError turns such an
 * error into a single operator dialog.
 */
#include "numberedvideo.h"
#include "testvideos.h"

#include "support/filebytes.h"
#include "support/scripteddialogs.h"
#include "video/frameextract.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using TestVideos::Kind;

class Extraction : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder as its application directory, removed when the test
    // ends.
    QTemporaryDir applicationDirectory;
    QString bitmap() const { return applicationDirectory.filePath("currentcapture.bmp"); }
};

TEST_F(Extraction, WritesTheFrameAsCurrentCaptureInTheApplicationDirectory)
{
    const QString video = TestVideos::Path(Kind::Mjpeg);
    ASSERT_TRUE(ExtractFrameToBitmap(video, 37, applicationDirectory.path()).has_value());
    const QByteArray bytes = FileBytesOrEmpty(bitmap());
    // 54 header bytes (14 file + 40 info) plus 120 rows of 160 x 3 = 480 bytes each; 480 is a
    // multiple of 4, so no padding.
    ASSERT_EQ(bytes.size(), 54 + 160 * 3 * 120);
    EXPECT_EQ(bytes.left(2), "BM");
    // Offsets 2, 10 and 14 hold the file size, the start of the pixel data and the info header's
    // size; offsets 22 and 28 hold the height and the bits per pixel.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 2), 54u + 57600);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 10), 54u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 14), 40u);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 22), 120); // bottom-up
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24u);
    EXPECT_EQ(NumberedVideo::ReadNumber(QImage(bitmap())), 37);

    // A second extraction replaces the picture.
    ASSERT_TRUE(ExtractFrameToBitmap(video, 38, applicationDirectory.path()).has_value());
    EXPECT_EQ(NumberedVideo::ReadNumber(QImage(bitmap())), 38);
}

TEST_F(Extraction, TheBitmapHoldsThePictureBottomUpWithPaddedRows)
{
    // 321 pixels wide: rows of 963 bytes padded to 964. The top half of the
    // picture is white, the bottom half black.
    const QString video = applicationDirectory.filePath("wide.avi");
    NumberedVideo::Recipe recipe;
    recipe.codec = NumberedVideo::Codec::Raw;
    recipe.size = QSize(321, 16);
    recipe.frames = 2;
    recipe.pattern = QRect(0, 0, 321, 16);
    // Make returns a message only on failure, so nullopt means the video was made.
    ASSERT_EQ(NumberedVideo::Make(recipe, video), std::nullopt);
    // Frame 1: only bit 0, the top left cell (64 x 8 pixels), is white.
    ASSERT_TRUE(ExtractFrameToFile(video, 1, bitmap()).has_value());
    const QByteArray bytes = FileBytesOrEmpty(bitmap());
    // A row is 321 x 3 = 963 bytes, padded to the next multiple of 4, 964; 16 rows give 15,424
    // bytes.
    ASSERT_EQ(bytes.size(), 54 + 964 * 16);
    // These offsets count from the info header at 14: width at 4 and image size at 20.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4 + 14), 321u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 20 + 14), 964u * 16);
    // Reads the first byte of pixel x in a row as stored; for black and white, any channel serves.
    const auto pixel = [&](int storedRow, int x) { return static_cast<uchar>(bytes.at(54 + storedRow * 964 + x * 3)); };
    EXPECT_EQ(pixel(15, 0), 255);   // picture row 0, stored last
    EXPECT_EQ(pixel(15, 63), 255);
    EXPECT_EQ(pixel(15, 64), 0);
    EXPECT_EQ(pixel(0, 0), 0);      // picture row 15, stored first
    // Byte 963 of each stored row is padding and must be zero.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(bytes.at(54 + row * 964 + 963), '\0') << "padding of stored row " << row;
}

TEST_F(Extraction, EveryRowIsWholeWhenTheWidthIsNoMultipleOf16)
{
    // The scaler writes whole blocks of pixels past the end of a 120-pixel
    // row; written bottom-up straight into the bitmap, they landed on the
    // start of the row above. Frame 1: the top left cell (24 x 8) white.
    const QString video = applicationDirectory.filePath("narrow.avi");
    NumberedVideo::Recipe recipe;
    recipe.size = QSize(120, 16);
    recipe.frames = 2;
    ASSERT_EQ(NumberedVideo::Make(recipe, video), std::nullopt);
    ASSERT_TRUE(ExtractFrameToFile(video, 1, bitmap()).has_value());
    const QImage picture(bitmap());
    ASSERT_EQ(picture.size(), QSize(120, 16));
    // Every pixel is checked, so a row end spilling onto a neighbouring row is caught at any
    // column.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(qGray(picture.pixel(x, y)) > 128, x < 24 && y < 8) << x << ", " << y;
}

TEST_F(Extraction, AFrameBeyondTheStreamIsRefusedAndNothingIsWritten)
{
    QFile previous(bitmap());
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    // This earlier picture must survive a refused extraction untouched.
    previous.write("previous picture");
    previous.close();
    const QString video = TestVideos::Path(Kind::Mjpeg);
    const auto result = ExtractFrameToBitmap(video, 60, applicationDirectory.path());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text, "Frame 60 is outside the video stream (frames 0 to 59):\r\n" + video);
    EXPECT_EQ(FileBytesOrEmpty(bitmap()), "previous picture");

    // What the operator sees.
    ScriptedDialogs dialogs;
    // The operator sees one dialog with the application title and the Information icon the error
    // carried.
    ShowVideoError(dialogs, result.error());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "Rampscope Measurement");
    EXPECT_EQ(dialogs.shown()[0].icon, OperatorDialogs::Icon::Information);
}

TEST_F(Extraction, AFileThatIsNoVideoIsAnErrorWorkingWithTheFile)
{
    const QString notVideo = applicationDirectory.filePath("notes.avi");
    QFile f(notVideo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A RIFF AVI header with nothing valid after it.
    f.write("RIFF\0\0\0\0AVI notes");
    f.close();
    const auto result = ExtractFrameToBitmap(notVideo, 0, applicationDirectory.path());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text, "There was an error working with the file:\r\n" + notVideo);
    EXPECT_EQ(result.error().icon, OperatorDialogs::Icon::Information);
    // A video that fails to open leaves no bitmap behind.
    EXPECT_FALSE(QFile::exists(bitmap()));
}

// Open groups of pictures: the B-pictures shown before a key picture are
// stored after it, and a decode started at that key picture drops them.
TEST_F(Extraction, TheBitmapHoldsTheFrameAskedForInOpenGroups)
{
    for (const Kind kind : {Kind::Mpeg4OpenGop, Kind::Mpeg2, Kind::H264OpenGop}) {
        // Unavailable encoders are passed over with continue, so the other kinds still run.
        if (!TestVideos::Available(kind))
            continue;
        const QString video = TestVideos::Path(kind);
        // The frames lie on both sides of 30 and near both ends, where open groups store
        // B-pictures after their key picture.
        for (const int64_t n : {10, 13, 14, 28, 29, 30, 31, 57, 59}) {
            ASSERT_TRUE(ExtractFrameToBitmap(video, n, applicationDirectory.path()).has_value())
                << static_cast<int>(kind) << " " << n;
            EXPECT_EQ(NumberedVideo::ReadNumber(QImage(bitmap())), n) << static_cast<int>(kind);
        }
    }
}

TEST_F(Extraction, AWriteFailureIsReportedNotPassedOver)
{
    const QString video = TestVideos::Path(Kind::Mjpeg);
    const QString missing = applicationDirectory.filePath("gone");
    // The folder "gone" is never created, so writing into it fails.
    const auto result = ExtractFrameToBitmap(video, 3, missing);
    ASSERT_FALSE(result.has_value());
    // Only the start of the text is fixed; more may follow the path.
    EXPECT_TRUE(result.error().text.startsWith("The picture could not be written to the file:\r\n" + missing
                                               + "/currentcapture.bmp\r\n"))
        << result.error().text.toStdString();
    // A write failure carries the Critical icon, unlike the Information icon of unreadable videos.
    EXPECT_EQ(result.error().icon, OperatorDialogs::Icon::Critical);
}

TEST_F(Extraction, WriteFrameBitmapWritesAPictureOnScreenTheSameWay)
{
    const QString video = TestVideos::Path(Kind::Raw);
    ASSERT_TRUE(ExtractFrameToFile(video, 12, bitmap()).has_value());
    const QString again = applicationDirectory.filePath("again.bmp");
    ASSERT_TRUE(WriteFrameBitmap(QImage(bitmap()), again).has_value());
    // Rewriting the loaded bitmap must give byte-identical output, so both paths encode pictures
    // the same way.
    EXPECT_EQ(FileBytesOrEmpty(again), FileBytesOrEmpty(bitmap()));
    // A null image is refused.
    EXPECT_FALSE(WriteFrameBitmap(QImage(), again).has_value());
}

} // namespace
