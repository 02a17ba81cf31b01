/*
 * Tests the pure helpers behind the frame selection screen: the end offset and half-even rounding,
 * the range held by the seconds boxes, replay windows and timer waits, the file-too-short and disk
 * space texts, and the .info companion holding a video's contact frame. It also tests the
 * ReplayLoopTick state machine, the skier-name fix dialog flow driven by ScriptedDialogs,
 * recording renames and the list of refused recordings. Most helpers take plain values and return
 * values or structs, so no widgets are needed; file tests work inside a QTemporaryDir removed at
 * the end of each test. ReplayLoopTick changes the ReplayLoopState it is given and returns a
 * ReplayStep, so its tests call it repeatedly in order.
 */
#include "measure/jump.h"
#include "video/frameselection.h"
#include "video/refusedrecordings.h"
#include "video/replayloop.h"
#include "video/skiernamefix.h"

#include "support/filebytes.h"
#include "support/scripteddialogs.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct OffsetCase {
    double rate;
    bool barefoot;
    int64_t frames;
};

class EndOffset : public ::testing::TestWithParam<OffsetCase> {};

// Examples with plain arithmetic: 25 * 20 = 500, 25 * 15 = 375, 60 * 20 = 1200, and 29.97 * 20 =
// 599.4 rounds to 599. A rate of 0 gives 0 frames.
TEST_P(EndOffset, TwentySecondsOrFifteenBarefoot)
{
    const OffsetCase& c = GetParam();
    EXPECT_EQ(EndOffsetFrames(c.rate, c.barefoot), c.frames) << c.rate << (c.barefoot ? " barefoot" : "");
}

INSTANTIATE_TEST_SUITE_P(Rates, EndOffset,
                         ::testing::Values(OffsetCase{30.0, false, 599}, OffsetCase{30.0, true, 450},
                                           OffsetCase{25.0, false, 500}, OffsetCase{25.0, true, 375},
                                           OffsetCase{29.97, false, 599}, OffsetCase{60.0, false, 1200},
                                           // 12.5 x 20 = 250 exactly; 0.1 x 15 = 1.5 goes to the even 2.
                                           OffsetCase{12.5, false, 250}, OffsetCase{0.1, true, 2},
                                           OffsetCase{0.0, false, 0}));

TEST(RoundFrame, HalvesGoToTheEvenFrame)
{
    EXPECT_EQ(RoundFrameHalfEven(2.5), 2);
    EXPECT_EQ(RoundFrameHalfEven(3.5), 4);
    EXPECT_EQ(RoundFrameHalfEven(-0.5), 0);
    EXPECT_EQ(RoundFrameHalfEven(137.49), 137);
    EXPECT_EQ(RoundFrameHalfEven(std::nan("")), 0);
}

struct HeldCase {
    const char* typed;
    int lowest;
    int highest;
    const char* shown; // nullptr: the box stays as typed
};

class SecondsBox : public ::testing::TestWithParam<HeldCase> {};

// HeldSecondsText returns a replacement only when the typed text must change. Empty, unparsable or
// too-low text becomes the lowest value, and too-high text becomes the highest, so 5.5 gives 5 and
// 0.99 gives 1. In-range text, including a fraction like 1.5, returns nothing.
TEST_P(SecondsBox, IsHeldWithinItsRange)
{
    const HeldCase& c = GetParam();
    const auto held = HeldSecondsText(QString::fromLatin1(c.typed), c.lowest, c.highest);
    if (!c.shown)
        EXPECT_FALSE(held.has_value()) << c.typed;
    else
        EXPECT_EQ(held.value_or(QStringLiteral("<kept>")), QString::fromLatin1(c.shown)) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(Boxes, SecondsBox,
                         ::testing::Values(HeldCase{"0", 1, 5, "1"}, HeldCase{"", 1, 5, "1"},
                                           HeldCase{"abc", 1, 5, "1"}, HeldCase{"3", 1, 5, nullptr},
                                           HeldCase{"5", 1, 5, nullptr}, HeldCase{"5.5", 1, 5, "5"},
                                           HeldCase{"0.99", 1, 22, "1"}, HeldCase{"30", 1, 22, "22"},
                                           HeldCase{"22", 1, 22, nullptr}, HeldCase{"1.5", 1, 22, nullptr}));

// Start 100 minus 2 s at 30 fps gives 100 - 60 = 40, ending on the start frame. The wait is the
// window's seconds plus 300 ms, so 2 s gives 2300 and 2.5 s gives 2800.
TEST(ReplayWindows, BeforeStartPlaysTheSecondsUpToTheStart)
{
    const ReplayWindow w = BeforeStartWindow(100, 2.0, 30.0);
    EXPECT_EQ(w.selectionStart, 40);
    EXPECT_EQ(w.selectionEnd, 100);
    EXPECT_EQ(w.timerIntervalMs, 2300);
    EXPECT_EQ(ReplayIntervalMs(2.5), 2800);
}

// When the window would start at frame 1 or earlier, it starts at 0 and the wait is start / rate +
// 300 ms, rounded half-even: 61 / 30 s = 2033 ms gives 2333, and 3 / 16 s = 187.5 ms gives 188 +
// 300 = 488.
TEST(ReplayWindows, BeforeStartBelowFrameOneStartsAtZeroWithAShorterWait)
{
    // 61 - 2 x 30 = 1: the window would reach frame 1, so it starts at 0.
    const ReplayWindow w = BeforeStartWindow(61, 2.0, 30.0);
    EXPECT_EQ(w.selectionStart, 0);
    EXPECT_EQ(w.selectionEnd, 61);
    EXPECT_EQ(w.timerIntervalMs, 2333); // 61 / 30 s + 300 ms
    // 62 - 60 = 2 is above frame 1: the full window and wait.
    EXPECT_EQ(BeforeStartWindow(62, 2.0, 30.0).selectionStart, 2);
    EXPECT_EQ(BeforeStartWindow(62, 2.0, 30.0).timerIntervalMs, 2300);
    // 1 / 16 s = 62.5 ms: the half goes to the even millisecond.
    EXPECT_EQ(BeforeStartWindow(1, 2.0, 16.0).timerIntervalMs, 362);
    EXPECT_EQ(BeforeStartWindow(3, 2.0, 16.0).timerIntervalMs, 488); // 187.5 -> 488
}

// A start at frame 0 still gets the window 0 to 1, so there is a frame to play, and its wait is
// just the 300 ms.
TEST(ReplayWindows, StartFrameZeroStillPlaysOneFrame)
{
    const ReplayWindow w = BeforeStartWindow(0, 2.0, 30.0);
    EXPECT_EQ(w.selectionStart, 0);
    EXPECT_EQ(w.selectionEnd, 1);
    EXPECT_EQ(w.timerIntervalMs, 300);
}

// With a rate of 0 no seconds can be counted back, so the window starts at 0 and the full 2 s +
// 300 ms wait is kept.
TEST(ReplayWindows, WithoutARateTheFullWaitStands)
{
    const ReplayWindow w = BeforeStartWindow(1, 2.0, 0.0);
    EXPECT_EQ(w.selectionStart, 0);
    EXPECT_EQ(w.timerIntervalMs, 2300);
}

// 699 - 5 * 30 = 549, with a 5300 ms wait. 599 - 22 * 30 would be negative, so the start is held
// at 0. After the end, the window runs from 699 to 60 frames later at 30 fps, with a 2100 ms wait.
TEST(ReplayWindows, BeforeAndAfterTheEnd)
{
    const ReplayWindow before = BeforeEndWindow(699, 5.0, 30.0);
    EXPECT_EQ(before.selectionStart, 549);
    EXPECT_EQ(before.selectionEnd, 699);
    EXPECT_EQ(before.timerIntervalMs, 5300);
    // 22 seconds before an end at 599 would start before the file.
    EXPECT_EQ(BeforeEndWindow(599, 22.0, 30.0).selectionStart, 0);
    const ReplayWindow after = AfterEndWindow(699, 30.0);
    EXPECT_EQ(after.selectionStart, 699);
    EXPECT_EQ(after.selectionEnd, 759);
    EXPECT_EQ(after.timerIntervalMs, 2100);
}

// The text names the file's length, the end frame it needed, and 20 seconds, or 15 when barefoot.
TEST(FileTooShort, NamesTheLengthTheEndAndTheSecondsToCapture)
{
    EXPECT_EQ(FileTooShortMessage(600, 699, false),
              QStringLiteral("I am sorry, but the file is only 600 frames long and the start position you have "
                             "selected means that the end should be at frame 699 which is not possible with this "
                             "file. You may have to recapture from the video recorder if you did not capture a full "
                             "20 seconds from the start of the run."));
    EXPECT_TRUE(FileTooShortMessage(40000, 40450, true)
                    .endsWith(QStringLiteral("frame 40450 which is not possible with this file. You may have to "
                                             "recapture from the video recorder if you did not capture a full 15 "
                                             "seconds from the start of the run.")));
}

// A leading letter and colon become the drive, keeping their case. A UNC path, a Unix path or an
// empty string fall back to C:.
TEST(DiskSpace, DriveComesFromTheVideoDirectory)
{
    EXPECT_EQ(DiskDriveOf(QStringLiteral("D:\\jumps\\")), QStringLiteral("D:"));
    EXPECT_EQ(DiskDriveOf(QStringLiteral("e:videos")), QStringLiteral("e:"));
    EXPECT_EQ(DiskDriveOf(QStringLiteral("\\\\server\\share\\jumps")), QStringLiteral("C:"));
    EXPECT_EQ(DiskDriveOf(QStringLiteral("/srv/jumps")), QStringLiteral("C:"));
    EXPECT_EQ(DiskDriveOf(QString()), QStringLiteral("C:"));
}

// Free bytes are shown as whole megabytes of 1,000,000, truncated, so 199,999,999 shows 199 MB and
// is low while 200,000,000 shows 200 MB and is not. The last value needs more than 32 bits and
// must still print in full.
TEST(DiskSpace, WholeMegabytesAndTheLowWarningBelow200)
{
    const DiskSpaceDisplay low = DiskSpaceDisplayFor(QStringLiteral("D:"), 199'999'999u);
    EXPECT_EQ(low.driveCaption, QStringLiteral("Disk Space Available D:"));
    EXPECT_EQ(low.freeText, QStringLiteral("199 MB"));
    EXPECT_TRUE(low.low);
    const DiskSpaceDisplay enough = DiskSpaceDisplayFor(QStringLiteral("D:"), 200'000'000u);
    EXPECT_EQ(enough.freeText, QStringLiteral("200 MB"));
    EXPECT_FALSE(enough.low);
    EXPECT_EQ(DiskSpaceDisplayFor(QStringLiteral("C:"), 8'000'000'000'000u).freeText, QStringLiteral("8000000 MB"));
}

// The companion sits at the video path plus .info and holds one Latin-1 line, the path, a comma, a
// space and the frame, ended by CRLF. Writing again replaces that line rather than adding one.
TEST(InfoCompanion, OneLineWithThePathAndTheContactFrame)
{
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("Skier1jump2.avi"));
    ASSERT_TRUE(WriteInfoCompanion(video, 137));
    EXPECT_EQ(InfoCompanionPath(video), video + QStringLiteral(".info"));
    EXPECT_EQ(FileBytes(video + QStringLiteral(".info")), (video + QStringLiteral(", 137\r\n")).toLatin1());
    EXPECT_EQ(ReadInfoCompanionFrame(video).value_or(QStringLiteral("<none>")), QStringLiteral("137"));
    // A second acceptance replaces the line.
    ASSERT_TRUE(WriteInfoCompanion(video, 0));
    EXPECT_EQ(FileBytes(video + QStringLiteral(".info")), (video + QStringLiteral(", 0\r\n")).toLatin1());
    EXPECT_EQ(InfoCompanionLine(QStringLiteral("D:\\videos\\Skier1jump2.avi"), 137),
              QStringLiteral("D:\\videos\\Skier1jump2.avi, 137"));
}

// The file name holds a comma, so reading must split at the last comma to get 42.
TEST(InfoCompanion, ReadingTakesTheFrameAfterTheLastComma)
{
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("Smith,Ann jump1.avi"));
    ASSERT_TRUE(WriteInfoCompanion(video, 42));
    EXPECT_EQ(ReadInfoCompanionFrame(video).value_or(QString()), QStringLiteral("42"));
}

// No companion, an empty file, a line without a comma, or nothing after the comma all give no
// frame. Writing into a directory that does not exist returns false.
TEST(InfoCompanion, MissingOrDamagedGivesNothing)
{
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("Ajump1.avi"));
    EXPECT_FALSE(ReadInfoCompanionFrame(video).has_value());
    for (const QByteArray& damaged : {QByteArray(""), QByteArray("no comma here\r\n"), QByteArray("path,\r\n")}) {
        QFile f(video + QStringLiteral(".info"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        EXPECT_FALSE(ReadInfoCompanionFrame(video).has_value()) << damaged.constData();
    }
    // A companion that cannot be written is reported, not claimed.
    EXPECT_FALSE(WriteInfoCompanion(dir.filePath(QStringLiteral("missing/Ajump1.avi")), 5));
}

// ---------------------------------------------------------------------------
// Replay loop

ReplayTickInputs endAt699(bool playAfter = false)
{
    // Given in field order: 699, 5.0 and 30.0 match the BeforeEndWindow(699, 5.0, 30.0) case
    // above, which gives 549 to 699. playAfter turns on the continuation past the end.
    return {699, 5.0, 30.0, playAfter};
}

// With one loop left, the first tick ends the start loop. It returns the player to normal size
// with its size restored, focuses the play-before-start control, and neither plays nor restarts
// the timer.
TEST(ReplayLoop, StartLoopOfOneEndsAtTheFirstTick)
{
    ReplayLoopState state{.startLoopActive = true, .loopsLeft = 1};
    const ReplayStep step = ReplayLoopTick(state, endAt699(), 2300);
    EXPECT_FALSE(state.startLoopActive);
    EXPECT_FALSE(state.endLoopActive);
    EXPECT_EQ(step.displaySize, PlayerDisplaySize::normal);
    EXPECT_TRUE(step.restorePlayerSize);
    EXPECT_EQ(step.focus, ReplayFocus::PlayBeforeStart);
    EXPECT_FALSE(step.play);
    EXPECT_FALSE(step.restartTimerMs.has_value());
}

// With three loops left, two ticks replay the same window (no new selection) and restart the timer
// with the interval passed in; the third tick ends the loop.
TEST(ReplayLoop, StartLoopOfThreePlaysTwiceMoreEachTimed)
{
    ReplayLoopState state{.startLoopActive = true, .loopsLeft = 3};
    for (int replay = 0; replay < 2; ++replay) {
        const ReplayStep step = ReplayLoopTick(state, endAt699(), 2300);
        EXPECT_TRUE(step.play);
        EXPECT_EQ(step.restartTimerMs, 2300);
        EXPECT_FALSE(step.selection.has_value()); // the same window again
        EXPECT_TRUE(state.startLoopActive);
    }
    EXPECT_EQ(ReplayLoopTick(state, endAt699(), 2300).focus, ReplayFocus::PlayBeforeStart);
    EXPECT_FALSE(state.startLoopActive);
}

// Ending the end loop leaves the player at its after-end-loop size and focuses play-before-end.
TEST(ReplayLoop, EndLoopOfOneEndsOnTheEndFrame)
{
    ReplayLoopState state{.endLoopActive = true, .loopsLeft = 1};
    const ReplayStep step = ReplayLoopTick(state, endAt699(), 5300);
    EXPECT_FALSE(state.endLoopActive);
    EXPECT_EQ(step.displaySize, PlayerDisplaySize::afterEndLoop);
    EXPECT_EQ(step.focus, ReplayFocus::PlayBeforeEnd);
    EXPECT_FALSE(step.play);
}

// With playAfter set, the last end-loop tick does not end the loop. It asks for the box to be
// unticked, selects 699 to 759, plays, restarts the timer at 2100 ms and sets afterPlaying. The
// next tick, with playAfter now false, restores 549 to 699, clears both flags, returns to normal
// size and focuses play-and-pause.
TEST(ReplayLoop, PlayToEndPausesThenContinuesTwoSeconds)
{
    ReplayLoopState state{.endLoopActive = true, .loopsLeft = 1};
    const ReplayStep continuation = ReplayLoopTick(state, endAt699(true), 5300);
    EXPECT_TRUE(continuation.uncheckPlayAfter);
    ASSERT_TRUE(continuation.selection.has_value());
    EXPECT_EQ(continuation.selection->selectionStart, 699);
    EXPECT_EQ(continuation.selection->selectionEnd, 759);
    EXPECT_TRUE(continuation.play);
    EXPECT_EQ(continuation.restartTimerMs, 2100);
    EXPECT_TRUE(state.afterPlaying);
    EXPECT_TRUE(state.endLoopActive);

    // The box is unticked now; the next tick ends the loop on the before-end
    // window, ready to be played again.
    const ReplayStep end = ReplayLoopTick(state, endAt699(false), 2100);
    ASSERT_TRUE(end.selection.has_value());
    EXPECT_EQ(end.selection->selectionStart, 549);
    EXPECT_EQ(end.selection->selectionEnd, 699);
    EXPECT_FALSE(state.endLoopActive);
    EXPECT_FALSE(state.afterPlaying);
    EXPECT_EQ(end.displaySize, PlayerDisplaySize::normal);
    EXPECT_EQ(end.focus, ReplayFocus::PlayAndPause);
    EXPECT_FALSE(end.play);
}

// Two loops left: the first tick replays and restarts the timer at 5300 ms, and the second ends
// the loop.
TEST(ReplayLoop, EndLoopOfTwoPlaysTheWindowAgain)
{
    ReplayLoopState state{.endLoopActive = true, .loopsLeft = 2};
    const ReplayStep again = ReplayLoopTick(state, endAt699(), 5300);
    EXPECT_TRUE(again.play);
    EXPECT_EQ(again.restartTimerMs, 5300);
    EXPECT_TRUE(state.endLoopActive);
    EXPECT_EQ(ReplayLoopTick(state, endAt699(), 5300).focus, ReplayFocus::PlayBeforeEnd);
    EXPECT_FALSE(state.endLoopActive);
}

// With neither loop active, even a set playAfter gives an empty step and leaves the state alone.
TEST(ReplayLoop, NoLoopActiveDoesNothing)
{
    ReplayLoopState state;
    const ReplayStep step = ReplayLoopTick(state, endAt699(true), 5300);
    EXPECT_FALSE(step.play);
    EXPECT_FALSE(step.selection.has_value());
    EXPECT_FALSE(step.restartTimerMs.has_value());
    EXPECT_FALSE(step.uncheckPlayAfter);
}

// ---------------------------------------------------------------------------
// Skier-name fix

// The next attempt of each skier, as the day's records would give it.
QString nextAttemptOf(const QString& name) { return QString::number(name == QLatin1String("Bob") ? 4 : 1); }

// The first dialog offers XAnn, the name taken from the recorded file. An empty answer and a
// cancelled one each bring the must-input-a-name text again. Ann then gets her next attempt, 1.
// The directory is given as /v/ with a trailing slash and still yields /v/Annjump1.avi.
TEST(SkierNameFix, EmptyAnswersAreAskedAgainThenJumpOne)
{
    ScriptedDialogs dialogs;
    dialogs.type(QString()).cancelInput().type(QStringLiteral("Ann"));
    const FixedSkierName fixed = AskFixedSkierName(dialogs, QStringLiteral("/v/"), JumpOfRecordedVideo(QStringLiteral("/v/XAnnjump3.avi"), 30, 1),
                                                   nextAttemptOf,
                                                   [](const QString&) { return false; });
    EXPECT_EQ(fixed.name, QStringLiteral("Ann"));
    EXPECT_EQ(fixed.videoPath, QStringLiteral("/v/Annjump1.avi"));
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[0].text, FixSkierNamePrompt());
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Fix the skier's name"));
    EXPECT_EQ(dialogs.shown()[0].initial, QStringLiteral("XAnn"));
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("You must input a name. Please try again "));
    EXPECT_EQ(dialogs.shown()[2].text, QStringLiteral("You must input a name. Please try again "));
    EXPECT_EQ(FixSkierNamePrompt(),
              QStringLiteral("The skier's name was changed to prevent overwriting an existing file. You can change "
                             "the skier's name here if you want. Just modify it in the input box to what it should "
                             "be. "));
}

// Ann's jump 1 already exists, so the existing-file text is shown. The empty answer then brings
// the must-input text. Bob is accepted with his own next attempt, 4, not the attempt of the
// recorded file.
TEST(SkierNameFix, AnExistingFileAsksAgainWithThePassNumber)
{
    ScriptedDialogs dialogs;
    dialogs.type(QStringLiteral("Ann")).type(QString()).type(QStringLiteral("Bob"));
    const QSet<QString> existing{QStringLiteral("/v/Annjump1.avi")};
    const FixedSkierName fixed = AskFixedSkierName(
        dialogs, QStringLiteral("/v"), JumpOfRecordedVideo(QStringLiteral("/v/XAnnjump3.avi"), 30, 1),
        nextAttemptOf, [&](const QString& path) { return existing.contains(path); });
    EXPECT_EQ(fixed.name, QStringLiteral("Bob"));
    EXPECT_EQ(fixed.videoPath, QStringLiteral("/v/Bobjump4.avi")); // Bob's next attempt, not XAnn's
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[1].text,
              QStringLiteral("I am sorry, there is an existing file using that name and jump.  Please try again "));
    EXPECT_EQ(dialogs.shown()[2].text, MustInputNamePrompt());
}

// The answer gives the recording's own path, which is accepted even though the exists callback
// returns true for it, so only the first dialog appears.
TEST(SkierNameFix, TheRecordingsOwnPathDoesNotLoop)
{
    ScriptedDialogs dialogs;
    dialogs.type(QStringLiteral("XAnn"));
    const FixedSkierName fixed = AskFixedSkierName(dialogs, QStringLiteral("/v"), JumpOfRecordedVideo(QStringLiteral("/v/XAnnjump1.avi"), 30, 1),
                                                   nextAttemptOf,
                                                   [](const QString&) { return true; });
    EXPECT_EQ(fixed.videoPath, QStringLiteral("/v/XAnnjump1.avi"));
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// A rename moves the file's bytes to the new name, and renaming a file onto its own path succeeds.
// A rename whose source is already gone fails and reports the source path.
TEST(SkierNameFix, RenameMovesTheRecordingOrSaysWhy)
{
    QTemporaryDir dir;
    const QString recorded = dir.filePath(QStringLiteral("XAnnjump1.avi"));
    QFile f(recorded);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    const QString renamed = dir.filePath(QStringLiteral("Annjump1.avi"));
    ASSERT_TRUE(RenameRecording(recorded, renamed));
    EXPECT_FALSE(QFile::exists(recorded));
    EXPECT_EQ(FileBytes(renamed), QByteArray("RIFF"));
    EXPECT_TRUE(RenameRecording(renamed, renamed));
    const auto failed = RenameRecording(recorded, dir.filePath(QStringLiteral("other.avi")));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().path, recorded);
}

// The recordings the operator refused: noted once each, read back by the
// next run, deleted with their lines, the list gone when
// empty; a recording that is not there is not noted.
TEST(RefusedList, ARecordingIsNotedOnceAndGoesWithItsLine)
{
    QTemporaryDir dir;
    const QString listPath = dir.filePath(QStringLiteral("RefusedRecordings.txt"));
    RefusedRecordings list(listPath);
    // b's name holds a '|', and it must still be read back whole from the list.
    const QString a = dir.filePath(QStringLiteral("Annjump1.avi")), b = dir.filePath(QStringLiteral("Bo|Bjump1.avi"));
    ASSERT_TRUE(WriteFileBytes(a, "RIFF") && WriteFileBytes(b, "RIFF"));
    // Marking a a second time adds no line. The reread order {b, a} shows the re-marked entry ends
    // up after b.
    ASSERT_TRUE(list.mark(a) && list.mark(b) && list.mark(a));
    // A new RefusedRecordings on the same list file reads back what the first one wrote.
    EXPECT_EQ(RefusedRecordings(listPath).marked(), (QStringList{b, a}));
    ASSERT_TRUE(list.remove(a));
    EXPECT_EQ(list.marked(), QStringList{b});
    ASSERT_TRUE(list.remove(b));
    // Removing an entry deletes the recording too, and removing the last entry deletes the list
    // file itself.
    EXPECT_FALSE(QFile::exists(a) || QFile::exists(b) || QFile::exists(listPath));
    // Marking a path with no file behind it returns an error whose reason is given in plain words.
    EXPECT_EQ(list.mark(dir.filePath(QStringLiteral("Gonejump1.avi"))).error().reason, QStringLiteral("the recording is not there"));
}

} // namespace
