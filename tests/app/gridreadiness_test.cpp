// Which grid measures, through the running program's screens: a grid edited
// on the set-up screen measures again only once solved again, and the
// measurement screen's grid button names the grid whose transform is in use.
#include "app/config.h"
#include "app/mainform.h"
#include "app/rampscope.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "grid/gridfile.h"
#include "grid/solvegrid.h"
#include "measure/measure.h"
#include "settings/settingsstore.h"
#include "setup_screen/grid_setup.h"
#include "support/scripteddialogs.h"
#include "widgets/picturecanvas.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Answer = OperatorDialogs::Answer;

const QString notSetUpMessage = QStringLiteral(
    "At least one measurement grid that you have specified has not been set up.  All grids specified must be set "
    "up correctly before you can use the measurement screen");

// A camera behind the ramp whose check buoy validates: the corners at
// (1800, 1500), (7800, 1500), (300, 6000) and (9300, 6000) twips surveyed at
// (10, 100), (-10, 100), (10, 40) and (-10, 40) m put the check buoy (2, 70)
// at (4080, 3300). Saved as the set-up screen saves a solved grid.
bool WriteExampleGridFiles(const QString& path)
{
    GridFileContents grid;
    grid.description = QStringLiteral("Left bank");
    grid.corners[slotIndex(CornerSlot::UpperRight)] = GridCorner{7800, 1500, -10, 100};
    grid.corners[slotIndex(CornerSlot::LowerRight)] = GridCorner{9300, 6000, -10, 40};
    grid.corners[slotIndex(CornerSlot::UpperLeft)] = GridCorner{1800, 1500, 10, 100};
    grid.corners[slotIndex(CornerSlot::LowerLeft)] = GridCorner{300, 6000, 10, 40};
    const auto solved = SolveCoefficients(grid.corners);
    if (!solved)
        return false;
    grid.coefficients = *solved;
    grid.jumpX = 0;
    grid.jumpY = 10;
    return writeGridFiles(path, grid, CheckBuoyEntry{4080, 3300, QStringLiteral("2"), QStringLiteral("70")})
        .has_value();
}

QImage plainFrame()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(20, 60, 90));
    return image;
}

class GridReadiness : public ::testing::Test {
public: // the edit table drives the fixture from outside
    QTemporaryDir dir;
    QString videoDir = dir.filePath(QStringLiteral("videos"));
    QString bank = dir.filePath(QStringLiteral("bank.ipt"));
    StationFolders folders{dir.filePath(QStringLiteral("appdata")), {}};
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(21, 5, 9))};
    std::unique_ptr<Rampscope> app;

    void SetUp() override
    {
        for (const QString& path : {videoDir, folders.dataDirectory})
            ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_TRUE(WriteExampleGridFiles(bank));
        settings.WriteSetting(QStringLiteral("logpath"), videoDir);
        settings.WriteSetting(QStringLiteral("QXIOPath"), dir.filePath(QStringLiteral("exchange")));
        settings.WriteSetting(QStringLiteral("grid1File"), bank);
    }

    // A start-up with the configured grids reloaded, ended on the main
    // screen.
    void start()
    {
        app = std::make_unique<Rampscope>(settings, dialogs, clock, folders);
        dialogs.answer(Answer::No); // no emergency reset
        ASSERT_TRUE(app->start());
        app->configScreen().exitAndSave();
        dialogs.clear();
    }

    template <typename T>
    T* control(QWidget& screen, const char* name)
    {
        T* found = screen.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(QWidget& screen, const char* name) { control<QAbstractButton>(screen, name)->click(); }
    void trigger(QWidget& screen, const char* name) { control<QAction>(screen, name)->trigger(); }
    Grid_Setup& setup() { return app->gridSetup(); }

    void typeInto(const char* name, const QString& value)
    {
        QLineEdit* box = control<QLineEdit>(setup(), name);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, value);
    }

    // A press on the frame at 1:1, as the operator's click sends it.
    void pressOnPicture(QPoint at)
    {
        auto* picture = control<PictureCanvas>(setup(), "picture");
        const QPointF local(at);
        QMouseEvent press(QEvent::MouseButtonPress, local, picture->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &press);
    }

    // The grid count chosen again on the configuration screen: every
    // choice takes the readiness of the grids as they are.
    void chooseGridCountAgain()
    {
        click(app->mainForm(), "cmdConfigure");
        ASSERT_TRUE(app->configScreen().isVisible());
        click(app->configScreen(), "Opt2grid");
        click(app->configScreen(), "Opt1Grid");
        app->configScreen().exitAndSave();
    }
};

struct GridEdit {
    const char* name;
    std::function<void(GridReadiness&)> edit;
};

void PrintTo(const GridEdit& edit, std::ostream* os)
{
    *os << edit.name;
}

class EditedGrid : public GridReadiness, public ::testing::WithParamInterface<GridEdit> {};

TEST_P(EditedGrid, MeasuresOnlyOnceCompleteHasSolvedItAgain)
{
    start();
    ASSERT_TRUE(app->calibration().allGridsReady);
    click(app->mainForm(), "cmdSetup");
    ASSERT_TRUE(setup().isVisible());
    setup().openForGridSetup(plainFrame());

    GetParam().edit(*this);
    EXPECT_FALSE(app->calibration().isReady(1));
    dialogs.answer(Answer::Yes); // leave with grid 1 not set up
    trigger(setup(), "gridExit");
    ASSERT_TRUE(app->mainForm().isVisible());

    chooseGridCountAgain();
    EXPECT_FALSE(app->calibration().allGridsReady);
    dialogs.clear();
    click(app->mainForm(), "ccmdGoToMeasure");
    EXPECT_EQ(dialogs.texts(), QStringList{notSetUpMessage});
    EXPECT_FALSE(app->measure().isVisible());
    ASSERT_TRUE(setup().isVisible());

    // Complete solves the edited grid, which then measures with what the
    // screen shows: the typed jump point among it.
    typeInto("jump_x", QStringLiteral("1.5"));
    click(setup(), "Load");
    ASSERT_TRUE(app->calibration().isReady(1)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    trigger(setup(), "gridExit");
    chooseGridCountAgain();
    click(app->mainForm(), "ccmdGoToMeasure");
    EXPECT_TRUE(app->measure().isVisible());
    EXPECT_EQ(app->calibration().jumpX, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    GridReadiness, EditedGrid,
    ::testing::Values(GridEdit{"TypedJumpPoint", [](GridReadiness& t) { t.typeInto("jump_y", QStringLiteral("-3")); }},
                      // Moved away and back: still an edit, which only Complete undoes.
                      GridEdit{"ClickedBuoy",
                               [](GridReadiness& t) {
                                   t.click(t.setup(), "upper_right_button");
                                   t.pressOnPicture({540, 100});
                                   t.pressOnPicture({520, 100});
                               }}),
    [](const ::testing::TestParamInfo<GridEdit>& info) { return std::string(info.param.name); });

// The set-up screen's exit hands grid 1 to the measurement screen; its grid
// button then names grid 1, and steps on from it.
TEST_F(GridReadiness, TheGridButtonNamesTheGridHandedBack)
{
    settings.WriteSetting(QStringLiteral("grids"), QStringLiteral("2"));
    settings.WriteSetting(QStringLiteral("grid2File"), bank);
    start();
    Measure& measure = app->measure();
    auto* gridButton = control<QPushButton>(measure, "Set_grid");

    click(app->mainForm(), "ccmdGoToMeasure");
    ASSERT_TRUE(measure.isVisible());
    EXPECT_EQ(gridButton->text(), QStringLiteral("&Grid 1"));
    gridButton->click();
    ASSERT_EQ(app->calibration().currentGrid, 2);
    EXPECT_EQ(gridButton->text(), QStringLiteral("&Grid 2"));
    trigger(measure, "Exit");

    click(app->mainForm(), "cmdSetup");
    trigger(setup(), "gridExit");
    ASSERT_EQ(app->calibration().currentGrid, 1);
    EXPECT_EQ(gridButton->text(), QStringLiteral("&Grid 1"));

    click(app->mainForm(), "ccmdGoToMeasure");
    EXPECT_EQ(gridButton->text(), QStringLiteral("&Grid 1"));
    gridButton->click();
    EXPECT_EQ(app->calibration().currentGrid, 2);
    EXPECT_EQ(gridButton->text(), QStringLiteral("&Grid 2"));
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
