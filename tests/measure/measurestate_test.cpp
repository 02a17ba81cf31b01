/*
 * Checks the state changes behind the measurement screen's buttons without any widgets: status
 * options and the comment they write, jump numbering, a change of skier, the verify toggle and the
 * end of a jump. It also checks the note lines for rerides and typed comments that are appended to
 * the results file. Most tests act on a fresh MeasureState. The note tests add a temporary results
 * file, a fixed clock and scripted dialogs that supply or cancel the typed text.
 */
#include "measure/measurestate.h"

#include "settings/configstate.h"
#include "common/clock.h"
#include "measure/exchangedirectory.h"
#include "measure/jumpnotes.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each case starts from a new state holding the comment "kept". A status option replaces it with
// its own text, while Jump OK leaves a comment that is not a status text untouched. Every option
// becomes the selected one.
TEST(StatusOptions, ClicksSetTheComment)
{
    struct Case {
        StatusOption option;
        const char* comment;
    };
    const Case cases[] = {
        {StatusOption::Pass, "Pass"},
        {StatusOption::Fall, "Fall"},
        {StatusOption::Other_Grid, "Distance from other grid"},
        {StatusOption::optJumpOK, "kept"}, // not a status option's text
    };
    for (const Case& c : cases) {
        MeasureState state;
        state.Comment = QStringLiteral("kept");
        state.selectedOption = StatusOption::None;
        ClickStatusOption(state, c.option);
        EXPECT_EQ(state.Comment, c.comment);
        EXPECT_EQ(state.selectedOption, c.option);
    }
}

// Jump OK after Fall, Pass or Other Grid chosen by mistake takes back the
// status they wrote, so the scoring system is not told of a fall; a comment
// the operator typed stays.
TEST(StatusOptions, JumpOkTakesBackOnlyAStatusComment)
{
    // Only a comment equal to a status text is cleared, compared whole and case-sensitively: "Fall
    // on the ramp" and "fall" survive.
    const std::pair<const char*, const char*> cases[] = {
        {"Fall", ""}, {"Pass", ""}, {"Distance from other grid", ""}, {"Other Grid - no distance recorded", ""},
        {"Fall on the ramp", "Fall on the ramp"}, {"fall", "fall"}};
    for (const auto& [before, after] : cases) {
        MeasureState state;
        state.Comment = QString::fromLatin1(before);
        ClickStatusOption(state, StatusOption::optJumpOK);
        EXPECT_EQ(state.Comment, after) << before;
    }
}

TEST(JumpNumber, AdvancesWithTheLeadingBlank)
{
    // The result is one more than the number read, with a leading blank. Text with no number, such
    // as "Jump" or an empty string, counts as 0, so it gives " 1". "2b" gives " 3" and "-1" gives
    // " 0".
    const std::pair<const char*, const char*> cases[] = {
        {"Jump", " 1"}, {"1", " 2"}, {" 7", " 8"}, {"7", " 8"}, {"", " 1"}, {"2b", " 3"}, {"-1", " 0"}};
    for (const auto& [before, after] : cases)
        EXPECT_EQ(NextJumpNumber(before), after) << before;
}

TEST(SkierName, ChangeRestartsTheJumpNumber)
{
    // A new skier starts at "1" with no leading blank, unlike NextJumpNumber, and both distances
    // become empty.
    MeasureState state;
    state.Jump_no = QStringLiteral(" 4");
    state.distance = QStringLiteral(" 45.2m");
    state.distance_ft = QStringLiteral(" 148ft");
    SkierNameChanged(state, QStringLiteral("Ann Lee"));
    EXPECT_EQ(state.Skier_name, "Ann Lee");
    EXPECT_EQ(state.Jump_no, "1");
    EXPECT_EQ(state.distance, "");
    EXPECT_EQ(state.distance_ft, "");
}

TEST(VerifyMode, TogglesTheCaption)
{
    // The caption names the action the button would take: "Verify" while the mode is off, "Verify
    // off" while it is on.
    MeasureState state;
    EXPECT_EQ(VerifyCaption(state), "Verify");
    EXPECT_EQ(ToggleVerifyMode(state), "Verify off");
    EXPECT_TRUE(state.verifyMode);
    EXPECT_EQ(ToggleVerifyMode(state), "Verify");
    EXPECT_FALSE(state.verifyMode);
}

TEST(EndJump, ResetsForTheNextJumpAndDeletesSnapshots)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ExchangeDirectory exchange(dir.path());
    // Two files go in the exchange directory: EndJump must delete the snapshot and leave the other
    // one.
    for (const char* name : {"snapshot.bmp", "qxraw.dst"}) {
        QFile f(exchange.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MeasureState state;
    state.Jump_no = QStringLiteral("7");
    state.distance = QStringLiteral(" 45.2m");
    state.distance_ft = QStringLiteral(" 148ft");
    state.selectedOption = StatusOption::Fall;
    state.Comment = QStringLiteral("Fall");
    state.frameFrozen = true;
    state.markX = 100;

    // Distances go back to bare units, not to empty as after a skier change. "7" becomes " 8",
    // Jump OK is selected again and the frame is unfrozen, while the mark position is kept.
    EndJump(state, exchange);
    EXPECT_EQ(state.distance, "m");
    EXPECT_EQ(state.distance_ft, "ft");
    EXPECT_EQ(state.Jump_no, " 8");
    EXPECT_EQ(state.selectedOption, StatusOption::optJumpOK);
    EXPECT_EQ(state.Comment, "");
    EXPECT_FALSE(state.frameFrozen);
    EXPECT_EQ(state.markX, 100);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"qxraw.dst"});
}

// Distances are set before each test so the cases can show which notes clear them.
class NoteLines : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ConfigState config;
    FixedClock clock{QDateTime(QDate(2026, 12, 7), QTime(14, 3, 11))};
    ScriptedDialogs dialogs;
    MeasureState state;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config.resultsFilePath = dir.filePath(QStringLiteral("JumpMeasurementResults120726.txt"));
        state.distance = QStringLiteral(" 45.2m");
        state.distance_ft = QStringLiteral(" 148ft");
    }

    // Returns whether the note was written to the results file.
    bool click(StatusOption option) { return WriteNoteLine(state, option, config, dialogs, clock); }
    QByteArray results() const { return FileBytes(config.resultsFilePath); }
};

struct NoteCase {
    const char* name;
    StatusOption option;
    bool frozen;
    const char* line;
    StatusOption selectedAfter;
    const char* distanceAfter;
};

class NoteLineCases : public NoteLines, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NoteLineCases, WritesTheNoteAndResets)
{
    const NoteCase& c = GetParam();
    state.frameFrozen = c.frozen;
    if (c.option == StatusOption::Make_comment)
        dialogs.type("Wind gust at the ramp");
    ASSERT_TRUE(click(c.option));
    EXPECT_EQ(results(), QByteArray(c.line) + "\r\n");
    EXPECT_EQ(state.Comment, "");
    EXPECT_EQ(state.selectedOption, c.selectedAfter);
    EXPECT_EQ(state.distance, c.distanceAfter);
    // The distance in feet follows the metric one: both are cleared together, or both are kept as
    // set in SetUp.
    EXPECT_EQ(state.distance_ft, *c.distanceAfter ? " 148ft" : "");
}

// A mandatory reride clears the distances, while an optional reride or a comment keeps them. The
// clicked option stays selected only for a reride on a frozen frame; otherwise the selection
// returns to None. The comment is always emptied.
INSTANTIATE_TEST_SUITE_P(
    Notes, NoteLineCases,
    ::testing::Values(
        NoteCase{"MandatoryLive", StatusOption::M_Reride, false,
                 "12-07-2026 14:03:11 Mandatory Reride - disregard last jump", StatusOption::None, ""},
        NoteCase{"MandatoryFrozen", StatusOption::M_Reride, true,
                 "12-07-2026 14:03:11 Mandatory Reride - disregard last jump", StatusOption::M_Reride, ""},
        NoteCase{"OptionalLive", StatusOption::O_reride, false, "12-07-2026 14:03:11 Optional Reride on previous jump",
                 StatusOption::None, " 45.2m"},
        NoteCase{"OptionalFrozen", StatusOption::O_reride, true,
                 "12-07-2026 14:03:11 Optional Reride on previous jump", StatusOption::O_reride, " 45.2m"},
        NoteCase{"CommentLive", StatusOption::Make_comment, false, "12-07-2026 14:03:11 Wind gust at the ramp",
                 StatusOption::None, " 45.2m"},
        NoteCase{"CommentFrozen", StatusOption::Make_comment, true, "12-07-2026 14:03:11 Wind gust at the ramp",
                 StatusOption::None, " 45.2m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteLines, CommentPromptIsAsked)
{
    dialogs.type("Late start");
    ASSERT_TRUE(click(StatusOption::Make_comment));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Input);
    EXPECT_EQ(dialogs.shown()[0].text, "What comment would you like to add?");
    EXPECT_EQ(dialogs.shown()[0].title, "Input Comment");
}

// Cancelling the prompt still writes a line and reports success: the timestamp and its trailing
// blank with nothing after.
TEST_F(NoteLines, CancelledCommentWritesAnEmptyNote)
{
    dialogs.cancelInput();
    ASSERT_TRUE(click(StatusOption::Make_comment));
    EXPECT_EQ(results(), "12-07-2026 14:03:11 \r\n");
}

TEST_F(NoteLines, UnwritableResultsFileLeavesTheStateAsItWas)
{
    config.resultsFilePath = dir.filePath(QStringLiteral("gone/results.txt"));
    // The whole state is compared with this copy, so a failed write must change no field, and the
    // one message names the results path.
    const MeasureState before = state;
    EXPECT_FALSE(click(StatusOption::M_Reride));
    EXPECT_EQ(state, before);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("The note was not recorded: the results file "
                                                   + config.resultsFilePath))
        << dialogs.shown()[0].text.toStdString();
}

// Options that are not notes return false without creating the results file.
TEST_F(NoteLines, OtherOptionsWriteNothing)
{
    EXPECT_FALSE(click(StatusOption::Pass));
    EXPECT_EQ(results(), "<missing>");
}

} // namespace
