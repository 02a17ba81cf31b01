// What the grid set-up screen shows and writes after the grid on it changed:
// a buoy moved forgets the grid's set-up file, and a grid put on the screen
// by Load File or the grid button brings none of the last grid's messages.
#include "app/mainform.h"
#include "capture/lake/courselake.h"
#include "capture/lake/coursetruth.h"
#include "capture/lake/jumpcourse.h"
#include "common/clock.h"
#include "common/numbertext.h"
#include "grid/calibrationstate.h"
#include "grid/gridsetupfields.h"
#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "setup_screen/grid_setup.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"
#include "support/towergridfiles.h"
#include "widgets/picturecanvas.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Answer = OperatorDialogs::Answer;
using Buoy = Grid_Setup::Buoy;

// A camera behind the ramp (pixels, then survey metres as typed): the check
// buoy's pixel is where the corners' transform puts (2, 70), so the grid
// solves and validates.
struct ExampleBuoy {
    QPoint pixel;
    QString surveyX;
    QString surveyY;
};
const ExampleBuoy upperLeft{{120, 100}, QStringLiteral("10"), QStringLiteral("100")};
const ExampleBuoy upperRight{{520, 100}, QStringLiteral("-10"), QStringLiteral("100")};
const ExampleBuoy lowerLeft{{20, 400}, QStringLiteral("10"), QStringLiteral("40")};
const ExampleBuoy lowerRight{{620, 400}, QStringLiteral("-10"), QStringLiteral("40")};
const ExampleBuoy checkBuoy{{272, 220}, QStringLiteral("2"), QStringLiteral("70")};

// A flat one-colour frame with no buoys on it, 640 by 480 so every example pixel lies inside it;
// used wherever nothing has to be found in the picture.
QImage plainFrame()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(20, 60, 90));
    return image;
}

// Builds one Grid_Setup screen over real state objects kept in a temporary folder. Tests drive it
// only through child widgets and actions found by object name, then read back the boxes, the
// settings file, the calibration and the main form.
class SetupEdits : public ::testing::Test {
public: // the tables drive the fixture from outside
    // Goes with the fixture, so each test starts with no settings, set-up files or results file.
    QTemporaryDir dir;
    QString appDir = dir.filePath(QStringLiteral("app"));
    QString videoDir = dir.filePath(QStringLiteral("videos"));
    QString setupDir = dir.filePath(QStringLiteral("setups"));
    // Load appends its report here; tests compare only the bytes added after a size they took
    // beforehand.
    QString resultsPath = videoDir + QStringLiteral("/JumpMeasurementResults120726.txt");
    QString bankFile = setupDir + QStringLiteral("/bank.ipt");
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ConfigState config;
    CalibrationState calibration;
    GridSetupFields fields;
    // Answers are queued before the action that asks for them; TearDown fails the test if any
    // queued answer was never used.
    ScriptedDialogs dialogs;
    // Fixed, so the time stamp line of a report can be compared exactly.
    FixedClock clock{QDateTime(QDate(2026, 12, 7), QTime(14, 3, 11))};
    // Declared before screen, so it is destroyed after the screen whose Environment refers to it.
    std::unique_ptr<MainForm> mainForm;
    std::unique_ptr<Grid_Setup> screen;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString& path : {appDir, videoDir, setupDir})
            ASSERT_TRUE(QDir().mkpath(path));
        config.videoDirectory = videoDir;
        config.resultsFilePath = resultsPath;
        config.capturesDirectory = videoDir + QLatin1Char('/');
        config.setupFilesDirectory = setupDir;
        // One grid unless a test raises the count before entering the screen, as GridChanged does
        // with 2.
        config.gridCount = 1;
        mainForm = std::make_unique<MainForm>(dialogs, StationFolders{appDir, {}});
        build();
    }

    void TearDown() override { EXPECT_TRUE(dialogs.allAnswersUsed()); }

    // The old screen is destroyed before the new one is built over the same state objects, so two
    // screens never share them; loadSavedExample uses this as a restart.
    void build()
    {
        screen.reset();
        screen = std::make_unique<Grid_Setup>(
            Grid_Setup::Environment{config, calibration, settings, fields, dialogs, clock, *mainForm});
    }

    // Looks a child up by object name. EXPECT rather than ASSERT, so a missing name is reported
    // with the name and the null is still returned.
    template <typename T>
    T* control(const char* name)
    {
        T* found = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* name) { return control<QLineEdit>(name)->text(); }
    // Visibility relative to the screen, so the answer does not depend on whether the screen
    // window is on top.
    bool shown(const char* name) { return control<QWidget>(name)->isVisibleTo(screen.get()); }
    void press(const char* button) { control<QAbstractButton>(button)->click(); }
    void trigger(const char* action) { control<QAction>(action)->trigger(); }

    // Indexed by the Buoy's integer value, so this list must stay in the same order as Buoy's
    // values.
    QRadioButton* optionOf(Buoy buoy)
    {
        static const char* const names[] = {"upper_left_button", "upper_right_button", "lower_left_button",
                                            "lower_right_button", "optCheckBuoy"};
        return control<QRadioButton>(names[static_cast<int>(buoy)]);
    }

    // A press on the frame at 1:1, as the operator's click sends it.
    void place(Buoy buoy, QPoint pixel)
    {
        // The buoy's option is chosen first, so the press below is taken for that buoy.
        optionOf(buoy)->click();
        auto* frame = control<PictureCanvas>("picture");
        const QPointF local(pixel);
        // Press and release go as two events, both at the same local point with its global
        // position from the frame.
        QMouseEvent press(QEvent::MouseButtonPress, local, frame->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, frame->mapToGlobal(local), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &release);
    }

    // The operator types over a box's whole text.
    void typeInto(const char* name, const QString& value)
    {
        // Focus and select-all first, so the typed keys replace the whole old text instead of
        // adding to it.
        QLineEdit* edit = control<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, value);
    }

    void enterWith(const QImage& frame)
    {
        screen->openForGridSetup(frame);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        // With the timer stopped, arrow keys act only when a test calls pollArrowKeys, as the
        // ArrowKey case does.
        control<QTimer>("keyTimer")->stop(); // ticks are run by hand
    }

    void typeSurvey(const std::vector<std::pair<const char*, QString>>& values)
    {
        for (const auto& [name, value] : values)
            typeInto(name, value);
    }

    // The example grid clicked, typed and solved.
    void solveExample()
    {
        // All five buoys are clicked, the twelve survey and jump boxes typed, then Load solves;
        // the jump goes at (0, 10).
        for (const auto& [buoy, example] : {std::pair{Buoy::UpperLeft, upperLeft}, std::pair{Buoy::UpperRight, upperRight},
                                            std::pair{Buoy::LowerLeft, lowerLeft}, std::pair{Buoy::LowerRight, lowerRight},
                                            std::pair{Buoy::Check, checkBuoy}})
            place(buoy, example.pixel);
        typeSurvey({{"ul_survey_x", upperLeft.surveyX},  {"ul_survey_y", upperLeft.surveyY},
                    {"ur_survey_x", upperRight.surveyX}, {"ur_survey_y", upperRight.surveyY},
                    {"ll_survey_x", lowerLeft.surveyX},  {"ll_survey_y", lowerLeft.surveyY},
                    {"lr_survey_x", lowerRight.surveyX}, {"lr_survey_y", lowerRight.surveyY},
                    {"jump_x", QStringLiteral("0")},      {"jump_y", QStringLiteral("10")},
                    {"txtCheckX", checkBuoy.surveyX},    {"txtCheckY", checkBuoy.surveyY}});
        press("Load");
        ASSERT_TRUE(calibration.isReady(1));
    }

    // The example grid saved as bank.ipt ("Left bank"), then loaded by a
    // fresh screen entered with `frame`, as at the next day's start.
    void loadSavedExample(const QImage& frame)
    {
        enterWith(plainFrame());
        solveExample();
        // The save asks for a file, a description and then a yes-or-no question, in that order.
        dialogs.chooseFile(bankFile).type(QStringLiteral("Left bank")).answer(Answer::Yes);
        trigger("gridSave");
        // State is wiped so that the load below is the only source of grid 1 on the new screen.
        calibration = CalibrationState{};
        fields = GridSetupFields{};
        dialogs.clear();
        build();
        enterWith(frame);
        dialogs.chooseFile(bankFile);
        trigger("gridLoad");
        // After the load, the description box shows the file's path and the grid1File setting
        // records it.
        ASSERT_EQ(text("ipt_file_description"), bankFile);
        ASSERT_EQ(settings.ReadSetting(QStringLiteral("grid1File")), bankFile);
        dialogs.clear();
    }
};

// ---------------------------------------------------------------------------
// A buoy moved forgets the grid's file

struct BuoyMove {
    const char* name;
    // Only FindBuoys needs a frame with real buoys in it; the other moves use the plain frame.
    bool onACourse; // entered with a generated course's frame, for Find Buoys
    std::function<void(SetupEdits&)> move;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const BuoyMove& move, std::ostream* os)
{
    *os << move.name;
}

class MovedBuoy : public SetupEdits, public ::testing::WithParamInterface<BuoyMove> {};

// After a buoy of a loaded grid moved, the grid no longer is the file: the
// boxes, the setting and the main screen say so at once, and the report of
// the next Complete names no file beside the grid's numbers.
TEST_P(MovedBuoy, ForgetsTheGridsFileAsATypedEditDoes)
{
    // Seed 7 gives the same course on each run; the frame is the lake rendered at time 0.
    const BuoyMove& c = GetParam();
    const JumpCourse course = GenerateJumpCourse(7);
    const CourseLake lake(course, QSize(960, 540));
    QImage courseFrame;
    lake.render(0.0, courseFrame);
    loadSavedExample(c.onACourse ? courseFrame : plainFrame());

    c.move(*this);
    // Each move must give the same results at once: the file box reads No File, the description is
    // empty, the setting is empty, the main form shows its caution picture and the grid is no
    // longer ready.
    EXPECT_EQ(text("ipt_file_description"), QStringLiteral("No File"));
    EXPECT_EQ(text("ipt_file_description_2"), QString());
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("grid1File"), QStringLiteral("unset")), QString());
    EXPECT_EQ(mainForm->gridPictureName(1), QStringLiteral("SmallCaution.jpg"));
    EXPECT_FALSE(calibration.isReady(1));

    if (c.onACourse) {
        // The course's own survey, so that the found buoys solve.
        const CourseTruth truth = TruthOf(course, lake.camera(), 30);
        // Rows in the order UL, UR, LL, LR, check, the same order as truth.buoySurvey.
        const char* const boxes[5][2] = {{"ul_survey_x", "ul_survey_y"}, {"ur_survey_x", "ur_survey_y"},
                                         {"ll_survey_x", "ll_survey_y"}, {"lr_survey_x", "lr_survey_y"},
                                         {"txtCheckX", "txtCheckY"}};
        for (std::size_t k = 0; k < 5; ++k) {
            // Trimmed, so only the number itself is typed into the box.
            typeInto(boxes[k][0], NumberText(truth.buoySurvey[k].x).trimmed());
            typeInto(boxes[k][1], NumberText(truth.buoySurvey[k].y).trimmed());
        }
        typeInto("jump_x", NumberText(truth.jumpSurvey.x).trimmed());
        typeInto("jump_y", NumberText(truth.jumpSurvey.y).trimmed());
    }
    // Size taken before Load, so only this Complete's report is compared.
    const qsizetype before = FileBytesOrEmpty(resultsPath).size();
    press("Load");
    // If the solve fails, every dialog text is printed, joined by |.
    ASSERT_TRUE(calibration.isReady(1)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calibration.grid(1).setupFilePath, QStringLiteral("No File"));
    EXPECT_EQ(calibration.grid(1).description, QString());

    const QByteArray report = FileBytesOrEmpty(resultsPath).mid(before);
    // The report starts with the fixed clock's time in month-day-year form, then the file line No
    // File, an empty description line and the grid number.
    const QByteArray head = CrLfBytes({QStringLiteral("12-07-2026 14:03:11 New Set-up now in place"),
                                       QStringLiteral("No File"), QString(), QStringLiteral("Grid Number:  1 ")});
    // Found buoys land on pixels that are not known in advance, so only the head of the report is
    // checked here.
    if (c.onACourse) {
        EXPECT_TRUE(report.startsWith(head)) << report.toStdString();
        return;
    }
    // Moved away and back: the loaded grid's own numbers, as the boxes
    // show them after the load.
    EXPECT_EQ(report.toStdString(),
              (head
               + CrLfBytes({QStringLiteral(" "), QStringLiteral("Upper Left X,Y Pixels:  1800   1500"),
                            QStringLiteral("Upper Left X,Y Survey:  10   100"), QStringLiteral(" "),
                            QStringLiteral("Lower Left X,Y Pixels:  300   6000"),
                            QStringLiteral("Lower Left X,Y Survey:  10   40"), QStringLiteral(" "),
                            QStringLiteral("Upper Right X,Y Pixels:  7800   1500"),
                            QStringLiteral("Upper Right X,Y Survey: -10   100"), QStringLiteral(" "),
                            QStringLiteral("Lower Right X,Y Pixels:  9300   6000"),
                            QStringLiteral("Lower Right X,Y Survey: -10   40"), QStringLiteral(" "),
                            QStringLiteral("Jump X,Y Survey:  0   10"), QStringLiteral(" "),
                            QStringLiteral("Check Buoy X,Y Pixels:  4080    3300 "),
                            QStringLiteral("Check Buoy X,Y Survey:  2    70 "), QStringLiteral(" ")}))
                  .toStdString());
}

// Every move goes away and comes back, so the grid's numbers match the file's and only the
// forgotten file can tell the report apart.
INSTANTIATE_TEST_SUITE_P(
    SetupEdits, MovedBuoy,
    ::testing::Values(
        // The path every move must take.
        BuoyMove{"TypedSurvey", false,
                 [](SetupEdits& t) {
                     t.typeInto("ul_survey_x", QStringLiteral(" 11"));
                     t.typeInto("ul_survey_x", QStringLiteral(" 10"));
                 }},
        BuoyMove{"Click", false,
                 [](SetupEdits& t) {
                     // Three pixels right and then back, each through a real press and release.
                     t.place(Buoy::LowerRight, lowerRight.pixel + QPoint(3, 0));
                     t.place(Buoy::LowerRight, lowerRight.pixel);
                 }},
        BuoyMove{"ArrowKey", false,
                 [](SetupEdits& t) {
                     // The keys go to the description box; the chosen lower-left option decides
                     // which buoy they move.
                     t.optionOf(Buoy::LowerLeft)->click();
                     QWidget* focus = t.control<QLineEdit>("ipt_file_description");
                     for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
                         QTest::keyClick(focus, key);
                         // Run by hand after each key, because enterWith stopped keyTimer; each
                         // key is seen by its own poll.
                         t.screen->pollArrowKeys();
                     }
                 }},
        BuoyMove{"FindBuoys", true, [](SetupEdits& t) { t.press("btnFindBuoys"); }}),
    [](const ::testing::TestParamInfo<BuoyMove>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Messages of the grid shown before

struct EarlierMessage {
    const char* name;
    std::function<void(SetupEdits&)> leave;
};

struct OtherGrid {
    const char* name;
    std::function<void(SetupEdits&)> show;
};

void PrintTo(const EarlierMessage& earlier, std::ostream* os)
{
    *os << earlier.name;
}

void PrintTo(const OtherGrid& other, std::ostream* os)
{
    *os << other.name;
}

// Each earlier message is paired with each way of showing grid 2, which gives four cases.
class GridChanged : public SetupEdits,
                    public ::testing::WithParamInterface<std::tuple<EarlierMessage, OtherGrid>> {};

// The words beside the status picture and the check buoy's hint describe the
// grid they were written for; another grid on the screen takes them away.
TEST_P(GridChanged, TakesTheLastGridsMessagesAway)
{
    const auto& [earlier, other] = GetParam();
    // Two grids, so grid 2 exists for the load and for the grid button.
    config.gridCount = 2;
    enterWith(plainFrame());
    earlier.leave(*this);
    // Answers left over from the earlier step must not feed the dialogs of the step that shows
    // grid 2.
    dialogs.clear();

    other.show(*this);
    // The solve summary, the grid view words and the check buoy hint must all be hidden, and grid
    // 2 must be the current one.
    EXPECT_FALSE(shown("lblSolveSummary"));
    EXPECT_FALSE(shown("lblGridView"));
    EXPECT_FALSE(shown("lblCB"));
    EXPECT_EQ(calibration.currentGrid, 2);
}

INSTANTIATE_TEST_SUITE_P(
    SetupEdits, GridChanged,
    ::testing::Combine(
        ::testing::Values(EarlierMessage{"Solved", [](SetupEdits& t) { t.solveExample(); }},
                          EarlierMessage{"CheckBuoyOff",
                                         [](SetupEdits& t) {
                                             t.solveExample();
                                             // The check buoy is moved 2 pixels off its solved
                                             // spot and solved again, so this case starts with the
                                             // hint shown.
                                             t.place(Buoy::Check, checkBuoy.pixel + QPoint(2, 0));
                                             t.press("Load");
                                             ASSERT_TRUE(t.shown("lblCB"));
                                         }}),
        ::testing::Values(OtherGrid{"LoadFile",
                                    [](SetupEdits& t) {
                                        const QString tower = t.setupDir + QStringLiteral("/tower.ipt");
                                        ASSERT_TRUE(WriteTowerGridFiles(tower));
                                        // Answered in the order the load asks; the check below
                                        // that grid 2 is ready shows where the file went.
                                        t.dialogs.answer(Answer::No).type(QStringLiteral("2")).chooseFile(tower);
                                        t.trigger("gridLoad");
                                        ASSERT_TRUE(t.calibration.isReady(2));
                                    }},
                          OtherGrid{"GridButton",
                                    [](SetupEdits& t) {
                                        // Grid 2 becomes a ready copy of grid 1, so the button
                                        // switches to a grid that is already solved.
                                        t.calibration.grid(2) = t.calibration.grid(1);
                                        t.calibration.setReady(2, true);
                                        t.press("grid_select");
                                        ASSERT_EQ(t.screen->statusPictureName(), QStringLiteral("face02.ico"));
                                    }})),
    [](const auto& info) {
        // For example SolvedThenLoadFile.
        return std::string(std::get<0>(info.param).name) + "Then" + std::get<1>(info.param).name;
    });

} // namespace
