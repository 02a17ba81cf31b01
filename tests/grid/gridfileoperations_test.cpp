/*
 * Exercises the grid set-up file operations (saving, loading through dialogs, reloading from a
 * stored path, forgetting a grid's file, and reacting to box edits) against a real temporary
 * folder and settings file, with the operator's dialogs scripted and the screen effects recorded
 * as text. The fixture ties one CalibrationState, ConfigState, GridSetupFields, ScriptedDialogs,
 * RecordingScreens and FixedClock into a GridContext. Each test sets that shared state, queues
 * dialog answers in the order the operation will ask for them, calls one operation, and then
 * checks the boxes shown, the files and settings written, the grid records and the screen calls.
 * Failure paths take a state() snapshot before the call and compare it afterwards, so any partial
 * change shows up as a difference.
 */
#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "common/clock.h"
#include "common/numbertext.h"
#include "common/textfile.h"
#include "grid/calibrationstate.h"
#include "grid/gridcontext.h"
#include "grid/gridfile.h"
#include "grid/gridfileoperations.h"
#include "grid/gridscreeneffects.h"
#include "grid/gridsetupfields.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = ScriptedDialogs::Kind;
using Icon = OperatorDialogs::Icon;
using Buttons = OperatorDialogs::Buttons;
using Answer = OperatorDialogs::Answer;

// The save dialog must receive exactly this pipe-separated filter text. It names the parameter
// pattern in upper case while the load filter uses lower case, so the two strings are kept apart
// and each is compared as a whole.
const QString saveFilter
    = QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|Parameter Files (*.IPT)|*.IPT|");
// Load counterpart of saveFilter, checked against the open-file box in the first load test.
const QString loadFilter
    = QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|Parameter Files (*.ipt)|*.ipt|");
// Exact text of the critical box load_grid_file shows when the chosen set-up file has no
// check-buoy file beside it. The doubled spaces are part of the expected text and must stay for
// the comparison to match.
const QString oldFileMessage = QStringLiteral(
    "I cannot find a  check  buoy file for this setup.  That means you are inputting an old set-up "
    "file that does not have a check buoy.  To complete the set up correctly, you must have a check "
    "buoy input to the set up.");

// Records what the operations do to the screens, one line per call.
class RecordingScreens final : public GridScreenEffects {
public:
    // Each override appends one fixed phrase. The cancel and failure tests compare the whole list,
    // so order and count matter there; other tests only use contains or indexOf.
    QStringList calls;

    void setMainGridPicture(int grid, bool ready) override
    {
        // The ready flag becomes the word smiley or caution, which assertions search for as, for
        // example, "main picture 2 smiley".
        calls << QStringLiteral("main picture %1 %2").arg(grid).arg(ready ? "smiley" : "caution");
    }
    void setMainGridDescription(int grid, const QString& text) override
    {
        // The text is quoted so that an empty description still shows, as "main description 3 ''",
        // which the forget and edit tests expect.
        calls << QStringLiteral("main description %1 '%2'").arg(grid).arg(text);
    }
    void setSetupStatusPicture(bool ready) override
    {
        calls << (ready ? QStringLiteral("status ready") : QStringLiteral("status not ready"));
    }
    void setAccuracyControlsVisible(bool visible) override
    {
        calls << (visible ? QStringLiteral("accuracy shown") : QStringLiteral("accuracy hidden"));
    }
    // Both save and load record "clear grid lock" first. On a cancelled save or a rejected file it
    // is the only call recorded.
    void clearAccuracyIndicator() override { calls << QStringLiteral("clear accuracy indicator"); }
    void clearGridLock() override { calls << QStringLiteral("clear grid lock"); }
    void clearDrawing() override { calls << QStringLiteral("clear drawing"); }
    void setupFieldsChanged() override { calls << QStringLiteral("fields changed"); }
    void setMeasureGridDescription(const QString& text) override
    {
        calls << QStringLiteral("measure description '%1'").arg(text);
    }
};

// A grid whose front spans 81% of the default picture width, so the
// front-ratio check stays quiet.
GridFileContents towerGrid(double gridNumber = 1)
{
    // Each corner is {screenX, screenY, surveyX, surveyY}, the order state() prints them in and
    // the order placeLiveGrid types them into the boxes.
    GridFileContents g;
    g.description = QStringLiteral("Tower view, left bank");
    g.corners[slotIndex(CornerSlot::UpperRight)] = {9000, 1500, 20.5, 150};
    g.corners[slotIndex(CornerSlot::LowerRight)] = {10500, 6000, 15.25, 60};
    // The upper-left survey X of -20.5 is less than the upper-right 20.5. Following the
    // CalibrationState rule, this gives a surveyDirection of -1 once the grid is loaded.
    g.corners[slotIndex(CornerSlot::UpperLeft)] = {1500, 1200, -20.5, 150.75};
    g.corners[slotIndex(CornerSlot::LowerLeft)] = {750, 6600, -12.125, 60};
    // Eight coefficients, each written on its own line. Saving formats 0.0021 as " .0021 " and
    // 1.2e-6 as " 1.2E-06 ", so the expected bytes in the save test test both the plain and the
    // exponent form.
    g.coefficients = {-12.5, 0.0021, 0.0003, 1.2e-6, 3.4e-5, 80, 0.0002, -0.0095};
    g.jumpX = 0.5;
    g.jumpY = -3;
    // The grid number the file carries on its last line. A load into a different slot keeps this
    // number as written rather than the slot's number.
    g.gridNumber = gridNumber;
    return g;
}

class GridFileOperations : public testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT inside SetUp ends the test before any operation runs if the temporary folder
        // or its subfolder cannot be made.
        ASSERT_TRUE(m_dir.isValid());
        // Set-up files go in their own subfolder so that setupDirEntries lists only what a save
        // wrote, not settings.ini.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("setup")));
        m_setupDir = m_dir.filePath(QStringLiteral("setup"));
        // The settings file lives inside the temporary folder, so keys written by one test are
        // gone for the next, and unwritten keys read back as an empty string.
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        config.setupFilesDirectory = m_setupDir;
        // The results report goes into the temporary folder. Tests check that a successful load
        // writes it and that a save or a cancelled load does not create it.
        config.resultsFilePath = m_dir.filePath(QStringLiteral("JumpMeasurementResults070326.txt"));
        // Three grids by default. Tests lower this to change how many grid-number boxes an
        // operation asks, or whether it asks at all.
        config.gridCount = 3;
        // The context is built once from the fixture's members. Tests then change those members
        // (the grid count, the set-up folder, or even reassign calibration and fields), and the
        // operations are expected to see the new values.
        m_context = std::make_unique<GridContext>(
            GridContext{calibration, config, *m_settings, fields, dialogs, screens, clock});
    }

    GridContext& context() { return *m_context; }
    SettingsStore& settings() { return *m_settings; }
    // The name may contain a subfolder that does not exist, which is how one test makes writing
    // fail after every dialog has been answered.
    QString setupPath(const QString& name) const { return QDir(m_setupDir).filePath(name); }

    // Writes a set-up file and, unless checkBytes is empty, its check-buoy file.
    QString writeFiles(const QString& name, const GridFileContents& g, const QByteArray& checkBytes)
    {
        const QString path = setupPath(name);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a helper that returns a
        // value; a failed write is reported and the test goes on.
        EXPECT_TRUE(writeGridFile(path, g));
        // An empty checkBytes leaves no check-buoy file, which is how tests build an old set-up
        // file. Any other bytes are written to the path CheckBuoyFilePath gives, the set-up path
        // with ".cb" appended.
        if (!checkBytes.isEmpty()) {
            EXPECT_TRUE(ReplaceFile(CheckBuoyFilePath(path), checkBytes));
        }
        return path;
    }

    // Puts a set-up on the screen as the operator would have it before a save.
    void placeLiveGrid()
    {
        // The live calibration and the boxes are filled from the same towerGrid values, so a save
        // writes exactly those numbers and a later load compares equal to towerGrid().
        const GridFileContents g = towerGrid();
        calibration.liveCorners = g.corners;
        calibration.coefficients = g.coefficients;
        calibration.jumpX = g.jumpX;
        calibration.jumpY = g.jumpY;
        // The check buoy sits at screen 5250,3000 with survey 1.5,102.25. The saved check-buoy
        // file carries these as its four lines.
        calibration.checkScreenX = 5250;
        calibration.checkScreenY = 3000;
        calibration.checkSurveyX = 1.5;
        calibration.checkSurveyY = 102.25;
        fields.upper_right_x = QStringLiteral("9000");
        fields.upper_right_y = QStringLiteral("1500");
        fields.lower_right_x = QStringLiteral("10500");
        fields.lower_right_y = QStringLiteral("6000");
        fields.upper_left_x = QStringLiteral("1500");
        fields.upper_left_y = QStringLiteral("1200");
        fields.lower_left_x = QStringLiteral("750");
        fields.lower_left_y = QStringLiteral("6600");
        fields.ur_survey_x = QStringLiteral("20.5");
        fields.ur_survey_y = QStringLiteral("150");
        fields.lr_survey_x = QStringLiteral("15.25");
        fields.lr_survey_y = QStringLiteral("60");
        fields.ul_survey_x = QStringLiteral("-20.5");
        fields.ul_survey_y = QStringLiteral("150.75");
        fields.ll_survey_x = QStringLiteral("-12.125");
        fields.ll_survey_y = QStringLiteral("60");
        // Typed without a leading zero, as an operator might type it. The live jumpX is set to the
        // same 0.5 separately, because filling a box here does not run grid_input_edited.
        fields.jump_x = QStringLiteral(".5");
        fields.jump_y = QStringLiteral("-3");
        // Typed as "1.50" while the live value is 1.5. The save test expects "1.50" as the third
        // line of the check-buoy file, and after a load the box reads " 1.5".
        fields.txtCheckX = QStringLiteral("1.50");
        fields.txtCheckY = QStringLiteral("102.25");
        fields.txtCheckXpix = QStringLiteral("5250");
        fields.txtCheckYpix = QStringLiteral("3000");
    }

    // Everything a grid operation could change, as comparable text.
    QStringList state()
    {
        QStringList s;
        // Seventeen significant digits let any change in a double's value show as a change in
        // text, so equal snapshots mean equal numbers.
        const auto n = [](double v) { return QString::number(v, 'g', 17); };
        const auto corner = [&](const GridCorner& c) {
            return QStringLiteral(" (%1 %2 %3 %4)").arg(n(c.screenX), n(c.screenY), n(c.surveyX), n(c.surveyY));
        };
        // All three grid slots are printed whatever gridCount is, so slots beyond the configured
        // count must also come through an operation unchanged.
        for (int g = 1; g <= 3; ++g) {
            const GridRecord& r = calibration.grid(g);
            QString line = QStringLiteral("grid %1:").arg(g);
            for (const GridCorner& c : r.corners)
                line += corner(c);
            for (double c : r.coefficients)
                line += QLatin1Char(' ') + n(c);
            line += QStringLiteral(" jump %1 %2 res %3 %4 n %5 check %6 %7 %8 %9")
                        .arg(n(r.jumpX), n(r.jumpY), n(r.reservedA), n(r.reservedB), n(r.gridNumber),
                             n(r.checkScreenX), n(r.checkScreenY), n(r.checkSurveyX), n(r.checkSurveyY));
            // Readiness is read through isReady, so a cleared or set ready flag counts as a change
            // just as a changed field does.
            line += QStringLiteral(" path '%1' desc '%2' ready %3")
                        .arg(r.setupFilePath, r.description)
                        .arg(calibration.isReady(g));
            s << line;
            // Each grid's stored file setting is part of the snapshot, so a failed operation that
            // cleared or rewrote a setting is caught.
            s << QStringLiteral("setting grid%1File '%2'")
                     .arg(g)
                     .arg(settings().ReadSetting(QStringLiteral("grid%1File").arg(g)));
        }
        QString live = QStringLiteral("live:");
        for (const GridCorner& c : calibration.liveCorners)
            live += corner(c);
        for (double c : calibration.coefficients)
            live += QLatin1Char(' ') + n(c);
        // Besides the live numbers, the snapshot records the current grid, the all-grids-ready
        // flag and the survey direction, which a load would change.
        live += QStringLiteral(" jump %1 %2 check %3 %4 %5 %6 current %7 all %8 direction %9")
                    .arg(n(calibration.jumpX), n(calibration.jumpY), n(calibration.checkScreenX),
                         n(calibration.checkScreenY), n(calibration.checkSurveyX),
                         n(calibration.checkSurveyY))
                    .arg(calibration.currentGrid)
                    .arg(calibration.allGridsReady)
                    .arg(calibration.surveyDirection);
        s << live;
        // Every named box goes into the snapshot through its field pointer, so an operation that
        // touched any box text is caught.
        for (const QString& name : GridSetupFields::fieldNames())
            s << name + QStringLiteral(" = '") + *fields.field(name) + QLatin1Char('\'');
        // Only whether the report exists is recorded, which is enough to catch an operation that
        // started a report before failing.
        s << QStringLiteral("results file exists %1").arg(QFile::exists(config.resultsFilePath));
        return s;
    }

    QStringList resultsLines() const
    {
        // A missing results file gives an empty list instead of an error, so tests can assert on
        // its size.
        auto lines = ReadLines(config.resultsFilePath);
        return lines ? *lines : QStringList();
    }

    QStringList setupDirEntries() const
    {
        // File names only, without dot entries. Used to show that a failed save left no extra file
        // in the set-up folder.
        return QDir(m_setupDir).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    CalibrationState calibration;
    ConfigState config;
    GridSetupFields fields;
    ScriptedDialogs dialogs;
    RecordingScreens screens;
    // A fixed clock makes the time-stamp line at the head of the report predictable.
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(14, 5, 9))};

private:
    QTemporaryDir m_dir;
    QString m_setupDir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<GridContext> m_context;
};

// ---------------------------------------------------------------- save

TEST_F(GridFileOperations, SaveWritesBothFilesThenTheSettingTheRecordAndTheBoxes)
{
    // The boxes are filled as the operator would have them, so the save has non-zero numbers to
    // write.
    placeLiveGrid();
    // Both the button text and the current grid name grid 2. The confirmation box therefore reads
    // "Save Grid 2", and the Yes answer skips the grid-number question.
    fields.grid_select = QStringLiteral("Grid 2");
    calibration.currentGrid = 2;
    const QString path = setupPath(QStringLiteral("tower.ipt"));
    // The answers are queued in the order save_grid_file asks: the file name, then the
    // description, then the confirmation.
    dialogs.chooseFile(path).type(QStringLiteral("Tower view, left bank")).answer(Answer::Yes);

    ASSERT_TRUE(save_grid_file(context()));

    const auto& shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, Kind::SaveFile);
    EXPECT_EQ(shown[0].text, saveFilter);
    EXPECT_EQ(shown[0].initial, config.setupFilesDirectory);
    // Of the three filter pairs, counting from one, 3 selects the parameter-file pattern.
    EXPECT_EQ(shown[0].selectedFilter, 3);
    EXPECT_EQ(shown[1].kind, Kind::Input);
    EXPECT_EQ(shown[1].text, QStringLiteral("Enter descriptive line about grid"));
    EXPECT_EQ(shown[1].title, QStringLiteral("Grid Description"));
    EXPECT_EQ(shown[2].kind, Kind::Message);
    EXPECT_EQ(shown[2].text, QStringLiteral("Save Grid 2"));
    EXPECT_EQ(shown[2].title, QStringLiteral("Current Grid"));
    EXPECT_EQ(shown[2].buttons, Buttons::YesNo);

    // Nineteen lines, each ending in CRLF: a header with the Latin-1 path, the description, four
    // corner lines (upper right, lower right, upper left, lower left), eight coefficient lines,
    // jumpX and jumpY, the two reserved values 10 and 2, and finally the grid number. That makes
    // 16+8+2+2+1 = 29 numbers. Non-negative numbers carry a leading space and negative ones a bare
    // minus sign.
    QByteArray expected = "Initialization Points for file: " + path.toLatin1()
        + "\r\n"
          "Tower view, left bank\r\n"
          " 9000 , 1500 , 20.5 , 150 \r\n"
          " 10500 , 6000 , 15.25 , 60 \r\n"
          " 1500 , 1200 ,-20.5 , 150.75 \r\n"
          " 750 , 6600 ,-12.125 , 60 \r\n"
          "-12.5 \r\n .0021 \r\n .0003 \r\n 1.2E-06 \r\n 3.4E-05 \r\n 80 \r\n .0002 \r\n-.0095 \r\n"
          " .5 \r\n-3 \r\n 10 \r\n 2 \r\n 2 \r\n";
    EXPECT_EQ(ReadWholeFile(path).value_or(QByteArray()), expected);
    // Screen X and Y are written with their leading spaces, while the survey values are written as
    // the boxes show them, "1.50" included.
    EXPECT_EQ(ReadWholeFile(path + QStringLiteral(".cb")).value_or(QByteArray()),
              QByteArray(" 5250 \r\n 3000 \r\n1.50\r\n102.25\r\n"));

    // The setting goes under the grid that was confirmed, grid2File, not under grid 1.
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid2File")), path);
    const GridRecord& r = calibration.grid(2);
    EXPECT_EQ(r.corners, towerGrid().corners);
    EXPECT_EQ(r.coefficients, towerGrid().coefficients);
    EXPECT_EQ(r.jumpX, 0.5);
    EXPECT_EQ(r.jumpY, -3);
    EXPECT_EQ(r.reservedA, 10);
    EXPECT_EQ(r.reservedB, 2);
    EXPECT_EQ(r.gridNumber, 2);
    EXPECT_EQ(r.checkScreenX, 5250);
    EXPECT_EQ(r.checkScreenY, 3000);
    EXPECT_EQ(r.checkSurveyX, 1.5);
    EXPECT_EQ(r.checkSurveyY, 102.25);
    EXPECT_EQ(r.setupFilePath, path);
    EXPECT_EQ(r.description, QStringLiteral("Tower view, left bank"));
    // After saving, the two description boxes show the chosen path and the typed description.
    EXPECT_EQ(fields.ipt_file_description, path);
    EXPECT_EQ(fields.ipt_file_description_2, QStringLiteral("Tower view, left bank"));
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("measure description 'Tower view, left bank'")));
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("main description 2 'Tower view, left bank'")));
    // The grid lock is cleared before anything else reaches the screens.
    EXPECT_EQ(screens.calls.front(), QStringLiteral("clear grid lock"));

    // Saving neither solves nor validates.
    EXPECT_FALSE(calibration.isReady(2));
    // Saving does not mark all grids ready.
    EXPECT_FALSE(calibration.allGridsReady);
    // Saving writes no results report.
    EXPECT_FALSE(QFile::exists(config.resultsFilePath));
}

TEST_F(GridFileOperations, SaveOfAGridNeverSolvedWritesZerosWithoutComplaint)
{
    // With one grid configured, the save still asks its three boxes. The confirmation reads "Save
    // Grid 1" and is answered Yes.
    config.gridCount = 1;
    const QString path = setupPath(QStringLiteral("blank.ipt"));
    // An empty description that is typed, rather than cancelled, is accepted and saved as an empty
    // second line.
    dialogs.chooseFile(path).type(QString()).answer(Answer::Yes);
    ASSERT_TRUE(save_grid_file(context()));
    EXPECT_EQ(dialogs.shown().size(), 3u);

    // The file is read back through the production reader, so this checks that a zero-filled file
    // is still valid input.
    const auto read = readGridFile(path);
    ASSERT_TRUE(read) << read.error().message().toStdString();
    EXPECT_EQ(read->description, QString());
    // A calibration that was never solved writes the default coefficients, all zeros.
    EXPECT_EQ(read->coefficients, Coefficients{});
    EXPECT_EQ(read->gridNumber, 1);
    // The placeholders "CheckX"/"CheckY" are written as the numbers they read as.
    EXPECT_EQ(ReadWholeFile(path + QStringLiteral(".cb")).value_or(QByteArray()),
              QByteArray(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n"));
}

TEST_F(GridFileOperations, SaveAsksTheGridNumberUntilItNamesAConfiguredGrid)
{
    placeLiveGrid();
    config.gridCount = 3;
    const QString path = setupPath(QStringLiteral("g3.ipt"));
    // After No to "Save Grid 1", the grid number is asked until it is valid. "0" and "4" are
    // outside 1..3, "abc" is not a number, "2.5" is not whole, and " 3" with a leading space is
    // accepted, so the question appears five times.
    dialogs.chooseFile(path)
        .type(QStringLiteral("far camera"))
        .answer(Answer::No)
        .type(QStringLiteral("0"))
        .type(QStringLiteral("4"))
        .type(QStringLiteral("abc"))
        .type(QStringLiteral("2.5"))
        .type(QStringLiteral(" 3"));
    ASSERT_TRUE(save_grid_file(context()));

    const QString which = QStringLiteral("What grid are you saving?");
    EXPECT_EQ(dialogs.texts(), (QStringList{saveFilter, QStringLiteral("Enter descriptive line about grid"),
                                            QStringLiteral("Save Grid 1"), which, which, which, which, which}));
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("Grid Number"));
    // The accepted number becomes the current grid as well as the slot the file is stored under.
    EXPECT_EQ(calibration.currentGrid, 3);
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid3File")), path);
    // Only the chosen grid's setting is written; grid1File stays empty.
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid1File")), QString());
    EXPECT_EQ(calibration.grid(3).gridNumber, 3);
    // The number typed, not the one the live state held, goes into the file's last line.
    EXPECT_EQ(readGridFile(path).value().gridNumber, 3);
}

TEST_F(GridFileOperations, SaveAcceptsOnlyGridsUpToTheConfiguredCount)
{
    placeLiveGrid();
    // With two grids configured, "3" is refused and "2" is taken. That is five boxes: file,
    // description, confirmation, and two grid-number questions.
    config.gridCount = 2;
    dialogs.chooseFile(setupPath(QStringLiteral("g.ipt")))
        .type(QStringLiteral("d"))
        .answer(Answer::No)
        .type(QStringLiteral("3"))
        .type(QStringLiteral("2"));
    ASSERT_TRUE(save_grid_file(context()));
    EXPECT_EQ(dialogs.shown().size(), 5u);
    EXPECT_EQ(calibration.currentGrid, 2);
}

// One way of cancelling a save. The script queues answers up to the cancel, and boxesShown is how
// many boxes must appear by then.
struct SaveCancelCase {
    const char* name;
    void (*script)(ScriptedDialogs&, const QString& path);
    int boxesShown;
};

class SaveCancel : public GridFileOperations, public testing::WithParamInterface<SaveCancelCase> {};

TEST_P(SaveCancel, WritesNothing)
{
    placeLiveGrid();
    // A setting written beforehand lets the snapshot reveal a cancelled save that cleared or
    // replaced it.
    settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/old/grid1.ipt"));
    const QStringList before = state();
    GetParam().script(dialogs, setupPath(QStringLiteral("g.ipt")));

    EXPECT_FALSE(save_grid_file(context()));
    EXPECT_EQ(int(dialogs.shown().size()), GetParam().boxesShown);
    // Every queued answer must be used, which shows the operation reached the scripted cancel and
    // did not stop earlier.
    EXPECT_TRUE(dialogs.allAnswersUsed());
    // No set-up or check-buoy file may appear in the folder after a cancel.
    EXPECT_TRUE(setupDirEntries().isEmpty());
    EXPECT_EQ(state(), before);
    // The grid lock is cleared even when the very first dialog is cancelled, and nothing else
    // reaches the screens.
    EXPECT_EQ(screens.calls, QStringList{QStringLiteral("clear grid lock")});
}

// Cancel cases: an empty path from the file dialog (one box), a cancelled description (two boxes),
// and a cancel at the grid-number box after "9" was refused (file, description, confirmation and
// two grid-number boxes, five in all).
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCancel,
    testing::Values(
        SaveCancelCase{"FileDialog", [](ScriptedDialogs& d, const QString&) { d.chooseFile(QString()); }, 1},
        SaveCancelCase{"Description",
                       [](ScriptedDialogs& d, const QString& p) { d.chooseFile(p).cancelInput(); }, 2},
        SaveCancelCase{"GridNumber",
                       [](ScriptedDialogs& d, const QString& p) {
                           // No to the confirmation leads to the grid-number question.
                           d.chooseFile(p).type(QStringLiteral("x")).answer(Answer::No);
                           // "9" is above the three configured grids and is asked again; the
                           // second answer cancels.
                           d.type(QStringLiteral("9")).cancelInput();
                       },
                       5}),
    [](const testing::TestParamInfo<SaveCancelCase>& info) { return std::string(info.param.name); });

TEST_F(GridFileOperations, SaveToAMissingSetupDirectoryStopsBeforeTheDialog)
{
    // A folder that does not exist makes the save stop at a warning before any file dialog opens.
    config.setupFilesDirectory = setupPath(QStringLiteral("gone"));
    const QStringList before = state();
    EXPECT_FALSE(save_grid_file(context()));
    // Exactly one box: the warning, with no file dialog after it.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Invalid path, change in configuration screen"));
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Warning);
    // The snapshot shows that nothing changed.
    EXPECT_EQ(state(), before);

    // An empty folder setting is refused with the same message.
    config.setupFilesDirectory.clear();
    dialogs.clear();
    EXPECT_FALSE(save_grid_file(context()));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Invalid path, change in configuration screen")});
}

TEST_F(GridFileOperations, SaveThatCannotWriteTellsTheOperatorAndChangesNoSetting)
{
    placeLiveGrid();
    settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/old/grid1.ipt"));
    const QStringList before = state();
    // The subfolder does not exist, so writing fails only after all three dialogs have been
    // answered.
    const QString path = setupPath(QStringLiteral("no such folder/g.ipt"));
    dialogs.chooseFile(path).type(QStringLiteral("d")).answer(Answer::Yes);

    EXPECT_FALSE(save_grid_file(context()));
    ASSERT_EQ(dialogs.shown().size(), 4u);
    const auto& error = dialogs.shown()[3];
    // Only the prefix is compared; the reason after the colon is left unchecked.
    EXPECT_TRUE(error.text.startsWith(QStringLiteral("Cannot write the set-up file ") + path
                                      + QStringLiteral(": ")))
        << error.text.toStdString();
    EXPECT_EQ(error.title, QStringLiteral("Error Message"));
    EXPECT_EQ(error.icon, Icon::Warning);
    // Neither the grid record nor the grid1File setting nor any box changes when the write fails.
    EXPECT_EQ(state(), before);
}

TEST_F(GridFileOperations, SaveWhoseCheckBuoyFileCannotBeWrittenKeepsTheSetupFileAsItWas)
{
    placeLiveGrid();
    // An earlier set-up with a different description already sits at the chosen path, with no
    // check-buoy file.
    GridFileContents old = towerGrid();
    old.description = QStringLiteral("last week's set-up");
    const QString path = writeFiles(QStringLiteral("tower.ipt"), old, {});
    const QByteArray oldBytes = ReadWholeFile(path).value_or(QByteArray());
    // A folder placed at the check-buoy path makes that file impossible to write.
    ASSERT_TRUE(QDir().mkdir(CheckBuoyFilePath(path)));
    settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/old/grid1.ipt"));
    const QStringList before = state();
    dialogs.chooseFile(path).type(QStringLiteral("new set-up")).answer(Answer::Yes);

    EXPECT_FALSE(save_grid_file(context()));
    ASSERT_EQ(dialogs.shown().size(), 4u);
    // The message names the check-buoy path and says that the grid was not saved.
    EXPECT_EQ(dialogs.shown()[3].text, QStringLiteral("Cannot write the check buoy file ") + CheckBuoyFilePath(path)
                                           + QStringLiteral(": it is a folder. The grid was not saved."));
    EXPECT_EQ(dialogs.shown()[3].icon, Icon::Warning);
    // The set-up file keeps its earlier bytes.
    EXPECT_EQ(ReadWholeFile(path).value_or(QByteArray()), oldBytes);
    // The folder holds only the earlier set-up file afterwards.
    EXPECT_EQ(setupDirEntries(), QStringList{QStringLiteral("tower.ipt")});
    // The snapshot shows the record, the settings and the boxes as they were before the save.
    EXPECT_EQ(state(), before);
}

TEST_F(GridFileOperations, AFileNameOutsideLatin1IsUsedAsChosenNotAsLineOneShowsIt)
{
    placeLiveGrid();
    // The name has one Latin-1 letter and three characters outside Latin-1.
    const QString path = setupPath(QString::fromUtf8("Trib\u00fcne \u041e\u0441\u0442.ipt"));
    dialogs.chooseFile(path).type(QStringLiteral("east tower")).answer(Answer::Yes);
    ASSERT_TRUE(save_grid_file(context()));
    // Line one holds path.toLatin1(), in which the characters outside Latin-1 become '?', while
    // the file itself is created under the full name.
    EXPECT_TRUE(ReadWholeFile(path).value_or(QByteArray()).startsWith(
        "Initialization Points for file: " + path.toLatin1() + "\r\n"));
    // Confirms the header really differs from the real name, so the load below must open the file
    // by its real path and not by what line one shows.
    EXPECT_TRUE(path.toLatin1().contains("Trib\xfcne ???.ipt"));

    // Set as during the start-up reload, the setting every by-path load in these tests uses.
    config.reportInProgress = true;
    // Loading by the full name works, and the record, the box and the setting all keep that full
    // name.
    ASSERT_TRUE(load_grid_file_by_path(context(), path, 2));
    EXPECT_EQ(calibration.grid(2).setupFilePath, path);
    EXPECT_EQ(fields.ipt_file_description, path);
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid2File")), path);
}

// ---------------------------------------------------------------- load

TEST_F(GridFileOperations, LoadingGridTwoFromAFileThatSaysThreeFillsGridTwo)
{
    // Three grids configured, so load asks which grid before opening the file.
    config.gridCount = 3;
    // Grid 1 is ready and grid 3 is not, so allGridsReady must stay false after grid 2 loads.
    calibration.setReady(1, true);
    // The file's own grid number is 3, which lets the test tell apart the slot loaded and the
    // number carried.
    const QString path = writeFiles(QStringLiteral("tower.ipt"), towerGrid(3),
                                    " 5250 \r\n 3000 \r\n1.50\r\n102.25\r\n");
    // A copy of grid 3 taken now shows later that loading into slot 2 left slot 3 untouched.
    const GridRecord gridThree = calibration.grid(3);
    // Load asks the grid before the file, the reverse of save: No to "Load Grid 1", then "2", then
    // the file.
    dialogs.answer(Answer::No).type(QStringLiteral("2")).chooseFile(path);

    ASSERT_TRUE(load_grid_file(context()));

    const auto& shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Load Grid 1"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Current Grid"));
    EXPECT_EQ(shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(shown[1].text, QStringLiteral("What grid are you loading?"));
    EXPECT_EQ(shown[1].title, QStringLiteral("Grid Number"));
    EXPECT_EQ(shown[2].kind, Kind::OpenFile);
    EXPECT_EQ(shown[2].text, loadFilter);
    EXPECT_EQ(shown[2].selectedFilter, 3);

    const GridRecord& r = calibration.grid(2);
    EXPECT_EQ(r.corners, towerGrid().corners);
    EXPECT_EQ(r.coefficients, towerGrid().coefficients);
    EXPECT_EQ(r.gridNumber, 3); // carried as written
    EXPECT_EQ(r.checkScreenX, 5250);
    EXPECT_EQ(r.checkSurveyY, 102.25);
    EXPECT_EQ(r.setupFilePath, path);
    EXPECT_EQ(r.description, QStringLiteral("Tower view, left bank"));
    EXPECT_EQ(calibration.grid(3), gridThree);
    EXPECT_EQ(calibration.currentGrid, 2);
    EXPECT_EQ(calibration.liveCorners, towerGrid().corners);
    EXPECT_EQ(calibration.coefficients, towerGrid().coefficients);
    EXPECT_EQ(calibration.jumpX, 0.5);
    EXPECT_EQ(calibration.checkScreenY, 3000);
    EXPECT_EQ(calibration.checkSurveyX, 1.5);
    EXPECT_EQ(calibration.surveyDirection, -1); // upper right X 20.5 is not less than upper left -20.5

    // Loaded numbers fill the boxes in the file's format: " 9000" has a leading space and "-20.5"
    // does not.
    EXPECT_EQ(fields.upper_right_x, QStringLiteral(" 9000"));
    EXPECT_EQ(fields.lower_left_y, QStringLiteral(" 6600"));
    EXPECT_EQ(fields.ul_survey_x, QStringLiteral("-20.5"));
    EXPECT_EQ(fields.ll_survey_x, QStringLiteral("-12.125"));
    EXPECT_EQ(fields.jump_x, QStringLiteral(" .5"));
    EXPECT_EQ(fields.jump_y, QStringLiteral("-3"));
    // The box shows the number re-formatted as " 1.5", not the "1.50" text in the file.
    EXPECT_EQ(fields.txtCheckX, QStringLiteral(" 1.5"));
    EXPECT_EQ(fields.txtCheckY, QStringLiteral(" 102.25"));
    EXPECT_EQ(fields.txtCheckXpix, QStringLiteral(" 5250"));
    EXPECT_EQ(fields.txtCheckYpix, QStringLiteral(" 3000"));
    EXPECT_EQ(fields.ipt_file_description, path);
    EXPECT_EQ(fields.ipt_file_description_2, QStringLiteral("Tower view, left bank"));
    // The grid button now names the loaded slot.
    EXPECT_EQ(fields.grid_select, QStringLiteral("Grid 2"));

    // The grid is ready because its check-buoy file exists and has a non-zero screen X.
    EXPECT_TRUE(calibration.isReady(2));
    EXPECT_FALSE(calibration.allGridsReady); // grid 3 is not ready
    // The setting is written under the slot loaded, not under grid 1 or under the file's own
    // number.
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid2File")), path);
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid1File")), QString());
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("status ready")));
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("main picture 2 smiley")));
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("main description 2 'Tower view, left bank'")));
    EXPECT_FALSE(screens.calls.contains(QStringLiteral("main picture 2 caution")));

    const QStringList report = resultsLines();
    ASSERT_GE(report.size(), 4);
    // The first report line is the fixed clock's time stamp followed by the set-up notice.
    EXPECT_EQ(report[0], QStringLiteral("07-03-2026 14:05:09 New Set-up now in place"));
    EXPECT_EQ(report[1], path);
    // The report shows the slot, 2, while the record keeps the file's 3.
    EXPECT_EQ(report[3], QStringLiteral("Grid Number:  2 "));
    EXPECT_TRUE(report.contains(QStringLiteral("Upper Left X,Y Twips:  1500   1200")));
}

TEST_F(GridFileOperations, LoadingTheLastMissingGridMakesAllGridsReady)
{
    config.gridCount = 2;
    // Grid 1 is already ready, so loading grid 2 as the last of two makes every grid ready.
    calibration.setReady(1, true);
    const QString path = writeFiles(QStringLiteral("g2.ipt"), towerGrid(2), " 5250 \r\n 3000 \r\n1\r\n2\r\n");
    dialogs.answer(Answer::No).type(QStringLiteral("2")).chooseFile(path);
    ASSERT_TRUE(load_grid_file(context()));
    EXPECT_TRUE(calibration.allGridsReady);
}

TEST_F(GridFileOperations, WithOneGridLoadNeverAsksWhichGrid)
{
    // With one grid there is no confirmation and no grid-number box; the open-file dialog is the
    // only box.
    config.gridCount = 1;
    const QString path = writeFiles(QStringLiteral("g.ipt"), towerGrid(), " 5250 \r\n 3000 \r\n1\r\n2\r\n");
    dialogs.chooseFile(path);
    ASSERT_TRUE(load_grid_file(context()));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, Kind::OpenFile);
    EXPECT_TRUE(calibration.isReady(1));
    EXPECT_TRUE(calibration.allGridsReady);
}

TEST_F(GridFileOperations, LoadAsksTheGridNumberAgainOnZeroFourAndLetters)
{
    config.gridCount = 3;
    const QString path = writeFiles(QStringLiteral("g.ipt"), towerGrid(), " 5250 \r\n 3000 \r\n1\r\n2\r\n");
    // "0", "4" and "abc" are each refused, then "3" is taken: one confirmation, four grid-number
    // boxes and the file dialog, six boxes in all.
    dialogs.answer(Answer::No)
        .type(QStringLiteral("0"))
        .type(QStringLiteral("4"))
        .type(QStringLiteral("abc"))
        .type(QStringLiteral("3"))
        .chooseFile(path);
    ASSERT_TRUE(load_grid_file(context()));
    EXPECT_EQ(dialogs.shown().size(), 6u);
    EXPECT_TRUE(calibration.isReady(3));
    EXPECT_EQ(calibration.currentGrid, 3);
}

TEST_F(GridFileOperations, ACheckBuoyAtScreenXZeroLoadsButTheGridIsNotReady)
{
    config.gridCount = 1;
    // The setting and ready flags are set beforehand so the test can see the load clear them.
    settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/old/grid1.ipt"));
    calibration.setReady(1, true);
    calibration.allGridsReady = true;
    // A check-buoy file whose screen X is 0 is loaded, but the grid is not marked ready.
    const QString path = writeFiles(QStringLiteral("g.ipt"), towerGrid(), " 0 \r\n 3000 \r\n1\r\n2\r\n");
    dialogs.chooseFile(path);

    // The load returns false even though the grid data was filled in.
    EXPECT_FALSE(load_grid_file(context()));
    EXPECT_EQ(dialogs.shown().size(), 1u); // no message: the file has a check-buoy file
    EXPECT_EQ(calibration.grid(1).corners, towerGrid().corners);
    EXPECT_EQ(fields.txtCheckXpix, QStringLiteral(" 0"));
    EXPECT_FALSE(calibration.isReady(1));
    EXPECT_FALSE(calibration.allGridsReady);
    // A grid that is not ready has its stored file setting cleared.
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid1File")), QString());
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("status not ready")));
    // The accuracy controls are hidden for a grid that is not ready.
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("accuracy hidden")));
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("main picture 1 caution")));
    EXPECT_FALSE(screens.calls.contains(QStringLiteral("status ready")));

    const QStringList report = resultsLines();
    ASSERT_GE(report.size(), 2);
    // The report says there is no check buoy on its second-to-last line.
    EXPECT_EQ(report[report.size() - 2], QStringLiteral("No check buoy for this set up"));
}

TEST_F(GridFileOperations, AnOldFileWithoutCheckBuoyIsLoadedButMustBeSetUpAgain)
{
    config.gridCount = 1;
    settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/old/grid1.ipt"));
    // Check values left over from an earlier set-up let the test see them reset to 0.
    calibration.grid(1).checkScreenX = 4000; // from an earlier set-up
    calibration.checkScreenX = 4000;
    // No check-buoy file is written, so this behaves as an old set-up file.
    const QString path = writeFiles(QStringLiteral("old.ipt"), towerGrid(), QByteArray());
    dialogs.chooseFile(path);

    EXPECT_FALSE(load_grid_file(context()));
    // The file dialog and then the critical message about the missing check buoy.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, oldFileMessage);
    EXPECT_EQ(dialogs.shown()[1].icon, Icon::Critical);
    EXPECT_EQ(calibration.checkScreenX, 0);
    EXPECT_EQ(calibration.grid(1).checkScreenX, 0);
    // The survey check boxes are emptied and the pixel boxes show "auto".
    EXPECT_EQ(fields.txtCheckX, QString());
    EXPECT_EQ(fields.txtCheckY, QString());
    EXPECT_EQ(fields.txtCheckXpix, QStringLiteral("auto"));
    EXPECT_EQ(fields.txtCheckYpix, QStringLiteral("auto"));
    // The grid's coefficients are loaded even though the grid cannot be ready.
    EXPECT_EQ(calibration.grid(1).coefficients, towerGrid().coefficients);
    EXPECT_FALSE(calibration.isReady(1));
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid1File")), QString());
    EXPECT_TRUE(resultsLines().contains(QStringLiteral("No check buoy for this set up")));
}

TEST_F(GridFileOperations, FillingTheBoxesFromAFileDoesNotForgetAnotherGrid)
{
    // The button still names grid 1 while grid 3 is loaded: grid 1 keeps
    // its file.
    config.gridCount = 3;
    // A setting for grid 1 that must survive loading a file into grid 3.
    settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/keep/grid1.ipt"));
    const QString path = writeFiles(QStringLiteral("g.ipt"), towerGrid(), QByteArray());
    // No to "Load Grid 1", then grid 3; the file has no check-buoy file, so grid 3 ends up not
    // ready.
    dialogs.answer(Answer::No).type(QStringLiteral("3")).chooseFile(path);
    EXPECT_FALSE(load_grid_file(context()));
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid1File")), QStringLiteral("/keep/grid1.ipt"));
    EXPECT_FALSE(screens.calls.contains(QStringLiteral("main picture 1 caution")));
    // Only the loaded grid turns to caution.
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("main picture 3 caution")));
    // The screen shows grid 3 now; a "Complete" must store into grid 3.
    EXPECT_EQ(fields.grid_select, QStringLiteral("Grid 3"));
    EXPECT_EQ(calibration.currentGrid, 3);
}

struct BadFileCase {
    const char* name;
    QByteArray setupBytes; // empty: a sound set-up file
    // Written as the check-buoy file in every case, beside the set-up file.
    QByteArray checkBytes;
    const char* fileName;  // the file the message names
    // The part of the message between "cannot be loaded: " and ". Nothing was changed.".
    const char* reason;
};

QByteArray soundSetupBytes()
{
    // A complete set-up file in the format save writes, built from towerGrid with "x" as the first
    // argument.
    return EncodeLines(GridFileLines(QStringLiteral("x"), towerGrid()));
}

QByteArray setupBytesWithLine(int line, const QByteArray& text)
{
    QStringList lines = GridFileLines(QStringLiteral("x"), towerGrid());
    lines[line - 1] = QString::fromLatin1(text);
    return EncodeLines(lines);
}

class LoadBadFile : public GridFileOperations, public testing::WithParamInterface<BadFileCase> {
protected:
    QString prepare()
    {
        const BadFileCase& c = GetParam();
        const QString path = setupPath(QStringLiteral("bad.ipt"));
        // An empty setupBytes stands for the sound file, so that cases which break only the
        // check-buoy file still have valid set-up bytes.
        EXPECT_TRUE(ReplaceFile(path, c.setupBytes.isEmpty() ? soundSetupBytes() : c.setupBytes));
        EXPECT_TRUE(ReplaceFile(CheckBuoyFilePath(path), c.checkBytes));
        return path;
    }
    QString expectedMessage(const QString& path) const
    {
        const BadFileCase& c = GetParam();
        // A file name ending in ".cb" means the message must name the check-buoy file rather than
        // the set-up file.
        const bool checkFile = QByteArray(c.fileName).endsWith(".cb");
        return (checkFile ? QStringLiteral("The check buoy file ") : QStringLiteral("The set-up file "))
            + (checkFile ? CheckBuoyFilePath(path) : path) + QStringLiteral(" cannot be loaded: ")
            + QString::fromLatin1(c.reason) + QStringLiteral(". Nothing was changed.");
    }
    // A ready grid 1 with its description, box and setting in place, so a partial load would show
    // in the snapshot.
    void placeEarlierGrid()
    {
        placeLiveGrid();
        calibration.grid(1).description = QStringLiteral("earlier");
        calibration.setReady(1, true);
        calibration.allGridsReady = true;
        fields.ipt_file_description = QStringLiteral("/earlier/grid1.ipt");
        settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/earlier/grid1.ipt"));
    }
};

TEST_P(LoadBadFile, LoadGridFileTellsFileAndLineAndChangesNothing)
{
    // One grid, so the open-file dialog is the only box before the error.
    config.gridCount = 1;
    placeEarlierGrid();
    const QString path = prepare();
    const QStringList before = state();
    dialogs.chooseFile(path);

    EXPECT_FALSE(load_grid_file(context()));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, expectedMessage(path));
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Error Message"));
    EXPECT_EQ(dialogs.shown()[1].icon, Icon::Warning);
    // Nothing is applied, not even when the set-up file reads cleanly and only the check-buoy file
    // is rejected.
    EXPECT_EQ(state(), before);
    // A rejected file leaves only the grid-lock clear on the screens.
    EXPECT_EQ(screens.calls, QStringList{QStringLiteral("clear grid lock")});
}

TEST_P(LoadBadFile, LoadByPathTellsFileAndLineAndChangesNothing)
{
    // The by-path load is run as during the start-up reload.
    config.reportInProgress = true;
    placeEarlierGrid();
    const QString path = prepare();
    const QStringList before = state();

    EXPECT_FALSE(load_grid_file_by_path(context(), path, 1));
    // The by-path load shows only the error box and records no screen call.
    EXPECT_EQ(dialogs.texts(), QStringList{expectedMessage(path)});
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(screens.calls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadBadFile,
    testing::Values(
        BadFileCase{"LetterInLine9", setupBytesWithLine(9, " .0003x "), " 5250 \r\n 3000 \r\n1\r\n2\r\n",
                    "bad.ipt", "line 9 is not a number"},
        BadFileCase{"EmptyLine3", setupBytesWithLine(3, ""), " 5250 \r\n 3000 \r\n1\r\n2\r\n", "bad.ipt",
                    "line 3 is empty"},
        BadFileCase{"MissingCommaField", setupBytesWithLine(4, " 10500 , 6000 , 15.25 "),
                    " 5250 \r\n 3000 \r\n1\r\n2\r\n", "bad.ipt",
                    "it ends after line 19 with 28 of the 29 numbers it needs"},
        BadFileCase{"CheckBuoyFileShort", QByteArray(), " 5250 \r\n 3000 \r\n1\r\n", "bad.ipt.cb",
                    "it ends after line 3 with 3 of the 4 numbers it needs"},
        BadFileCase{"CheckBuoyLetter", QByteArray(), " 5250 \r\n 3000 \r\n1\r\nCheckY\r\n", "bad.ipt.cb",
                    "line 4 is not a number"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(GridFileOperations, AnEmptySetupFileChangesNothing)
{
    config.gridCount = 1;
    placeLiveGrid();
    const QString path = setupPath(QStringLiteral("empty.ipt"));
    // A zero-byte set-up file is rejected with its own reason, "it is empty".
    ASSERT_TRUE(ReplaceFile(path, QByteArray()));
    const QStringList before = state();
    dialogs.chooseFile(path);
    EXPECT_FALSE(load_grid_file(context()));
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("The set-up file ") + path
                                          + QStringLiteral(" cannot be loaded: it is empty. Nothing was changed."));
    EXPECT_EQ(state(), before);
}

TEST_F(GridFileOperations, LoadCancelledAtTheDialogChangesOnlyTheGridNumber)
{
    config.gridCount = 3;
    // No, "2", then an empty path from the file dialog. The current grid has already become 2, but
    // no report is written.
    dialogs.answer(Answer::No).type(QStringLiteral("2")).chooseFile(QString());
    EXPECT_FALSE(load_grid_file(context()));
    EXPECT_EQ(calibration.currentGrid, 2);
    EXPECT_FALSE(QFile::exists(config.resultsFilePath));
    EXPECT_EQ(screens.calls, QStringList{QStringLiteral("clear grid lock")});

    dialogs.clear();
    calibration.currentGrid = 1;
    // A cancel at the grid-number box leaves the current grid at 1, after two boxes.
    dialogs.answer(Answer::No).cancelInput();
    EXPECT_FALSE(load_grid_file(context()));
    EXPECT_EQ(calibration.currentGrid, 1);
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(GridFileOperations, LoadFromAMissingSetupDirectoryShowsTheInvalidPathMessage)
{
    // One grid, so no confirmation box comes before the check of the folder.
    config.gridCount = 1;
    config.setupFilesDirectory = setupPath(QStringLiteral("gone"));
    // The load stops at the invalid-path warning, the same one save shows.
    EXPECT_FALSE(load_grid_file(context()));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Invalid path, change in configuration screen"));
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Warning);
}

// ------------------------------------------------- reload at the next start

TEST_F(GridFileOperations, SavedGridReloadsReadyAtTheNextStart)
{
    // The grid is saved first with real numbers so the reload has something to restore.
    placeLiveGrid();
    config.gridCount = 1;
    const QString path = setupPath(QStringLiteral("tower.ipt"));
    dialogs.chooseFile(path).type(QStringLiteral("Tower, left bank; 2nd try")).answer(Answer::Yes);
    ASSERT_TRUE(save_grid_file(context()));
    const GridRecord saved = calibration.grid(1);

    // A new session: fresh state, only the settings and the files remain.
    calibration = CalibrationState{};
    // Fresh boxes, so every box value checked below must come from the reload.
    fields = GridSetupFields{};
    dialogs.clear();
    screens.calls.clear();
    // Marks this as the start-up reload, where the path comes from settings and no dialog is
    // shown.
    config.reportInProgress = true;
    // The setting written by the save is the only link between the two sessions.
    const QString configured = settings().ReadSetting(QStringLiteral("grid1File"));
    ASSERT_EQ(configured, path);

    // Loading by path shows no dialog.
    ASSERT_TRUE(load_grid_file_by_path(context(), configured, 1));
    EXPECT_TRUE(dialogs.shown().empty());
    // The reloaded record equals the saved one in every field, including the reserved values, the
    // grid number and the description.
    EXPECT_EQ(calibration.grid(1), saved);
    EXPECT_TRUE(calibration.isReady(1));
    EXPECT_TRUE(calibration.allGridsReady);
    EXPECT_EQ(calibration.currentGrid, 1);
    EXPECT_EQ(calibration.liveCorners, towerGrid().corners);
    EXPECT_EQ(calibration.checkScreenX, 5250);
    // The check survey box shows the re-formatted " 1.5".
    EXPECT_EQ(fields.txtCheckX, QStringLiteral(" 1.5"));
    EXPECT_EQ(fields.ipt_file_description_2, QStringLiteral("Tower, left bank; 2nd try"));
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid1File")), path);
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("main picture 1 smiley")));
    EXPECT_TRUE(screens.calls.contains(QStringLiteral("status ready")));
    // The description reaches the main screen at once, before the report.
    EXPECT_EQ(screens.calls.indexOf(QStringLiteral("main description 1 'Tower, left bank; 2nd try'")),
              screens.calls.indexOf(QStringLiteral("clear accuracy indicator")) + 1);
    EXPECT_FALSE(screens.calls.contains(QStringLiteral("main picture 1 caution")));

    const QStringList report = resultsLines();
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report[0], QStringLiteral("07-03-2026 14:05:09 New Set-up now in place"));
    EXPECT_EQ(report[1], path);
    // The report's first lines are the time stamp, the path and then the description.
    EXPECT_EQ(report[2], QStringLiteral("Tower, left bank; 2nd try"));
    EXPECT_TRUE(report.contains(QStringLiteral("Check Buoy X,Y Twips:  5250   3000")));
    EXPECT_TRUE(report.contains(QStringLiteral("Check Buoy X,Y Survey:  1.5   102.25")));
}

TEST_F(GridFileOperations, ReloadTrustsAnyCheckBuoyFile)
{
    config.reportInProgress = true;
    // A check-buoy file of all zeros still leaves the reloaded grid ready, unlike a dialog load,
    // where a screen X of 0 does not.
    const QString path = writeFiles(QStringLiteral("g.ipt"), towerGrid(), " 0 \r\n 0 \r\n0\r\n0\r\n");
    EXPECT_TRUE(load_grid_file_by_path(context(), path, 2));
    EXPECT_TRUE(calibration.isReady(2));
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid2File")), path);
}

TEST_F(GridFileOperations, ReloadWithoutCheckBuoyFileChangesNothing)
{
    config.reportInProgress = true;
    placeLiveGrid();
    settings().WriteSetting(QStringLiteral("grid2File"), QStringLiteral("/x/old.ipt"));
    const QString path = writeFiles(QStringLiteral("old.ipt"), towerGrid(), QByteArray());
    // A live value is changed so that the snapshot would catch a reload that wrote live state.
    calibration.liveCorners[0].screenX = 1234; // so a change of the live state would show
    const QStringList before = state();

    // Without a check-buoy file the reload stops at one OK box. Record, boxes, settings and
    // screens stay as they were.
    EXPECT_FALSE(load_grid_file_by_path(context(), path, 2));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("Error in load - no check buoy found - setup grid again"));
    EXPECT_EQ(dialogs.shown()[0].buttons, Buttons::Ok);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(screens.calls.isEmpty());
}

// ---------------------------------------------------------- forget and edits

TEST_F(GridFileOperations, ForgetEmptiesTheSettingOfTheSelectedGrid)
{
    settings().WriteSetting(QStringLiteral("grid2File"), QStringLiteral("/s/g2.ipt"));
    settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/s/g1.ipt"));
    fields.grid_select = QStringLiteral("Grid 2");

    // During the start-up reload, forget does nothing: the setting stays and no screen call is
    // made.
    config.reportInProgress = true;
    forget_grid_file(context());
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid2File")), QStringLiteral("/s/g2.ipt"));
    EXPECT_TRUE(screens.calls.isEmpty());

    config.reportInProgress = false;
    // Outside the reload, forget clears only the setting of the grid the button names, grid 2
    // here.
    forget_grid_file(context());
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid2File")), QString());
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid1File")), QStringLiteral("/s/g1.ipt"));
    // The forgotten grid is shown with a caution picture and an empty description.
    EXPECT_EQ(screens.calls,
              (QStringList{QStringLiteral("main picture 2 caution"), QStringLiteral("main description 2 ''")}));
}

struct EditCase {
    // The box name, which grid_input_edited receives and which fields.field looks up.
    const char* field;
    const char* text;
    double CalibrationState::*member; // nullptr: a corner survey value or nothing
    int cornerSlot;                   // -1: none
    // Chooses whether the corner's surveyX or its surveyY takes the expected value.
    bool surveyX;
    // The live value the typed text must produce.
    double expected;
};

class GridInputEdited : public GridFileOperations, public testing::WithParamInterface<EditCase> {};

TEST_P(GridInputEdited, UpdatesTheLiveValueAndMarksTheGridNotReady)
{
    const EditCase& c = GetParam();
    placeLiveGrid();
    // The button names grid 3, so the edit affects grid 3's setting and pictures.
    fields.grid_select = QStringLiteral("Grid 3");
    calibration.setReady(3, true);
    calibration.allGridsReady = true;
    settings().WriteSetting(QStringLiteral("grid3File"), QStringLiteral("/s/g3.ipt"));
    // Expected live state: a copy taken before the edit, with only the edited value changed.
    CalibrationState expected = calibration;
    if (c.member)
        expected.*(c.member) = c.expected;
    if (c.cornerSlot >= 0) {
        GridCorner& corner = expected.liveCorners[std::size_t(c.cornerSlot)];
        (c.surveyX ? corner.surveyX : corner.surveyY) = c.expected;
    }

    *fields.field(QString::fromLatin1(c.field)) = QString::fromLatin1(c.text);
    // The box text is set first, then grid_input_edited reads it by name.
    grid_input_edited(context(), QString::fromLatin1(c.field));

    EXPECT_EQ(calibration.liveCorners, expected.liveCorners);
    EXPECT_EQ(calibration.jumpX, expected.jumpX);
    EXPECT_EQ(calibration.jumpY, expected.jumpY);
    EXPECT_EQ(calibration.checkSurveyX, expected.checkSurveyX);
    EXPECT_EQ(calibration.checkSurveyY, expected.checkSurveyY);
    EXPECT_EQ(calibration.checkScreenX, expected.checkScreenX);
    // The stored grid records compare equal to the copy taken before the edit.
    EXPECT_EQ(calibration.grids, expected.grids);
    EXPECT_FALSE(calibration.allGridsReady);
    // Outside the reload, an edit clears the stored setting of the selected grid.
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid3File")), QString());
    // An edit records these five screen calls, in this order.
    EXPECT_EQ(screens.calls,
              (QStringList{QStringLiteral("status not ready"), QStringLiteral("main picture 3 caution"),
                           QStringLiteral("main description 3 ''"), QStringLiteral("accuracy hidden"),
                           QStringLiteral("clear accuracy indicator")}));
}

// Slot indices for the case table below, where the table wants an int.
constexpr int ur = int(slotIndex(CornerSlot::UpperRight));
constexpr int lr = int(slotIndex(CornerSlot::LowerRight));
constexpr int ul = int(slotIndex(CornerSlot::UpperLeft));
constexpr int ll = int(slotIndex(CornerSlot::LowerLeft));

// "19.75m" gives 19.75, "abc" and "" give 0. The screen-position boxes change no live value
// checked here (no member and no corner slot), yet their edits still mark the grid not ready.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridInputEdited,
    testing::Values(EditCase{"ul_survey_x", "-21.5", nullptr, ul, true, -21.5},
                    EditCase{"ul_survey_y", "151", nullptr, ul, false, 151},
                    EditCase{"ur_survey_x", "19.75m", nullptr, ur, true, 19.75},
                    EditCase{"ur_survey_y", "abc", nullptr, ur, false, 0},
                    EditCase{"ll_survey_x", "-13", nullptr, ll, true, -13},
                    EditCase{"ll_survey_y", "61.5", nullptr, ll, false, 61.5},
                    EditCase{"lr_survey_x", "16", nullptr, lr, true, 16},
                    EditCase{"lr_survey_y", "59", nullptr, lr, false, 59},
                    EditCase{"jump_x", "0.75", &CalibrationState::jumpX, -1, false, 0.75},
                    EditCase{"jump_y", "-2.5", &CalibrationState::jumpY, -1, false, -2.5},
                    EditCase{"txtCheckX", "2", &CalibrationState::checkSurveyX, -1, false, 2},
                    EditCase{"txtCheckY", "", &CalibrationState::checkSurveyY, -1, false, 0},
                    EditCase{"upper_left_x", "1515", nullptr, -1, false, 0},
                    EditCase{"lower_right_y", "6015", nullptr, -1, false, 0},
                    EditCase{"txtCheckXpix", "5265", nullptr, -1, false, 0},
                    EditCase{"txtCheckYpix", "3015", nullptr, -1, false, 0}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.field); });

TEST_F(GridFileOperations, EditsDuringTheReloadForgetNothing)
{
    // During the start-up reload, an edit still updates the live value and clears allGridsReady,
    // but keeps the setting and shows no caution.
    config.reportInProgress = true;
    calibration.allGridsReady = true;
    settings().WriteSetting(QStringLiteral("grid1File"), QStringLiteral("/s/g1.ipt"));
    fields.jump_x = QStringLiteral("4");
    grid_input_edited(context(), QStringLiteral("jump_x"));
    EXPECT_EQ(calibration.jumpX, 4);
    EXPECT_FALSE(calibration.allGridsReady);
    EXPECT_EQ(settings().ReadSetting(QStringLiteral("grid1File")), QStringLiteral("/s/g1.ipt"));
    EXPECT_FALSE(screens.calls.contains(QStringLiteral("main picture 1 caution")));
}

TEST_F(GridFileOperations, EditsOfBoxesThatDoNotDescribeTheGridChangeNothing)
{
    calibration.allGridsReady = true;
    fields.ipt_file_description_2 = QStringLiteral("new words");
    // A description box and an unknown name both leave the ready flag and the screens as they
    // were.
    grid_input_edited(context(), QStringLiteral("ipt_file_description_2"));
    grid_input_edited(context(), QStringLiteral("no_such_box"));
    EXPECT_TRUE(calibration.allGridsReady);
    EXPECT_TRUE(screens.calls.isEmpty());
}

} // namespace
