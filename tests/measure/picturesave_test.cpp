/*
 * Tests how a skier name and jump number become a picture file name and path, and what SavePicture
 * writes and reports. The fixture pins the clock, scripts the operator dialogs, points every
 * output location into a temporary directory and paints a small known image. Each test calls
 * save() and reads the files back byte for byte. The picture, the results line, the companion
 * ".info" file and the log line are checked one by one, so a test can show which writes happened
 * when another one failed.
 */
#include "measure/picturesave.h"

#include "settings/configstate.h"
#include "common/clock.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a run of n spaces, used to spell out the fixed gaps between the columns of the expected
// log line.
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// The jump number is trimmed on both sides before "jump" and the extension are appended, while the
// blank inside "Ann Lee" is kept. A jump number that is not a number, such as "Jump", passes
// through unchanged.
TEST(PictureName, TrimsTheJumpNumber)
{
    struct Case {
        const char* skier;
        const char* jump;
        const char* extension;
        const char* name;
    };
    const Case cases[] = {
        {"TestSkier", "2", ".bmp", "TestSkierjump2.bmp"},
        {"TestSkier", " 3", ".jpg", "TestSkierjump3.jpg"},
        {"Ann Lee", " 12 ", ".gif", "Ann Leejump12.gif"},
        {"TestSkier", "Jump", ".bmp", "TestSkierjumpJump.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFileName(c.skier, c.jump, c.extension), c.name);

    // PicturePath joins directory and file name with exactly one slash, whether or not the
    // configured directory already ends in one.
    ConfigState config;
    config.pictureExtension = QStringLiteral(".bmp");
    config.capturesDirectory = QStringLiteral("/data/captures/");
    EXPECT_EQ(PicturePath(config, "TestSkier", "2"), "/data/captures/TestSkierjump2.bmp");
    config.capturesDirectory = QStringLiteral("/data/captures");
    EXPECT_EQ(PicturePath(config, "TestSkier", "2"), "/data/captures/TestSkierjump2.bmp");
    // The companion path is the picture path with ".info" appended; the picture's own extension
    // stays in front of it.
    EXPECT_EQ(PictureCompanionPath("/data/captures/TestSkierjump2.bmp"), "/data/captures/TestSkierjump2.bmp.info");
}

class PictureSave : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ConfigState config;
    // A fixed clock makes the date and time in every written line predictable.
    FixedClock clock{QDateTime(QDate(2026, 12, 7), QTime(14, 3, 11))};
    ScriptedDialogs dialogs;
    // SetUp fills this 4 by 3 image green and turns the pixel at (1, 2) red, so a read-back can
    // prove that the pixels were saved, not just the size.
    QImage image{4, 3, QImage::Format_RGB32};
    // The request's jump number " 3" has a leading blank. The owner is built with a different jump
    // number, "4", and that is the one the companion line records.
    PictureSaveRequest request{"TestSkier", " 3", " 45.2m", PictureOwnerOfCaptureScreen("TestSkier", "4")};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("captures")));
        // The trailing slash is on purpose; the first test shows PicturePath copes with or without
        // one.
        config.capturesDirectory = dir.filePath(QStringLiteral("captures")) + QLatin1Char('/');
        // log() looks the log file up in this directory, so the log line's fate follows
        // videoDirectory.
        config.videoDirectory = dir.path();
        config.logFileName = QStringLiteral("JumpMeasurementLog120726.txt");
        config.resultsFilePath = dir.filePath(QStringLiteral("JumpMeasurementResults120726.txt"));
        config.pictureExtension = QStringLiteral(".jpg");
        image.fill(QColor(10, 200, 30));
        image.setPixelColor(1, 2, QColor(255, 0, 0));
    }

    // Each call runs a whole save with the fixture's current image, request and configuration, so
    // tests change those members before calling.
    PictureSaveOutcome save() { return SavePicture(image, request, config, dialogs, clock); }
    // The expected path: jump " 3" trimmed to "3", plus the ".jpg" extension set in SetUp.
    QString picture() const { return dir.filePath(QStringLiteral("captures/TestSkierjump3.jpg")); }
    // For a file that was never written, the tests compare against "<missing>".
    QByteArray results() const { return FileBytes(config.resultsFilePath); }
    QByteArray log() const { return FileBytes(dir.filePath(config.logFileName)); }
};

TEST_F(PictureSave, WritesBitmapLinesAndCompanion)
{
    const PictureSaveOutcome outcome = save();
    EXPECT_TRUE(outcome.complete());
    EXPECT_EQ(outcome.picturePath, picture());

    // The path is shown first, in a box without a title of its own.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, picture());
    EXPECT_EQ(dialogs.shown()[0].title, OperatorDialogs::applicationTitle());

    // A bitmap whatever the extension says, with the screen's pixels.
    const QByteArray bytes = FileBytes(picture());
    // The "BM" signature and a successful BMP decode show the bytes are a bitmap even though the
    // name ends in ".jpg".
    ASSERT_TRUE(bytes.startsWith("BM"));
    const QImage back = QImage::fromData(bytes, "BMP");
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(back.pixelColor(1, 2), QColor(255, 0, 0));
    EXPECT_EQ(back.pixelColor(0, 0), QColor(10, 200, 30));

    // A timestamp, "Saved picture: " and the path, in Latin-1 and ended by CR LF.
    EXPECT_EQ(results(), ("12-07-2026 14:03:11 Saved picture: " + picture()).toLatin1() + "\r\n");
    // The companion line ends with the owner's jump number "4", not the request's " 3".
    EXPECT_EQ(FileBytes(picture() + ".info"), (picture() + ", TestSkier, 4").toLatin1() + "\r\n");
    // The gaps are 4 blanks after the date, 6 after the time, 12 after the skier, 6 after the jump
    // and 12 after the distance. The leading blanks of " 3" and " 45.2m" make the double spaces
    // after "Jump:" and "Distance:".
    const QString logLine = "12-07-2026" + blanks(4) + "14:03:11" + blanks(6) + "Skier: TestSkier" + blanks(12)
        + "Jump:  3" + blanks(6) + "Distance:  45.2m" + blanks(12) + "File: " + picture();
    EXPECT_EQ(log(), logLine.toLatin1() + "\r\n");
    EXPECT_TRUE(log().endsWith("jpg\r\n")); // not listed by the picture log viewer

    // Saved again: the companion is replaced, the daily files grow.
    dialogs.clear();
    EXPECT_TRUE(save().complete());
    // The companion still holds a single line, so it was overwritten. The results file and the log
    // each hold two lines, so they were appended to.
    EXPECT_EQ(FileBytes(picture() + ".info"), (picture() + ", TestSkier, 4").toLatin1() + "\r\n");
    EXPECT_EQ(results().count('\n'), 2);
    EXPECT_EQ(log().count('\n'), 2);
}

TEST_F(PictureSave, MissingCapturesDirectoryWritesNothing)
{
    // With the captures directory gone, the picture write itself fails.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("captures"))).removeRecursively());
    const PictureSaveOutcome outcome = save();
    EXPECT_FALSE(outcome.pictureWritten);
    EXPECT_FALSE(outcome.resultsLineWritten);
    EXPECT_FALSE(outcome.companionWritten);
    EXPECT_FALSE(outcome.logLineWritten);
    // The path box still comes first; the second box is the critical error. Every later write
    // depends on the picture, so the results file, the log and the companion stay missing.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith("The picture was not saved as " + picture()))
        << dialogs.shown()[1].text.toStdString();
    EXPECT_EQ(dialogs.shown()[1].icon, OperatorDialogs::Icon::Critical);
    EXPECT_EQ(results(), "<missing>");
    EXPECT_EQ(log(), "<missing>");
    EXPECT_FALSE(QFile::exists(picture() + ".info"));
}

// A skier's name from a file that holds a separator or ".." all the same
// never puts a picture outside the captures directory: nothing is written.
TEST_F(PictureSave, ANameThatWouldLeaveTheCapturesDirectorySavesNothing)
{
    // Each skier name is paired with the quoted fragment the error message must name.
    const std::pair<const char*, const char*> cases[] = {{"../TestSkier", "\"..\""}, {"Test/Skier", "\"/\""}};
    for (const auto& [skier, told] : cases) {
        dialogs.clear();
        request.Skier_name = QString::fromLatin1(skier);
        EXPECT_FALSE(save().pictureWritten);
        // The error is the only box; the path box is not shown for a name that is refused.
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("The picture was not saved: its file name %1jump3.jpg holds %2, which "
                                             "cannot be part of a file name. Correct the skier's name or the jump "
                                             "number and save it again.")
                                  .arg(skier, told)});
        // The temporary directory still holds only "captures", and that is empty, so nothing was
        // written above it or inside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"captures"});
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("captures"))).isEmpty());
    }
}

TEST_F(PictureSave, NoPictureOnTheScreenIsReported)
{
    // A null QImage stands for a screen with no picture.
    image = QImage();
    const PictureSaveOutcome outcome = save();
    EXPECT_FALSE(outcome.pictureWritten);
    EXPECT_FALSE(QFile::exists(picture()));
    EXPECT_EQ(results(), "<missing>");
    // As with a missing directory, the path box comes first and the error second.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.shown()[1].text.contains("there is no picture on the screen"));
}

TEST_F(PictureSave, EachLaterFailureIsReportedOnItsOwn)
{
    // Both paths lead into "gone", which SetUp never creates. The picture and the companion still
    // land in the captures directory, while the results line and the log line fail.
    config.resultsFilePath = dir.filePath(QStringLiteral("gone/results.txt"));
    config.videoDirectory = dir.filePath(QStringLiteral("gone"));
    const PictureSaveOutcome outcome = save();
    EXPECT_TRUE(outcome.pictureWritten);
    EXPECT_FALSE(outcome.resultsLineWritten);
    EXPECT_TRUE(outcome.companionWritten);
    EXPECT_FALSE(outcome.logLineWritten);
    EXPECT_FALSE(outcome.complete());
    const QStringList texts = dialogs.texts();
    // Three boxes: the path, then one message per failed write, the results file before the log.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith("The picture line was not written to the results file ")) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].startsWith("The saved picture was not entered in the measurement log ")) << texts[2].toStdString();
}

} // namespace
