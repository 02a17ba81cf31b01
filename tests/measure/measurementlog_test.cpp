/*
 * Checks how a recorded video's name, its contact frame and picture events become lines of the
 * measurement log and the results file, and what the operator is told when a name is not standard
 * or a file cannot be written. The path parser is tested alone over a table of names. The fixture
 * tests write into a fresh temporary folder that serves as the video directory, with a fixed clock
 * and scripted dialogs that record each message instead of showing it.
 */
#include "measure/measurementlog.h"

#include "settings/configstate.h"
#include "common/clock.h"
#include "measure/jump.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Expected lines are built from counted runs of blanks, so each padding can be checked against the
// 14-column zones the log fields are aligned to.
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A recorded video opened for frame selection, its contact frame chosen.
Jump jumpAt(const QString& videoPath, int64_t contactFrame)
{
    Jump jump = JumpOfRecordedVideo(videoPath, 30, 1);
    // Only the contact frame varies between jumps here; the log line prints it after "Contact
    // Frame:".
    jump.contactFrame = contactFrame;
    return jump;
}

// One parse case: a path with the skier and jump text expected from it, or null for both where the
// name must be rejected.
struct PathCase {
    const char* path;
    const char* skier; // nullptr: not a recorded-file name
    const char* jump;
};

class RecordedVideoPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RecordedVideoPath, SkierAndJumpComeFromTheName)
{
    const PathCase& c = GetParam();
    const auto name = ParseRecordedVideoPath(QString::fromLatin1(c.path));
    if (!c.skier) {
        // The message after << is built only when the expectation fails, that is when a name was
        // parsed, so an empty name is never read.
        EXPECT_FALSE(name.has_value()) << c.path << " -> " << name->skier.toStdString();
        return;
    }
    ASSERT_TRUE(name.has_value()) << c.path;
    EXPECT_EQ(name->skier, c.skier);
    EXPECT_EQ(name->jump, c.jump);
}

// The skier is everything between the last slash or backslash and "jump", trailing blank included,
// and the jump is the digits up to ".avi". So three digits parse and four do not, "jump" in a
// folder name does not count, and the lower-case extension is required.
INSTANTIATE_TEST_SUITE_P(
    Paths, RecordedVideoPath,
    ::testing::Values(PathCase{"C:\\Videos\\Ann Lee jump3.avi", "Ann Lee ", "3"},
                      PathCase{"D:\\videos\\Skier1jump2.avi", "Skier1", "2"},
                      PathCase{"C:\\Videos\\Bobjump123.avi", "Bob", "123"},
                      PathCase{"/home/operator/videos/Skier1jump2.avi", "Skier1", "2"},
                      PathCase{"C:\\Videos/mixed\\XSkier1jump1.avi", "XSkier1", "1"},
                      PathCase{"Skier1jump12.avi", "Skier1", "12"},
                      // fewer than seven characters before ".avi": searched from the start
                      PathCase{"jump1.avi", "", "1"},
                      PathCase{"C:\\Videos\\clip.avi", nullptr, nullptr},
                      // "jump" searched from 7 characters before ".avi" is past its start
                      PathCase{"C:\\Videos\\Bobjump1234.avi", nullptr, nullptr},
                      PathCase{"C:\\Videos\\Skier1jump2.AVI", nullptr, nullptr},
                      PathCase{"C:\\abcjump\\1.avi", nullptr, nullptr},
                      PathCase{"C:\\Videos\\Skier1jump2", nullptr, nullptr}, PathCase{"", nullptr, nullptr}));

// The log and the results file both land in the temporary folder, the log under the video
// directory with its configured name.
class MeasurementLog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ConfigState config;
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(9, 5, 7))};
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config.videoDirectory = dir.path();
        config.logFileName = QStringLiteral("JumpMeasurementLog070326.txt");
        config.resultsFilePath = dir.filePath(QStringLiteral("JumpMeasurementResults070326.txt"));
    }
    QByteArray log() const { return FileBytes(dir.filePath(config.logFileName)); }
};

// Each field is padded to the next multiple of 14 columns. The date (10) and the time (8) take one
// zone each. "Skier: Ann Lee " (15) takes two and ends at column 56, while "Skier: Skier1" (13)
// fits in one and ends at 42. Every line ends with CR LF.
TEST_F(MeasurementLog, ContactFrameLineInPrintZones)
{
    const QString path = QStringLiteral("C:\\Videos\\Ann Lee jump3.avi");
    EXPECT_EQ(WriteContactFrameLine(config, jumpAt(path, 57), dialogs, clock), ContactFrameEntry::Entered);
    EXPECT_TRUE(dialogs.shown().empty());
    const QString line = "07-03-2026" + blanks(4) + "09:05:07" + blanks(6) + "Skier: Ann Lee " + blanks(13)
        + "Jump: 3" + blanks(7) + "Contact Frame:  57" + blanks(10) + "File: " + path;
    EXPECT_EQ(log(), line.toLatin1() + "\r\n");

    // A second contact frame goes below the first.
    const QString posix = QStringLiteral("/srv/videos/Skier1jump2.avi");
    EXPECT_EQ(WriteContactFrameLine(config, jumpAt(posix, 137), dialogs, clock), ContactFrameEntry::Entered);
    const QString second = "07-03-2026" + blanks(4) + "09:05:07" + blanks(6) + "Skier: Skier1" + blanks(1)
        + "Jump: 2" + blanks(7) + "Contact Frame:  137" + blanks(9) + "File: " + posix;
    EXPECT_EQ(log(), line.toLatin1() + "\r\n" + second.toLatin1() + "\r\n");
    EXPECT_TRUE(log().endsWith("avi\r\n"));
}

// A name the parser rejects gives one warning dialog and no log file at all; the tests expect
// "<missing>" where nothing was written.
TEST_F(MeasurementLog, NonStandardNamesAreNotLogged)
{
    for (const char* path : {"C:\\Videos\\clip.avi", "C:\\Videos\\Bobjump1234.avi"}) {
        dialogs.clear();
        EXPECT_EQ(WriteContactFrameLine(config, jumpAt(QString::fromLatin1(path), 57), dialogs, clock),
                  ContactFrameEntry::NotAJumpRecording);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, "Warning, this is not a  standard ZPT file so it will not be saved in "
                                           "the Log for future reference");
        EXPECT_EQ(dialogs.shown()[0].icon, OperatorDialogs::Icon::Warning);
        EXPECT_EQ(log(), "<missing>");
    }
}

// A video directory that does not exist makes the log unwritable, and the single message tells the
// operator how to choose another.
TEST_F(MeasurementLog, MissingLogDirectoryIsReported)
{
    config.videoDirectory = dir.filePath(QStringLiteral("gone"));
    EXPECT_EQ(WriteContactFrameLine(config, jumpAt("C:\\V\\Skier1jump2.avi", 57), dialogs, clock),
              ContactFrameEntry::LogNotWritten);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("The contact frame was not entered in the measurement log "))
        << dialogs.shown()[0].text.toStdString();
    // Where the operator puts it right: the log follows the video directory.
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith(
        "Choose a video directory that exists with \"Change Video File Directory\" on the main screen."))
        << dialogs.shown()[0].text.toStdString();
}

// Results lines are single-spaced. The log line uses the same 14-column zones as the contact frame
// line, and jump and distance are printed as passed, leading blanks included: "Jump:  2" is 8
// characters padded by 6 to 14.
TEST_F(MeasurementLog, PictureLines)
{
    const QDateTime moment(QDate(2026, 12, 7), QTime(14, 3, 11));
    EXPECT_EQ(PictureSavedResultsLine(moment, "C:\\Captures\\TestSkierjump2.bmp"),
              "12-07-2026 14:03:11 Saved picture: C:\\Captures\\TestSkierjump2.bmp");
    EXPECT_EQ(LoadedPictureResultsLine(moment, "C:\\Captures\\old.gif"),
              "12-07-2026 14:03:11 Loaded picture: C:\\Captures\\old.gif");
    EXPECT_EQ(PictureSavedLogLine(moment, "TestSkier", " 2", " 45.2m", "C:\\Captures\\TestSkierjump2.bmp"),
              "12-07-2026" + blanks(4) + "14:03:11" + blanks(6) + "Skier: TestSkier" + blanks(12) + "Jump:  2"
                  + blanks(6) + "Distance:  45.2m" + blanks(12) + "File: C:\\Captures\\TestSkierjump2.bmp");
}

// Each call appends one CR LF line, and an empty path still writes the prefix. A results file in a
// folder that does not exist is not created: the call returns an error, which has its own message.
TEST_F(MeasurementLog, LoadedPictureLineIsAppended)
{
    ASSERT_TRUE(AppendLoadedPictureLine(config, "/pics/a.jpg", clock).has_value());
    ASSERT_TRUE(AppendLoadedPictureLine(config, "", clock).has_value());
    EXPECT_EQ(FileBytes(config.resultsFilePath),
              "07-03-2026 09:05:07 Loaded picture: /pics/a.jpg\r\n07-03-2026 09:05:07 Loaded picture: \r\n");

    config.resultsFilePath = dir.filePath(QStringLiteral("gone/results.txt"));
    const auto failed = AppendLoadedPictureLine(config, "/pics/a.jpg", clock);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(PictureLineFailureMessage(failed.error()).startsWith("The picture line was not written"));
}

} // namespace
