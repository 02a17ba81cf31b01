// The measurement screen from one jump to the next, on the offscreen
// platform: the buttons stay where the pointer left them whatever lines come
// and go, the zoom the operator measured at comes back with the next frame,
// and the end of a jump never takes a saved picture with it.
#include "settings/configstate.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "measure/jump.h"
#include "measure/measure.h"
#include "support/scripteddialogs.h"
#include "support/steadylayout.h"
#include "widgets/picturecanvas.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// An affine grid over a 1920 x 1080 frame: X = x / 1000 - 2.995,
// Y = 78.92 - y / 100 (x, y in twips).
GridRecord affineGrid()
{
    GridRecord grid;
    grid.coefficients = {-2.995, 0.001, 0, 0, 0, 78.92, 0, -0.01};
    grid.jumpX = 3.125;
    grid.jumpY = 1.7355;
    const auto corner = [](double x, double y) { return GridCorner{x, y, x / 1000 - 2.995, 78.92 - y / 100}; };
    grid.corners[slotIndex(CornerSlot::UpperRight)] = corner(25500, 4500);
    grid.corners[slotIndex(CornerSlot::LowerRight)] = corner(27000, 13500);
    grid.corners[slotIndex(CornerSlot::UpperLeft)] = corner(3000, 4500);
    grid.corners[slotIndex(CornerSlot::LowerLeft)] = corner(1500, 13500);
    grid.description = QStringLiteral("Left bank camera");
    return grid;
}

QImage frame(QColor colour)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class NextJump : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString videoDir = dir.filePath(QStringLiteral("videos"));
    ConfigState config;
    CalibrationState calibration;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2026, 12, 7), QTime(14, 3, 11))};
    std::unique_ptr<Measure> measure;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(videoDir));
        config.videoDirectory = videoDir;
        config.logFileName = QStringLiteral("JumpMeasurementLog120726.txt");
        config.resultsFilePath = videoDir + QStringLiteral("/JumpMeasurementResults120726.txt");
        config.capturesDirectory = videoDir + QLatin1Char('/');
        config.exchangeDirectory = dir.filePath(QStringLiteral("qxio"));
        config.pictureSaveMode = QStringLiteral("NoSave");
        config.gridCount = 1;
        calibration.grid(1) = affineGrid();
        calibration.setReady(1, true);
        calibration.selectGrid(1);
        measure = std::make_unique<Measure>(
            Measure::Environment{config, calibration, dialogs, clock, [] { return false; }});
        measure->setSkierName(QStringLiteral("Ann"));
    }

    void TearDown() override { EXPECT_TRUE(dialogs.allAnswersUsed()); }

    template <typename T = QWidget>
    T* control(const char* name)
    {
        T* found = measure->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    PictureCanvas* canvas() { return control<PictureCanvas>("picture"); }

    // The frame selection screen hands over an accepted frame.
    void open(const QImage& picture, std::optional<QPointF> proposedPixel = {})
    {
        Jump jump = JumpOfRecordedVideo(videoDir + QStringLiteral("/Annjump1.avi"), 30, 1);
        jump.contactFrame = 84;
        if (proposedPixel)
            jump.proposedLanding = PicturePoint::fromPixels(*proposedPixel);
        measure->openFrameToMeasure(picture, jump);
        QApplication::processEvents();
    }

};

// ---------------------------------------------------------------------------
// Buttons that keep their place

// The lines that come and go with a jump: the comment box, the proposal,
// the barefoot indicator and the verify readouts. In every combination,
// every button and the picture keep the place and size they have with all
// of them shown, at the size the screen makes itself and on a 1366 x 768
// laptop.
TEST_F(NextJump, EveryButtonKeepsItsPlaceWhateverLinesAreShown)
{
    measure->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(measure.get()));
    control<QLabel>("lblProposal")->setText(
        QStringLiteral("Proposed landing point: 45.2 m (148 ft). Record Jump records it; a click or an arrow places "
                       "your own."));
    const QList<QList<QWidget*>> optional = {
        {control("Comment")},
        {control("lblProposal")},
        {control("barefoot_indicator")},
        {control("UnofficialJump"), control("VerifyDistance"), control("xposition"), control("yposition"),
         control("xtwips"), control("ytwips")},
    };
    const QList<QWidget*> kept = ShownButtonsBut<QAbstractButton>(*measure, optional) << canvas();
    ASSERT_GT(kept.size(), 15);
    ExpectPlacesKept(*measure, optional, kept, {measure->screen()->availableGeometry().size(), QSize(1366, 768)});
}

// ---------------------------------------------------------------------------
// The zoom carried to the next jump

struct ZoomCase {
    const char* name;
    std::function<void(PictureCanvas&)> zoom; // what the operator did on the first jump's frame
    const char* ending;                       // how that jump ended: a button or a menu
    bool proposal;                            // the next frame comes with a proposed landing
    bool fitted;                              // the next frame opens fitted
    double scale; // when not fitted
};

void PrintTo(const ZoomCase& c, std::ostream* out)
{
    *out << c.name;
}

class NextJumpZoom : public NextJump, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(NextJumpZoom, TheNextFrameOpensAtTheZoomLastUsed)
{
    const ZoomCase& c = GetParam();
    open(frame(QColor(20, 60, 90)));
    EXPECT_TRUE(canvas()->viewport().fitted()) << "the first frame of the day is shown whole";
    c.zoom(*canvas());
    if (QAction* menu = measure->findChild<QAction*>(QString::fromLatin1(c.ending)))
        menu->trigger();
    else
        control<QAbstractButton>(c.ending)->click();
    measure->show(); // the capture or the main screen is no part of this test

    // The proposal lies well inside the frame, where a centred view can
    // reach it at any scale.
    const QPointF proposed(1200.5, 700.5);
    open(frame(QColor(30, 70, 100)), c.proposal ? std::optional(proposed) : std::nullopt);
    const PictureViewport& view = canvas()->viewport();
    EXPECT_EQ(view.fitted(), c.fitted);
    if (!c.fitted) {
        EXPECT_DOUBLE_EQ(view.scale(), c.scale);
    }
    if (c.proposal && !c.fitted) {
        const QPointF mark(measure->state().markX, measure->state().markY);
        const QPointF shownAt = canvas()->viewAt(mark);
        const QPointF middle = QRectF(canvas()->rect()).center();
        EXPECT_NEAR(shownAt.x(), middle.x(), 1.0);
        EXPECT_NEAR(shownAt.y(), middle.y(), 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Measure, NextJumpZoom,
    ::testing::Values(
        ZoomCase{"OneToOneAfterClear", [](PictureCanvas& c) { c.zoomOneToOne(); }, "Unfreeze", false, false, 1.0},
        ZoomCase{"TwoToOneOnTheProposalAfterExit",
                 [](PictureCanvas& c) {
                     c.zoomOneToOne();
                     c.zoomIn();
                     c.zoomIn();
                 },
                 "Exit", true, false, 2.0},
        ZoomCase{"FittedAgainStaysFitted",
                 [](PictureCanvas& c) {
                     c.zoomOneToOne();
                     c.fit();
                 },
                 "Unfreeze", true, true, 0.0},
        ZoomCase{"NeverZoomedStaysFitted", [](PictureCanvas&) {}, "btnNextJump", false, true, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The exchange folder's neighbours

// An exchange folder shared with the day's pictures (named before such a
// folder was refused): the end of a jump, however it ends, takes the
// consumed snapshot and nothing else, whether or not the link is on.
TEST_F(NextJump, TheEndOfAJumpDeletesOnlyTheConsumedSnapshot)
{
    config.exchangeDirectory = videoDir;
    const QString saved = videoDir + QStringLiteral("/Annjump1.bmp");
    const QString snapshot = videoDir + QStringLiteral("/snapshot.bmp");
    for (const char* ending : {"Record", "Unfreeze", "btnNextJump", "Exit"}) {
        for (const QString& path : {saved, snapshot}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write("BM"), 2);
        }
        open(frame(QColor(20, 60, 90)), QPointF(1200.5, 700.5));
        if (QAction* menu = measure->findChild<QAction*>(QString::fromLatin1(ending)))
            menu->trigger();
        else
            control<QAbstractButton>(ending)->click();
        EXPECT_TRUE(QFile::exists(saved)) << ending;
        EXPECT_FALSE(QFile::exists(snapshot)) << ending;
    }
}

} // namespace
