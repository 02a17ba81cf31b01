/*
 * Checks the block that records a new set-up in the day's results file. A fixture fills the set-up
 * boxes and the calibration numbers, and each test runs AppendSetupReport or SetupReportLines
 * through one GridContext, then compares raw bytes or decoded lines. The three writer forms share
 * nineteen head lines and differ in the corner unit label and in how the check buoy is written.
 * The by-path form copies the check boxes' text, while the other two format the calibration
 * numbers. A fixed clock makes the first line predictable, and failures are checked for one
 * warning dialog and no file left behind.
 */
#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "common/clock.h"
#include "common/textfile.h"
#include "grid/calibrationstate.h"
#include "grid/gridcontext.h"
#include "grid/gridscreeneffects.h"
#include "grid/gridsetupfields.h"
#include "grid/setupreport.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A grid as the operator left it on the set-up screen, with a check buoy.
class SetupReportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CalibrationState calibration;
    ConfigState config;
    // Members initialise in declaration order, so dir already exists when its path is taken here.
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    GridSetupFields fields;
    ScriptedDialogs dialogs;
    GridScreenEffects screens;
    // Every expected block's first line carries this clock's time, written as month-day-year and
    // then the time.
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(14, 5, 9))};
    // Declared last because it holds references to every member above it.
    GridContext context{calibration, config, settings, fields, dialogs, screens, clock};

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so nothing is written outside the
        // temporary directory.
        ASSERT_TRUE(dir.isValid());
        // The results file starts absent and the first append creates it.
        config.resultsFilePath = dir.filePath(QStringLiteral("JumpMeasurementResults070326.txt"));

        // The boxes hold text as typed; "-.5" and "6600.5" below show that the report copies them
        // without reformatting.
        fields.ipt_file_description = QStringLiteral("C:\\Setups\\north.ipt");
        fields.ipt_file_description_2 = QStringLiteral("North tower, calm water");
        fields.upper_left_x = QStringLiteral("2000");
        fields.upper_left_y = QStringLiteral("2500");
        fields.upper_right_x = QStringLiteral("7500");
        fields.upper_right_y = QStringLiteral("2400");
        fields.lower_left_x = QStringLiteral("500");
        fields.lower_left_y = QStringLiteral("6500");
        fields.lower_right_x = QStringLiteral("9000");
        fields.lower_right_y = QStringLiteral("6600.5");
        fields.ul_survey_x = QStringLiteral("-25");
        fields.ul_survey_y = QStringLiteral("90");
        fields.ur_survey_x = QStringLiteral("25");
        fields.ur_survey_y = QStringLiteral("90.125");
        fields.ll_survey_x = QStringLiteral("-25");
        fields.ll_survey_y = QStringLiteral("30");
        fields.lr_survey_x = QStringLiteral("25");
        fields.lr_survey_y = QStringLiteral("30");
        fields.jump_x = QStringLiteral("0");
        fields.jump_y = QStringLiteral("-.5");
        // The box holds "-0.5" while calibration holds the number -0.5. The by-path form prints
        // the box text, and the other forms print the number as "-.5".
        fields.txtCheckX = QStringLiteral("-0.5");
        fields.txtCheckY = QStringLiteral("60.25");
        fields.txtCheckXpix = QStringLiteral("4665");
        fields.txtCheckYpix = QStringLiteral("4061");

        // Grid 2 appears as "Grid Number:  2 ". The check-buoy screen numbers match their boxes,
        // so only the writer decides which source shows.
        calibration.currentGrid = 2;
        calibration.checkScreenX = 4665;
        calibration.checkScreenY = 4061;
        calibration.checkSurveyX = -0.5;
        calibration.checkSurveyY = 60.25;
    }
};

// Lines 1..19, common to the three forms but for the corner labels.
QByteArray head(const char* unit)
{
    // The unit text goes into each of the four screen-corner lines. Every line ends in CR LF, and
    // the separator lines hold a single blank.
    const QByteArray u(unit);
    return "07-03-2026 14:05:09 New Set-up now in place\r\n"
           "C:\\Setups\\north.ipt\r\n"
           "North tower, calm water\r\n"
           "Grid Number:  2 \r\n"
           " \r\n"
           "Upper Left X,Y " + u + ": 2000  2500\r\n"
           "Upper Left X,Y Survey: -25  90\r\n"
           " \r\n"
           "Lower Left X,Y " + u + ": 500  6500\r\n"
           "Lower Left X,Y Survey: -25  30\r\n"
           " \r\n"
           "Upper Right X,Y " + u + ": 7500  2400\r\n"
           "Upper Right X,Y Survey: 25  90.125\r\n"
           " \r\n"
           "Lower Right X,Y " + u + ": 9000  6600.5\r\n"
           "Lower Right X,Y Survey: 25  30\r\n"
           " \r\n"
           "Jump X,Y Survey: 0  -.5\r\n"
           " \r\n";
}

// One writer case. The expected bytes are the whole file, since it starts empty.
struct FormCase {
    const char* name;
    SetupReportWriter writer;
    double checkScreenX; // live check buoy screen x
    QByteArray expected;
};

// Lets gtest name a failing case by its label instead of dumping the struct.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetupReportFormTest : public SetupReportTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(SetupReportFormTest, AppendsTheBlockByteForByte)
{
    // Set before the append so each case chooses between the check-buoy pair and the "No check
    // buoy" line; in the LoadGridFile form both 0 and -15 take the latter.
    calibration.checkScreenX = GetParam().checkScreenX;
    ASSERT_TRUE(AppendSetupReport(GetParam().writer, context));
    EXPECT_EQ(FileBytesOrEmpty(config.resultsFilePath), GetParam().expected);
    // A successful append raises no dialog.
    EXPECT_TRUE(dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SetupReportFormTest,
    ::testing::Values(
        // Numbers keep their own blanks and the two-blank separator stands
        // between them.
        FormCase{"SolveGrid", SetupReportWriter::SolveGrid, 4665,
                 head("Pixels") + "Check Buoy X,Y Pixels:  4665    4061 \r\n"
                                  "Check Buoy X,Y Survey: -.5    60.25 \r\n"
                                  " \r\n"},
        FormCase{"LoadGridFile", SetupReportWriter::LoadGridFile, 4665,
                 head("Twips") + "Check Buoy X,Y Twips:  4665    4061 \r\n"
                                 "Check Buoyt X,Y Survey: -.5    60.25 \r\n"
                                 " \r\n"},
        FormCase{"LoadGridFileWithoutCheckBuoy", SetupReportWriter::LoadGridFile, 0,
                 head("Twips") + "No check buoy for this set up\r\n"
                                 " \r\n"},
        FormCase{"LoadGridFileNegativeCheckBuoy", SetupReportWriter::LoadGridFile, -15,
                 head("Twips") + "No check buoy for this set up\r\n"
                                 " \r\n"},
        // The by-path form copies the boxes as they stand, typed "-0.5" too.
        FormCase{"LoadGridFileByPath", SetupReportWriter::LoadGridFileByPath, 4665,
                 head("Twips") + "Check Buoy X,Y Twips: 4665  4061\r\n"
                                 "Check Buoy X,Y Survey: -0.5  60.25\r\n"
                                 " \r\n"}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// Calibration numbers are formatted, not copied: 0.25 becomes ".25" and 1e16 becomes "1E+16". A
// positive number gets a leading blank, every number gets a trailing blank, and two blanks join
// the pair, so " .25 " + "  " + " 1E+16 " follows the colon. -1234.5 gets no leading blank.
TEST_F(SetupReportTest, SolveFormPrintsSmallAndLargeCheckNumbersInTheFileForm)
{
    calibration.currentGrid = 3;
    calibration.checkScreenX = 0.25;
    calibration.checkScreenY = 1e16;
    calibration.checkSurveyX = -1234.5;
    calibration.checkSurveyY = 0;
    const QStringList lines = SetupReportLines(SetupReportWriter::SolveGrid, context);
    // Nineteen head lines, two check-buoy lines and a closing blank make 22.
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[3], QStringLiteral("Grid Number:  3 "));
    EXPECT_EQ(lines[19], QStringLiteral("Check Buoy X,Y Pixels:  .25    1E+16 "));
    EXPECT_EQ(lines[20], QStringLiteral("Check Buoy X,Y Survey: -1234.5    0 "));
}

TEST_F(SetupReportTest, PlaceholdersAndEmptyBoxesAreWrittenAsTheyStand)
{
    // A default GridSetupFields holds the screen's placeholder texts, and the by-path form prints
    // them unchanged.
    const GridSetupFields untouched;
    fields = untouched;
    const QStringList lines = SetupReportLines(SetupReportWriter::LoadGridFileByPath, context);
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[1], QStringLiteral("No File"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[5], QStringLiteral("Upper Left X,Y Twips: auto  auto"));
    // The extra blank after the colon is the untouched upper-right X box's own leading blank, "
    // auto", placed before the two-blank separator.
    EXPECT_EQ(lines[11], QStringLiteral("Upper Right X,Y Twips:  auto  auto"));
    EXPECT_EQ(lines[12], QStringLiteral("Upper Right X,Y Survey: input  input"));
    EXPECT_EQ(lines[17], QStringLiteral("Jump X,Y Survey: jump x  jump y"));
    // Empty pixel boxes leave only the blank after the colon and the two-blank separator, three
    // blanks in all.
    EXPECT_EQ(lines[19], QStringLiteral("Check Buoy X,Y Twips:   "));
    EXPECT_EQ(lines[20], QStringLiteral("Check Buoy X,Y Survey: CheckX  CheckY"));
}

TEST_F(SetupReportTest, TheDayFileKeepsWhatItHadAndGrowsByEachReport)
{
    // Seeds the file with an earlier line to show that appending keeps what was there.
    QFile file(config.resultsFilePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Jump 1: 41.2\r\n");
    file.close();

    ASSERT_TRUE(AppendSetupReport(SetupReportWriter::SolveGrid, context));
    // The clock moves back, yet the second block still follows the first: blocks stand in the
    // order they were written, and each takes its own time from the clock.
    clock.set(QDateTime(QDate(2026, 7, 3), QTime(9, 0, 1)));
    ASSERT_TRUE(AppendSetupReport(SetupReportWriter::LoadGridFile, context));

    const QStringList lines = DecodeLines(FileBytesOrEmpty(config.resultsFilePath));
    // The seeded line plus two 22-line blocks.
    ASSERT_EQ(lines.size(), 1 + 22 + 22);
    EXPECT_EQ(lines[0], QStringLiteral("Jump 1: 41.2"));
    EXPECT_EQ(lines[1], QStringLiteral("07-03-2026 14:05:09 New Set-up now in place"));
    EXPECT_EQ(lines[23], QStringLiteral("07-03-2026 09:00:01 New Set-up now in place"));
}

TEST_F(SetupReportTest, MissingResultsDirectoryTellsTheOperatorAndWritesNothing)
{
    // A path into a subdirectory that does not exist, which the append does not create.
    config.resultsFilePath = dir.filePath(QStringLiteral("gone/JumpMeasurementResults070326.txt"));
    EXPECT_FALSE(AppendSetupReport(SetupReportWriter::SolveGrid, context));

    ASSERT_EQ(dialogs.shown().size(), 1u);
    const auto& box = dialogs.shown()[0];
    // Only the text up to and including the colon after the path is fixed, so only that prefix is
    // compared.
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Cannot write the set-up report to ") + config.resultsFilePath
                                    + QStringLiteral(": ")))
        << box.text.toStdString();
    EXPECT_EQ(box.title, QStringLiteral("Error Message"));
    EXPECT_EQ(box.icon, OperatorDialogs::Icon::Warning);
    // A failed append leaves no file behind.
    EXPECT_FALSE(QFile::exists(config.resultsFilePath));
}

TEST_F(SetupReportTest, NoResultsFileConfiguredIsAFailureNotACrash)
{
    // An empty path fails with one dialog instead of writing anywhere.
    config.resultsFilePath.clear();
    EXPECT_FALSE(AppendSetupReport(SetupReportWriter::LoadGridFile, context));
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST(SetupReportCornerLines, SolveFormUsesPixelsTheLoadFormsTwips)
{
    GridSetupFields fields;
    fields.lower_right_x = QStringLiteral("9000");
    fields.lower_right_y = QStringLiteral("6600");
    // The corner lines alone, without head or check buoy: four corners of three lines each, plus
    // the jump line and its blank, make 14, and index 9 is the lower-right screen line.
    const QStringList solve = SetupReportCornerLines(SetupReportWriter::SolveGrid, fields);
    const QStringList load = SetupReportCornerLines(SetupReportWriter::LoadGridFileByPath, fields);
    ASSERT_EQ(solve.size(), 14);
    ASSERT_EQ(load.size(), 14);
    EXPECT_EQ(solve[9], QStringLiteral("Lower Right X,Y Pixels: 9000  6600"));
    EXPECT_EQ(load[9], QStringLiteral("Lower Right X,Y Twips: 9000  6600"));
    // A negative number gets no leading blank: "-15" + " " + "  " + " 30.5 ".
    EXPECT_EQ(CheckBuoyPixelsLine(-15, 30.5), QStringLiteral("Check Buoy X,Y Pixels: -15    30.5 "));
}

} // namespace
