/*
 * Exercises the start-up sequence that the main screen's load runs: the two-step emergency reset
 * of stored parameters, getting a usable Save Video Directory, writing the session start line to
 * the day's measurement log, the configuration-load rules for grid count, frame-rate label,
 * results path, label colour and tournament type, and reloading grid set-up files. The StartupTest
 * fixture gives each test a fresh temporary directory holding the settings file. It also gives a
 * ScriptedDialogs that replays queued answers and typed text while recording every box shown, and
 * an empty ConfigState. GridReloadTest adds calibration, field and screen state bundled into a
 * GridContext, plus a loader that records each call instead of reading files. Tests check what the
 * dialogs showed as well as what ended up in the settings file and on disk.
 */
#include "app/configload.h"
#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "app/startup.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "grid/gridfile.h"
#include "grid/gridcontext.h"
#include "grid/gridscreeneffects.h"
#include "grid/gridsetupfields.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Answer = OperatorDialogs::Answer;
using Kind = ScriptedDialogs::Kind;

// The prompt and message texts are compared character for character against what the dialogs
// recorded, so their spacing must stay exactly as written here.
const QString directoryPrompt = QStringLiteral(
    "No Correct Save Video Directory has been set.  Please put in the path of the Save Video Directory "
    "here.");
const QString invalidPath = QStringLiteral("You entered an invalid path - try  again");
// The two reset questions come in this order, and declining either one ends the reset before any
// single key is offered.
const QString resetQuestion = QStringLiteral("Do you want to reset all parameters to install values?");
const QString certainQuestion =
    QStringLiteral("Are you certain? This means you are crashing and can't operate");

// 3 July 2026, 09:05:07.
QDateTime morning()
{
    return QDateTime(QDate(2026, 7, 3), QTime(9, 5, 7));
}

// Each test gets a fresh temporary directory, a settings store backed by an INI file inside it,
// scripted dialogs with nothing queued, and a default ConfigState, so nothing stored carries over
// between tests.
class StartupTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so m_dir must stay declared above m_settings: the
    // settings file path comes from the temporary directory, which has to be constructed first.
    StartupTest() : m_settings(m_dir.filePath(QStringLiteral("settings.ini"))) {}

    // A directory that exists, inside the temporary folder.
    QString makeDirectory(const QString& name)
    {
        // mkpath also returns true when the directory already exists. A failure is only recorded
        // and the path is still returned, so later checks fail visibly instead of the test
        // stopping here.
        EXPECT_TRUE(QDir(m_dir.path()).mkpath(name));
        return m_dir.filePath(name);
    }

    // Every key of the settings file, as stored.
    std::map<QString, QString> storedKeys() const
    {
        // Opens the same INI file through a separate QSettings, so the map shows keys as they are
        // spelled on disk. The expected maps below use lowercase names such as devicename even
        // where the test wrote deviceName, so they depend on how the store spells keys in the
        // file.
        QSettings raw(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        // Only the Settings group is read; keys kept anywhere else in the file would not appear in
        // the map.
        raw.beginGroup(QStringLiteral("Settings"));
        std::map<QString, QString> result;
        const QStringList keys = raw.childKeys();
        for (const QString& key : keys)
            result[key] = raw.value(key).toString();
        return result;
    }

    QTemporaryDir m_dir;
    SettingsStore m_settings;
    ScriptedDialogs m_dialogs;
    ConfigState m_config;
};

// ---- emergency reset ----

TEST_F(StartupTest, ResetDeclinedAtTheFirstQuestionTouchesNothing)
{
    // A stored value makes any rewrite visible, and comparing the whole map also catches keys the
    // reset might add.
    m_settings.WriteSetting(QStringLiteral("logpath"), QStringLiteral("/videos"));
    const auto before = storedKeys();
    // Only one No is queued, and the size check then confirms the first question was the only box
    // shown.
    m_dialogs.answer(Answer::No);
    EmergencyReset(m_settings, m_dialogs);

    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    const auto& box = m_dialogs.shown()[0];
    EXPECT_EQ(box.text, resetQuestion);
    EXPECT_EQ(box.title, QStringLiteral("Emergency Parameter Reset"));
    EXPECT_EQ(box.icon, OperatorDialogs::Icon::Question);
    EXPECT_EQ(box.buttons, OperatorDialogs::Buttons::YesNo);
    EXPECT_EQ(box.defaultButton, std::optional<Answer>(Answer::No));
    EXPECT_EQ(storedKeys(), before);
}

TEST_F(StartupTest, ResetDeclinedAtTheSecondQuestionTouchesNothing)
{
    m_settings.WriteSetting(QStringLiteral("device"), QStringLiteral("2"));
    const auto before = storedKeys();
    // answer returns the dialogs object so answers chain: Yes to the first question and No to the
    // confirmation must give exactly two boxes and an unchanged store.
    m_dialogs.answer(Answer::Yes).answer(Answer::No);
    EmergencyReset(m_settings, m_dialogs);
    EXPECT_EQ(m_dialogs.texts(), (QStringList{resetQuestion, certainQuestion}));
    EXPECT_EQ(storedKeys(), before);
}

TEST_F(StartupTest, ResetYesToEveryKeyWritesInstallValuesAndNothingElse)
{
    // The blanks around this value reappear in the question text below, showing the stored value
    // goes into the question untrimmed.
    m_settings.WriteSetting(QStringLiteral("logpath"), QStringLiteral(" C:\\Videos\\ "));
    m_settings.WriteSetting(QStringLiteral("logfile"), QStringLiteral("JumpMeasurementLog070226.txt"));
    m_settings.WriteSetting(QStringLiteral("barefoot"), QStringLiteral("1"));
    m_settings.WriteSetting(QStringLiteral("compression"), QStringLiteral("3"));
    // device never written: shown as "0"; the camera it names goes with it.
    m_settings.WriteSetting(QStringLiteral("deviceName"), QStringLiteral("USB Cam"));
    m_settings.WriteSetting(QStringLiteral("devicePath"), QStringLiteral("/dev/video0"));
    m_settings.WriteSetting(QStringLiteral("framerate"), QStringLiteral("30"));
    m_settings.WriteSetting(QStringLiteral("grid1File"), QStringLiteral("C:\\Grids\\a.ipt"));
    m_settings.WriteSetting(QStringLiteral("grid2File"), QString());
    m_settings.WriteSetting(QStringLiteral("grid3File"), QStringLiteral("c.ipt"));
    // grids, VideoResolution and TournamentName are never offered by the reset, so these values
    // must come through it unchanged.
    m_settings.WriteSetting(QStringLiteral("grids"), QStringLiteral("3"));
    m_settings.WriteSetting(QStringLiteral("VideoResolution"), QStringLiteral("2"));
    m_settings.WriteSetting(QStringLiteral("TournamentName"), QStringLiteral("Lake Open"));

    // Ten Yes answers, one for each box the reset shows here: the two reset questions and eight
    // per-key questions.
    for (int i = 0; i < 10; ++i)
        m_dialogs.answer(Answer::Yes);
    EmergencyReset(m_settings, m_dialogs);

    // The per-key questions run in a fixed order: log path, barefoot, compression, device, frame
    // rate, then grid files 1 to 3. Each puts the stored value between "= " and " Clear it?", so
    // the empty grid 2 file leaves two spaces there and the unwritten device shows 0. The log file
    // and the camera name and path are never asked about on their own.
    EXPECT_EQ(m_dialogs.texts(), (QStringList{
                                     resetQuestion,
                                     certainQuestion,
                                     QStringLiteral("Logpath =  C:\\Videos\\  Clear it?"),
                                     QStringLiteral("barefoot = 1 Clear it?"),
                                     QStringLiteral("compression = 3 Clear it?"),
                                     QStringLiteral("device = 0 Clear it?"),
                                     QStringLiteral("framerate = 30 Clear it?"),
                                     QStringLiteral("Grid 1 File = C:\\Grids\\a.ipt Clear it?"),
                                     QStringLiteral("Grid 2 File =  Clear it?"),
                                     QStringLiteral("Grid 3 File = c.ipt Clear it?"),
                                 }));
    for (const auto& box : m_dialogs.shown()) {
        EXPECT_EQ(box.title, QStringLiteral("Emergency Parameter Reset"));
        EXPECT_EQ(box.icon, OperatorDialogs::Icon::Question);
        EXPECT_EQ(box.buttons, OperatorDialogs::Buttons::YesNo);
        EXPECT_EQ(box.defaultButton, std::optional<Answer>(Answer::No));
    }

    // Yes clears text keys to empty and sets numeric ones to "0". Clearing the log path also
    // clears logfile, and clearing device also clears devicename and devicepath. Keys that are
    // never offered keep their values.
    const std::map<QString, QString> expected = {
        {QStringLiteral("logpath"), QString()},
        {QStringLiteral("logfile"), QString()},
        {QStringLiteral("barefoot"), QStringLiteral("0")},
        {QStringLiteral("compression"), QStringLiteral("0")},
        {QStringLiteral("device"), QStringLiteral("0")},
        {QStringLiteral("devicename"), QString()},
        {QStringLiteral("devicepath"), QString()},
        {QStringLiteral("framerate"), QStringLiteral("0")},
        {QStringLiteral("grid1file"), QString()},
        {QStringLiteral("grid2file"), QString()},
        {QStringLiteral("grid3file"), QString()},
        {QStringLiteral("grids"), QStringLiteral("3")},
        {QStringLiteral("videoresolution"), QStringLiteral("2")},
        {QStringLiteral("tournamentname"), QStringLiteral("Lake Open")},
    };
    EXPECT_EQ(storedKeys(), expected);
}

TEST_F(StartupTest, ResetClearsOnlyTheKeysAnsweredYes)
{
    m_settings.WriteSetting(QStringLiteral("logpath"), QStringLiteral("/videos"));
    m_settings.WriteSetting(QStringLiteral("logfile"), QStringLiteral("JumpMeasurementLog070226.txt"));
    m_settings.WriteSetting(QStringLiteral("framerate"), QStringLiteral("30"));
    m_settings.WriteSetting(QStringLiteral("grid2File"), QStringLiteral("b.ipt"));
    // Both reset questions are answered Yes first, then one answer follows per key, in the order
    // the questions come.
    m_dialogs.answer(Answer::Yes).answer(Answer::Yes);
    // logpath No, barefoot..device No, framerate Yes, grid1 No, grid2 Yes, grid3 No.
    for (Answer a : {Answer::No, Answer::No, Answer::No, Answer::No, Answer::Yes, Answer::No, Answer::Yes,
                     Answer::No})
        m_dialogs.answer(a);
    EmergencyReset(m_settings, m_dialogs);

    // Keys answered No keep their stored values, and a key that was never written stays absent.
    // logfile survives because logpath was kept.
    const std::map<QString, QString> expected = {
        {QStringLiteral("logpath"), QStringLiteral("/videos")},
        {QStringLiteral("logfile"), QStringLiteral("JumpMeasurementLog070226.txt")},
        {QStringLiteral("framerate"), QStringLiteral("0")},
        {QStringLiteral("grid2file"), QString()},
    };
    EXPECT_EQ(storedKeys(), expected);
    // All queued answers being consumed shows the reset asked all eight per-key questions after
    // the two confirmations.
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
}

// ---- video directory ----

TEST_F(StartupTest, StoredExistingDirectoryIsUsedWithoutAsking)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    // The stored path ends in a separator. It is returned and kept in the store exactly as
    // written, while the config copy has the separator stripped.
    m_settings.WriteSetting(QStringLiteral("logpath"), videos + QLatin1Char('/'));

    // value_or turns a cancelled prompt into an empty string, so the comparisons below still run.
    const QString text = ObtainVideoDirectory(m_settings, m_dialogs, m_config).value_or(QString());
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_EQ(text, videos + QLatin1Char('/'));
    EXPECT_EQ(m_config.videoDirectory, videos);
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), videos + QLatin1Char('/'));
}

TEST_F(StartupTest, StoredDirectoryWithOuterBlanksIsTrimmedForUse)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    // Outer blanks plus a trailing separator are still accepted as an existing directory, so the
    // existence check works on the trimmed, stripped form.
    const QString stored = QStringLiteral("  ") + videos + QStringLiteral("/ ");
    m_settings.WriteSetting(QStringLiteral("logpath"), stored);

    // The returned optional equals the stored text itself, blanks included, not the cleaned-up
    // directory.
    EXPECT_EQ(ObtainVideoDirectory(m_settings, m_dialogs, m_config), stored);
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_EQ(m_config.videoDirectory, videos);
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), stored);
}

TEST_F(StartupTest, FirstRunAsksUntilAnExistingDirectoryIsTyped)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    // Three entries are typed: a path that does not exist, an empty string, then a real directory.
    // The first two each draw an invalid-path message, giving five boxes that alternate between
    // prompt and message.
    m_dialogs.type(m_dir.filePath(QStringLiteral("missing"))).type(QString()).type(videos);

    const QString text = ObtainVideoDirectory(m_settings, m_dialogs, m_config).value_or(QString());

    const auto& shown = m_dialogs.shown();
    ASSERT_EQ(shown.size(), 5u);
    // Even indexes are the input prompts, and the odd ones are the OK-only messages between them.
    for (std::size_t i : {0u, 2u, 4u}) {
        EXPECT_EQ(shown[i].kind, Kind::Input);
        EXPECT_EQ(shown[i].text, directoryPrompt);
        EXPECT_EQ(shown[i].title, QStringLiteral("Input Save Video Files Path"));
    }
    for (std::size_t i : {1u, 3u}) {
        EXPECT_EQ(shown[i].kind, Kind::Message);
        EXPECT_EQ(shown[i].text, invalidPath);
        EXPECT_EQ(shown[i].title, QStringLiteral("Rampscope Measurement"));
        EXPECT_EQ(shown[i].buttons, OperatorDialogs::Buttons::Ok);
    }
    // The accepted entry has no trailing separator or blanks, so the returned text, the config
    // copy and the store all hold the same path.
    EXPECT_EQ(text, videos);
    EXPECT_EQ(m_config.videoDirectory, videos);
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), videos);
}

TEST_F(StartupTest, CancelledPromptEndsWithNothingWritten)
{
    // After one rejected entry the second prompt is cancelled. A cancel draws no invalid-path
    // message and ends the asking with std::nullopt.
    m_dialogs.type(m_dir.filePath(QStringLiteral("missing"))).cancelInput();

    EXPECT_EQ(ObtainVideoDirectory(m_settings, m_dialogs, m_config), std::nullopt);
    EXPECT_EQ(m_dialogs.texts(), (QStringList{directoryPrompt, invalidPath, directoryPrompt}));
    // Reading with a fallback shows that logpath was never written, not even as an empty value.
    EXPECT_TRUE(m_settings.ReadSetting(QStringLiteral("logpath"), QStringLiteral("unset")) == QLatin1String("unset"));
}

TEST_F(StartupTest, StoredDirectoryThatVanishedIsAskedForAgain)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    // The stored directory does not exist, so the prompt comes up at once, with no invalid-path
    // message before it.
    m_settings.WriteSetting(QStringLiteral("logpath"), m_dir.filePath(QStringLiteral("gone")));
    // A stale config value must be replaced by the directory the operator types.
    m_config.videoDirectory = QStringLiteral("stale");
    m_dialogs.type(videos);

    EXPECT_EQ(ObtainVideoDirectory(m_settings, m_dialogs, m_config), videos);
    EXPECT_EQ(m_dialogs.texts(), QStringList{directoryPrompt});
    EXPECT_EQ(m_config.videoDirectory, videos);
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), videos);
}

TEST_F(StartupTest, TypedDirectoryWithTrailingSeparatorIsStoredAsTyped)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    const QString typed = videos + QLatin1Char('/');
    // The typed text is stored and returned with its separator; only the config copy has it
    // stripped.
    m_dialogs.type(typed);

    EXPECT_EQ(ObtainVideoDirectory(m_settings, m_dialogs, m_config), typed);
    EXPECT_EQ(m_config.videoDirectory, videos);
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), typed);
}

TEST_F(StartupTest, TypedDirectoryWithOuterBlanksIsAccepted)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    // Blanks around a typed path do not make it invalid: the check uses the trimmed text, while
    // the store keeps what was typed.
    const QString typed = QStringLiteral(" ") + videos + QStringLiteral("/  ");
    m_dialogs.type(typed);

    EXPECT_EQ(ObtainVideoDirectory(m_settings, m_dialogs, m_config), typed);
    EXPECT_EQ(m_config.videoDirectory, videos);
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), typed);
}

TEST_F(StartupTest, TypingAFileNameIsNotADirectory)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    const QString file = m_dir.filePath(QStringLiteral("notes.txt"));
    // An empty regular file is created, so the check must require a directory, not just a path
    // that exists.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    m_dialogs.type(file).type(videos);

    // The return value is ignored because this test only concerns which boxes appear.
    ObtainVideoDirectory(m_settings, m_dialogs, m_config);
    EXPECT_EQ(m_dialogs.texts(), (QStringList{directoryPrompt, invalidPath, directoryPrompt}));
}

// Each case pairs text as entered with the directory it should yield.
struct DirectoryTextCase {
    const char* text;
    const char* directory;
};

class VideoDirectoryTextTest : public ::testing::TestWithParam<DirectoryTextCase> {};

TEST_P(VideoDirectoryTextTest, TrimsThenStripsOneSeparator)
{
    const auto& c = GetParam();
    // The text is trimmed first, then one trailing slash or backslash is stripped. A doubled
    // separator loses only the last one, and blank or empty text gives an empty directory.
    EXPECT_EQ(VideoDirectoryFromText(QString::fromLatin1(c.text)), QString::fromLatin1(c.directory));
}

INSTANTIATE_TEST_SUITE_P(Texts, VideoDirectoryTextTest,
                         ::testing::Values(DirectoryTextCase{"C:\\Videos", "C:\\Videos"},
                                           DirectoryTextCase{"C:\\Videos\\", "C:\\Videos"},
                                           DirectoryTextCase{"C:\\Videos\\\\", "C:\\Videos\\"},
                                           DirectoryTextCase{"  C:\\Videos\\  ", "C:\\Videos"},
                                           DirectoryTextCase{"/data/videos/", "/data/videos"},
                                           DirectoryTextCase{"   ", ""}, DirectoryTextCase{"", ""}));

// A change from the directory text box is not trimmed, unlike the stored and typed routes: the
// leading blank stays in the config copy. One trailing separator is still stripped, and the store
// keeps the raw text.
TEST_F(StartupTest, VideoDirectoryBoxChangeKeepsBlanksAndStripsOneSeparator)
{
    ApplyVideoDirectoryText(m_settings, m_config, QStringLiteral(" D:\\Jump\\"));
    EXPECT_EQ(m_config.videoDirectory, QStringLiteral(" D:\\Jump"));
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), QStringLiteral(" D:\\Jump\\"));

    ApplyVideoDirectoryText(m_settings, m_config, QStringLiteral("E:/Videos/"));
    EXPECT_EQ(m_config.videoDirectory, QStringLiteral("E:/Videos"));
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), QStringLiteral("E:/Videos/"));
}

// ---- session start line ----

const QByteArray sessionLine0905 =
    "07-03-2026    09:05:07      Rampscope Measurement Session started  \r\n";

TEST_F(StartupTest, LogNameFollowsTheDate)
{
    // The log name is JumpMeasurementLog followed by two digits each for month, day and year, as
    // the second call's 122531 shows.
    EXPECT_EQ(LogFileNameFor(QDate(2026, 7, 3)), QStringLiteral("JumpMeasurementLog070326.txt"));
    EXPECT_EQ(LogFileNameFor(QDate(2031, 12, 25)), QStringLiteral("JumpMeasurementLog122531.txt"));
    // SetTodaysLogFileName takes the date from the clock it is given, so a FixedClock makes the
    // name predictable.
    const FixedClock clock(morning());
    SetTodaysLogFileName(m_config, clock);
    EXPECT_EQ(m_config.logFileName, QStringLiteral("JumpMeasurementLog070326.txt"));
}

// Each session line holds the month-day-year date, four spaces, the 24-hour time, six spaces, the
// start text, two trailing spaces and CRLF, as sessionLine0905 shows.
TEST_F(StartupTest, TwoStartsOnOneDayAppendTwoLinesToOneLog)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    FixedClock clock(morning());

    m_config.videoDirectory = videos;
    SetTodaysLogFileName(m_config, clock);
    ASSERT_TRUE(WriteSessionStartLine(m_config, m_settings, clock).has_value());

    // A second ConfigState with the same directory stands for a second start-up, and the settings
    // store is shared between the two.
    ConfigState second;
    second.videoDirectory = videos;
    // A later time on the same date gives the same log name, so the second line is appended to the
    // first file instead of starting a new one.
    clock.set(QDateTime(QDate(2026, 7, 3), QTime(14, 30, 0)));
    SetTodaysLogFileName(second, clock);
    ASSERT_TRUE(WriteSessionStartLine(second, m_settings, clock).has_value());

    const QString log = videos + QStringLiteral("/JumpMeasurementLog070326.txt");
    EXPECT_EQ(FileBytes(log),
              sessionLine0905 + "07-03-2026    14:30:00      Rampscope Measurement Session started  \r\n");
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logfile")), QStringLiteral("JumpMeasurementLog070326.txt"));
    // The directory holds only the one log, so neither start created any other file there.
    EXPECT_EQ(QDir(videos).entryList(QDir::Files), QStringList{QStringLiteral("JumpMeasurementLog070326.txt")});
}

TEST_F(StartupTest, SessionLineGoesAfterWhatTheLogAlreadyHolds)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    const QString log = videos + QStringLiteral("/JumpMeasurementLog070326.txt");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier line\r\n");
    }
    const FixedClock clock(morning());
    m_config.videoDirectory = videos;
    SetTodaysLogFileName(m_config, clock);
    ASSERT_TRUE(WriteSessionStartLine(m_config, m_settings, clock).has_value());
    EXPECT_EQ(FileBytes(log), QByteArray("earlier line\r\n") + sessionLine0905);
}

// SetTodaysLogFileName is not called here, so WriteSessionStartLine must fill in the log name from
// its clock when the config has none.
TEST_F(StartupTest, SessionLineSetsTheLogNameWhenStartUpHasNot)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    const FixedClock clock(morning());
    m_config.videoDirectory = videos;
    ASSERT_TRUE(WriteSessionStartLine(m_config, m_settings, clock).has_value());
    EXPECT_EQ(m_config.logFileName, QStringLiteral("JumpMeasurementLog070326.txt"));
    EXPECT_EQ(FileBytes(videos + QStringLiteral("/JumpMeasurementLog070326.txt")), sessionLine0905);
}

// videoDirectory is left empty; the call still reports success but writes nothing.
TEST_F(StartupTest, SessionLineSkippedForAnEmptyVideoDirectory)
{
    const FixedClock clock(morning());
    SetTodaysLogFileName(m_config, clock);
    m_settings.WriteSetting(QStringLiteral("logfile"), QStringLiteral("before"));
    EXPECT_TRUE(WriteSessionStartLine(m_config, m_settings, clock).has_value());
    // logfile keeps its earlier value, so the setting is only updated when a line is actually
    // written.
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logfile")), QStringLiteral("before"));
    // Nothing may be created under a bare relative name, which would land in the working
    // directory, or at the filesystem root.
    EXPECT_FALSE(QFile::exists(QStringLiteral("JumpMeasurementLog070326.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/JumpMeasurementLog070326.txt")));
}

TEST_F(StartupTest, LogDirectoryRemovedReturnsTheErrorAndWritesNothing)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    const FixedClock clock(morning());
    m_config.videoDirectory = videos;
    SetTodaysLogFileName(m_config, clock);
    m_settings.WriteSetting(QStringLiteral("logfile"), QStringLiteral("JumpMeasurementLog070226.txt"));
    // Removing the directory after the log name is set makes the append fail.
    ASSERT_TRUE(QDir(videos).removeRecursively());

    const auto result = WriteSessionStartLine(m_config, m_settings, clock);
    ASSERT_FALSE(result.has_value());
    const QString log = videos + QStringLiteral("/JumpMeasurementLog070326.txt");
    // The error carries the full log path that could not be written.
    EXPECT_EQ(result.error().path, log);
    // The writer does not recreate a missing directory.
    EXPECT_FALSE(QFileInfo::exists(videos));
    // A failed write leaves the earlier stored log name untouched.
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logfile")), QStringLiteral("JumpMeasurementLog070226.txt"));
    // The failure message embeds the path, then the error text in parentheses, then a hint to
    // check the directory.
    EXPECT_EQ(SessionStartFailureMessage(FileError{log, QStringLiteral("No such file or directory")}),
              QStringLiteral("The session start could not be written to the measurement log ") + log
                  + QStringLiteral(" (No such file or directory). Check that the Save Video Directory "
                                   "still exists."));
}

// The first run as the main screen's load drives it: reset declined, the
// directory asked for, the session line written.
TEST_F(StartupTest, FirstRunWithAnEmptyStore)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    const FixedClock clock(morning());
    // The script is: No at the reset question, then a missing path, then the directory with a
    // trailing separator.
    m_dialogs.answer(Answer::No).type(m_dir.filePath(QStringLiteral("nope"))).type(videos + QLatin1Char('/'));

    EmergencyReset(m_settings, m_dialogs);
    SetTodaysLogFileName(m_config, clock);
    // The directory has to be obtained before the session line is written, since the line goes
    // into a file in that directory.
    ObtainVideoDirectory(m_settings, m_dialogs, m_config);
    ASSERT_TRUE(WriteSessionStartLine(m_config, m_settings, clock).has_value());

    EXPECT_EQ(m_dialogs.texts(), (QStringList{resetQuestion, directoryPrompt, invalidPath, directoryPrompt}));
    // The store keeps the separator as typed, while the log still lands in the stripped directory.
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), videos + QLatin1Char('/'));
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logfile")), QStringLiteral("JumpMeasurementLog070326.txt"));
    EXPECT_EQ(FileBytes(videos + QStringLiteral("/JumpMeasurementLog070326.txt")), sessionLine0905);
    // An empty store reads grids as the fallback "0", which counts as one grid.
    EXPECT_EQ(GridCountFromSetting(m_settings.ReadSetting(QStringLiteral("grids"), QStringLiteral("0"))), 1);
    // Reading the label colour on an empty store also writes "default" back, as the next check
    // shows.
    EXPECT_EQ(LabelColorFromSettings(m_settings), QStringLiteral("default"));
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("labelcolor")), QStringLiteral("default"));
}

// After a full reset the stored directory is gone, so it is asked for.
TEST_F(StartupTest, FullResetThenTheDirectoryIsAskedFor)
{
    const QString videos = makeDirectory(QStringLiteral("videos"));
    m_settings.WriteSetting(QStringLiteral("logpath"), videos);
    // The ten Yes answers clear logpath along with every other offered key, and the typed
    // directory then answers the prompt that follows.
    for (int i = 0; i < 10; ++i)
        m_dialogs.answer(Answer::Yes);
    m_dialogs.type(videos);

    EmergencyReset(m_settings, m_dialogs);
    ObtainVideoDirectory(m_settings, m_dialogs, m_config);
    EXPECT_EQ(m_dialogs.texts().back(), directoryPrompt);
    // The eleven boxes are the ten reset boxes plus one prompt, with no invalid-path message,
    // since a cleared path goes straight to the prompt.
    EXPECT_EQ(m_dialogs.texts().size(), 11);
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("logpath")), videos);
}

// ---- rules of the configuration load ----

struct CountCase {
    // Each case pairs a stored grids text with the grid count it should give.
    const char* stored;
    int count;
};

class GridCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(GridCountTest, StoredGridsGiveTheCount)
{
    EXPECT_EQ(GridCountFromSetting(QString::fromLatin1(GetParam().stored)), GetParam().count);
}

// Per these cases, a whole number from 1 to 3 is kept, and leading blanks and trailing words are
// ignored. Zero, empty, out-of-range, negative, fractional, non-numeric and overflowing text all
// give one grid.
INSTANTIATE_TEST_SUITE_P(Values, GridCountTest,
                         ::testing::Values(CountCase{"0", 1}, CountCase{"", 1}, CountCase{"1", 1},
                                           CountCase{"2", 2}, CountCase{"3", 3}, CountCase{"4", 1},
                                           CountCase{"-2", 1}, CountCase{" 2", 2}, CountCase{"3 grids", 3},
                                           CountCase{"2.5", 1}, CountCase{"two", 1},
                                           CountCase{"1e400", 1}));

struct RateCase {
    const char* rate;
    const char* label;
};

class ConfiguredForTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(ConfiguredForTest, FrameRateChoosesTheLabel)
{
    // The second argument is returned when the rate picks no label; here it is the label's own
    // name.
    EXPECT_EQ(ConfiguredForText(QString::fromLatin1(GetParam().rate), QStringLiteral("Label4")),
              QString::fromLatin1(GetParam().label));
}

// Boundaries from these cases: below 5 or unreadable keeps the fallback, 5 up to below 15 gives
// Normal/C, 15 up to below 25 gives L, and 25 and up gives R. A leading blank and trailing text
// such as fps are ignored.
INSTANTIATE_TEST_SUITE_P(
    Rates, ConfiguredForTest,
    ::testing::Values(RateCase{"12", "Currently Configured for Normal/C"},
                      RateCase{"15", "Currently Configured for L"}, RateCase{"30", "Currently Configured for R"},
                      RateCase{"4", "Label4"}, RateCase{"4.99", "Label4"},
                      RateCase{"5", "Currently Configured for Normal/C"},
                      RateCase{"14.9", "Currently Configured for Normal/C"},
                      RateCase{"24.99", "Currently Configured for L"}, RateCase{"25", "Currently Configured for R"},
                      RateCase{"abc", "Label4"}, RateCase{"", "Label4"},
                      RateCase{" 29.97 fps", "Currently Configured for R"}));

TEST(ConfigLoadRules, ResultsFileIsInTheTrimmedVideoDirectory)
{
    const QDate day(2026, 7, 3);
    // The directory is trimmed and one trailing separator removed, then joined with a forward
    // slash even after a backslash path. The name is JumpMeasurementResults plus month, day and
    // two-digit year.
    EXPECT_EQ(ResultsFilePathFor(QStringLiteral(" /data/videos/ "), day),
              QStringLiteral("/data/videos/JumpMeasurementResults070326.txt"));
    EXPECT_EQ(ResultsFilePathFor(QStringLiteral("C:\\Jump\\"), day),
              QStringLiteral("C:\\Jump/JumpMeasurementResults070326.txt"));
    EXPECT_EQ(ResultsFilePathFor(QStringLiteral("/data/videos"), QDate(2027, 1, 9)),
              QStringLiteral("/data/videos/JumpMeasurementResults010927.txt"));
}

TEST_F(StartupTest, LabelColourRule)
{
    struct Case {
        const char* stored;
        const char* chosen;
        const char* storedAfter;
    };
    // Only exact lowercase white, black, yellow or default are used as stored. Empty becomes
    // default and is written back as default. Any other text, including a capitalised name, also
    // gives default but stays stored as it was.
    const Case cases[] = {
        {"white", "white", "white"},     {"black", "black", "black"},
        {"yellow", "yellow", "yellow"},  {"default", "default", "default"},
        {"", "default", "default"},      {"purple", "default", "purple"},
        {"White", "default", "White"},
    };
    // The same store is reused across cases; each WriteSetting replaces the value before it is
    // read.
    for (const Case& c : cases) {
        m_settings.WriteSetting(QStringLiteral("labelcolor"), QString::fromLatin1(c.stored));
        EXPECT_EQ(LabelColorFromSettings(m_settings), QString::fromLatin1(c.chosen)) << c.stored;
        EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("labelcolor")), QString::fromLatin1(c.storedAfter))
            << c.stored;
    }
}

TEST_F(StartupTest, LabelColourNeverWrittenIsStoredAsDefault)
{
    // A colour that was never written is stored as default by the read itself.
    EXPECT_EQ(LabelColorFromSettings(m_settings), QStringLiteral("default"));
    EXPECT_EQ(storedKeys().at(QStringLiteral("labelcolor")), QStringLiteral("default"));
}

TEST(ConfigLoadRules, TournamentTypeSetsTheFlags)
{
    struct Case {
        const char* stored;
        bool barefoot;
        bool sitski;
    };
    // Only exact lowercase barefoot or sitski sets a flag; anything else, including a capitalised
    // name or empty text, clears both.
    const Case cases[] = {
        {"barefoot", true, false}, {"sitski", false, true}, {"normal", false, false},
        {"", false, false},        {"Barefoot", false, false},
    };
    for (const Case& c : cases) {
        ConfigState config;
        // Each flag starts opposite to its expected value, so a function that left a flag
        // unchanged would fail.
        config.barefootMode = !c.barefoot;
        config.sitSkiMode = !c.sitski;
        ApplyTournamentTypeSetting(config, QString::fromLatin1(c.stored));
        EXPECT_EQ(config.barefootMode, c.barefoot) << c.stored;
        EXPECT_EQ(config.sitSkiMode, c.sitski) << c.stored;
    }
}

// ---- grid files at the configuration load ----

class GridReloadTest : public StartupTest {
protected:
    // m_context is built from members that must already exist, so it is declared after all of
    // them. The checks then read m_calibration and m_config directly, relying on the context
    // working on these same objects.
    GridReloadTest()
        : m_context{m_calibration, m_config, m_settings, m_fields, m_dialogs, m_screens, m_clock}
    {
    }

    QString makeFile(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // Opening write-only creates an empty file, and QFile closes it when f goes out of scope.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    // Holds one record per loader call, with the grid state as it was at the moment of the call.
    struct Call {
        QString path;
        int grid;
        int currentGrid;
        bool reportInProgress;
    };

    GridFileLoader recorder(bool result = true)
    {
        // The loader captures this to append to m_calls, so it must not outlive the fixture. It
        // returns the fixed result so both the success and failure paths can be driven.
        return [this, result](GridContext& context, const QString& path, int grid) {
            m_calls.push_back({path, grid, context.calibration.currentGrid, context.config.reportInProgress});
            return result;
        };
    }

    CalibrationState m_calibration;
    GridSetupFields m_fields;
    GridScreenEffects m_screens;
    FixedClock m_clock{morning()};
    GridContext m_context;
    std::vector<Call> m_calls;
};

TEST_F(GridReloadTest, ExistingFilesLoadFromGridThreeDownToOne)
{
    const QString a = makeFile(QStringLiteral("a.ipt"));
    const QString c = makeFile(QStringLiteral("c.ipt"));
    m_settings.WriteSetting(QStringLiteral("grid1File"), a);
    m_settings.WriteSetting(QStringLiteral("grid2File"), m_dir.filePath(QStringLiteral("gone.ipt")));
    m_settings.WriteSetting(QStringLiteral("grid3File"), c);

    // Grid 2's file is missing, so only grids 3 and 1 are loaded, in that order.
    ReloadConfiguredGrids(m_context, recorder());

    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(m_calls[0].path, c);
    EXPECT_EQ(m_calls[0].grid, 3);
    // currentGrid is switched to each grid before its loader call. reportInProgress is set during
    // every call and cleared once loading ends.
    EXPECT_EQ(m_calls[0].currentGrid, 3);
    EXPECT_TRUE(m_calls[0].reportInProgress);
    EXPECT_EQ(m_calls[1].path, a);
    EXPECT_EQ(m_calls[1].grid, 1);
    EXPECT_EQ(m_calls[1].currentGrid, 1);
    EXPECT_TRUE(m_calls[1].reportInProgress);
    EXPECT_FALSE(m_config.reportInProgress);
    // Grid 1 stays current because it was the last grid loaded.
    EXPECT_EQ(m_calibration.currentGrid, 1);
    // The missing grid keeps its setting.
    EXPECT_EQ(m_settings.ReadSetting(QStringLiteral("grid2File")), m_dir.filePath(QStringLiteral("gone.ipt")));
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(GridReloadTest, FailedLoadsStillClearReportInProgress)
{
    m_settings.WriteSetting(QStringLiteral("grid2File"), makeFile(QStringLiteral("b.ipt")));
    m_settings.WriteSetting(QStringLiteral("grid3File"), makeFile(QStringLiteral("c.ipt")));
    // Every load reports failure, yet loading still moves on to the next grid and the flag is
    // still cleared.
    ReloadConfiguredGrids(m_context, recorder(false));
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(m_calls[1].grid, 2);
    EXPECT_FALSE(m_config.reportInProgress);
    // Grid 2, the last grid attempted, stays current.
    EXPECT_EQ(m_calibration.currentGrid, 2);
}

TEST_F(GridReloadTest, NoFilesLoadsNothingAndLeavesTheCurrentGrid)
{
    // A current grid set beforehand shows that nothing changes it when no file qualifies.
    m_calibration.currentGrid = 2;
    m_settings.WriteSetting(QStringLiteral("grid1File"), QString());
    m_settings.WriteSetting(QStringLiteral("grid3File"), m_dir.path()); // a directory is not a set-up file
    ReloadConfiguredGrids(m_context, recorder());
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(m_calibration.currentGrid, 2);
    EXPECT_FALSE(m_config.reportInProgress);
}

// With the real loader: both configured grids come back ready, grid 1 last,
// and loading does not forget the files it loads from.
TEST_F(GridReloadTest, RealSetupFilesAreReloaded)
{
    // The config is given two grids and a results file path before the real loader runs.
    m_config.gridCount = 2;
    m_config.resultsFilePath = m_dir.filePath(QStringLiteral("JumpMeasurementResults070326.txt"));
    for (int grid : {1, 2}) {
        GridFileContents contents;
        contents.description = QStringLiteral("Grid %1 view").arg(grid);
        for (int i = 0; i < 4; ++i)
            contents.corners[i] = {1000.0 * (i + 1), 500.0 * grid, 10.0 * i, 20.0 + grid};
        contents.coefficients = {1, 2, 3, 0.001, 0.002, 4, 5, 6};
        contents.jumpX = 100 + grid;
        contents.jumpY = 50;
        contents.gridNumber = grid;
        const QString path = m_dir.filePath(QStringLiteral("grid%1.ipt").arg(grid));
        ASSERT_TRUE(writeGridFile(path, contents).has_value());
        // Each set-up file also gets a check-buoy file at the path CheckBuoyFilePath derives from
        // it.
        ASSERT_TRUE(writeCheckBuoyFile(CheckBuoyFilePath(path), 3000, 2000, QStringLiteral("12.5"),
                                       QStringLiteral("40"))
                        .has_value());
        m_settings.WriteSetting(GridFileKey(grid), path);
    }

    // Without a loader argument the real grid file loader is used.
    ReloadConfiguredGrids(m_context);

    EXPECT_FALSE(m_config.reportInProgress);
    EXPECT_EQ(m_calibration.currentGrid, 1);
    for (int grid : {1, 2}) {
        const QString path = m_dir.filePath(QStringLiteral("grid%1.ipt").arg(grid));
        EXPECT_TRUE(m_calibration.isReady(grid)) << grid;
        EXPECT_EQ(m_calibration.grid(grid).setupFilePath, path);
        EXPECT_EQ(m_calibration.grid(grid).jumpX, 100.0 + grid);
        EXPECT_EQ(m_settings.ReadSetting(GridFileKey(grid)), path);
    }
    EXPECT_FALSE(m_calibration.isReady(3));
    // No dialog may appear; if one does, its texts are printed to help find the cause.
    EXPECT_TRUE(m_dialogs.shown().empty()) << m_dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(GridReloadTest, GridStatusFollowsTheFile)
{
    m_settings.WriteSetting(QStringLiteral("grid1File"), makeFile(QStringLiteral("a.ipt")));
    m_settings.WriteSetting(QStringLiteral("grid2File"), m_dir.filePath(QStringLiteral("gone.ipt")));
    // Present needs an existing file. A missing file and a key that was never written both give
    // Missing.
    EXPECT_EQ(GridFileStatusOf(m_settings, 1), GridFileStatus::Present);
    EXPECT_EQ(GridFileStatusOf(m_settings, 2), GridFileStatus::Missing);
    EXPECT_EQ(GridFileStatusOf(m_settings, 3), GridFileStatus::Missing);
    EXPECT_EQ(GridStatusPicture(GridFileStatus::Present), QStringLiteral("SmallSmiley.jpg"));
    EXPECT_EQ(GridStatusPicture(GridFileStatus::Missing), QStringLiteral("SmallCaution.jpg"));
    // Grid keys keep the mixed-case gridNFile spelling in code, even though the settings file
    // holds them in lowercase.
    EXPECT_EQ(GridFileKey(3), QStringLiteral("grid3File"));
}

} // namespace
