// The measurement screen driven as the operator drives it: the real widget on
// the offscreen platform, clicks and keys through QTest, every box answered
// by a script, every file compared byte for byte.
#include "settings/configstate.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "measure/measure.h"
#include "measure/recording.h"
#include "measure/resultswindow.h"
#include "measure/viewwarninglog.h"
#include "common/filenamepart.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"
#include "support/steadylayout.h"
#include "support/zoomedclick.h"
#include "widgets/picturecanvas.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Answer = OperatorDialogs::Answer;

// The fixed clock's time in the form every result line opens with, month before day, with the
// trailing space that separates it from the skier's name.
const QString today = QStringLiteral("12-07-2026 14:03:11 ");

// The example jump: the landing clicked at pixel (408, 227), i.e. twips
// (6120, 3405), lies at ( 3.125/ 44.87) on the water, 43.1345 m from the jump
// point, so 45.2345 m with the 2.1 m allowance.
const QPoint examplePixel(408, 227);
// The full line the example jump records: the time, the skier and jump number, the metres (IWSF)
// and feet (AWSA), then the water point, the twips point (pixel times 15: 408 x 15 = 6120, 227 x
// 15 = 3405) and the distance to four places.
const QString exampleLine = QStringLiteral(
    "12-07-2026 14:03:11 TestSkier  jump 1 -  45.2m  (IWSF) 148ft  (AWSA) ( 3.125/ 44.87) ( 6120/ 3405) ( 45.2345)");

// An affine grid (no perspective), so that the example's figures come out
// exactly: X = x / 1000 - 2.995, Y = 78.92 - y / 100.
GridRecord exampleGrid()
{
    GridRecord grid;
    // Only the constant and linear terms are set, so X grows by 0.001 per twip of x and Y falls by
    // 0.01 per twip of y; the zeros keep every other term out of the mapping.
    grid.coefficients = {-2.995, 0.001, 0, 0, 0, 78.92, 0, -0.01};
    // The jump point the distances are measured from; the example landing shares its X of 3.125,
    // so its distance is the Y difference alone: 44.87 - 1.7355 = 43.1345.
    grid.jumpX = 3.125;
    grid.jumpY = 1.7355;
    // Each buoy's survey point comes from the same formula as the coefficients, so corners and
    // mapping agree; for example (7500, 1500) twips becomes (4.505, 63.92).
    const auto corner = [](double x, double y) {
        return GridCorner{x, y, x / 1000 - 2.995, 78.92 - y / 100};
    };
    // The four buoys sit at pixels (500, 100), (500, 400), (100, 100) and (100, 400), a box well
    // inside the default 640 x 480 frame, which is what the pixel checks on the side line rely on.
    grid.corners[slotIndex(CornerSlot::UpperRight)] = corner(7500, 1500);
    grid.corners[slotIndex(CornerSlot::LowerRight)] = corner(7500, 6000);
    grid.corners[slotIndex(CornerSlot::UpperLeft)] = corner(1500, 1500);
    grid.corners[slotIndex(CornerSlot::LowerLeft)] = corner(1500, 6000);
    grid.description = QStringLiteral("Left bank camera");
    return grid;
}

// A copy of the example grid moved sideways on the water by the given number of metres.
GridRecord otherGrid(double shift, const QString& description)
{
    GridRecord grid = exampleGrid();
    // The constant X term and every corner's survey X move by the same amount, so the shifted grid
    // stays on the same pixels and keeps its corners consistent with its mapping; only the world X
    // differs.
    grid.coefficients[0] += shift;
    for (GridCorner& c : grid.corners)
        c.surveyX += shift;
    // The description is what the grid description box shows once this grid is selected.
    grid.description = description;
    return grid;
}

// A single-colour frame; the default 640 x 480 matches the size the example grid's buoys are laid
// out on.
QImage testFrame(int width = 640, int height = 480, QColor colour = QColor(20, 60, 90))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every test gets a fresh temporary directory holding the application, exchange, video and
// captures folders, a scripted set of dialogs and a clock fixed at one moment, so every written
// file can be compared byte for byte.
class MeasureScreen : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString appDir = dir.filePath(QStringLiteral("app"));
    QString exchangeDir = dir.filePath(QStringLiteral("qxio"));
    QString videoDir = dir.filePath(QStringLiteral("videos"));
    // The captures path keeps its trailing slash because the screen's file names are compared
    // against this string with a bare name appended, as in capturesDir + "TestSkierjump1.bmp".
    QString capturesDir = dir.filePath(QStringLiteral("captures")) + QLatin1Char('/');
    // The results file lives in the video folder and is removed between the cases of looped tests,
    // so each case reads only its own lines.
    QString resultsPath = videoDir + QStringLiteral("/JumpMeasurementResults120726.txt");
    ConfigState config;
    CalibrationState calibration;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2026, 12, 7), QTime(14, 3, 11))};
    // The scoring link is read through a lambda each time it is asked for, so a test may switch it
    // on after the fixture is set up but before recording.
    bool scoringLink = false;
    // Stays empty until screen() is first called; tests that need an untouched screen per case
    // reset it and let screen() build a new one.
    std::unique_ptr<Measure> measure;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The loop's ASSERT leaves SetUp at the first folder that cannot be made, so no test runs
        // against a half-built tree.
        for (const QString& path : {appDir, exchangeDir, videoDir, capturesDir})
            ASSERT_TRUE(QDir().mkpath(path));
        config.videoDirectory = videoDir;
        config.logFileName = QStringLiteral("JumpMeasurementLog120726.txt");
        config.resultsFilePath = resultsPath;
        config.capturesDirectory = capturesDir;
        config.exchangeDirectory = exchangeDir;
        // Two grids are configured although three are set up, so the third is reached only where a
        // test raises the count.
        config.gridCount = 2;
        calibration.grid(1) = exampleGrid();
        calibration.grid(2) = otherGrid(10, QStringLiteral("Right bank camera"));
        calibration.grid(3) = otherGrid(20, QStringLiteral("Tower camera"));
        // Every grid is marked ready here; a test that needs a grid that is not set up clears its
        // flag before the screen is shown.
        for (int grid = 1; grid <= 3; ++grid)
            calibration.setReady(grid, true);
        // Grid 1 is the example grid, so unless a test switches grids, every figure is worked from
        // its coefficients.
        calibration.selectGrid(1);
    }

    // Each scripted answer must have been taken by a dialog; one left over means a question the
    // test expected was never asked.
    void TearDown() override { EXPECT_TRUE(dialogs.allAnswersUsed()); }

    // Builds the screen on first use, after the test body has had its chance to change the
    // configuration, calibration or scoring link.
    Measure& screen()
    {
        if (!measure) {
            // The environment hands the screen the fixture's own configuration, calibration,
            // dialogs and clock, so changes the screen makes to them are visible to the test's
            // checks.
            measure = std::make_unique<Measure>(Measure::Environment{
                config, calibration, dialogs, clock,
                [this] { return scoringLink; }});
        }
        return *measure;
    }

    // The screen made visible; most tests start here because layout, exposure and drawing checks
    // need a shown window.
    Measure& shown()
    {
        Measure& m = screen();
        m.show();
        return m;
    }

    // Finds a child by object name. A missing control records a failure naming it and returns null
    // rather than aborting the test.
    template <typename T = QWidget>
    T* control(const char* name)
    {
        T* found = screen().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The text of the named line edit, used to compare the readouts and boxes with their expected
    // strings.
    QString text(const char* name) { return control<QLineEdit>(name)->text(); }
    void trigger(const char* menu) { control<QAction>(menu)->trigger(); }
    void click(const char* button) { control<QAbstractButton>(button)->click(); }
    // A menu item, or the button of that name where there is none.
    void press(const char* name)
    {
        // The action is looked up directly, not through control(), so its absence records no
        // failure before falling back to the button.
        QAction* menu = screen().findChild<QAction*>(QString::fromLatin1(name));
        menu ? menu->trigger() : click(name);
    }
    // The picture widget every landing click, zoom and drawing check goes through.
    PictureCanvas* canvas() { return control<PictureCanvas>("picture"); }

    // A landing point is only ever clicked on a picture: a black frame
    // stands in where the test has shown none.
    void clickPicture(QPoint pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        // A screen opened without a frame has no picture to click on; a black 640 x 480 one takes
        // its place, the size the example grid is laid out on.
        if (!canvas()->hasPicture()) {
            QImage water(640, 480, QImage::Format_RGB32);
            water.fill(Qt::black);
            canvas()->setPicture(water);
        }
        // The click lands at the given widget pixel; at the screen's starting view that pixel's
        // twips are the pixel times 15, as the example's (408, 227) to (6120, 3405) shows.
        QTest::mouseClick(canvas(), button, {}, pixel);
    }

    // Moves the pointer without pressing a button, which drives the live readouts and the
    // magnifier but places no mark.
    void movePointer(QPoint pixel)
    {
        // The event is built by hand and sent straight to the canvas, with the same position as
        // local and global, so no real cursor or window manager is involved.
        QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(pixel), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
    }

    // Names the skier the example line and saved picture names expect.
    void nameSkier() { screen().setSkierName(QStringLiteral("TestSkier")); }

    // Missing results read as empty, so a check that nothing was recorded compares with an empty
    // array.
    QByteArray results() { return FileBytesOrEmpty(resultsPath); }
    // Path of a file in the exchange folder, where the scoring link's result files and the
    // snapshot live.
    QString exchangeFile(const char* name) { return exchangeDir + QLatin1Char('/') + QLatin1String(name); }

    // Puts a capture where the application folder keeps its current one, for the test that proves
    // the screen does not pick it up unasked.
    void putCurrentCapture(const QImage& frame)
    {
        ASSERT_TRUE(frame.save(appDir + QStringLiteral("/currentcapture.bmp"), "BMP"));
    }

    // The jump the frame selection screen hands over with its accepted
    // frame: TestSkier's first, at frame 84.
    Jump recordedJump(std::optional<PicturePoint> proposedLanding = std::nullopt) const
    {
        // The skier's name and jump number are taken from the video's file name:
        // TestSkierjump1.avi names TestSkier's jump 1, as Beajump2.avi names Bea's jump 2 further
        // on.
        Jump jump = JumpOfRecordedVideo(videoDir + QStringLiteral("/TestSkierjump1.avi"), 30, 1);
        // The contact frame of the hand-over.
        jump.contactFrame = 84;
        // No proposal by default; tests that need one pass a picture point found by the station.
        jump.proposedLanding = proposedLanding;
        return jump;
    }

    // The frame selection screen hands over an accepted frame.
    void openWithFrame(const QImage& frame) { screen().openFrameToMeasure(frame, recordedJump()); }
};

// ---------------------------------------------------------------------------
// Loading the screen

TEST_F(MeasureScreen, LoadShowsTheInitialTextsAndHidesTheReadouts)
{
    // Showing alone fills the boxes with their placeholder texts and keeps the verify readouts,
    // frozen sign, file name and arrow group hidden until something calls for them.
    shown();
    EXPECT_EQ(screen().windowTitle(), QStringLiteral("Measure"));
    EXPECT_EQ(text("distance"), QStringLiteral("M"));
    EXPECT_EQ(text("distance_ft"), QStringLiteral("FT"));
    EXPECT_EQ(text("Jump_no"), QStringLiteral("Jump"));
    EXPECT_EQ(control<QComboBox>("Skier_name")->currentText(), QStringLiteral("Skier Name"));
    EXPECT_EQ(text("Comment"), QString());
    EXPECT_TRUE(control<QRadioButton>("optJumpOK")->isChecked());
    EXPECT_EQ(control<QPushButton>("Record")->text(), QStringLiteral("Record &Jump"));
    EXPECT_EQ(control<QPushButton>("Unfreeze")->text(), QStringLiteral("Clear"));
    EXPECT_EQ(control<QPushButton>("verify")->text(), QStringLiteral("Verify"));
    EXPECT_EQ(control<QAction>("mnuCapture")->text(), QStringLiteral("C&apture Next Jump"));
    EXPECT_EQ(control<QCheckBox>("cbAutoLoadClipboard")->text(), QStringLiteral("Auto Load"));
    for (const char* hidden : {"xtwips", "ytwips", "xposition", "yposition", "VerifyDistance", "FrozenSign",
                               "UnofficialJump", "gif_file_name", "AdjustmentLabel", "AdjustUp"})
        EXPECT_TRUE(control<QWidget>(hidden)->isHidden()) << hidden;
    // The arrow-key poll runs from the start at 100 ms; the clipboard-load timer waits for Auto
    // Load to be ticked.
    EXPECT_EQ(control<QTimer>("keyTimer")->interval(), 100);
    EXPECT_TRUE(control<QTimer>("keyTimer")->isActive());
    EXPECT_FALSE(control<QTimer>("loadTimer")->isActive());
    // The initial value of the CrossSize scroll bar.
    EXPECT_EQ(control<QScrollBar>("CrossSize")->value(), 90);
}

TEST_F(MeasureScreen, ShowingDrawsTheSelectedGridWithItsFarBuoyDistances)
{
    // The far-buoy labels show each upper buoy's distance from the jump point in feet and metres.
    shown();
    // Upper-left buoy 62.36 m from the jump point, upper-right 62.20 m.
    EXPECT_EQ(control<QLabel>("maxbuoy")->text(), QStringLiteral(" 205 feet"));
    // The upper-left buoy at (-1.495, 63.92) is 4.62 m across and 62.1845 m up from the jump
    // point, about 62.36 m, shown to one place as 62.4.
    EXPECT_EQ(control<QLabel>("maxbuoym")->text(), QStringLiteral(" 62.4 meters"));
    EXPECT_EQ(control<QLabel>("minbuoy")->text(), QStringLiteral(" 204 feet"));
    EXPECT_EQ(control<QLabel>("minbuoym")->text(), QStringLiteral(" 62.2 meters"));
    // Placed 100 twips left of and 400 / 600 twips above their buoys.
    EXPECT_EQ(control<QLabel>("maxbuoy")->pos(), QPoint((1500 - 100) / 15, (1500 - 400) / 15));
    EXPECT_EQ(control<QLabel>("minbuoym")->pos(), QPoint((7500 - 100) / 15, (1500 - 600) / 15));
    EXPECT_FALSE(control<QLineEdit>("grid_description")->isHidden());
    EXPECT_EQ(text("grid_description"), QStringLiteral("Left bank camera"));

    // The side line from the lower-right to the upper-right buoy is white.
    const QImage shownImage = canvas()->composedImage();
    // Pixel (500, 250) lies halfway down the right side line from (500, 400) to (500, 100); pixel
    // (300, 250) is inside the box, where the empty canvas stays black.
    EXPECT_EQ(shownImage.pixel(500, 250), qRgb(255, 255, 255));
    EXPECT_EQ(shownImage.pixel(300, 250), qRgb(0, 0, 0));
}

// A calibration line drawn in twips stays on the picture, can be redrawn in another colour over
// itself, and goes only when the grid is drawn again.
TEST_F(MeasureScreen, CalibrationLineStaysUntilTheGridIsRedrawn)
{
    shown();
    // A horizontal line across pixel row 400 (6000 twips), below the buoys.
    screen().drawLineTwips(1500, 6000, 4500, 6000, QColor(255, 255, 255));
    EXPECT_EQ(canvas()->composedImage().pixel(200, 400), qRgb(255, 255, 255));
    screen().drawLineTwips(1500, 6000, 4500, 6000, QColor(255, 0, 255));
    EXPECT_EQ(canvas()->composedImage().pixel(200, 400), qRgb(255, 0, 255));
    screen().show_the_grid();
    // After the grid is redrawn that pixel is black again, so the redraw clears the calibration
    // line rather than leaving it under the grid.
    EXPECT_EQ(canvas()->composedImage().pixel(200, 400), qRgb(0, 0, 0));
}

TEST_F(MeasureScreen, NoSideLinesWithBoxLineOff)
{
    // With the box line off, the side line's pixel checked in the drawing test stays black.
    config.boxLineOff = true;
    shown();
    EXPECT_EQ(canvas()->composedImage().pixel(500, 250), qRgb(0, 0, 0));
}

TEST_F(MeasureScreen, ChosenFrameIsLoadedWithItsSizeWhenEnteredFromFrameSelection)
{
    // Entering from frame selection shows the screen itself; the test never calls show().
    openWithFrame(testFrame(640, 480, QColor(10, 200, 30)));
    EXPECT_TRUE(screen().isVisible());
    EXPECT_EQ(canvas()->picture().size(), QSize(640, 480));
    EXPECT_EQ(canvas()->composedImage().pixel(320, 300), qRgb(10, 200, 30));
    // 640 x 480 pixels are 16933 x 12700 HIMETRIC, times 15 / 26.5.
    EXPECT_EQ(calibration.pictureWidth, QStringLiteral("9584.71698113207"));
    EXPECT_EQ(calibration.pictureHeight, QStringLiteral("7188.67924528302"));
    // The screen stays in the frame selection mode it was entered in.
    EXPECT_EQ(screen().mode(), ScreenMode::SelectFrame);
}

TEST_F(MeasureScreen, WithoutTheFrameSelectionModeThePictureIsNotTouched)
{
    // A current capture on disk is not loaded when the screen is shown on its own.
    putCurrentCapture(testFrame());
    shown();
    EXPECT_FALSE(canvas()->hasPicture());
    // With no frame handed over, the calibration's picture width keeps its prior value.
    EXPECT_EQ(calibration.pictureWidth, QStringLiteral("12000"));
}

// ---------------------------------------------------------------------------
// Grid selection

TEST_F(MeasureScreen, OneGridHidesTheGridButton)
{
    // With one grid configured there is nothing to switch to, so the grid button is hidden.
    config.gridCount = 1;
    shown();
    EXPECT_TRUE(control<QPushButton>("Set_grid")->isHidden());
}

TEST_F(MeasureScreen, AGridNotSetUpIsNotSwitchedTo)
{
    // Grid 2 is configured but not marked ready.
    calibration.setReady(2, false);
    shown();
    // The button's next grid is 2, which is refused with one message while grid 1 stays selected
    // and its button text stays unchanged.
    click("Set_grid");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Grid 2 is not set up. Set it up on the grid set-up screen "
                                                          "before measuring on it.")});
    EXPECT_EQ(control<QPushButton>("Set_grid")->text(), QStringLiteral("&Grid 1"));
    EXPECT_EQ(calibration.currentGrid, 1);
}

// How many grids are configured and which grid each click of the grid button leads to.
struct GridCycle {
    int gridCount;
    // Clicks cycle through the configured grids and wrap back to grid 1 after the last.
    std::vector<int> grids; // grid shown after each click
};

class GridCycling : public MeasureScreen, public ::testing::WithParamInterface<GridCycle> {};

// Each click switches the calibration's coefficients, the button's text and the description box to
// the next configured grid.
TEST_P(GridCycling, TheButtonStepsThroughTheConfiguredGrids)
{
    config.gridCount = GetParam().gridCount;
    shown();
    auto* button = control<QPushButton>("Set_grid");
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), QStringLiteral("&Grid 1"));
    const QString descriptions[] = {QStringLiteral("Left bank camera"), QStringLiteral("Right bank camera"),
                                    QStringLiteral("Tower camera")};
    for (const int grid : GetParam().grids) {
        button->click();
        EXPECT_EQ(button->text(), QStringLiteral("&Grid ") + QString::number(grid));
        EXPECT_EQ(calibration.currentGrid, grid);
        // The calibration's working coefficients are replaced with the selected grid's own, which
        // is what the measurement uses.
        EXPECT_EQ(calibration.coefficients, calibration.grid(grid).coefficients);
        // Grid numbers start at 1, hence the -1 into the descriptions.
        EXPECT_EQ(text("grid_description"), descriptions[grid - 1]);
    }
}

// Two grids go 2, 1, 2; three grids go 2, 3, 1, 2.
INSTANTIATE_TEST_SUITE_P(Counts, GridCycling,
                         ::testing::Values(GridCycle{2, {2, 1, 2}}, GridCycle{3, {2, 3, 1, 2}}));

// ---------------------------------------------------------------------------
// Landing mark

TEST_F(MeasureScreen, ClickPlacesTheMarkAndShowsTheArrowButtons)
{
    shown();
    // The right button places the mark as the left does.
    clickPicture(examplePixel, Qt::RightButton);
    ASSERT_TRUE(screen().impactMark().has_value());
    EXPECT_EQ(screen().impactMark()->mark.x, 6120);
    EXPECT_EQ(screen().impactMark()->mark.y, 3405);
    EXPECT_TRUE(screen().impactLinesVisible());
    // A placed mark turns the distance boxes' placeholders to lower case; no distance is shown
    // until Record.
    EXPECT_EQ(text("distance"), QStringLiteral("m"));
    EXPECT_EQ(text("distance_ft"), QStringLiteral("ft"));
    // The arrow buttons and their label come out with the first mark.
    for (const char* name : {"AdjustmentLabel", "AdjustUp", "AdjustDown", "AdjustLeft", "AdjustRight"})
        EXPECT_FALSE(control<QWidget>(name)->isHidden()) << name;
    // The vertical line of the mark, in the (white) label colour.
    EXPECT_EQ(canvas()->composedImage().pixel(408, 224), qRgb(255, 255, 255));
}

// Each arrow step is one pixel, 15 twips: from 1500, three steps right give 1545, two up from 1500
// give 1470, then one left and one down give 1530 and 1485.
TEST_F(MeasureScreen, EachArrowButtonMovesTheMarkOnePixel)
{
    shown();
    clickPicture(QPoint(100, 100));
    for (int i = 0; i < 3; ++i)
        click("AdjustRight");
    EXPECT_EQ(screen().impactMark()->mark.x, 1545);
    click("AdjustUp");
    click("AdjustUp");
    EXPECT_EQ(screen().impactMark()->mark.y, 1470);
    click("AdjustLeft");
    click("AdjustDown");
    EXPECT_EQ(screen().impactMark()->mark.x, 1530);
    EXPECT_EQ(screen().impactMark()->mark.y, 1485);
    // The screen's saved state follows the mark on every step.
    EXPECT_EQ(screen().state().markX, 1530);
    EXPECT_EQ(screen().state().markY, 1485);
}

TEST_F(MeasureScreen, AMoveTheGridCannotMapLeavesTheMarkAndItsPointWhereTheyAre)
{
    shown();
    // The water is mapped nowhere at x = 1515 twips (the denominator is 0).
    calibration.coefficients = {0, 0.001, 0, -1.0 / 1515, 0, 0, 0, 0.001};
    clickPicture(QPoint(100, 100));
    ASSERT_EQ(screen().impactMark()->mark.x, 1500);
    // One step right would land on 1515 twips, where no water point exists, so the step is dropped
    // silently: the mark stays at 1500 and no dialog appears.
    click("AdjustRight");
    EXPECT_EQ(screen().impactMark()->mark.x, 1500);
    EXPECT_EQ(screen().state().markX, 1500);
    EXPECT_TRUE(dialogs.shown().empty());
}

// The key poll moves the mark once per tick for each arrow held: two ticks with Right held move it
// 30 twips, from 1500 to 1530.
TEST_F(MeasureScreen, HeldArrowKeysMoveTheMarkAtEveryTick)
{
    Measure& m = shown();
    clickPicture(QPoint(100, 100));
    QTest::keyPress(&m, Qt::Key_Right);
    m.pollArrowKeys();
    m.pollArrowKeys();
    EXPECT_EQ(m.impactMark()->mark.x, 1530);
    QTest::keyRelease(&m, Qt::Key_Right);
    // After release a tick moves nothing.
    m.pollArrowKeys();
    EXPECT_EQ(m.impactMark()->mark.x, 1530);

    // A tap between two ticks still counts once; two keys in one tick both
    // move the mark.
    QTest::keyClick(&m, Qt::Key_Left);
    QTest::keyClick(&m, Qt::Key_Up);
    // Left and Up tapped in the same gap move both coordinates on one tick: x 1530 to 1515, y 1500
    // to 1485.
    m.pollArrowKeys();
    EXPECT_EQ(m.impactMark()->mark.x, 1515);
    EXPECT_EQ(m.impactMark()->mark.y, 1485);
    // The taps are used up by that tick, so the next tick moves nothing.
    m.pollArrowKeys();
    EXPECT_EQ(m.impactMark()->mark.x, 1515);
}

// Down on a focused status option moves the mark and leaves the option chosen as it was.
TEST_F(MeasureScreen, ArrowKeysOnTheStatusOptionsDoNotChangeTheChoice)
{
    Measure& m = shown();
    clickPicture(QPoint(100, 100));
    m.activateWindow();
    // The window must be active for the key to reach the focused radio button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    auto* ok = control<QRadioButton>("optJumpOK");
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Down);
    EXPECT_TRUE(ok->isChecked());
    EXPECT_EQ(m.state().selectedOption, StatusOption::optJumpOK);
    m.pollArrowKeys();
    // The poll turns the earlier Down key into one step down: 1500 + 15 = 1515.
    EXPECT_EQ(m.impactMark()->mark.y, 1515);
}

TEST_F(MeasureScreen, PointerReadoutsFollowThePointerAndShowInVerifyMode)
{
    shown();
    // Pointer at pixel (408, 227), the example landing.
    movePointer(examplePixel);
    EXPECT_EQ(text("xtwips"), QStringLiteral(" 6120"));
    EXPECT_EQ(text("ytwips"), QStringLiteral(" 3405"));
    // The water X of 3.125 is shown to two places as 3.13.
    EXPECT_EQ(text("xposition"), QStringLiteral(" 3.13"));
    EXPECT_EQ(text("yposition"), QStringLiteral(" 44.87"));
    // Live feet use 3.28: 45.2345 x 3.28 = 148.37.
    EXPECT_EQ(text("VerifyDistance"), QStringLiteral(" 45.2m  148ft"));
    // The readouts are filled while hidden; verify mode shows them.
    EXPECT_TRUE(control<QWidget>("VerifyDistance")->isHidden());
}

// The next jump's frame shows no distance read under the pointer on the
// frame before.
TEST_F(MeasureScreen, TheNextJumpShowsNoDistanceReadOnTheLastOne)
{
    // A pointer distance read on one frame is cleared when the next frame is opened.
    openWithFrame(testFrame());
    movePointer(examplePixel);
    openWithFrame(testFrame());
    EXPECT_FALSE(control<QLabel>("pictureStatus")->text().contains(QStringLiteral("Distance")));
    EXPECT_EQ(text("VerifyDistance"), QString());
}

TEST_F(MeasureScreen, DraggingTheAdjustLabelMovesItsArrowButtons)
{
    shown();
    clickPicture(QPoint(100, 100));
    auto* label = control<QLabel>("AdjustmentLabel");
    auto* up = control<QToolButton>("AdjustUp");
    const QPoint labelBefore = label->pos();
    const QPoint upBefore = up->pos();
    // Pressing on the label and dragging by (30, 20) moves the label and every arrow button by the
    // same offset.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    // The move is sent by hand with the left button held, as a drag delivers it.
    QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), label->mapToGlobal(QPointF(35, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &move);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(35, 25));
    EXPECT_EQ(label->pos(), labelBefore + QPoint(30, 20));
    EXPECT_EQ(up->pos(), upBefore + QPoint(30, 20));
    // The press on the label placed no mark.
    EXPECT_EQ(screen().impactMark()->mark.x, 1500);
}

// The landing point the station proposes stands as the mark with its
// distance; Record Jump records it, a click or an arrow replaces it first.
TEST_F(MeasureScreen, ProposedLandingIsRecordedOnlyAsTheOperatorLeavesIt)
{
    // Three things the operator may do before recording, each with the twips point the recorded
    // line must carry.
    const struct {
        const char* name;
        std::function<void()> operatorDoes;
        const char* screenPoint; // of the result line
    } cases[] = {
        {"left as proposed", nullptr, "( 6120/ 3405)"},
        {"clicked elsewhere", [this] { clickPicture(QPoint(400, 227)); }, "( 6000/ 3405)"},
        {"moved by an arrow", [this] { click("AdjustRight"); }, "( 6135/ 3405)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no results, so the check below sees only this case's line.
        QFile::remove(resultsPath);
        // Found on the middle of the example's pixel.
        const PicturePoint found = PicturePoint::fromPixels(QPointF(examplePixel) + QPointF(0.5, 0.5));
        // The same screen is reopened for each case; each new frame brings its proposal back.
        screen().openFrameToMeasure(testFrame(), recordedJump(found));
        nameSkier();
        QLabel* proposal = control<QLabel>("lblProposal");
        EXPECT_FALSE(proposal->isHidden());
        EXPECT_EQ(proposal->text(), QStringLiteral("Proposed landing point: 45.2 m (148 ft). Record Jump records "
                                                   "it; a click or an arrow places your own."));
        EXPECT_EQ(screen().impactMark()->mark.x, 6120);
        // Opening a frame with a proposal writes no result; only Record does.
        EXPECT_TRUE(results().isEmpty()); // nothing until the operator records
        if (c.operatorDoes)
            c.operatorDoes();
        // The proposal line hides only once the operator has moved or replaced the mark.
        EXPECT_EQ(proposal->isHidden(), c.operatorDoes != nullptr) << "the mark is the operator's now";
        click("Record");
        // Recording always hides the proposal line.
        EXPECT_TRUE(proposal->isHidden());
        EXPECT_TRUE(results().contains(c.screenPoint)) << results().toStdString();
    }
}

// A jump whose recording the view check warned of: the warning stands on
// the screen while it is measured, the result line is the one it always
// is, and the measurement log marks the jump; a jump without a warning
// shows none and marks nothing.
TEST_F(MeasureScreen, AJumpMeasuredUnderAViewWarningIsMarkedInTheLog)
{
    const QString warning = QStringLiteral("The upper right buoy is 4 px from where grid 1 has it; the other four "
                                           "have not moved.");
    const QString logPath = videoDir + QStringLiteral("/JumpMeasurementLog120726.txt");
    // The same screen measures an unwarned jump first and a warned one second, so the warning
    // label must hide again between jumps.
    for (const bool warned : {false, true}) {
        SCOPED_TRACE(warned ? "warned" : "not warned");
        QFile::remove(resultsPath);
        Jump jump = recordedJump();
        if (warned)
            jump.viewWarning = warning;
        shown().openFrameToMeasure(testFrame(), jump);
        QLabel* label = control<QLabel>("lblViewCheck");
        EXPECT_EQ(label->isHidden(), !warned);
        EXPECT_EQ(label->text(), warned ? warning : QString());
        clickPicture(examplePixel);
        click("Record");
        const QByteArray line = results();
        EXPECT_TRUE(line.contains("( 6120/ 3405)")) << line.toStdString();
        // The result line does not carry the warning.
        EXPECT_FALSE(line.contains("View")) << line.toStdString();
        // The log gains exactly one marked line, built from the clock's time and the warned jump,
        // and nothing when there was no warning.
        EXPECT_EQ(FileBytesOrEmpty(logPath),
                  warned ? (MeasuredUnderViewWarningLine(clock.now(), jump) + QStringLiteral("\r\n")).toLatin1()
                         : QByteArray());
        // Another picture is not the warned recording's.
        screen().openFrameToMeasure(testFrame(), recordedJump());
        EXPECT_TRUE(label->isHidden());
    }
}

// A landing the station withholds: the line says why, and the screen
// otherwise works as with no proposal at all (no mark, the operator's click
// recorded as ever), the line going with the operator's mark.
TEST_F(MeasureScreen, WithheldLandingSaysWhyAndPlacesNoMark)
{
    // The withheld case runs first, on a fresh screen, where no mark can be left over from an
    // earlier jump.
    for (const bool withheld : {true, false}) {
        SCOPED_TRACE(withheld ? "withheld" : "no proposal");
        QFile::remove(resultsPath);
        Jump jump = recordedJump();
        if (withheld)
            jump.landingUnsure = QStringLiteral("the skis are hidden by spray or a wake on frames 71\u201376");
        screen().openFrameToMeasure(testFrame(), jump);
        nameSkier();
        QLabel* proposal = control<QLabel>("lblProposal");
        // A plain jump shows no proposal line; a withheld one shows the reason.
        EXPECT_EQ(proposal->isHidden(), !withheld);
        if (withheld) {
            EXPECT_EQ(proposal->text(),
                      QStringLiteral("No proposal: the skis are hidden by spray or a wake on frames 71\u201376."));
        }
        if (withheld) { // on a screen opened for the first time
            EXPECT_FALSE(screen().impactMark().has_value());
        }
        // Pixel 400 is 6000 twips; the recorded line follows the operator's click.
        clickPicture(QPoint(400, 227));
        EXPECT_TRUE(proposal->isHidden());
        click("Record");
        EXPECT_TRUE(results().contains("( 6000/ 3405)")) << results().toStdString();
    }
}

// A proposed landing recorded as proposed records the line a click on its
// point records, at 1:1 on the pixel or zoomed in on the point itself.
TEST_F(MeasureScreen, ProposedLandingRecordsAsAClickOnItsPoint)
{
    // Each case records once with the proposal and once with a click on the same point, and the
    // two lines must match byte for byte.
    const struct {
        // Pixel positions with the first pixel's middle at 0.5, so (408.5, 227.5) is the middle of
        // pixel (408, 227).
        QPointF found; // pixels, the first pixel's middle at 0.5
        double scale;  // of the click
        const char* screenPoint;
    } cases[] = {{{408.5, 227.5}, 1.0, "( 6120/ 3405)"},
                 {{1079.5, 347.5}, 4.0, "( 16185/ 5205)"},
                 {{600.25, 300.9}, 4.0, "( 8996/ 4506)"}};
    for (const auto& c : cases) {
        QList<QByteArray> lines;
        for (const bool proposed : {true, false}) {
            // A new screen for each run, so the proposed run leaves nothing behind for the clicked
            // one.
            measure.reset();
            QFile::remove(resultsPath);
            shown();
            nameSkier();
            // Lets the shown screen settle before the frame is opened.
            QCoreApplication::processEvents();
            const auto proposal = proposed ? std::optional(PicturePoint::fromPixels(c.found)) : std::nullopt;
            // A 1280 x 720 frame, larger than the grid's box, so points outside the example's 640
            // x 480 can be clicked.
            screen().openFrameToMeasure(testFrame(1280, 720), recordedJump(proposal));
            if (!proposed)
                ClickPictureAt(*canvas(), c.found, c.scale);
            click("Record");
            lines << results();
        }
        EXPECT_TRUE(lines[0].contains(c.screenPoint)) << lines[0].constData();
        EXPECT_EQ(lines[1], lines[0]);
    }
}

// ---------------------------------------------------------------------------
// Recording

TEST_F(MeasureScreen, MeasuredJumpWritesTheExampleResultLine)
{
    shown();
    nameSkier();
    // Naming the skier starts the jump count at 1.
    EXPECT_EQ(text("Jump_no"), QStringLiteral("1"));
    clickPicture(examplePixel);
    click("Record");
    // CrLfBytes ends each given line with CR LF, as the results file stores it.
    EXPECT_EQ(results(), CrLfBytes({exampleLine}));
    EXPECT_EQ(text("distance"), QStringLiteral(" 45.2m"));
    EXPECT_EQ(text("distance_ft"), QStringLiteral(" 148ft"));
    // Live frame: the jump number waits for Clear.
    EXPECT_EQ(text("Jump_no"), QStringLiteral("1"));
    // The comment box hides after a plain measured jump.
    EXPECT_TRUE(control<QLineEdit>("Comment")->isHidden());
    EXPECT_TRUE(control<QRadioButton>("optJumpOK")->isChecked());
    EXPECT_TRUE(dialogs.shown().empty());
    // The scoring link is off: nothing in the exchange directory.
    EXPECT_FALSE(QFile::exists(exchangeFile("qxresult.dst")));
}

TEST_F(MeasureScreen, MagnifierDoesNotChangeWhatIsMeasured)
{
    shown();
    nameSkier();
    control<QCheckBox>("chkMagnifier")->setChecked(true);
    movePointer(examplePixel);
    EXPECT_FALSE(control<QWidget>("magnifier")->isHidden());
    // The readout taken under the magnifier is compared with the one taken without it.
    const QString readout = text("VerifyDistance");
    clickPicture(examplePixel);
    click("Record");
    control<QCheckBox>("chkMagnifier")->setChecked(false);
    EXPECT_TRUE(control<QWidget>("magnifier")->isHidden());
    movePointer(examplePixel);
    EXPECT_EQ(text("VerifyDistance"), readout);
    clickPicture(examplePixel);
    click("Record");
    // Two identical lines prove the magnifier changed neither the reading nor the recorded point.
    EXPECT_EQ(results(), CrLfBytes({exampleLine, exampleLine}));
}

TEST_F(MeasureScreen, ScoringLinkHandsEachResultOver)
{
    // With the link on, each Record also writes the exchange folder's result files.
    scoringLink = true;
    shown();
    nameSkier();
    clickPicture(examplePixel);
    click("Record");
    // qxresult.dst holds only the latest result, status first; qxraw.dst adds a line with the time
    // and the skier's name.
    EXPECT_EQ(FileBytesOrEmpty(exchangeFile("qxresult.dst")), QByteArray("OK,  45.2,  148, 1\r\n"));
    EXPECT_EQ(FileBytesOrEmpty(exchangeFile("qxraw.dst")), QByteArray("14:03:11 ,TestSkier,OK,  45.2,  148, 1\r\n"));

    // A later time shows that each raw line carries its own record's time.
    clock.set(QDateTime(QDate(2026, 12, 7), QTime(14, 5, 0)));
    click("Fall");
    click("Record");
    // A fall's result carries zero distances and replaces the previous one.
    EXPECT_EQ(FileBytesOrEmpty(exchangeFile("qxresult.dst")), QByteArray("Fall, 0, 0,1\r\n"));
    // The raw file keeps the earlier line and appends the new one.
    EXPECT_EQ(FileBytesOrEmpty(exchangeFile("qxraw.dst")),
              QByteArray("14:03:11 ,TestSkier,OK,  45.2,  148, 1\r\n14:05:00 ,TestSkier,Fall, 0, 0,1\r\n"));
    EXPECT_TRUE(dialogs.shown().empty());
}

// Fall, Pass or Other Grid chosen by mistake, then Jump OK: the jump is
// recorded and handed over as measured, not as a fall.
TEST_F(MeasureScreen, JumpOkAfterAStatusOptionRecordsTheMeasuredJump)
{
    scoringLink = true;
    shown();
    nameSkier();
    // Each mistake is undone by choosing Jump OK; the line and the hand-over must equal a plain
    // measured jump's.
    for (const char* mistake : {"Fall", "Pass", "Other_Grid"}) {
        // Each mistake's check starts with an empty results file.
        QFile::remove(resultsPath);
        click(mistake);
        click("optJumpOK");
        clickPicture(examplePixel);
        click("Record");
        EXPECT_EQ(results(), CrLfBytes({exampleLine})) << mistake;
        EXPECT_EQ(FileBytesOrEmpty(exchangeFile("qxresult.dst")), QByteArray("OK,  45.2,  148, 1\r\n")) << mistake;
    }
}

TEST_F(MeasureScreen, MissingExchangeDirectoryIsReportedAndTheRecordingStands)
{
    scoringLink = true;
    // The exchange folder is removed before the screen exists.
    ASSERT_TRUE(QDir(exchangeDir).removeRecursively());
    shown();
    nameSkier();
    clickPicture(examplePixel);
    click("Pass");
    click("Record");
    // One message reports the failed hand-over; the results line is still written and the jump
    // still advances.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.texts().at(0).startsWith(QStringLiteral("Error while writing SCORIX result: ")));
    EXPECT_FALSE(QFile::exists(exchangeFile("qxresult.dst")));
    EXPECT_FALSE(QFile::exists(exchangeFile("qxraw.dst")));
    // The failed write leaves the exchange folder absent rather than creating it.
    EXPECT_FALSE(QDir(exchangeDir).exists());
    // A Pass records empty distances and zero points, even with a mark on the picture.
    EXPECT_EQ(results(), CrLfBytes({today + QStringLiteral("TestSkier  jump 1 -   (IWSF)  (AWSA)Pass ( 0/ 0) ( 0/ 0) ()")}));
    // The advanced jump number is written with a leading space, the form the screen uses for a
    // number it counts up itself.
    EXPECT_EQ(text("Jump_no"), QStringLiteral(" 2"));
}

TEST_F(MeasureScreen, PassWithoutAFrozenFrameAdvancesTheJumpAndRepeatsTheLastLanding)
{
    shown();
    nameSkier();
    clickPicture(examplePixel);
    // The example jump is recorded first, so a landing is already on record when Pass is chosen.
    click("Record");
    click("Pass");
    // Choosing Pass puts Pass into the comment box.
    EXPECT_EQ(text("Comment"), QStringLiteral("Pass"));
    click("Record");
    // The pass line repeats the last recorded landing's world point, twips point and distance, but
    // no metres or feet.
    EXPECT_EQ(results(),
              CrLfBytes({exampleLine, today
                         + QStringLiteral("TestSkier  jump 1 -   (IWSF)  (AWSA)Pass ( 3.125/ 44.87) ( 6120/ 3405) ( 45.2345)")}));
    EXPECT_EQ(text("distance"), QString());
    EXPECT_EQ(text("distance_ft"), QString());
    // On a live frame a pass advances the jump, clears the distances and clears the chosen option.
    EXPECT_EQ(text("Jump_no"), QStringLiteral(" 2"));
    EXPECT_FALSE(control<QRadioButton>("Pass")->isChecked());
    EXPECT_EQ(screen().state().selectedOption, StatusOption::None);
}

TEST_F(MeasureScreen, FallOnAFrozenFrameKeepsTheOptionAndTheJumpNumber)
{
    // A picture on the clipboard freezes the screen once pasted.
    QGuiApplication::clipboard()->setImage(testFrame());
    shown();
    nameSkier();
    trigger("mnuPaste");
    click("Fall");
    click("Record");
    // A fall on a frozen frame records zeros, like the missing-folder pass.
    EXPECT_EQ(results(), CrLfBytes({today + QStringLiteral("TestSkier  jump 1 -   (IWSF)  (AWSA)Fall ( 0/ 0) ( 0/ 0) ()")}));
    // On a frozen frame the option stays chosen and the jump number stays, unlike the live-frame
    // pass.
    EXPECT_TRUE(control<QRadioButton>("Fall")->isChecked());
    EXPECT_EQ(text("Jump_no"), QStringLiteral("1"));
    EXPECT_EQ(text("Comment"), QString());
    EXPECT_FALSE(control<QLabel>("FrozenSign")->isHidden());
}

TEST_F(MeasureScreen, OtherGridAsksUntilMetresAndFeetAgree)
{
    scoringLink = true;
    shown();
    nameSkier();
    click("Other_Grid");
    EXPECT_EQ(text("Comment"), QStringLiteral("Distance from other grid"));
    // The first pair disagrees (45.2 m and 151 ft) and is asked for again; the second pair (45.2 m
    // and 148 ft) agrees and is recorded.
    dialogs.answer(Answer::Yes)
        .type(QStringLiteral("45.2"))
        .type(QStringLiteral("151"))
        .answer(Answer::Yes)
        .type(QStringLiteral("45.2"))
        .type(QStringLiteral("148"));
    click("Record");

    const QString question = QStringLiteral("Is there a distance to be recorded in the other grid?");
    const QString metres = QStringLiteral("Enter distance in meters from other screen");
    const QString feet = QStringLiteral("Enter distance in feet from other screen");
    // The question and both inputs are asked again after the mismatch message, seven dialogs in
    // all.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{question, metres, feet,
                           QStringLiteral("The meter distance and the foot distance you entered did not match, "
                                          "please enter them again"),
                           question, metres, feet}));
    EXPECT_EQ(dialogs.shown().at(0).title, QStringLiteral("Message"));
    EXPECT_EQ(dialogs.shown().at(1).title, QStringLiteral("Other Grid Measurement"));
    // The other grid's distances go into the line as typed, with no points after them.
    EXPECT_EQ(results(),
              CrLfBytes({today + QStringLiteral("TestSkier  jump 1 - 45.2m  (IWSF)148 ft  (AWSA)Distance from other grid")}));
    // The hand-over writes the typed figures without the padding a measured jump's have.
    EXPECT_EQ(FileBytesOrEmpty(exchangeFile("qxresult.dst")), QByteArray("OK, 45.2, 148 , 1\r\n"));
    EXPECT_EQ(text("distance"), QStringLiteral("45.2m"));
    EXPECT_EQ(text("distance_ft"), QStringLiteral("148 ft"));
    // Recording an other-grid distance advances the jump and clears the option.
    EXPECT_EQ(text("Jump_no"), QStringLiteral(" 2"));
    EXPECT_FALSE(control<QRadioButton>("Other_Grid")->isChecked());
}

TEST_F(MeasureScreen, OtherGridAnsweredNoOnAFrozenFrame)
{
    scoringLink = true;
    QGuiApplication::clipboard()->setImage(testFrame());
    shown();
    nameSkier();
    trigger("mnuPaste");
    click("Other_Grid");
    // Answering No records that no distance came from the other grid.
    dialogs.answer(Answer::No);
    click("Record");
    EXPECT_EQ(results(),
              CrLfBytes({today + QStringLiteral("TestSkier  jump 1 -   (IWSF)  (AWSA)Other Grid - no distance recorded")}));
    // The hand-over still reports OK, with empty distance fields.
    EXPECT_EQ(FileBytesOrEmpty(exchangeFile("qxresult.dst")), QByteArray("OK, , , 1\r\n"));
    // A frozen frame keeps the jump number, as with a fall.
    EXPECT_EQ(text("Jump_no"), QStringLiteral("1"));
    EXPECT_FALSE(control<QRadioButton>("Other_Grid")->isChecked());
}

TEST_F(MeasureScreen, MeasuredJumpOnAFrozenFrameOffersTheFrozenPicture)
{
    // A 320 x 240 frame, whose saved copy must keep that size.
    QGuiApplication::clipboard()->setImage(testFrame(320, 240));
    shown();
    nameSkier();
    trigger("mnuPaste");
    EXPECT_EQ(text("gif_file_name"), QStringLiteral("Picture from Clipboard"));
    EXPECT_EQ(text("distance"), QString());
    clickPicture(examplePixel);
    const QString frozenPath = dir.filePath(QStringLiteral("frozen.bmp"));
    // The scripted answer to the save prompt is a path in the temporary folder.
    dialogs.type(frozenPath);
    click("Record");
    EXPECT_EQ(results(), CrLfBytes({exampleLine}));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().at(0).kind, ScriptedDialogs::Kind::Input);
    // The prompt is an input box offering the captures folder with the skier's name, "jump" and
    // the jump number as the file name.
    EXPECT_EQ(dialogs.shown().at(0).initial, capturesDir + QStringLiteral("TestSkierjump1.bmp"));
    EXPECT_EQ(QImage(frozenPath).size(), QSize(320, 240));
    EXPECT_EQ(text("Jump_no"), QStringLiteral("1"));
}

// Record never writes a distance for a point the operator did not click on
// the picture shown.
TEST_F(MeasureScreen, RecordWithoutALandingPointOnThePictureShownIsRefused)
{
    // Each case leaves the screen in a state where no click was made on the picture now shown.
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"no picture, no click", [] {}},
        {"a click, then another picture", [&] {
             clickPicture(examplePixel);
             QGuiApplication::clipboard()->setImage(testFrame());
             trigger("mnuPaste");
         }},
        {"a recorded jump, then Clear", [&] {
             clickPicture(examplePixel);
             click("Record");
             click("Unfreeze");
         }},
    };
    for (const Case& c : cases) {
        // Each case gets a new screen, an empty results file and no recorded dialogs.
        measure.reset();
        QFile::remove(resultsPath);
        dialogs.clear();
        shown();
        nameSkier();
        c.before();
        // Whatever the case wrote before Record is kept, so the check sees only what Record adds.
        const QByteArray written = results();
        // Messages raised while preparing are dropped, so only Record's message is compared.
        dialogs.clear();
        click("Record");
        EXPECT_EQ(dialogs.texts(), QStringList{NoLandingPointMessage()}) << c.name;
        // The refused Record leaves the results file as it was.
        EXPECT_EQ(results(), written) << c.name;
    }
}

TEST_F(MeasureScreen, PasteWithoutAPictureOnTheClipboardKeepsThePictureShown)
{
    QGuiApplication::clipboard()->setImage(testFrame(320, 240));
    shown();
    trigger("mnuPaste");
    // Clear unfreezes but, per the Clear test, leaves no picture; the empty picture is what must
    // survive the failed paste.
    click("Unfreeze");
    const QImage shownBefore = canvas()->picture();
    // Text on the clipboard instead of a picture.
    QGuiApplication::clipboard()->setText(QStringLiteral("Smith, Ann"));
    trigger("mnuPaste");
    EXPECT_EQ(dialogs.texts(), QStringList{Measure::noClipboardPictureMessage()});
    EXPECT_FALSE(screen().state().frameFrozen);
    // The failed paste leaves the frame unfrozen and the picture unchanged.
    EXPECT_EQ(canvas()->picture(), shownBefore);
}

TEST_F(MeasureScreen, RerideAndCommentNotes)
{
    shown();
    nameSkier();
    clickPicture(examplePixel);
    click("Record");
    // An optional reride writes its note but keeps the last distance shown.
    click("O_reride");
    EXPECT_EQ(text("distance"), QStringLiteral(" 45.2m"));
    EXPECT_FALSE(control<QRadioButton>("O_reride")->isChecked());
    // A mandatory reride writes its note and clears the distances.
    click("M_Reride");
    EXPECT_EQ(text("distance"), QString());
    EXPECT_EQ(text("distance_ft"), QString());
    EXPECT_FALSE(control<QRadioButton>("M_Reride")->isChecked());
    dialogs.type(QStringLiteral("Judges asked for a re-measure"));
    // The comment option asks for text and writes it as a line of its own; none of the three
    // options stays chosen on a live frame.
    click("Make_comment");
    EXPECT_EQ(dialogs.shown().at(0).text, QStringLiteral("What comment would you like to add?"));
    EXPECT_EQ(dialogs.shown().at(0).title, QStringLiteral("Input Comment"));
    EXPECT_FALSE(control<QRadioButton>("Make_comment")->isChecked());
    EXPECT_EQ(text("Comment"), QString());
    // The measured jump's line followed by the three notes, each opening with the time.
    EXPECT_EQ(results(), CrLfBytes({exampleLine, today + QStringLiteral("Optional Reride on previous jump"),
                                today + QStringLiteral("Mandatory Reride - disregard last jump"),
                                today + QStringLiteral("Judges asked for a re-measure")}));
}

TEST_F(MeasureScreen, RerideOnAFrozenFrameStaysSelected)
{
    QGuiApplication::clipboard()->setImage(testFrame());
    shown();
    trigger("mnuPaste");
    // On a frozen frame the mandatory reride stays chosen after its note is written.
    click("M_Reride");
    EXPECT_TRUE(control<QRadioButton>("M_Reride")->isChecked());
    EXPECT_EQ(results(), CrLfBytes({today + QStringLiteral("Mandatory Reride - disregard last jump")}));
}

TEST_F(MeasureScreen, VerifyModeShowsTheReadoutsAndMarksTheResult)
{
    shown();
    nameSkier();
    // Verify mode shows the pointer readouts and the unofficial-jump label together.
    click("verify");
    EXPECT_EQ(control<QPushButton>("verify")->text(), QStringLiteral("Verify off"));
    for (const char* name : {"xtwips", "ytwips", "xposition", "yposition", "VerifyDistance", "UnofficialJump"})
        EXPECT_FALSE(control<QWidget>(name)->isHidden()) << name;
    clickPicture(examplePixel);
    click("Record");
    // The line carries the verify-mode note between the distances and the points.
    EXPECT_EQ(results(), CrLfBytes({today
                                + QStringLiteral("TestSkier  jump 1 -  45.2m  (IWSF) 148ft  (AWSA) UNOFFICIAL JUMP - "
                                                 "verify mode  ( 3.125/ 44.87) ( 6120/ 3405) ( 45.2345)")}));
    // Turning verify off hides all six again.
    click("verify");
    EXPECT_EQ(control<QPushButton>("verify")->text(), QStringLiteral("Verify"));
    for (const char* name : {"xtwips", "ytwips", "xposition", "yposition", "VerifyDistance", "UnofficialJump"})
        EXPECT_TRUE(control<QWidget>(name)->isHidden()) << name;
}

TEST_F(MeasureScreen, UnwritableResultsFileStopsTheRecordingAndLeavesTheScreen)
{
    // A folder that does not exist, so the results file cannot be written.
    config.resultsFilePath = dir.filePath(QStringLiteral("gone/JumpMeasurementResults120726.txt"));
    shown();
    nameSkier();
    click("Pass");
    click("Record");
    // One critical message; the screen keeps the option, the jump number and the comment, so the
    // operator can record again.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().at(0).icon, OperatorDialogs::Icon::Critical);
    EXPECT_EQ(text("Jump_no"), QStringLiteral("1"));
    EXPECT_TRUE(control<QRadioButton>("Pass")->isChecked());
    EXPECT_EQ(text("Comment"), QStringLiteral("Pass"));
    EXPECT_FALSE(control<QLineEdit>("Comment")->isHidden());
}

TEST_F(MeasureScreen, NewSkierRestartsTheJumpNumber)
{
    shown();
    nameSkier();
    clickPicture(examplePixel);
    click("Record");
    // Clear after a recorded live-frame jump advances the number to 2.
    click("Unfreeze");
    EXPECT_EQ(text("Jump_no"), QStringLiteral(" 2"));
    // Typing a new name restarts the count at 1 and clears the distance.
    control<QComboBox>("Skier_name")->setEditText(QStringLiteral("Ann Lee"));
    EXPECT_EQ(text("Jump_no"), QStringLiteral("1"));
    EXPECT_EQ(text("distance"), QString());
}

// The skier's name and the jump number name the saved picture: a separator
// is not let into either box as it is typed.
TEST_F(MeasureScreen, WhatCannotBePartOfThePicturesNameIsRefusedAsTyped)
{
    shown();
    nameSkier();
    // The editable combo box's line edit and the jump number box refuse the same separator.
    for (QLineEdit* box : {control<QComboBox>("Skier_name")->lineEdit(), control<QLineEdit>("Jump_no")}) {
        dialogs.clear();
        const QString before = box->text();
        // A slash typed into either box is refused.
        QTest::keyClicks(box, QStringLiteral("/"));
        QCoreApplication::processEvents();
        // The box keeps its earlier text, and one message names the refused piece.
        EXPECT_EQ(box->text(), before);
        EXPECT_EQ(dialogs.texts(), QStringList{FileNamePieceRefusal(QStringLiteral("/"))});
    }
}

// ---------------------------------------------------------------------------
// Ending the jump and picture sources

TEST_F(MeasureScreen, ClearEndsTheJump)
{
    // Three files in the exchange folder, of which only snapshot.bmp is the screen's.
    QGuiApplication::clipboard()->setImage(testFrame());
    for (const char* name : {"snapshot.bmp", "other.bmp", "keep.txt"}) {
        QFile f(exchangeDir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Measure& m = shown();
    // Jump 7 shows that Clear counts on from the number in the box.
    m.setJumpNumberText(QStringLiteral("7"));
    trigger("mnuPaste");
    clickPicture(examplePixel);
    click("Pass");
    // Clear on a frozen frame advances the jump, puts back the placeholders and hides every line
    // the jump brought out.
    click("Unfreeze");
    EXPECT_EQ(text("Jump_no"), QStringLiteral(" 8"));
    EXPECT_EQ(text("distance"), QStringLiteral("m"));
    EXPECT_EQ(text("distance_ft"), QStringLiteral("ft"));
    EXPECT_EQ(text("Comment"), QString());
    EXPECT_TRUE(control<QRadioButton>("optJumpOK")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("Pass")->isChecked());
    EXPECT_FALSE(m.state().frameFrozen);
    EXPECT_TRUE(control<QLabel>("FrozenSign")->isHidden());
    EXPECT_TRUE(control<QLineEdit>("gif_file_name")->isHidden());
    EXPECT_TRUE(control<QWidget>("AdjustRight")->isHidden());
    EXPECT_FALSE(m.impactLinesVisible());
    // Clear leaves no picture on the canvas.
    EXPECT_FALSE(canvas()->hasPicture());
    // Only snapshot.bmp is removed; the other picture and the text file stay.
    EXPECT_EQ(QDir(exchangeDir).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("keep.txt"), QStringLiteral("other.bmp")}));
    // Clear writes no result for the pass chosen before it.
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(MeasureScreen, ClipboardFreezesTheScreen)
{
    QGuiApplication::clipboard()->setImage(testFrame(320, 240, QColor(200, 100, 0)));
    shown();
    // The clipboard snapshot button freezes the screen on the pasted picture, as the paste menu
    // does.
    click("ClipSnapShot");
    EXPECT_TRUE(screen().state().frameFrozen);
    EXPECT_FALSE(control<QLabel>("FrozenSign")->isHidden());
    EXPECT_EQ(canvas()->picture().size(), QSize(320, 240));
    EXPECT_EQ(text("gif_file_name"), QStringLiteral("Picture from Clipboard"));
    EXPECT_FALSE(control<QLineEdit>("gif_file_name")->isHidden());
}

TEST_F(MeasureScreen, SnapshotFromTheExchangeDirectory)
{
    shown();
    // With no snapshot file, the button warns and still freezes the screen.
    click("ImgSnapShot");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.texts().at(0), QStringLiteral("Warning, snapshot file has not been saved in the \\qxio directory"));
    EXPECT_EQ(dialogs.shown().at(0).icon, OperatorDialogs::Icon::Warning);
    EXPECT_TRUE(screen().state().frameFrozen);

    ASSERT_TRUE(testFrame(200, 100).save(exchangeFile("snapshot.bmp"), "BMP"));
    // With snapshot.bmp present, no further message appears and the file's picture and name are
    // shown.
    click("ImgSnapShot");
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(canvas()->picture().size(), QSize(200, 100));
    EXPECT_EQ(text("gif_file_name"), QStringLiteral("snapshot.bmp"));
}

TEST_F(MeasureScreen, ClipboardFlagLoadsThePictureWithoutFreezing)
{
    shown();
    auto* autoLoad = control<QCheckBox>("cbAutoLoadClipboard");
    // Ticking Auto Load starts a one-second poll of the exchange folder.
    autoLoad->setChecked(true);
    EXPECT_TRUE(control<QTimer>("loadTimer")->isActive());
    EXPECT_EQ(control<QTimer>("loadTimer")->interval(), 1000);

    QGuiApplication::clipboard()->setImage(testFrame(300, 200));
    // A picture on the clipboard is not loaded until the flag file says it is ready.
    screen().pollClipboardFlag();
    EXPECT_FALSE(canvas()->hasPicture());
    {
        QFile flag(exchangeFile("clipflag.txt"));
        ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
        // A flag line that opens with "Ready,".
        flag.write("Ready,from the tower\r\n");
    }
    screen().pollClipboardFlag();
    // The clipboard picture is loaded without freezing the screen.
    EXPECT_EQ(canvas()->picture().size(), QSize(300, 200));
    EXPECT_FALSE(screen().state().frameFrozen);
    // The flag is overwritten with blank padding, so the same picture is not loaded again on the
    // next poll.
    EXPECT_EQ(FileBytesOrEmpty(exchangeFile("clipflag.txt")), QByteArray("  \r\n"));

    autoLoad->setChecked(false);
    EXPECT_FALSE(control<QTimer>("loadTimer")->isActive());
}

TEST_F(MeasureScreen, LoadPictureWritesTheLoadedLineAndNothingForALoadThatDidNotHappen)
{
    // The configured picture extension picks the default filter: .jpg is the fifth entry in the
    // list.
    config.pictureExtension = QStringLiteral(".jpg");
    const QString picture = capturesDir + QStringLiteral("Bobjump2.bmp");
    ASSERT_TRUE(testFrame().save(picture, "BMP"));
    shown();
    // The first load chooses a picture; the second's choice is empty, and the test expects no
    // message for it.
    dialogs.chooseFile(picture).chooseFile(QString());
    trigger("LoadPict");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().at(0).text,
              QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Jump Picture Files (*.gif)|*.gif|Jump "
                             "Picture Files (*.bmp)|*.bmp|Jump Picture Files (*.jpg)|*.jpg|"));
    EXPECT_EQ(dialogs.shown().at(0).selectedFilter, 5);
    EXPECT_EQ(dialogs.shown().at(0).initial, capturesDir);
    EXPECT_EQ(canvas()->picture().size(), QSize(640, 480));
    EXPECT_EQ(calibration.pictureWidth, QStringLiteral("9584.71698113207"));
    auto* name = control<QLineEdit>("gif_file_name");
    auto* description = control<QLineEdit>("grid_description");
    EXPECT_EQ(name->text(), picture);
    EXPECT_FALSE(name->isHidden());
    // The file name box sits directly below the grid description box.
    EXPECT_EQ(name->y(), description->y() + description->height());
    EXPECT_EQ(screen().mode(), ScreenMode::PictureLoadMenu);
    EXPECT_FALSE(screen().state().frameFrozen);

    trigger("LoadPict");
    // The empty choice shows the file dialog only and writes no line.
    EXPECT_EQ(dialogs.shown().size(), 2u); // the dialog only: no message
    const QString notes = capturesDir + QStringLiteral("notes.bmp");
    // A .bmp file whose bytes are not a picture.
    ASSERT_TRUE(WriteFileBytes(notes, "not a picture"));
    dialogs.chooseFile(notes);
    trigger("LoadPict");
    // The failed load names the file and leaves the earlier picture shown.
    EXPECT_EQ(dialogs.texts().last(), Measure::notAPictureMessage(notes));
    // Only the load that happened wrote a line.
    EXPECT_EQ(results(), CrLfBytes({today + QStringLiteral("Loaded picture: ") + picture}));
    EXPECT_EQ(canvas()->picture().size(), QSize(640, 480));
}

TEST_F(MeasureScreen, LoadPictureWithoutCapturesDirectory)
{
    // A captures folder that does not exist stops the load with one warning and writes nothing.
    config.capturesDirectory = dir.filePath(QStringLiteral("nowhere/"));
    shown();
    trigger("LoadPict");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Invalid path, change in configuration screen")});
    EXPECT_EQ(dialogs.shown().at(0).icon, OperatorDialogs::Icon::Warning);
    EXPECT_EQ(results(), QByteArray());
    // The mode still changes to the load menu's.
    EXPECT_EQ(screen().mode(), ScreenMode::PictureLoadMenu);
}

// The same picture point clicked fitted, at 1:1 and at 4x records the same
// line byte for byte: the zoom is the view's, never the measurement's. The
// frame is twice the view each way, so fitted is exactly 1:2.
TEST_F(MeasureScreen, ARecordedLineIsTheSameAtEveryZoom)
{
    // Pixel (408, 228) gives 6120 / 3420 twips.
    const QPoint landing(408, 228);
    struct Case {
        const char* view;
        double scale;
    };
    // A frame twice the view each way fits at exactly 0.5.
    const Case cases[] = {{"1:1", 1.0}, {"fit", 0.5}, {"4x", 4.0}};
    QList<QByteArray> lines;
    for (const Case& c : cases) {
        // A fresh screen for each zoom, so no earlier click or view carries over.
        measure.reset();
        QFile::remove(resultsPath);
        shown();
        nameSkier();
        QCoreApplication::processEvents();
        // The frame is sized from the canvas as laid out after the events above were processed.
        canvas()->setPicture(testFrame(canvas()->width() * 2, canvas()->height() * 2));
        // The middle of the landing's pixel, wherever it shows.
        SCOPED_TRACE(c.view);
        // Clicking the middle of the pixel at each scale must find the same pixel.
        ClickPictureAt(*canvas(), QPointF(landing) + QPointF(0.5, 0.5), c.scale);
        click("Record");
        lines << results();
    }
    ASSERT_FALSE(lines[0].isEmpty());
    EXPECT_TRUE(lines[0].contains("( 6120/ 3420)")) << lines[0].constData();
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], lines[0]);
}

TEST_F(MeasureScreen, PictureFromTheLogViewer)
{
    const QString picture = capturesDir + QStringLiteral("TestSkierjump3.bmp");
    ASSERT_TRUE(testFrame(800, 600).save(picture, "BMP"));
    shown();
    // A missing picture is refused and leaves the mode at none.
    EXPECT_FALSE(screen().viewLoggedPicture(capturesDir + QStringLiteral("missing.bmp")));
    EXPECT_EQ(screen().mode(), ScreenMode::none);
    ASSERT_TRUE(screen().viewLoggedPicture(picture));
    EXPECT_EQ(canvas()->picture().size(), QSize(800, 600));
    EXPECT_EQ(text("gif_file_name"), picture);
    EXPECT_FALSE(control<QLineEdit>("gif_file_name")->isHidden());
    // The log viewer's picture sets its own mode and shows its file name.
    EXPECT_EQ(screen().mode(), ScreenMode::PictureLog);
    // The whole frame is shown (fitted to the room), with the arrow buttons
    // in the band below it.
    const double scale = canvas()->viewport().scale();
    // At the fitted scale both sides of the 800 x 600 frame fit inside the canvas.
    EXPECT_LE(800 * scale, canvas()->width());
    EXPECT_LE(600 * scale, canvas()->height());
    // The arrow group sits at or below the canvas's bottom edge.
    EXPECT_GE(control<QWidget>("AdjustmentLabel")->y(), canvas()->geometry().bottom());
}

// ---------------------------------------------------------------------------
// Leaving with the picture-save offer

struct LeavingCase {
    // The configured picture-save mode: Ask, Save or NoSave.
    const char* saveMode;
    // Only Ask has a question to answer.
    std::optional<Answer> answer; // to "Do you want to save this picture?"
    // Whether the picture and its .info companion must exist after leaving.
    bool saved;
};

class Leaving : public MeasureScreen, public ::testing::WithParamInterface<LeavingCase> {
protected:
    // The name the saved picture takes: skier, "jump", jump number.
    QString picturePath() { return capturesDir + QStringLiteral("TestSkierjump1.bmp"); }

    // Opens the jump from frame selection, records the example landing, and scripts the save
    // answer last, so Record itself cannot consume it.
    void enterWithChosenFrame()
    {
        config.pictureSaveMode = QString::fromLatin1(GetParam().saveMode);
        openWithFrame(testFrame());
        nameSkier();
        clickPicture(examplePixel);
        click("Record");
        if (GetParam().answer)
            dialogs.answer(*GetParam().answer);
    }

    // The question is asked only under Ask; a saved picture's path is shown as a message after it.
    void expectOffer()
    {
        QStringList expected;
        if (GetParam().answer)
            expected << QStringLiteral("Do you want to save this picture?");
        if (GetParam().saved)
            expected << picturePath();
        EXPECT_EQ(dialogs.texts(), expected);
        EXPECT_EQ(QFile::exists(picturePath()), GetParam().saved);
        EXPECT_EQ(QFile::exists(picturePath() + QStringLiteral(".info")), GetParam().saved);
        QByteArray expectedResults = CrLfBytes({exampleLine});
        // A saved picture also adds a line to the results.
        if (GetParam().saved)
            expectedResults += CrLfBytes({today + QStringLiteral("Saved picture: ") + picturePath()});
        EXPECT_EQ(results(), expectedResults);
    }
};

TEST_P(Leaving, CaptureNextJump)
{
    enterWithChosenFrame();
    // The spy is set up before the click, so the single signal is counted.
    QSignalSpy toCapture(&screen(), &Measure::captureScreenRequested);
    click("btnNextJump");
    expectOffer();
    if (GetParam().saved) {
        // The saved picture is the screen as the operator saw it: the frame
        // with the side line of the grid drawn over it.
        const QImage saved(picturePath());
        EXPECT_EQ(saved.size(), QSize(640, 480));
        // The saved picture includes the grid's side line drawn over the frame.
        EXPECT_EQ(saved.pixel(500, 250), qRgb(255, 255, 255));
        // A pixel inside the box keeps the frame's own colour.
        EXPECT_EQ(saved.pixel(300, 300), testFrame().pixel(0, 0));
    }
    EXPECT_EQ(toCapture.count(), 1);
    // Leaving for the next capture sets Measure mode, hides the screen, stops the key poll,
    // advances the jump and drops the picture.
    EXPECT_EQ(screen().mode(), ScreenMode::Measure);
    EXPECT_TRUE(screen().isHidden());
    EXPECT_FALSE(control<QTimer>("keyTimer")->isActive());
    EXPECT_EQ(text("Jump_no"), QStringLiteral(" 2"));
    EXPECT_FALSE(canvas()->hasPicture());
}

TEST_P(Leaving, ExitToTheMainScreen)
{
    enterWithChosenFrame();
    QSignalSpy toMain(&screen(), &Measure::mainScreenRequested);
    trigger("Exit");
    expectOffer();
    EXPECT_EQ(toMain.count(), 1);
    // Leaving for the main screen resets the mode to none and clears the buoy labels and grid
    // description.
    EXPECT_EQ(screen().mode(), ScreenMode::none);
    EXPECT_TRUE(screen().isHidden());
    for (const char* label : {"maxbuoy", "minbuoy", "maxbuoym", "minbuoym"})
        EXPECT_EQ(control<QLabel>(label)->text(), QString()) << label;
    EXPECT_TRUE(control<QLineEdit>("grid_description")->isHidden());
}

INSTANTIATE_TEST_SUITE_P(PictureSaveModes, Leaving,
                         ::testing::Values(LeavingCase{"Ask", Answer::Yes, true}, LeavingCase{"Ask", Answer::No, false},
                                           LeavingCase{"Save", std::nullopt, true},
                                           LeavingCase{"NoSave", std::nullopt, false}));

TEST_F(MeasureScreen, LeavingALoadedPictureOffersNoSave)
{
    // The loaded picture is an older one, not the jump just measured.
    const QString picture = capturesDir + QStringLiteral("old.bmp");
    ASSERT_TRUE(testFrame().save(picture, "BMP"));
    openWithFrame(testFrame());
    dialogs.chooseFile(picture);
    trigger("LoadPict");
    // Leaving after a loaded picture shows no save offer; only the file dialog appears.
    trigger("mnuCapture");
    EXPECT_EQ(dialogs.shown().size(), 1u); // the file dialog only
    EXPECT_EQ(screen().mode(), ScreenMode::Measure);
}

// A recorded jump names every record, whatever the boxes said or the scoring
// system sends meanwhile; they are the operator's again after Clear.
TEST_F(MeasureScreen, ARecordedJumpNamesItsRecordsWhateverTheBoxesSaid)
{
    scoringLink = true;
    shown();
    screen().setSkierName(QStringLiteral("Ann"));
    screen().setJumpNumberText(QStringLiteral("5"));
    // The recorded jump is Bea's jump 2 from its file name, whatever the boxes held before or are
    // set to after.
    screen().openFrameToMeasure(testFrame(), JumpOfRecordedVideo(videoDir + QStringLiteral("/Beajump2.avi"), 30, 1));
    screen().setSkierName(QStringLiteral("Cy"));
    clickPicture(examplePixel);
    click("Record");
    // The results line and the hand-over both name Bea and jump 2.
    EXPECT_TRUE(results().startsWith(today.toLatin1() + "Bea  jump 2 -  45.2m")) << results().toStdString();
    EXPECT_EQ(FileBytesOrEmpty(exchangeFile("qxraw.dst")), QByteArray("14:03:11 ,Bea,OK,  45.2,  148, 2\r\n"));
    click("Unfreeze");
    // After Clear the name box is enabled again and the jump counts on from the recorded jump: 2
    // to 3.
    EXPECT_TRUE(control<QComboBox>("Skier_name")->isEnabled());
    EXPECT_EQ(text("Jump_no"), QStringLiteral(" 3"));
}

// The picture of a recorded jump is the jump's, whatever skier and pass the
// capture screen shows meanwhile.
TEST_F(MeasureScreen, SavePictureWritesPictureCompanionAndLines)
{
    openWithFrame(testFrame());
    nameSkier();
    // The capture screen's texts are set after the jump opened, and must not name its picture.
    screen().setCaptureTexts({QStringLiteral("Ann"), QStringLiteral("5")});
    clickPicture(examplePixel);
    click("Record");
    trigger("SavePict");
    const QString path = capturesDir + QStringLiteral("TestSkierjump1.bmp");
    // Saving shows the path it saved to, named after the recorded jump's skier and number.
    EXPECT_EQ(dialogs.texts(), QStringList{path});
    // The companion file holds the path, the skier and the jump number on one line.
    EXPECT_EQ(FileBytesOrEmpty(path + QStringLiteral(".info")), CrLfBytes({path + QStringLiteral(", TestSkier, 1")}));
    const QByteArray log = FileBytesOrEmpty(videoDir + QStringLiteral("/JumpMeasurementLog120726.txt"));
    // The log ends with the file line, after the skier, jump and distance lines.
    EXPECT_TRUE(log.endsWith(("File: " + path + "\r\n").toLatin1())) << log.constData();
    EXPECT_TRUE(log.contains("Skier: TestSkier            Jump:  1")) << log.constData();
    EXPECT_TRUE(log.contains("Distance:  45.2m")) << log.constData();
}

// ---------------------------------------------------------------------------
// Results window

TEST_F(MeasureScreen, ResultsWindowShowsTheResultsFile)
{
    shown();
    nameSkier();
    clickPicture(examplePixel);
    click("Record");
    trigger("mnuResults");
    // The window is kept by the screen and found through it, not by looking for a top-level
    // widget.
    Results* window = screen().resultsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), resultsPath);
    auto* box = window->findChild<QTextEdit*>(QStringLiteral("output_box"));
    ASSERT_NE(box, nullptr);
    // The read-only box shows the file's lines with LF line ends.
    EXPECT_EQ(box->toPlainText(), exampleLine + QLatin1Char('\n'));
    EXPECT_TRUE(box->isReadOnly());

    auto* exitResults = window->findChild<QAction*>(QStringLiteral("Exit_results"));
    ASSERT_NE(exitResults, nullptr);
    EXPECT_EQ(exitResults->text(), QStringLiteral("E&xit"));
    // Exit hides the window and empties the box.
    exitResults->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(box->toPlainText(), QString());
}

TEST_F(MeasureScreen, ResultsWindowReportsAMissingFile)
{
    shown();
    // A missing results file is reported by a message naming it; the window is not shown.
    trigger("mnuResults");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.texts().at(0).contains(resultsPath));
    EXPECT_FALSE(screen().resultsWindow()->isVisible());
}

// ---------------------------------------------------------------------------
// Label colours

TEST_F(MeasureScreen, DefaultLabelColoursAndOneColourForAll)
{
    shown();
    // Reads the text colour a label or button is drawn with.
    const auto colourOf = [&](const char* name) {
        return control<QWidget>(name)->palette().color(QPalette::WindowText);
    };
    // By default each kind of control has its own colour.
    EXPECT_EQ(colourOf("Pass"), QColor(0, 0, 0));
    EXPECT_EQ(colourOf("M_Reride"), QColor(255, 0, 0));
    EXPECT_EQ(colourOf("O_reride"), QColor(255, 255, 0));
    EXPECT_EQ(colourOf("maxbuoy"), QColor(255, 255, 255));
    EXPECT_EQ(colourOf("IWSFlabel"), QColor(0, 0, 0));

    config.labelColorName = QStringLiteral("yellow");
    // A configured label colour, once applied, is used for every one of them.
    screen().applyConfiguration();
    for (const char* name : {"Pass", "M_Reride", "O_reride", "maxbuoy", "IWSFlabel", "FrozenSign", "CrossLabel"})
        EXPECT_EQ(colourOf(name), QColor(255, 255, 0)) << name;
}

TEST_F(MeasureScreen, BarefootJumpsRecordFeetInTenths)
{
    // Barefoot mode shows its indicator and records with no allowance, feet to one decimal.
    config.barefootMode = true;
    shown();
    EXPECT_FALSE(control<QLineEdit>("barefoot_indicator")->isHidden());
    EXPECT_EQ(text("barefoot_indicator"), QStringLiteral("Barefoot Jump"));
    nameSkier();
    clickPicture(examplePixel);
    click("Record");
    // No allowance: 43.1345 m, 141.5 ft.
    EXPECT_EQ(results(), CrLfBytes({today
                                + QStringLiteral("TestSkier  jump 1 -  43.1m  (IWSF) 141.5ft  (AWSA) BAREFOOT  ( "
                                                 "3.125/ 44.87) ( 6120/ 3405) ( 43.1345)")}));
}

// ---------------------------------------------------------------------------
// From one jump to the next

using NextJump = MeasureScreen;

// The lines that come and go with a jump (comment box, proposal, barefoot
// indicator, verify readouts) move no button and leave the picture its size,
// at the screen's own size and on a 1366 x 768 laptop.
TEST_F(NextJump, EveryButtonKeepsItsPlaceWhateverLinesAreShown)
{
    // The proposal and view-check labels get their longest texts, so the heaviest wrap is
    // measured.
    shown();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(measure.get()));
    control<QLabel>("lblProposal")->setText(QStringLiteral("Proposed landing point: 45.2 m (148 ft). Record Jump "
                                                           "records it; a click or an arrow places your own."));
    control<QLabel>("lblViewCheck")->setText(QStringLiteral("The camera has moved since grid 1 was set up: the buoys "
                                                            "are 3.2 px lower on the picture (about 0.3 m at the "
                                                            "landing zone). Set grid 1 up again before measuring."));
    // Each inner list is a group of lines shown or hidden together.
    const QList<QList<QWidget*>> optional = {
        {control("Comment")},
        {control("lblProposal")},
        {control("lblViewCheck")},
        {control("barefoot_indicator")},
        {control("UnofficialJump"), control("VerifyDistance"), control("xposition"), control("yposition"),
         control("xtwips"), control("ytwips")}};
    // Every shown button not in the groups, plus the canvas, must keep its place and size.
    const QList<QWidget*> kept = ShownButtonsBut<QAbstractButton>(screen(), optional) << canvas();
    // More than 15 kept widgets means the button search found the screen's controls.
    ASSERT_GT(kept.size(), 15);
    // Every combination of the groups is checked at the screen's available size and at 1366 x 768.
    ExpectPlacesKept(screen(), optional, kept, {screen().screen()->availableGeometry().size(), QSize(1366, 768)});
}

// The zoom the operator measured at on one jump (and how it ended), whether
// the next comes with a proposed landing, and the scale it opens at (0:
// fitted), centred on the proposal.
struct ZoomCase {
    const char* name;
    std::function<void(PictureCanvas&)> zoom;
    const char* ending;
    bool proposal;
    double scale;
};

// Runs each zoom case on the full screen fixture.
class NextJumpZoom : public MeasureScreen, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(NextJumpZoom, TheNextFrameOpensAtTheZoomLastUsed)
{
    const ZoomCase& c = GetParam();
    // NoSave keeps Exit and Next Jump from asking about the picture.
    config.pictureSaveMode = QStringLiteral("NoSave");
    // A 1920 x 1080 frame, large enough to be zoomed in on.
    screen().openFrameToMeasure(testFrame(1920, 1080), recordedJump());
    c.zoom(*canvas());
    // The zoom is carried past Clear, Exit or Next Jump.
    press(c.ending);
    // Exit and Next Jump hide the screen, so it is shown again before the next frame.
    shown();
    // The proposal lies well inside the frame, where a centred view can reach it at either zoomed
    // scale.
    const PicturePoint proposed = PicturePoint::fromPixels(1200.5, 700.5);
    screen().openFrameToMeasure(testFrame(1920, 1080),
                                recordedJump(c.proposal ? std::optional(proposed) : std::nullopt));
    const PictureViewport& view = canvas()->viewport();
    EXPECT_EQ(view.fitted(), c.scale == 0.0);
    EXPECT_TRUE(view.fitted() || view.scale() == c.scale) << view.scale();
    // How far the proposal shows from the canvas's middle.
    const QPointF offCentre = canvas()->viewAt(proposed.twips()) - QRectF(canvas()->rect()).center();
    // Only a proposal seen zoomed in has to be centred, within 2 pixels summed over both axes.
    EXPECT_TRUE(!c.proposal || view.fitted() || offCentre.manhattanLength() <= 2.0) << offCentre.x();
}

INSTANTIATE_TEST_SUITE_P(
    Measure, NextJumpZoom,
    ::testing::Values(
        ZoomCase{"OneToOneAfterClear", [](PictureCanvas& c) { c.zoomOneToOne(); }, "Unfreeze", false, 1.0},
        ZoomCase{"TwoToOneOnTheProposalAfterExit",
                 [](PictureCanvas& c) { c.zoomOneToOne(); c.zoomIn(); c.zoomIn(); }, "Exit", true, 2.0},
        ZoomCase{"FittedAgainStaysFitted", [](PictureCanvas& c) { c.zoomOneToOne(); c.fit(); }, "Unfreeze", true, 0.0},
        ZoomCase{"NeverZoomedStaysFitted", [](PictureCanvas&) {}, "btnNextJump", false, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The end of a jump, however it ends, takes the consumed snapshot from the
// exchange folder and no picture beside it: the folder may hold the day's.
TEST_F(NextJump, TheEndOfAJumpDeletesOnlyTheConsumedSnapshot)
{
    // NoSave keeps the picture-save offer out of the loop.
    config.pictureSaveMode = QStringLiteral("NoSave");
    // Each way a jump can end is tried in turn on the same screen.
    for (const char* ending : {"Record", "Unfreeze", "btnNextJump", "Exit"}) {
        // Both files are written again before each ending.
        for (const char* name : {"Annjump1.bmp", "snapshot.bmp"})
            ASSERT_TRUE(testFrame().save(exchangeFile(name), "BMP"));
        screen().openFrameToMeasure(testFrame(), recordedJump(PicturePoint::fromPixels(408.5, 227.5)));
        press(ending);
        // A saved picture beside the snapshot stays; only the snapshot goes.
        EXPECT_TRUE(QFile::exists(exchangeFile("Annjump1.bmp"))) << ending;
        EXPECT_FALSE(QFile::exists(exchangeFile("snapshot.bmp"))) << ending;
    }
}

} // namespace

// On a tournament laptop's screen and on a desktop's the frame takes the
// room the controls leave, and no control, also those a click brings out,
// falls off the window.
TEST_F(MeasureScreen, TheFrameTakesTheWindowsRoomAndEveryControlStaysOnIt)
{
    Measure& m = shown();
    // Leaves any maximised state, so the resize below takes effect.
    m.setWindowState(Qt::WindowNoState);
    // The click brings out the arrow group.
    clickPicture(examplePixel); // the micro-adjust group comes out
    click("verify");            // and the verify readouts
    // A laptop's and a desktop's usable window sizes.
    for (const QSize window : {QSize(1366, 700), QSize(1920, 1010)}) {
        m.resize(window);
        // Gives the layout time to settle after the resize.
        QTest::qWait(50);
        // The canvas and the controls panel together take all but 60 pixels of the width.
        EXPECT_GE(canvas()->width() + control<QWidget>("controls")->width(), window.width() - 60);
        // The canvas takes all but 260 pixels of the height.
        EXPECT_GE(canvas()->height(), window.height() - 260);
        for (const QWidget* w : m.findChildren<QWidget*>()) {
            // Only controls that are shown, belong to this window and are not inside the canvas
            // are checked.
            if (w->isVisibleTo(&m) && !w->isWindow() && !canvas()->isAncestorOf(w)) {
                // Each control's rectangle, mapped into window coordinates, must lie inside the
                // window.
                EXPECT_TRUE(m.rect().contains(QRect(w->mapTo(&m, QPoint()), w->size())))
                    << w->objectName().toStdString() << " in " << window.width() << "x" << window.height();
            }
        }
    }
}
