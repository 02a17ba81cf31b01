/*
 * Checks solve_grid, which builds a transform from the GridContext's four placed corners, typed
 * survey values, jump point and check buoy. It also checks the outcome returned for each way a
 * set-up can fail. RecordingScreens logs every screen effect as text so a test can compare the
 * whole sequence, and ScriptedDialogs keeps each dialog's text, title and icon. The fixture
 * helpers fill calibration state and set-up boxes together, solving the corners once in advance to
 * place the check buoy. Each case then asserts what is left: live coefficients, the grid's ready
 * flag and stored record, the set-up report file, and grid_check's front and back ratios.
 */
#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "common/clock.h"
#include "common/numbertext.h"
#include "common/textfile.h"
#include "common/val.h"
#include "grid/calibrationstate.h"
#include "grid/gridcontext.h"
#include "grid/gridscreeneffects.h"
#include "grid/gridsetupfields.h"
#include "grid/solvegrid.h"
#include "grid/transform.h"
#include "support/scripteddialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using Icon = OperatorDialogs::Icon;

// The first dialog whenever any box still holds its placeholder.
const QString incompleteText = QStringLiteral("Warning - Not all parameters have been set up on grid");
// Title of the operator dialogs that are not titled "Error Message".
const QString appTitle = QStringLiteral("Rampscope Measurement");

// Every screen effect, in order, as a short text.
class RecordingScreens final : public GridScreenEffects {
public:
    // One entry per call, in the order solve_grid made them.
    QStringList calls;

    void setMainGridPicture(int grid, bool ready) override
    {
        // Ready shows as "smiley" and not ready as "caution", so "main picture 1 smiley" means
        // grid 1 was marked ready.
        calls << QStringLiteral("main picture %1 %2").arg(grid).arg(ready ? "smiley" : "caution");
    }
    void setMainGridDescription(int grid, const QString& text) override
    {
        calls << QStringLiteral("main description %1 %2").arg(grid).arg(text);
    }
    void setSetupStatusPicture(bool ready) override
    {
        calls << (ready ? QStringLiteral("status ready") : QStringLiteral("status not ready"));
    }
    void setAccuracyControlsVisible(bool visible) override
    {
        calls << (visible ? QStringLiteral("accuracy shown") : QStringLiteral("accuracy hidden"));
    }
    void clearAccuracyIndicator() override { calls << QStringLiteral("clear accuracy"); }
    void clearGridLock() override { calls << QStringLiteral("clear lock"); }
    void clearDrawing() override { calls << QStringLiteral("clear drawing"); }
    void hideCheckBuoyHint() override { calls << QStringLiteral("hide hint"); }
    void showCheckBuoyHint(ScreenPoint p) override
    {
        // The point is appended through NumberText; the exact grid's check buoy gives "hint 4096
        // 4096".
        calls << QStringLiteral("hint") + NumberText(p.x) + NumberText(p.y);
    }
    void setupFieldsChanged() override { calls << QStringLiteral("fields changed"); }
    void setMeasureGridDescription(const QString& text) override { calls << QStringLiteral("measure ") + text; }
};

// Corners in slot order: UpperRight, LowerRight, UpperLeft, LowerLeft.
// A 640 x 480 frame seen from a shore tower, surveyed with X growing to the
// right.
const Corners towerGrid{GridCorner{7500, 2400, 25, 90}, GridCorner{9000, 6600, 25, 30},
                        GridCorner{2000, 2500, -25, 90}, GridCorner{500, 6500, -25, 30}};

// The same view surveyed with X growing to the left.
Corners mirrored(Corners corners)
{
    // corners is taken by value, so the constant passed in stays as it was.
    for (GridCorner& c : corners)
        c.surveyX = -c.surveyX;
    return corners;
}

// A tower view whose far buoys stand closer together on the frame the larger
// farInset is: the wider the camera's angle.
Corners narrowingGrid(double farInset, double sign)
{
    // With farInset 2000 and sign 1 this equals towerGrid. A larger inset draws both far corners
    // inward, and sign -1 mirrors every survey X value.
    return {GridCorner{9500 - farInset, 2400, 25 * sign, 90}, GridCorner{9000, 6600, 25 * sign, 30},
            GridCorner{farInset, 2500, -25 * sign, 90}, GridCorner{500, 6500, -25 * sign, 30}};
}

// An overhead view in powers of two: the transform and the check buoy's
// place come out exact, so tolerances can be tested to the last bit.
// X = (x - 4096) / 64, Y = (6144 - y) / 64; survey (0, 32) shows at (4096, 4096).
const Corners exactGrid{GridCorner{7168, 2048, 48, 64}, GridCorner{7168, 6144, 48, 0},
                        GridCorner{1024, 2048, -48, 64}, GridCorner{1024, 6144, -48, 0}};

// Any transform: it must survive a solve that fails.
const Coefficients previous{-12.5, 0.0021, 0.0003, 1.2e-6, 3.4e-5, 80.0, 0.0002, -0.0095};

class SolveGridTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CalibrationState calibration;
    ConfigState config;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    GridSetupFields fields;
    ScriptedDialogs dialogs;
    RecordingScreens screens;
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(14, 5, 9))};
    GridContext context{calibration, config, settings, fields, dialogs, screens, clock};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config.resultsFilePath = dir.filePath(QStringLiteral("JumpMeasurementResults070326.txt"));
        calibration.pictureWidth = QStringLiteral("9600"); // 640 pixels
        // Any solve that must fail is checked against this preset transform being left in place.
        calibration.coefficients = previous;
    }

    // What the set-up screen leaves after the operator placed the four
    // markers and typed the survey values.
    void enterCorners(const Corners& corners)
    {
        // Both the calibration corners and the screen's text boxes are filled, so a test can later
        // spoil one box alone.
        calibration.liveCorners = corners;
        const auto put = [](QString& x, QString& y, double vx, double vy) {
            // NumberDigits gives the number as the digits a box would hold.
            x = NumberDigits(vx);
            y = NumberDigits(vy);
        };
        // slotIndex maps a slot to its place in the Corners array, in the order stated above
        // towerGrid.
        const GridCorner& ur = corners[slotIndex(CornerSlot::UpperRight)];
        const GridCorner& lr = corners[slotIndex(CornerSlot::LowerRight)];
        const GridCorner& ul = corners[slotIndex(CornerSlot::UpperLeft)];
        const GridCorner& ll = corners[slotIndex(CornerSlot::LowerLeft)];
        put(fields.upper_right_x, fields.upper_right_y, ur.screenX, ur.screenY);
        put(fields.lower_right_x, fields.lower_right_y, lr.screenX, lr.screenY);
        put(fields.upper_left_x, fields.upper_left_y, ul.screenX, ul.screenY);
        put(fields.lower_left_x, fields.lower_left_y, ll.screenX, ll.screenY);
        put(fields.ur_survey_x, fields.ur_survey_y, ur.surveyX, ur.surveyY);
        put(fields.lr_survey_x, fields.lr_survey_y, lr.surveyX, lr.surveyY);
        put(fields.ul_survey_x, fields.ul_survey_y, ul.surveyX, ul.surveyY);
        put(fields.ll_survey_x, fields.ll_survey_y, ll.surveyX, ll.surveyY);
    }

    void enterJump(double x, double y)
    {
        calibration.jumpX = x;
        calibration.jumpY = y;
        // As with the corners, the number and its box agree.
        fields.jump_x = NumberDigits(x);
        fields.jump_y = NumberDigits(y);
    }

    void enterCheckBuoy(double surveyX, double surveyY, double screenX, double screenY)
    {
        calibration.checkSurveyX = surveyX;
        calibration.checkSurveyY = surveyY;
        fields.txtCheckX = NumberDigits(surveyX);
        fields.txtCheckY = NumberDigits(surveyY);
        calibration.checkScreenX = screenX;
        calibration.checkScreenY = screenY;
        fields.txtCheckXpix = NumberDigits(screenX);
        fields.txtCheckYpix = NumberDigits(screenY);
    }

    // The whole grid, with the check buoy marked on the whole twip nearest
    // to where these corners say it shows.
    void enterGrid(const Corners& corners, double checkX = 0, double checkY = 60)
    {
        enterCorners(corners);
        enterJump(0, 0);
        // A fatal assertion here returns from this helper only; the test body goes on but is
        // already marked failed.
        const auto c = SolveCoefficients(corners);
        ASSERT_TRUE(c);
        const auto at = survey_to_screen(*c, checkX, checkY);
        ASSERT_TRUE(at);
        // Rounded to whole twips: towerGrid puts (0, 60) at (4664.6, 4060.7), so the buoy is
        // marked at (4665, 4061), under half a twip off on each axis.
        enterCheckBuoy(checkX, checkY, std::round(at->x), std::round(at->y));
    }

    // The results file starts absent, so its existence shows that a report was written.
    bool reportWritten() const { return QFile::exists(config.resultsFilePath); }

    QByteArray results() const
    {
        QFile file(config.resultsFilePath);
        // Empty when nothing was written.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The first four screen calls of every attempted solve. Singular, CheckBuoyFails,
    // FieldOfViewTooWide, NotStorable and Ready all begin with them, while Incomplete and
    // CheckBuoyMissing make only "status not ready".
    const QStringList stepFour{QStringLiteral("status not ready"), QStringLiteral("accuracy shown"),
                               QStringLiteral("clear drawing"), QStringLiteral("hide hint")};
};

TEST_F(SolveGridTest, TowerGridBecomesReadyAndIsStored)
{
    enterGrid(towerGrid);
    fields.ipt_file_description_2 = QStringLiteral("North tower");
    // Preset to the opposite of what the solve derives, to show it is overwritten.
    calibration.surveyDirection = 1;

    EXPECT_EQ(solve_grid(context), SolveOutcome::Ready);

    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(u'|').toStdString();
    // After the four opening calls come the ready status and the main screen's picture and
    // description for grid 1.
    EXPECT_EQ(screens.calls, (stepFour + QStringList{QStringLiteral("status ready"),
                                                     QStringLiteral("main picture 1 smiley"),
                                                     QStringLiteral("main description 1 not saved")}));
    EXPECT_TRUE(calibration.isReady(1));
    EXPECT_TRUE(calibration.allGridsReady);
    // No grid_select text is set in this test, and grid 1 is the one solved.
    EXPECT_EQ(calibration.currentGrid, 1);
    EXPECT_EQ(calibration.surveyDirection, -1); // UR survey X 25 is not less than UL's -25

    GridRecord expected;
    expected.corners = towerGrid;
    // The stored coefficients are the ones the solve left live.
    expected.coefficients = calibration.coefficients;
    expected.jumpX = 0;
    expected.jumpY = 0;
    expected.reservedA = 10;
    expected.reservedB = 2;
    expected.gridNumber = 1;
    expected.checkScreenX = 4665; // (0, 60) shows at (4664.6, 4060.7)
    expected.checkScreenY = 4061;
    expected.checkSurveyX = 0;
    expected.checkSurveyY = 60;
    // The untouched file-description box's placeholder "No File" is stored as the set-up path.
    expected.setupFilePath = QStringLiteral("No File");
    expected.description = QStringLiteral("North tower");
    EXPECT_EQ(calibration.grid(1), expected);
    // Only the solved grid's record is written.
    EXPECT_EQ(calibration.grid(2), GridRecord{});

    // 8500 of 9600 twips across the front, 5500 across the back.
    EXPECT_DOUBLE_EQ(calibration.frontRatio, 8500.0 * 100 / 9600);
    // The back ratio is about 57.3 percent, against about 88.5 at the front.
    EXPECT_DOUBLE_EQ(calibration.backRatio, 5500.0 * 100 / 9600);

    // The SolveGrid form: Pixels labels, corners from the boxes as NumberDigits wrote them, and
    // the check buoy formatted from calibration, " 0    60 " for (0, 60).
    EXPECT_EQ(results(), QByteArray("07-03-2026 14:05:09 New Set-up now in place\r\n"
                                    "No File\r\n"
                                    "North tower\r\n"
                                    "Grid Number:  1 \r\n"
                                    " \r\n"
                                    "Upper Left X,Y Pixels: 2000  2500\r\n"
                                    "Upper Left X,Y Survey: -25  90\r\n"
                                    " \r\n"
                                    "Lower Left X,Y Pixels: 500  6500\r\n"
                                    "Lower Left X,Y Survey: -25  30\r\n"
                                    " \r\n"
                                    "Upper Right X,Y Pixels: 7500  2400\r\n"
                                    "Upper Right X,Y Survey: 25  90\r\n"
                                    " \r\n"
                                    "Lower Right X,Y Pixels: 9000  6600\r\n"
                                    "Lower Right X,Y Survey: 25  30\r\n"
                                    " \r\n"
                                    "Jump X,Y Survey: 0  0\r\n"
                                    " \r\n"
                                    "Check Buoy X,Y Pixels:  4665    4061 \r\n"
                                    "Check Buoy X,Y Survey:  0    60 \r\n"
                                    " \r\n"));
}

class SolvedGridMapsCornersBack : public SolveGridTest, public ::testing::WithParamInterface<Corners> {};

TEST_P(SolvedGridMapsCornersBack, WithinANanometre)
{
    enterGrid(GetParam());
    calibration.pictureWidth = QStringLiteral("1000"); // keep the ratio warning out
    ASSERT_EQ(solve_grid(context), SolveOutcome::Ready) << dialogs.texts().join(u'|').toStdString();
    for (const GridCorner& corner : GetParam()) {
        const auto p = screen_to_survey(calibration.coefficients, corner.screenX, corner.screenY);
        ASSERT_TRUE(p);
        // The same absolute bound holds for every case, including survey values in the millions.
        EXPECT_NEAR(p->x, corner.surveyX, 1e-9);
        EXPECT_NEAR(p->y, corner.surveyY, 1e-9);
    }
}

// narrowingGrid(2600, 1) turns its rays the other way, so its field of view never causes a
// rejection.
INSTANTIATE_TEST_SUITE_P(Grids, SolvedGridMapsCornersBack,
                         ::testing::Values(towerGrid, mirrored(towerGrid), exactGrid, narrowingGrid(2600, 1),
                                           // Survey far from the origin, as a
                                           // national grid gives it.
                                           Corners{GridCorner{7493, 2411, 512345.25, 6178790.5},
                                                   GridCorner{9012, 6597, 512349.75, 6178731.0},
                                                   GridCorner{2004, 2489, 512300.5, 6178786.25},
                                                   GridCorner{488, 6512, 512304.0, 6178727.5}}));

TEST_F(SolveGridTest, SurveyDirectionIsPlusOneWhenXGrowsToTheLeft)
{
    // Mirroring puts UR's survey X at -25, less than UL's 25, so the derived direction is +1.
    enterGrid(mirrored(towerGrid));
    calibration.surveyDirection = -1;
    ASSERT_EQ(solve_grid(context), SolveOutcome::Ready);
    EXPECT_EQ(calibration.surveyDirection, 1);
}

TEST_F(SolveGridTest, AllGridsReadyOnlyOnceEveryConfiguredGridIsSolved)
{
    // With two grids configured, allGridsReady must wait for both.
    config.gridCount = 2;
    enterGrid(towerGrid);
    // The grid being solved is chosen by this text.
    fields.grid_select = QStringLiteral("Grid 2");
    ASSERT_EQ(solve_grid(context), SolveOutcome::Ready);
    EXPECT_TRUE(calibration.isReady(2));
    EXPECT_FALSE(calibration.isReady(1));
    EXPECT_FALSE(calibration.allGridsReady);
    EXPECT_EQ(calibration.currentGrid, 2);
    EXPECT_EQ(calibration.grid(2).gridNumber, 2);
    // The other slot stays empty.
    EXPECT_EQ(calibration.grid(1), GridRecord{});
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("main picture 2 smiley")));
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("main description 2 not saved")));
    EXPECT_TRUE(DecodeLines(results()).contains(QStringLiteral("Grid Number:  2 ")));

    // Solving grid 1 completes the set, and currentGrid follows the grid solved last.
    fields.grid_select = QStringLiteral("Grid 1");
    ASSERT_EQ(solve_grid(context), SolveOutcome::Ready);
    EXPECT_TRUE(calibration.allGridsReady);
    EXPECT_EQ(calibration.currentGrid, 1);
}

// --- Incomplete boxes ------------------------------------------------------

struct PlaceholderCase {
    // Name of the box, as fields.field looks it up.
    const char* field;
    // Text placed in that box.
    const char* text;
    QStringList laterMessages; // from the closing grid_check
};

// Names each case by box and text in gtest output.
void PrintTo(const PlaceholderCase& c, std::ostream* os)
{
    *os << c.field << " = \"" << c.text << '"';
}

class IncompleteTest : public SolveGridTest, public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(IncompleteTest, WarnsReportsAndLeavesTheTransformAlone)
{
    enterGrid(towerGrid);
    // fields.field finds a box by name; a misspelt name gives null and stops the test here.
    QString* box = fields.field(QString::fromLatin1(GetParam().field));
    ASSERT_NE(box, nullptr);
    *box = QString::fromLatin1(GetParam().text);

    EXPECT_EQ(solve_grid(context), SolveOutcome::Incomplete);

    // The placeholder warning comes first, then whatever the closing grid_check reports.
    EXPECT_EQ(dialogs.texts(), QStringList{incompleteText} + GetParam().laterMessages);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Error Message"));
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Warning);
    // Only the status call is made: no solve was attempted, so stepFour never runs.
    EXPECT_EQ(screens.calls, QStringList{QStringLiteral("status not ready")});
    // The preset transform is untouched.
    EXPECT_EQ(calibration.coefficients, previous);
    EXPECT_FALSE(calibration.isReady(1));
    EXPECT_FALSE(calibration.allGridsReady);
    EXPECT_EQ(calibration.grid(1), GridRecord{});
    // The report is still written, with its check-buoy line taken from the calibration numbers.
    const QStringList report = DecodeLines(results());
    ASSERT_EQ(report.size(), 22);
    EXPECT_EQ(report[19], QStringLiteral("Check Buoy X,Y Pixels:  4665    4061 "));
}

// With lower_right_x "auto" read as 0, the front span is the other lower corner's 500 twips; 500 *
// 100 / 9600 is 5.2, cut to 5 and shown with its leading blank.
const QStringList frontWarning5{QStringLiteral("Front ratio is  5%  Zoom camera in until front is > 85%")};

// Each box has its own placeholder: "auto" for screen corners, "input" for survey values, "jump x"
// and "jump y", and "CheckX" and "CheckY". The upper-right screen boxes also take " auto" with one
// leading blank.
INSTANTIATE_TEST_SUITE_P(
    EveryPlaceholder, IncompleteTest,
    ::testing::Values(PlaceholderCase{"upper_left_x", "auto", {}}, PlaceholderCase{"upper_left_y", "auto", {}},
                      PlaceholderCase{"upper_right_x", "auto", {}},
                      PlaceholderCase{"upper_right_x", " auto", {}},
                      PlaceholderCase{"upper_right_y", " auto", {}},
                      PlaceholderCase{"lower_left_x", "auto", {}}, PlaceholderCase{"lower_left_y", "auto", {}},
                      // The closing ratio check then reads 500 of 9600 twips.
                      PlaceholderCase{"lower_right_x", "auto", frontWarning5},
                      PlaceholderCase{"lower_right_y", "auto", {}},
                      PlaceholderCase{"ul_survey_x", "input", {}}, PlaceholderCase{"ul_survey_y", "input", {}},
                      PlaceholderCase{"ur_survey_x", "input", {}}, PlaceholderCase{"ur_survey_y", "input", {}},
                      PlaceholderCase{"ll_survey_x", "input", {}}, PlaceholderCase{"ll_survey_y", "input", {}},
                      PlaceholderCase{"lr_survey_x", "input", {}}, PlaceholderCase{"lr_survey_y", "input", {}},
                      PlaceholderCase{"jump_x", "jump x", {}}, PlaceholderCase{"jump_y", "jump y", {}},
                      PlaceholderCase{"txtCheckX", "CheckX", {}}, PlaceholderCase{"txtCheckY", "CheckY", {}}));

struct NotAPlaceholderCase {
    const char* field;
    const char* text;
    // Outcome once the text is read as a number instead of a placeholder.
    SolveOutcome outcome;
};

void PrintTo(const NotAPlaceholderCase& c, std::ostream* os)
{
    *os << c.field << " = \"" << c.text << '"';
}

class NotAPlaceholderTest : public SolveGridTest, public ::testing::WithParamInterface<NotAPlaceholderCase> {};

// Only exact placeholder texts count; any change of case or blanks makes the text be read as a
// number.
TEST_P(NotAPlaceholderTest, PlaceholdersMatchExactly)
{
    enterGrid(towerGrid);
    *fields.field(QString::fromLatin1(GetParam().field)) = QString::fromLatin1(GetParam().text);
    EXPECT_EQ(solve_grid(context), GetParam().outcome);
    // Whatever the outcome, the placeholder warning is not raised.
    EXPECT_FALSE(dialogs.texts().contains(incompleteText));
}

INSTANTIATE_TEST_SUITE_P(
    CaseAndBlanks, NotAPlaceholderTest,
    ::testing::Values(NotAPlaceholderCase{"upper_left_x", "Auto", SolveOutcome::Ready},
                      NotAPlaceholderCase{"upper_left_x", "auto ", SolveOutcome::Ready},
                      NotAPlaceholderCase{"upper_left_x", "  auto", SolveOutcome::Ready},
                      NotAPlaceholderCase{"ul_survey_y", "Input", SolveOutcome::Ready},
                      NotAPlaceholderCase{"jump_x", "Jump x", SolveOutcome::Ready},
                      NotAPlaceholderCase{"jump_y", "jump Y", SolveOutcome::Ready},
                      // Read as 0: the buoy is looked for at (0, 60), where it is.
                      NotAPlaceholderCase{"txtCheckX", "checkX", SolveOutcome::Ready},
                      // Read as 0: (0, 0) is far from where the buoy was marked.
                      NotAPlaceholderCase{"txtCheckY", "Checky", SolveOutcome::CheckBuoyFails}));

class CheckBuoyMissingTest : public SolveGridTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CheckBuoyMissingTest, IsMandatory)
{
    enterGrid(towerGrid);
    // Each of these texts leaves the check buoy's screen X at zero or not a number.
    fields.txtCheckXpix = QString::fromLatin1(GetParam());

    EXPECT_EQ(solve_grid(context), SolveOutcome::CheckBuoyMissing);

    // The mandatory message comes first, then the incomplete warning.
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Setup of Check Buoy is Mandatory"), incompleteText}));
    EXPECT_EQ(dialogs.shown()[0].title, appTitle);
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Error Message"));
    EXPECT_EQ(screens.calls, QStringList{QStringLiteral("status not ready")});
    EXPECT_EQ(calibration.coefficients, previous);
    EXPECT_FALSE(calibration.isReady(1));
    // The report is written even though the check buoy is missing.
    EXPECT_TRUE(reportWritten());
}

INSTANTIATE_TEST_SUITE_P(ZeroOrNotANumber, CheckBuoyMissingTest,
                         ::testing::Values("", "0", " 0.0", "auto", "-0", "x4665"));

// --- No unique solution ----------------------------------------------------

struct SingularCase {
    const char* name;
    Corners corners;
    // Messages from the closing grid_check that follow the singular warning.
    QStringList laterMessages;
};

void PrintTo(const SingularCase& c, std::ostream* os)
{
    *os << c.name;
}

class SingularTest : public SolveGridTest, public ::testing::WithParamInterface<SingularCase> {};

TEST_P(SingularTest, NoUniqueSolutionKeepsThePreviousTransform)
{
    // enterGrid cannot be used here, because its own solve asserts success.
    enterCorners(GetParam().corners);
    enterJump(0, 0);
    // The check buoy is placed by hand at towerGrid's spot, since these corners solve to nothing.
    enterCheckBuoy(0, 60, 4665, 4061);

    EXPECT_EQ(solve_grid(context), SolveOutcome::Singular);

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("No Unique Solution - Re-enter data")}
                                   + GetParam().laterMessages);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Error Message"));
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Warning);
    // Only the four opening calls are made: no hint and no ready status.
    EXPECT_EQ(screens.calls, stepFour);
    EXPECT_EQ(calibration.coefficients, previous);
    EXPECT_FALSE(calibration.isReady(1));
    EXPECT_EQ(calibration.grid(1), GridRecord{});
    // A full 22-line report is still written.
    EXPECT_EQ(DecodeLines(results()).size(), 22);
}

// In the exact cases the lower corners at 4096 and 7168 span 3072 of 9600 twips, 32 percent. With
// nothing placed, every corner is default and the span is 0.
INSTANTIATE_TEST_SUITE_P(
    Degenerate, SingularTest,
    ::testing::Values(
        // Upper left placed on the upper right's marker.
        SingularCase{"TwoCornersOnOnePoint",
                     {GridCorner{7500, 2400, 25, 90}, GridCorner{9000, 6600, 25, 30},
                      GridCorner{7500, 2400, -25, 90}, GridCorner{500, 6500, -25, 30}},
                     {}},
        // Lower left dragged up onto the line of the far buoys: rounding
        // leaves no exact zero pivot, but the numbers put three corners on
        // the horizon.
        SingularCase{"ThreeInALine",
                     {GridCorner{7500, 2500, 25, 90}, GridCorner{9000, 6600, 25, 30},
                      GridCorner{2000, 2500, -25, 90}, GridCorner{500, 2500, -25, 30}},
                     {}},
        SingularCase{"ThreeInALineExactly",
                     {GridCorner{7168, 2048, 48, 64}, GridCorner{7168, 6144, 48, 0},
                      GridCorner{1024, 2048, -48, 64}, GridCorner{4096, 2048, -48, 0}},
                     {QStringLiteral("Front ratio is  32%  Zoom camera in until front is > 85%")}},
        // Three in a line on the frame and on the water: an exact zero pivot.
        SingularCase{"ThreeInALineOnBothSides",
                     {GridCorner{7168, 2048, 48, 64}, GridCorner{7168, 6144, 48, 0},
                      GridCorner{1024, 2048, -48, 64}, GridCorner{4096, 2048, 0, 64}},
                     {QStringLiteral("Front ratio is  32%  Zoom camera in until front is > 85%")}},
        SingularCase{"NothingPlaced",
                     {},
                     {QStringLiteral("Front ratio is  0%  Zoom camera in until front is > 85%")}}),
    [](const ::testing::TestParamInfo<SingularCase>& info) { return std::string(info.param.name); });

// Three corners on one line both on the frame and in the survey make the elimination meet an exact
// zero pivot, so it returns NoPivot instead of coefficients.
TEST(SolveCoefficients, AnExactZeroPivotIsNoPivot)
{
    const Corners sameSurveyLine{GridCorner{7168, 2048, 48, 64}, GridCorner{7168, 6144, 48, 0},
                                 GridCorner{1024, 2048, -48, 64}, GridCorner{4096, 2048, 0, 64}};
    const auto c = SolveCoefficients(sameSurveyLine);
    ASSERT_FALSE(c);
    // The result carries either coefficients or this failure.
    EXPECT_EQ(c.error(), EliminationFailure::NoPivot);
}

TEST(SolveCoefficients, ExactGridGivesExactCoefficients)
{
    const auto c = SolveCoefficients(exactGrid);
    ASSERT_TRUE(c);
    // The nonzero terms reproduce X = (x - 4096) / 64 and Y = (6144 - y) / 64: -64 with 1/64, and
    // 96 with -1/64. Every other term is zero in this overhead view.
    EXPECT_EQ(*c, (Coefficients{-64, 1.0 / 64, 0, 0, 0, 96, 0, -1.0 / 64}));
}

// --- Check buoy ------------------------------------------------------------

struct CheckOffsetCase {
    double dx;
    double dy;
    // Whether the solve should still accept the buoy.
    bool validates;
};

void PrintTo(const CheckOffsetCase& c, std::ostream* os)
{
    *os << "off by (" << c.dx << ", " << c.dy << ")";
}

class CheckBuoyToleranceTest : public SolveGridTest, public ::testing::WithParamInterface<CheckOffsetCase> {};

// The bound is 1.5 pixels, which is 22.5 twips at 15 twips a pixel, on each axis.
TEST_P(CheckBuoyToleranceTest, OneAndAHalfPixelsEachWay)
{
    enterCorners(exactGrid);
    enterJump(0, 0);
    // 6144 twips equals the front span 7168 - 1024, so the ratio is 100 percent and no warning
    // appears.
    calibration.pictureWidth = QStringLiteral("6144");
    // Survey (0, 32) maps exactly to (4096, 4096), so the offset is the whole error.
    enterCheckBuoy(0, 32, 4096 + GetParam().dx, 4096 + GetParam().dy);

    const SolveOutcome outcome = solve_grid(context);

    if (GetParam().validates) {
        EXPECT_EQ(outcome, SolveOutcome::Ready);
        EXPECT_TRUE(dialogs.shown().empty());
        EXPECT_TRUE(calibration.isReady(1));
        return;
    }
    EXPECT_EQ(outcome, SolveOutcome::CheckBuoyFails);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Check Buoy Does not Validate")});
    EXPECT_EQ(dialogs.shown()[0].title, appTitle);
    // The hint is placed where the new transform puts the buoy, (4096, 4096).
    EXPECT_EQ(screens.calls, stepFour + QStringList{QStringLiteral("hint 4096 4096")});
    EXPECT_FALSE(calibration.isReady(1));
    EXPECT_FALSE(calibration.allGridsReady);
    EXPECT_EQ(calibration.grid(1), GridRecord{});
    // A check-buoy failure writes no report.
    EXPECT_FALSE(reportWritten());
    // The new transform is live: the hint was placed with it.
    EXPECT_EQ(calibration.coefficients, *SolveCoefficients(exactGrid));
}

// (22.5, -22.5) passes although its straight-line distance is about 31.8, because each axis is
// judged on its own; 22.51 on either axis fails.
INSTANTIATE_TEST_SUITE_P(Offsets, CheckBuoyToleranceTest,
                         ::testing::Values(CheckOffsetCase{0, 0, true}, CheckOffsetCase{22.5, 0, true},
                                           CheckOffsetCase{-22.5, 0, true}, CheckOffsetCase{0, 22.5, true},
                                           CheckOffsetCase{0, -22.5, true}, CheckOffsetCase{22.5, -22.5, true},
                                           CheckOffsetCase{22.51, 0, false}, CheckOffsetCase{-22.51, 0, false},
                                           CheckOffsetCase{0, 22.51, false}, CheckOffsetCase{0, -22.51, false},
                                           CheckOffsetCase{300, 300, false}));

// --- Field of view ---------------------------------------------------------

TEST_F(SolveGridTest, WideViewIsRejectedWithItsReportedAngle)
{
    // About 61.6 degrees between the front rays.
    enterGrid(narrowingGrid(3000, -1));

    // The 61.6 degrees measured become 63.1 after the 1.5-degree allowance, which is what the
    // dialog shows.
    EXPECT_EQ(solve_grid(context), SolveOutcome::FieldOfViewTooWide);

    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Setup is not valid, Field of View is  63.1 degrees where the maximum allowed is 35 degrees")});
    EXPECT_EQ(dialogs.shown()[0].title, appTitle);
    EXPECT_EQ(screens.calls, stepFour);
    EXPECT_FALSE(calibration.isReady(1));
    EXPECT_EQ(calibration.grid(1), GridRecord{});
    EXPECT_FALSE(reportWritten());
    // Unlike a singular solve, a rejected view leaves the new transform live.
    EXPECT_EQ(calibration.coefficients, *SolveCoefficients(narrowingGrid(3000, -1)));
}

TEST_F(SolveGridTest, RaysTurnedTheOtherWayNeverReject)
{
    const auto c = SolveCoefficients(narrowingGrid(3000, 1));
    ASSERT_TRUE(c);
    // The angle is measured from the two lower corners' screen points; with sign 1 it comes out
    // negative.
    const auto fov = FieldOfViewDegrees(*c, {500, 6500}, {9000, 6600});
    ASSERT_TRUE(fov);
    EXPECT_LT(*fov, -35.0);

    enterGrid(narrowingGrid(3000, 1));
    // Only angles above the maximum reject, so a large negative angle passes.
    EXPECT_EQ(solve_grid(context), SolveOutcome::Ready);
    EXPECT_TRUE(dialogs.shown().empty());
}

// The far inset of narrowingGrid(.., -1) whose field of view is target,
// found by halving: the angle grows with the inset.
double insetForFieldOfView(double target)
{
    // The search assumes the target lies between the angles at insets 2000 and 3000; 60 halvings
    // shrink that 1000-twip span to far below a twip.
    double low = 2000, high = 3000;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        const double fov = *FieldOfViewDegrees(*SolveCoefficients(narrowingGrid(mid, -1)), {500, 6500}, {9000, 6600});
        (fov < target ? low : high) = mid;
    }
    return (low + high) / 2;
}

TEST_F(SolveGridTest, ViewOf33Point5IsReportedAs35AndAccepted)
{
    // An angle just over 33.5 reports as 35.0 after the 1.5-degree allowance and the cut to
    // tenths, and 35.0 does not exceed the maximum.
    const Corners corners = narrowingGrid(insetForFieldOfView(33.55), -1);
    const double fov = *FieldOfViewDegrees(*SolveCoefficients(corners), {500, 6500}, {9000, 6600});
    ASSERT_GE(fov, 33.5);
    ASSERT_LT(fov, 33.6);

    enterGrid(corners);
    EXPECT_EQ(solve_grid(context), SolveOutcome::Ready);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SolveGridTest, ViewOf33Point6IsReportedAs35Point1AndRejected)
{
    // 33.6 plus 1.5 is 35.1, above the maximum of 35.
    const Corners corners = narrowingGrid(insetForFieldOfView(33.65), -1);
    const double fov = *FieldOfViewDegrees(*SolveCoefficients(corners), {500, 6500}, {9000, 6600});
    ASSERT_GE(fov, 33.6);
    ASSERT_LT(fov, 33.7);

    enterGrid(corners);
    EXPECT_EQ(solve_grid(context), SolveOutcome::FieldOfViewTooWide);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Setup is not valid, Field of View is  35.1 degrees where the maximum allowed is 35 degrees")});
}

TEST(ReportedFieldOfView, AddsOneAndAHalfAndCutsToTenths)
{
    // Each case adds 1.5 and cuts down to tenths: 33.59 gives 35.09 and so 35.0, 33.45 gives 34.95
    // and so 34.9, and -50.01 gives -48.51 and so -48.6. The cut goes toward minus infinity, not
    // toward zero.
    const struct {
        double fov;
        double reported;
    } cases[] = {{33.5, 35.0}, {33.6, 35.1}, {33.59, 35.0}, {33.45, 34.9}, {0, 1.5},
                 {-1.5, 0}, {-50, -48.5}, {-50.01, -48.6}, {61.6038, 63.1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ReportedFieldOfView(c.fov), c.reported) << c.fov;
}

// The front ratio is cut, not rounded, as its warning gives it; the field
// of view is the one the solve judged, without a leading blank.
TEST(GridViewText, FieldOfViewAsJudgedAndFrontRatioCut)
{
    // A front ratio of 83.96 prints as 83, and the angle prints as given.
    EXPECT_EQ(GridViewText(31.5, 83.96).toStdString(), "Field of view 31.5 degrees, front ratio 83 %.");
    EXPECT_EQ(GridViewText(-48.6, 79.999).toStdString(), "Field of view -48.6 degrees, front ratio 79 %.");
}

TEST(FieldOfViewDegrees, OverheadViewHasParallelRays)
{
    // An overhead view has parallel rays and gives exactly 0.
    const auto fov = FieldOfViewDegrees(*SolveCoefficients(exactGrid), {1024, 6144}, {7168, 6144});
    ASSERT_TRUE(fov);
    EXPECT_EQ(*fov, 0.0);
}

// --- A ready grid survives its file and measures ----------------------------

struct StoredGridCase {
    const char* name;
    double jumpX;
    double jumpY;
    SolveOutcome outcome;
    const char* message; // empty when the grid becomes ready
};

void PrintTo(const StoredGridCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredGridTest : public SolveGridTest, public ::testing::WithParamInterface<StoredGridCase> {};

// The jump point takes no part in the solution or its checks, so only these
// last checks stand between it and a grid that reads ready but could not be
// loaded again or would overflow at every landing.
TEST_P(StoredGridTest, IsRefusedWhenItCouldNotBeLoadedOrMeasure)
{
    const StoredGridCase& c = GetParam();
    enterGrid(towerGrid);
    // Replaces the (0, 0) jump set by enterGrid, so the transform and check buoy stay as enterGrid
    // solved them.
    enterJump(c.jumpX, c.jumpY);

    EXPECT_EQ(solve_grid(context), c.outcome);

    const bool ready = c.outcome == SolveOutcome::Ready;
    // Each failing case raises only its own message.
    EXPECT_EQ(dialogs.texts(), ready ? QStringList() : QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(calibration.isReady(1), ready);
    // The report is written only for a ready grid.
    EXPECT_EQ(reportWritten(), ready);
    if (!ready) {
        EXPECT_EQ(screens.calls, stepFour);
        EXPECT_EQ(calibration.grid(1), GridRecord{});
    }
}

// DBL_MAX and the typed "1e999" are both refused as too large for a set-up file. A jump at 1e300
// fits in a file but overflows when a jump is measured at the check buoy, while at 1e150 measuring
// still works and the grid becomes ready.
INSTANTIATE_TEST_SUITE_P(
    JumpPoints, StoredGridTest,
    ::testing::Values(
        StoredGridCase{"AboveWhatAFileHolds", 0, std::numeric_limits<double>::max(), SolveOutcome::NotStorable,
                       "Setup is not valid, the jump survey Y is too large to be saved in a set-up file"},
        StoredGridCase{"TypedBeyondEveryNumber", Val(u"1e999"), 0, SolveOutcome::NotStorable,
                       "Setup is not valid, the jump survey X is too large to be saved in a set-up file"},
        StoredGridCase{"SoFarThatEveryDistanceOverflows", 0, 1e300, SolveOutcome::ArithmeticFault,
                       "Calculation error (overflow) while measuring a jump at the check buoy. Nothing was changed."},
        StoredGridCase{"FarButMeasurable", -1e150, 1e150, SolveOutcome::Ready, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Arithmetic faults -----------------------------------------------------

TEST_F(SolveGridTest, OverflowWhileSolvingIsAFaultAndChangesNothing)
{
    // A screen X of 1e308 makes the solve overflow before any coefficients are kept.
    Corners corners = towerGrid;
    corners[slotIndex(CornerSlot::UpperRight)].screenX = 1e308;
    enterCorners(corners);
    enterJump(0, 0);
    enterCheckBuoy(0, 60, 4665, 4061);

    EXPECT_EQ(solve_grid(context), SolveOutcome::ArithmeticFault);

    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Calculation error (overflow) while solving the grid. Nothing was changed.")});
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Error Message"));
    // Arithmetic faults use the Critical icon, where incomplete boxes use Warning.
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Critical);
    EXPECT_EQ(calibration.coefficients, previous);
    EXPECT_FALSE(calibration.isReady(1));
    // No report is written.
    EXPECT_FALSE(reportWritten());
}

TEST_F(SolveGridTest, RaysAlongTheSurveyXAxisAreADivisionByZero)
{
    // Camera looking along survey X: X = (y - 2048) / 64, Y = (x - 2048) / 128,
    // so a step up the frame changes no survey Y.
    const Corners sideways{GridCorner{6144, 2048, 0, 32}, GridCorner{6144, 6144, 64, 32},
                           GridCorner{2048, 2048, 0, 0}, GridCorner{2048, 6144, 64, 0}};
    enterCorners(sideways);
    enterJump(0, 0);
    // (32, 16) shows at (4096, 4096), since X = (4096 - 2048) / 64 = 32 and Y = (4096 - 2048) /
    // 128 = 16, so the check buoy itself would validate.
    enterCheckBuoy(32, 16, 4096, 4096);

    // The solve succeeds; measuring the field of view then divides by zero.
    EXPECT_EQ(solve_grid(context), SolveOutcome::ArithmeticFault);

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Calculation error (division by zero) while measuring "
                                                          "the field of view. Nothing was changed.")});
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Critical);
    EXPECT_FALSE(calibration.isReady(1));
    EXPECT_EQ(calibration.grid(1), GridRecord{});
    EXPECT_FALSE(reportWritten());
}

TEST_F(SolveGridTest, ZeroPictureWidthAfterASolveLeavesTheGridReady)
{
    enterGrid(towerGrid);
    // A width of 0 makes the closing ratio step divide by zero after the grid was stored.
    calibration.pictureWidth = QStringLiteral("0");
    calibration.frontRatio = 7;
    calibration.backRatio = 8;

    // The outcome reports the fault even though the grid stays ready and its report was written.
    EXPECT_EQ(solve_grid(context), SolveOutcome::ArithmeticFault);

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Calculation error (division by zero) while computing "
                                                          "the front and back ratios. Nothing was changed.")});
    EXPECT_TRUE(calibration.isReady(1));
    EXPECT_TRUE(reportWritten());
    // A failed ratio step leaves both ratios as they were.
    EXPECT_EQ(calibration.frontRatio, 7);
    EXPECT_EQ(calibration.backRatio, 8);
}

TEST_F(SolveGridTest, AnIncompleteGridStaysIncompleteWhenItsRatiosFail)
{
    enterGrid(towerGrid);
    fields.jump_x = QStringLiteral("jump x");
    calibration.pictureWidth = QStringLiteral("0");

    // The placeholder outcome takes precedence over the later ratio fault, and both messages are
    // shown.
    EXPECT_EQ(solve_grid(context), SolveOutcome::Incomplete);
    EXPECT_EQ(dialogs.texts(), (QStringList{incompleteText,
                                            QStringLiteral("Calculation error (division by zero) while computing "
                                                           "the front and back ratios. Nothing was changed.")}));
}

TEST_F(SolveGridTest, UnwritableResultsFileIsToldButTheGridIsReady)
{
    enterGrid(towerGrid);
    config.resultsFilePath = dir.filePath(QStringLiteral("gone/JumpMeasurementResults070326.txt"));

    // A failed report write only warns; the outcome stays Ready.
    EXPECT_EQ(solve_grid(context), SolveOutcome::Ready);

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("Cannot write the set-up report to ")
                                                   + config.resultsFilePath + QStringLiteral(": ")));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Error Message"));
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Warning);
    EXPECT_TRUE(calibration.isReady(1));
}

// --- grid_check ------------------------------------------------------------

struct RatioCase {
    const char* left;
    const char* right;
    const char* width;
    // Expected front ratio after grid_check.
    double front;
    QStringList messages;
};

void PrintTo(const RatioCase& c, std::ostream* os)
{
    *os << "lower left " << c.left << ", lower right " << c.right << ", width " << c.width;
}

class GridCheckTest : public SolveGridTest, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(GridCheckTest, WarnsBelowEighty)
{
    fields.lower_left_x = QString::fromLatin1(GetParam().left);
    fields.lower_right_x = QString::fromLatin1(GetParam().right);
    // Upper corners 5000 twips apart fix the back ratio at 5000 * 100 / width.
    fields.upper_left_x = QStringLiteral("2000");
    fields.upper_right_x = QStringLiteral("7000");
    calibration.pictureWidth = QString::fromLatin1(GetParam().width);

    // Runs grid_check alone, without a solve.
    grid_check(context);

    EXPECT_EQ(dialogs.texts(), GetParam().messages);
    for (const auto& box : dialogs.shown())
        EXPECT_EQ(box.title, appTitle);
    EXPECT_DOUBLE_EQ(calibration.frontRatio, GetParam().front);
    EXPECT_DOUBLE_EQ(calibration.backRatio, 5000 * 100 / Val(calibration.pictureWidth));
}

QStringList frontWarning(const char* number)
{
    // The number text carries its own leading blank, as in " 79".
    return {QStringLiteral("Front ratio is ") + QString::fromLatin1(number)
            + QStringLiteral("%  Zoom camera in until front is > 85%")};
}

// 8000 of 10000 twips is 80 percent and raises nothing, while 7990 gives 79.9 and the warning
// shows 79. "auto" reads as 0, and "9600 twips" reads as 9600.
INSTANTIATE_TEST_SUITE_P(
    Ratios, GridCheckTest,
    ::testing::Values(RatioCase{"1000", "9000", "10000", 80, {}},
                      RatioCase{"9000", "1000", "10000", 80, {}}, // order of the buoys does not matter
                      RatioCase{"1000", "8990", "10000", 79.9, frontWarning(" 79")},
                      RatioCase{"1000", "9900", "10000", 89, {}},
                      RatioCase{"auto", "auto", "12000", 0, frontWarning(" 0")},
                      RatioCase{"500", "9000", "9600 twips", 8500.0 * 100 / 9600, {}}));

TEST_F(SolveGridTest, GridCheckWithoutAPictureWidthChangesNothing)
{
    fields.lower_left_x = QStringLiteral("500");
    fields.lower_right_x = QStringLiteral("900");
    calibration.frontRatio = 91;
    calibration.backRatio = 92;
    // Zero, empty and non-numeric widths each count as no picture width.
    for (const char* width : {"0", "", "none"}) {
        // Each width starts from an empty dialog list.
        dialogs.clear();
        calibration.pictureWidth = QString::fromLatin1(width);
        grid_check(context);
        ASSERT_EQ(dialogs.shown().size(), 1u) << width;
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Error Message"));
        EXPECT_EQ(dialogs.shown()[0].icon, Icon::Critical);
        // Both ratios keep their old values.
        EXPECT_EQ(calibration.frontRatio, 91);
        EXPECT_EQ(calibration.backRatio, 92);
    }
}

} // namespace
