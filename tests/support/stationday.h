#pragma once

// The whole station at the virtual lake: the application object driven as
// the operator drives it, every box answered by a script, the real capture
// control filming the lake, the lake's grid solved from its survey.
#include "app/config.h"
#include "app/mainform.h"
#include "app/rampscope.h"
#include "capture/camerafaults.h"
#include "capture/lake/lakescene.h"
#include "capture/lake/pinholecamera.h"
#include "capture/stationcapture.h"
#include "cli/clicommands.h"
#include "common/clock.h"
#include "grid/picturesize.h"
#include "measure/measure.h"
#include "measure/measurementlog.h"
#include "settings/settingsstore.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"
#include "video/frameplayer.h"
#include "video/frmsetstart.h"
#include "video/previewform.h"
#include "widgets/livepicture.h"
#include "widgets/picturecanvas.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// The virtual camera at its smallest size: quick to film on a busy machine.
inline constexpr QSize frameSize(640, 480);

// A child process of a suite runs the station in its parent's folders.
inline constexpr const char* childRootVariable = "RAMPSCOPE_DAY_ROOT";

// The grid set-up screen's boxes for each buoy, in the order of
// LakeScene::buoys.
inline constexpr const char* screenBoxes[5][2] = {{"upper_left_x", "upper_left_y"}, {"upper_right_x", "upper_right_y"},
                                                  {"lower_left_x", "lower_left_y"}, {"lower_right_x", "lower_right_y"},
                                                  {"txtCheckXpix", "txtCheckYpix"}};
inline constexpr const char* surveyBoxes[5][2] = {{"ul_survey_x", "ul_survey_y"}, {"ur_survey_x", "ur_survey_y"},
                                                  {"ll_survey_x", "ll_survey_y"}, {"lr_survey_x", "lr_survey_y"},
                                                  {"txtCheckX", "txtCheckY"}};

// Where a point of the water shows on the virtual camera's frame, in pixels
// as a click reads them: the camera's own geometry, not the grid's.
inline QPointF OnFrame(double x, double y)
{
    const PinholeCamera camera(LakeScene::camera, frameSize);
    const auto point = camera.project({x, y, 0.0});
    return point ? QPointF(point->x, point->y) : QPointF(-1, -1);
}

inline QString Number(double value)
{
    return QString::number(value, 'g', 17);
}

inline QByteArray Line(const QString& text)
{
    return text.toLatin1() + "\r\n";
}

// The lines a file gained since it held `before`.
inline QStringList LinesAddedTo(const QByteArray& before, const QByteArray& after)
{
    if (!after.startsWith(before) || !after.endsWith("\r\n"))
        return {QStringLiteral("<rewritten>")};
    QStringList lines = QString::fromLatin1(after.mid(before.size())).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

class StationDay : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString root = qEnvironmentVariable(childRootVariable, tmp.path());
    QString videoDir = root + QStringLiteral("/jumps");
    QString exchangeDir = root + QStringLiteral("/qxio");
    QString gridFile = videoDir + QStringLiteral("/lake.ipt");
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(9, 0, 0))};
    StationFolders folders{root + QStringLiteral("/appdata"), {}};
    std::unique_ptr<SettingsStore> settings;
    CameraFaults* faults = nullptr;
    std::unique_ptr<Rampscope> app;

    void SetUp() override
    {
        for (const QString& folder : {videoDir, exchangeDir, folders.dataDirectory})
            ASSERT_TRUE(QDir().mkpath(folder));
    }

    // The program started (again) on the same settings: a new application
    // object with a capture control of its own that finds no camera but the
    // virtual one, and the ramp watched by `watchRamp` when given. The reset
    // question is answered No.
    void startProgram(Rampscope::RampWatchMaker watchRamp = {})
    {
        app.reset();
        settings = std::make_unique<SettingsStore>(root + QStringLiteral("/settings.ini"));
        auto capture = std::make_unique<StationCapture>([] { return QList<V4l2Device>(); }, QString(),
                                                        [] { return QList<StationCapture::SoundInput>(); });
        faults = &capture->cameraFaults();
        app = std::make_unique<Rampscope>(*settings, dialogs, clock, folders, std::move(capture),
                                          std::move(watchRamp));
        dialogs.answer(OperatorDialogs::Answer::No);
        ASSERT_TRUE(app->start());
    }

    void leaveConfiguration() { action(app->configScreen(), "mnuExit")->trigger(); }

    // A station set up earlier in the day: the lake's grid solved from the
    // documented survey and saved, videos kept and logged, pictures never
    // saved, three seconds a recording at 640 x 480; then `more` settings.
    void prepareSetUpStation(std::initializer_list<std::pair<const char*, QString>> more = {})
    {
        QStringList fields{QStringLiteral("jump_x=30"), QStringLiteral("jump_y=45"),
                           QStringLiteral("txtPicWidth=") + PictureSideTwips(frameSize.width())};
        for (int i = 0; i < 5; ++i) {
            const LakeScene::Buoy& buoy = LakeScene::buoys[i];
            const QPointF at = OnFrame(buoy.x, buoy.y);
            fields << QString::fromLatin1(screenBoxes[i][0]) + QLatin1Char('=') + Number(15 * at.x())
                   << QString::fromLatin1(screenBoxes[i][1]) + QLatin1Char('=') + Number(15 * at.y())
                   << QString::fromLatin1(surveyBoxes[i][0]) + QLatin1Char('=') + Number(buoy.x)
                   << QString::fromLatin1(surveyBoxes[i][1]) + QLatin1Char('=') + Number(buoy.y);
        }
        const QString fieldsFile = root + QStringLiteral("/fields.txt");
        ASSERT_TRUE(WriteFileBytes(fieldsFile, fields.join(QLatin1Char('\n')).toLatin1()));
        QString out, err;
        QTextStream o(&out), e(&err);
        ASSERT_EQ(RunCli({QStringLiteral("solve"), fieldsFile, QStringLiteral("--save"), gridFile,
                          QStringLiteral("--results"), root + QStringLiteral("/solve.txt")},
                         o, e),
                  0)
            << err.toStdString();

        SettingsStore store(root + QStringLiteral("/settings.ini"));
        for (const auto& [key, value] : {std::pair{"logpath", videoDir}, {"QXIOPath", exchangeDir},
                                         {"grid1File", gridFile}, {"VideoSave", QStringLiteral("Save")},
                                         {"PictureSave", QStringLiteral("NoSave")},
                                         {"captureTime", QStringLiteral("3")},
                                         {"VideoResolution", QStringLiteral("0")}})
            store.WriteSetting(QLatin1String(key), value);
        for (const auto& [key, value] : more)
            store.WriteSetting(QLatin1String(key), value);
    }

    // That station started, its configuration screen left.
    void startSetUpStation(std::initializer_list<std::pair<const char*, QString>> more = {},
                           Rampscope::RampWatchMaker watchRamp = {})
    {
        ASSERT_NO_FATAL_FAILURE(prepareSetUpStation(more));
        ASSERT_NO_FATAL_FAILURE(startProgram(std::move(watchRamp)));
        leaveConfiguration();
        ASSERT_TRUE(app->calibration().allGridsReady);
        dialogs.clear();
    }

    template <typename T = QWidget> T* control(QWidget& screen, const char* name)
    {
        T* found = screen.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* action(QWidget& screen, const char* name) { return control<QAction>(screen, name); }
    void click(QWidget& screen, const char* button) { control<QAbstractButton>(screen, button)->click(); }

    static void typeInto(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // 1:1, then four times closer, where a click lands within a quarter of
    // a pixel of where it is aimed.
    void zoomToFourToOne(QWidget& screen)
    {
        click(screen, "zoomOneToOne");
        for (int step = 0; step < 4; ++step)
            click(screen, "zoomIn");
        EXPECT_EQ(screen.findChild<PictureCanvas*>()->viewport().scale(), 4.0);
    }

    // A click on the frame at a point of the picture (pixels), the frame
    // panned first so the point is in view.
    static void clickOnFrame(PictureCanvas& canvas, QPointF pixel)
    {
        const QPointF twips = pixel * PictureCanvas::twipsPerPixel;
        QPointF view = canvas.viewAt(twips);
        if (!canvas.rect().contains(view.toPoint())) {
            canvas.setPan(canvas.viewport().offset() + (view - QRectF(canvas.rect()).center()).toPoint());
            view = canvas.viewAt(twips);
        }
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, view.toPoint());
    }

    // From the main screen: the capture screen.
    PreviewForm& goToCapture()
    {
        click(app->mainForm(), "cmdGoCapture");
        PreviewForm& capture = app->captureScreen();
        EXPECT_TRUE(capture.isVisible());
        QCoreApplication::processEvents(); // the first paint and the recording check
        return capture;
    }

    void waitForLake(PreviewForm& capture)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return capture.ui().CapturePRO1->picture().size() == frameSize; }, 20000));
    }

    // Once the preview shows the lake: the skier's name (a new name starts
    // again at jump 1) and Start.
    void startTake(PreviewForm& capture, const QString& skier)
    {
        ASSERT_NO_FATAL_FAILURE(waitForLake(capture));
        if (capture.ui().txtSkierName->text() != skier)
            typeInto(capture.ui().txtSkierName, skier);
        capture.ui().cmdStartCapture->click();
        ASSERT_TRUE(capture.recording());
    }

    void waitForFrameSelection()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->frameSelection().isVisible(); }, 20000));
    }

    // A jump: Contact as the skis touch the water and the take runs to its
    // end, or Stop after a second. The frame selection screen holds the take.
    void recordJump(PreviewForm& capture, const QString& skier, bool toTheEnd)
    {
        ASSERT_NO_FATAL_FAILURE(startTake(capture, skier));
        QTest::qWait(toTheEnd ? 2800 : 1000);
        (toTheEnd ? capture.ui().cmdStartTimer : capture.ui().cmdEndCapture)->click();
        waitForFrameSelection();
    }

    // Typed into the box between < and >, with Enter.
    void stepTo(int64_t frame)
    {
        QLineEdit* box = control<QLineEdit>(app->frameSelection(), "Text9");
        typeInto(box, QString::number(frame));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(app->frameSelection().player().position(), frame);
    }

    // "Use displayed frame to measure jump": with videos kept, its line goes
    // into the log and its .info beside the video.
    Measure& measureDisplayedFrame()
    {
        click(app->frameSelection(), "cmdMarkStart");
        Measure& measure = app->measure();
        EXPECT_TRUE(measure.isVisible());
        return measure;
    }

    // The landing clicked four times closer on the course's centre line,
    // `x` metres along the lake (by default on the ski tails' rear end under
    // the marker), and Record Jump.
    void measureLanding(Measure& measure, double x = LakeScene::landingX)
    {
        zoomToFourToOne(measure);
        clickOnFrame(*measure.findChild<PictureCanvas*>(), OnFrame(x, LakeScene::landingY));
        click(measure, "Record");
    }

    QByteArray contactLine(const QString& skier, const QString& jump, int64_t frame, const QString& video) const
    {
        return Line(ContactFrameLine(clock.now(), {skier, jump}, frame, video));
    }

    QString logPath() const { return videoDir + QStringLiteral("/JumpMeasurementLog070326.txt"); }
    QString resultsPath() const { return videoDir + QStringLiteral("/JumpMeasurementResults070326.txt"); }
};
