/*
 * Drives the whole application object through start-up, screen changes, capture, measuring and
 * shutdown. Each test uses a fresh temporary folder holding the settings file, the video directory
 * and the data directory. Scripted dialogs answer the operator prompts in order and record every
 * message shown, so tests check both what was asked and what the screens did. A fixed clock makes
 * the dated log and results names predictable. Most tests first preset "logpath" and answer No to
 * the reset question, then clear the dialog record so they count only their own prompts.
 */
#include "app/config.h"
#include "app/logviewers.h"
#include "app/mainform.h"
#include "app/rampscope.h"
#include "settings/settingsstore.h"
#include "common/clock.h"
#include "common/textfile.h"
#include "measure/measure.h"
#include "setup_screen/grid_setup.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"
#include "support/towergridfiles.h"
#include "numberedvideo.h"
#include "testvideos.h"
#include "video/frameplayer.h"
#include "video/frmsetstart.h"
#include "video/previewform.h"
#include "video/refusedrecordings.h"
#include "widgets/picturecanvas.h"

#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Members are initialised in declaration order, so dir must come before videoDir, settings and
// folders, which all build their paths from it.
class StartUp : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString videoDir = dir.filePath(QStringLiteral("videos"));
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    // Frozen time: the log file name, the results file name and the session line in the log all
    // derive from this instant.
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(9, 5, 7))};

    // The data directory is where RefusedRecordings.txt and other station data files are looked
    // for.
    StationFolders folders{dir.filePath(QStringLiteral("appdata")), {}};

    // Only the directories are made here; no log or results file exists until the application
    // starts.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(videoDir));
        ASSERT_TRUE(QDir().mkpath(folders.dataDirectory));
        // Never the station's own /qxio.
        settings.WriteSetting(QStringLiteral("QXIOPath"), dir.filePath(QStringLiteral("qxio")));
    }

    // The start-up, ended as the operator ends it: the configuration
    // screen left for the main screen.
    static void startAndLeaveConfiguration(Rampscope& app)
    {
        ASSERT_TRUE(app.start());
        // Leaving the configuration screen this way shows the main screen, as the first test
        // checks after its own call.
        app.configScreen().exitAndSave();
    }

    // A start-up on an existing video directory, then grid 1 made ready.
    void startWithReadyGrid(Rampscope& app)
    {
        // A preset, existing directory means start-up asks only the reset question, which the
        // single queued No answers.
        settings.WriteSetting(QStringLiteral("logpath"), videoDir);
        dialogs.answer(OperatorDialogs::Answer::No);
        startAndLeaveConfiguration(app);
        // Marks grid 1 ready by hand without loading a grid file, then recomputes the all-grids
        // flag for the configured grid count so the measurement screen is allowed.
        app.calibration().setReady(1, true);
        app.calibration().updateAllGridsReady(app.config().gridCount);
        // Forgets the start-up dialogs so later checks of shown() count only what the test itself
        // triggers.
        dialogs.clear();
    }

    template <typename T>
    T* control(Rampscope& app, const char* name)
    {
        // Searches only the main form's children and returns null when no child has that name.
        return app.mainForm().findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(StartUp, FirstRunAsksForTheVideoDirectoryUntilItExists)
{
    // Answers in the order they are asked: No to the reset question, then three directory answers
    // (empty, missing, existing with a trailing slash).
    dialogs.answer(OperatorDialogs::Answer::No) // no emergency reset
        .type(QString())
        .type(dir.filePath(QStringLiteral("nowhere")))
        .type(videoDir + QLatin1Char('/'));
    Rampscope app(settings, dialogs, clock, folders);
    ASSERT_TRUE(app.start());
    // The start-up ends on the configuration screen.
    EXPECT_TRUE(app.configScreen().isVisible());
    EXPECT_FALSE(app.mainForm().isVisible());
    app.configScreen().exitAndSave();

    const QString prompt = QStringLiteral(
        "No Correct Save Video Directory has been set.  Please put in the path of the Save Video Directory here.");
    // An empty answer is no directory either.
    const QString invalid = QStringLiteral("You entered an invalid path - try  again");
    // Each of the two refused answers adds an invalid-path message and a fresh prompt, which gives
    // three prompts for three typed answers before the final verify reminder.
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Do you want to reset all parameters to install values?"),
                                            prompt, invalid, prompt, invalid, prompt,
                                            QStringLiteral("Please Verify all Setup Parameters")}));
    EXPECT_TRUE(dialogs.allAnswersUsed());

    // The configuration keeps the directory without its trailing slash, while the "logpath"
    // setting below keeps the text as it was typed.
    EXPECT_EQ(app.config().videoDirectory, videoDir);
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("logpath")), videoDir + QLatin1Char('/'));
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("logfile")), QStringLiteral("JumpMeasurementLog070326.txt"));
    // Start-up writes the session line to the dated log, which ends in CRLF.
    EXPECT_EQ(FileBytesOrEmpty(videoDir + QStringLiteral("/JumpMeasurementLog070326.txt")),
              QByteArray("07-03-2026    09:05:07      Rampscope Measurement Session started  \r\n"));
    EXPECT_EQ(app.config().resultsFilePath, videoDir + QStringLiteral("/JumpMeasurementResults070326.txt"));
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("labelcolor")), QStringLiteral("default"));

    MainForm& main = app.mainForm();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Rampscope 2005"));
    EXPECT_EQ(control<QLineEdit>(app, "txtVideoDir")->text(), videoDir + QLatin1Char('/'));
    EXPECT_EQ(app.config().gridCount, 1);
    EXPECT_TRUE(control<QLabel>(app, "lblGrid1")->isVisible());
    EXPECT_FALSE(control<QLabel>(app, "lblGrid2")->isVisible());
    EXPECT_FALSE(control<QLabel>(app, "ImageGrid3")->isVisible());
    // Grid 1 was never set up, so its picture is the caution one.
    EXPECT_EQ(main.gridPictureName(1), QStringLiteral("SmallCaution.jpg"));
}

TEST_F(StartUp, ConfiguredGridIsReloadedAndShownReady)
{
    // The tower files make grid 1 loadable; grid 2 points at a file that is never written.
    const QString ipt = dir.filePath(QStringLiteral("tower.ipt"));
    ASSERT_TRUE(WriteTowerGridFiles(ipt));

    settings.WriteSetting(QStringLiteral("logpath"), videoDir);
    settings.WriteSetting(QStringLiteral("grids"), QStringLiteral("2"));
    settings.WriteSetting(QStringLiteral("grid1File"), ipt);
    settings.WriteSetting(QStringLiteral("grid2File"), dir.filePath(QStringLiteral("gone.ipt")));

    dialogs.answer(OperatorDialogs::Answer::No);
    Rampscope app(settings, dialogs, clock, folders);
    startAndLeaveConfiguration(app);

    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Do you want to reset all parameters to install values?"),
                                            QStringLiteral("Please Verify all Setup Parameters")}));
    EXPECT_TRUE(app.calibration().isReady(1));
    EXPECT_FALSE(app.calibration().isReady(2));
    EXPECT_EQ(app.calibration().currentGrid, 1);
    // This coefficient comes from the tower grid files, so a match shows the file was actually
    // read.
    EXPECT_DOUBLE_EQ(app.calibration().coefficients[3], 1.2e-6);
    EXPECT_EQ(app.mainForm().gridPictureName(1), QStringLiteral("SmallSmiley.jpg"));
    EXPECT_EQ(app.mainForm().gridPictureName(2), QStringLiteral("SmallCaution.jpg"));
    EXPECT_EQ(control<QLineEdit>(app, "txtGridDescription_0")->text(), QStringLiteral("Tower camera"));
    EXPECT_TRUE(control<QLabel>(app, "lblGrid2")->isVisible());
    EXPECT_FALSE(control<QLabel>(app, "lblGrid3")->isVisible());
    // The reload leaves its report in today's results file and keeps the
    // setting of the grid whose file is missing.
    EXPECT_TRUE(FileBytesOrEmpty(app.config().resultsFilePath).contains("New Set-up now in place"));
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("grid1File")), ipt);
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("grid2File")), dir.filePath(QStringLiteral("gone.ipt")));
    EXPECT_FALSE(app.config().reportInProgress);

    // Two grids configured and grid 2's file missing:
    // the measurement screen is refused and the set-up screen shown.
    dialogs.clear();
    // Refusal happens on the click itself, with a critical message, and sends the operator to grid
    // set-up rather than measuring.
    control<QPushButton>(app, "ccmdGoToMeasure")->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("At least one measurement grid that you have specified has not been set up.  "
                                         "All grids specified must be set up correctly before you can use the "
                                         "measurement screen")});
    EXPECT_EQ(dialogs.shown().at(0).icon, OperatorDialogs::Icon::Critical);
    EXPECT_FALSE(app.mainForm().isVisible());
    EXPECT_TRUE(app.gridSetup().isVisible());
    EXPECT_FALSE(app.measure().isVisible());
}

TEST_F(StartUp, ReadyGridsOpenTheMeasurementScreen)
{
    Rampscope app(settings, dialogs, clock, folders);
    startWithReadyGrid(app);

    control<QPushButton>(app, "ccmdGoToMeasure")->click();
    // With the grids ready, no message appears and the measurement screen opens.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(app.mainForm().isVisible());
    EXPECT_TRUE(app.measure().isVisible());
}

TEST_F(StartUp, ChangeVideoFileDirectory)
{
    settings.WriteSetting(QStringLiteral("logpath"), videoDir);
    dialogs.answer(OperatorDialogs::Answer::No);
    Rampscope app(settings, dialogs, clock, folders);
    startAndLeaveConfiguration(app);
    dialogs.clear();

    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    auto* button = control<QPushButton>(app, "btnChangeDirectory");

    // The first click is cancelled, so the directory stays as it was.
    dialogs.cancelInput();
    button->click();
    EXPECT_EQ(app.config().videoDirectory, videoDir);

    dialogs.type(dir.filePath(QStringLiteral("nowhere"))).type(other);
    button->click();
    // The record is not cleared between clicks: entry 0 is the cancelled prompt, 1 is the prompt
    // answered with the missing path, 2 is its alert and 3 is the prompt answered with the
    // existing path.
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("Please put in the path of the Save Video Directory here."));
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Input Save Video Files Path"));
    EXPECT_EQ(dialogs.shown()[2].text, QStringLiteral("The folder you entered does not exist"));
    EXPECT_EQ(dialogs.shown()[2].title, QStringLiteral("Jump Measurement Alert"));
    EXPECT_EQ(control<QLineEdit>(app, "txtVideoDir")->text(), other);
    EXPECT_EQ(control<QLabel>(app, "lblVideodir")->text(), other);
    EXPECT_EQ(app.config().videoDirectory, other);
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("logpath")), other);
}

TEST_F(StartUp, RecordedVideosNeedAnExistingVideoDirectory)
{
    settings.WriteSetting(QStringLiteral("logpath"), videoDir);
    dialogs.answer(OperatorDialogs::Answer::No);
    Rampscope app(settings, dialogs, clock, folders);
    startAndLeaveConfiguration(app);
    dialogs.clear();

    // Only the text box is changed; the check happens when the timer screen is asked for.
    control<QLineEdit>(app, "txtVideoDir")->setText(dir.filePath(QStringLiteral("gone")));
    dialogs.answer(OperatorDialogs::Answer::Ok);
    control<QPushButton>(app, "cmdGoTimer")->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("The Log File Folder you specified does not exist. Please "
                                                      "change it to a Folder that does exist."));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Path Error"));
    EXPECT_EQ(dialogs.shown()[0].icon, OperatorDialogs::Icon::Warning);
    EXPECT_TRUE(app.mainForm().isVisible());

    control<QLineEdit>(app, "txtVideoDir")->setText(videoDir);
    control<QPushButton>(app, "cmdGoTimer")->click();
    // Still one message: with the directory existing again, the second click opens frame selection
    // without a warning.
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(app.mainForm().isVisible());
    EXPECT_TRUE(app.frameSelection().isVisible());
    // Opened from the main screen this way, frame selection is in Setup mode and offers its
    // capture button; returning via cmdGoToSetup switches the mode to Timer.
    EXPECT_EQ(app.screenMode(), ScreenMode::Setup);
    EXPECT_TRUE(app.frameSelection().findChild<QPushButton*>(QStringLiteral("cmdGoToCapture"))->isVisible());

    app.frameSelection().findChild<QPushButton*>(QStringLiteral("cmdGoToSetup"))->click();
    EXPECT_TRUE(app.mainForm().isVisible());
    EXPECT_FALSE(app.frameSelection().isVisible());
    EXPECT_EQ(app.screenMode(), ScreenMode::Timer);

    // The window's close button goes back to the main screen too.
    control<QPushButton>(app, "cmdGoTimer")->click();
    // Closing the window, not a button, must also bring the main screen back.
    app.frameSelection().close();
    EXPECT_FALSE(app.frameSelection().isVisible());
    EXPECT_TRUE(app.mainForm().isVisible());
}

TEST_F(StartUp, ClosingAScreenWindowReturnsToTheMainScreen)
{
    Rampscope app(settings, dialogs, clock, folders);
    startWithReadyGrid(app);
    control<QPushButton>(app, "ccmdGoToMeasure")->click();
    ASSERT_TRUE(app.measure().isVisible());
    app.measure().close();
    EXPECT_FALSE(app.measure().isVisible());
    EXPECT_TRUE(app.mainForm().isVisible());

    control<QPushButton>(app, "cmdSetup")->click();
    ASSERT_TRUE(app.gridSetup().isVisible());
    app.gridSetup().close();
    EXPECT_FALSE(app.gridSetup().isVisible());
    EXPECT_TRUE(app.mainForm().isVisible());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StartUp, BarefootTimingAndTheVideoSaveModeComeFromTheSettings)
{
    settings.WriteSetting(QStringLiteral("logpath"), videoDir);
    settings.WriteSetting(QStringLiteral("barefoot"), QStringLiteral("1"));
    settings.WriteSetting(QStringLiteral("VideoSave"), QStringLiteral("NoSave"));
    // An unrecognised picture-save value reads back as "Ask", while the video-save value is taken
    // as written.
    settings.WriteSetting(QStringLiteral("PictureSave"), QStringLiteral("something else"));
    dialogs.answer(OperatorDialogs::Answer::No);
    Rampscope app(settings, dialogs, clock, folders);
    startAndLeaveConfiguration(app);

    auto* barefoot = control<QCheckBox>(app, "cb15");
    EXPECT_EQ(barefoot->text(), QStringLiteral("Enable Barefoot Timing (15 sec)"));
    EXPECT_TRUE(barefoot->isChecked());
    EXPECT_EQ(app.config().videoSaveMode, QStringLiteral("NoSave"));
    EXPECT_EQ(app.config().pictureSaveMode, QStringLiteral("Ask"));

    // Each click on the barefoot box writes the setting straight away: 0 after unchecking, 1 after
    // checking again.
    barefoot->click();
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("barefoot")), QStringLiteral("0"));
    barefoot->click();
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("barefoot")), QStringLiteral("1"));
}

TEST_F(StartUp, AFrameChosenFromARecordedVideoIsWhatTheNextScreenShows)
{
    Rampscope app(settings, dialogs, clock, folders);
    startWithReadyGrid(app);
    const QString video = videoDir + QStringLiteral("/Annjump1.avi");
    // The test video's frames carry their own numbers, so ReadNumber below shows exactly which
    // frame reached the next screen.
    ASSERT_TRUE(QFile::copy(TestVideos::Path(TestVideos::Kind::Mjpeg), video));

    // Opens frame selection from the main screen, queues the file choice that Command6 asks for,
    // moves the player to the frame and presses the given accept button.
    const auto chooseFrame = [&](int frame, const char* accept) {
        control<QPushButton>(app, "cmdGoTimer")->click();
        frmSetStart& frames = app.frameSelection();
        dialogs.chooseFile(video);
        frames.findChild<QPushButton*>(QStringLiteral("Command6"))->click();
        frames.player().setPosition(frame);
        frames.findChild<QPushButton*>(QString::fromLatin1(accept))->click();
        EXPECT_FALSE(frames.isVisible());
    };

    chooseFrame(33, "cmdMarkStart");
    ASSERT_TRUE(app.measure().isVisible());
    EXPECT_EQ(NumberedVideo::ReadNumber(app.measure().findChild<PictureCanvas*>()->picture()), 33);

    // Hidden first so that a visible measurement screen cannot mask where the second choice leads.
    app.measure().hide();
    chooseFrame(41, "btnGoToSetup");
    ASSERT_TRUE(app.gridSetup().isVisible());
    EXPECT_EQ(NumberedVideo::ReadNumber(app.gridSetup().findChild<PictureCanvas*>()->picture()), 41);
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(StartUp, TheLogViewersReopenALoggedVideoAndAPicture)
{
    Rampscope app(settings, dialogs, clock, folders);
    startWithReadyGrid(app);
    const QString first = videoDir + QStringLiteral("/Annjump1.avi");
    const QString second = videoDir + QStringLiteral("/Annjump2.avi");
    ASSERT_TRUE(QFile::copy(TestVideos::Path(TestVideos::Kind::Mjpeg), first));
    ASSERT_TRUE(QFile::copy(TestVideos::Path(TestVideos::Kind::Mjpeg), second));
    const QString picture = videoDir + QStringLiteral("/Annjump1.bmp");
    QImage(64, 48, QImage::Format_RGB888).save(picture);
    const QString log = videoDir + QStringLiteral("/") + app.config().logFileName;
    // Three log lines, each carrying a "File: " part: two videos and the picture, written to
    // today's log that both viewers open.
    ASSERT_TRUE(AppendLines(log, {QStringLiteral("x  File: ") + first, QStringLiteral("y  File: ") + second,
                                  QStringLiteral("z  File: ") + picture}));

    const auto menu = [&](const char* name) {
        for (QAction* action : app.mainForm().menuBar()->actions()) {
            if (action->objectName() == QLatin1String(name))
                action->trigger();
        }
    };
    // A click on a line, then the view button.
    const auto viewLine = [](LogViewerBase* viewer, const char* listName, const char* button, int row) {
        ASSERT_NE(viewer, nullptr);
        auto* list = viewer->findChild<QListWidget*>(QString::fromLatin1(listName));
        Q_EMIT list->itemClicked(list->item(row));
        viewer->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    };

    // Main screen -> video log -> the first video on the frame selection screen.
    menu("mnuViewLog");
    ASSERT_NE(app.videoLog(), nullptr);
    EXPECT_TRUE(app.mainForm().isVisible()) << "the main screen stays while the log is shown";
    viewLine(app.videoLog(), "lstLog", "cmdView", 0);
    EXPECT_FALSE(app.mainForm().isVisible());
    ASSERT_TRUE(app.frameSelection().isVisible());
    // Any unexpected messages are printed to help diagnose a failed open.
    EXPECT_EQ(app.frameSelection().player().fileName(), first) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(app.screenMode(), ScreenMode::View);

    // From the frame selection screen's own log button the second video is
    // taken over at once.
    app.frameSelection().findChild<QPushButton*>(QStringLiteral("cmdViewLog"))->click();
    viewLine(app.videoLog(), "lstLog", "cmdView", 1);
    EXPECT_EQ(app.frameSelection().player().fileName(), second);
    // Runs pending deferred deletions so the viewer, closed by its view button, is actually
    // destroyed before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.videoLog(), nullptr) << "a closed viewer is gone";

    // Measurement screen -> picture log -> the saved picture.
    app.frameSelection().hide();
    app.measure().show();
    for (QAction* action : app.measure().menuBar()->actions()) {
        if (action->objectName() == QLatin1String("mnuViewLog"))
            action->trigger();
    }
    viewLine(app.pictureLog(), "lstPicLog", "cmdViewPicLog", 0);
    EXPECT_TRUE(app.measure().isVisible());
    // Only the saved picture is 64 x 48, so this size shows it was loaded onto the canvas.
    EXPECT_EQ(app.measure().findChild<PictureCanvas*>()->picture().size(), QSize(64, 48));
    EXPECT_EQ(app.screenMode(), ScreenMode::PictureLog);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(u'|').toStdString();
}

// On a 1366 x 768 laptop screen every control of the measurement, set-up and
// frame selection screens lies inside the window, beside a 1080p or a 4K
// frame (the labels lying on the frame excepted: the frame is theirs).
TEST_F(StartUp, EveryControlFitsA1366By768Window)
{
    Rampscope app(settings, dialogs, clock, folders);
    startWithReadyGrid(app);
    const QSize window(1366, 768);
    // Each size gets its own two-frame video, named after its width, loaded into the frame
    // selection player before the screens are laid out.
    for (const QSize frame : {QSize(1920, 1080), QSize(3840, 2160)}) {
        QImage picture(frame, QImage::Format_RGB32);
        picture.fill(QColor(30, 70, 90));
        const QString video = dir.filePath(QStringLiteral("frame%1.avi").arg(frame.width()));
        NumberedVideo::Recipe recipe;
        recipe.size = frame;
        recipe.frames = 2;
        ASSERT_EQ(NumberedVideo::Make(recipe, video), std::nullopt);
        ASSERT_TRUE(app.frameSelection().player().setFileName(video));

        QMainWindow* screens[] = {&app.measure(), &app.gridSetup(), &app.frameSelection()};
        for (QMainWindow* screen : screens) {
            if (auto* canvas = screen->findChild<PictureCanvas*>(QStringLiteral("picture")))
                canvas->setPicture(picture);
            screen->showNormal();
            // showNormal comes first so the resize applies to a normal window; a screen whose
            // minimum size is larger stays bigger and fails the size check.
            screen->resize(window);
            QCoreApplication::processEvents();
            ASSERT_EQ(screen->size(), window) << qPrintable(screen->objectName()) << " cannot be that small";
            const QRect inside(QPoint(), window);
            for (QWidget* control : screen->findChildren<QWidget*>()) {
                // Skipped controls: children of a picture canvas, kinds the operator neither reads
                // nor uses, controls hidden within the screen and unnamed internal widgets.
                const bool onFrame = control->parentWidget() && qobject_cast<PictureCanvas*>(control->parentWidget());
                const bool operated = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control)
                    || qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSlider*>(control)
                    || qobject_cast<QLabel*>(control) || qobject_cast<QListWidget*>(control)
                    || qobject_cast<FramePlayer*>(control) || qobject_cast<PictureCanvas*>(control);
                if (!operated || onFrame || !control->isVisibleTo(screen) || control->objectName().isEmpty())
                    continue;
                // Maps the control's origin into screen coordinates so that it can be compared
                // with the 1366 x 768 rectangle starting at 0,0.
                const QRect at(control->mapTo(screen, QPoint()), control->size());
                EXPECT_TRUE(inside.contains(at)) << qPrintable(screen->objectName()) << ": "
                                                  << qPrintable(control->objectName()) << " at " << at.x() << ","
                                                  << at.y() << " " << at.width() << "x" << at.height() << " with a "
                                                  << frame.width() << " frame";
            }
            screen->hide();
        }
    }
}

} // namespace

namespace {

// The virtual camera films in real time; a starved machine (sanitizers, a
// busy CI) gives fewer frames a second, so the take lasts until it has them.
void waitForFramesRecorded(Rampscope& app, int64_t frames)
{
    // Waits at most 300 x 100 ms, about 30 s, and returns early once enough frames are counted. It
    // never fails by itself; later checks on the recording do.
    for (int i = 0; i < 300 && app.capture().statistics().framesCaptured < frames; ++i)
        QTest::qWait(100);
}

// A jump from the virtual camera: the capture screen records it, the frame
// selection screen takes the recording over, and "Go Back To Main Screen"
// and the capture buttons of the other screens lead where they say.
TEST_F(StartUp, AJumpFromTheCameraReachesTheFrameSelectionScreen)
{
    settings.WriteSetting(QStringLiteral("logpath"), videoDir);
    settings.WriteSetting(QStringLiteral("VideoResolution"), QStringLiteral("0")); // 640 x 480: quick
    dialogs.answer(OperatorDialogs::Answer::No);
    Rampscope app(settings, dialogs, clock, folders);
    startAndLeaveConfiguration(app);
    dialogs.clear();
    // Also shows the main screen's configuration label and that the camera starts connected.
    EXPECT_EQ(control<QLabel>(app, "lblConfig")->text(), QStringLiteral("Currently Configured for R"));
    EXPECT_EQ(control<QPushButton>(app, "CmdConnect")->text(), QStringLiteral("Disconnect"));

    control<QPushButton>(app, "cmdGoCapture")->click();
    PreviewForm& capture = app.captureScreen();
    EXPECT_TRUE(capture.isVisible());
    EXPECT_FALSE(app.mainForm().isVisible());
    EXPECT_TRUE(app.capture().preview());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&capture));
    QCoreApplication::processEvents(); // the first paint's jump-number check
    capture.ui().txtSkierName->setText(QStringLiteral("Ann Lee"));
    capture.ui().cmdStartCapture->click();
    ASSERT_TRUE(app.capture().isRecording());
    waitForFramesRecorded(app, 12);
    capture.ui().cmdEndCapture->click();

    frmSetStart& frames = app.frameSelection();
    EXPECT_TRUE(frames.isVisible());
    EXPECT_FALSE(capture.isVisible());
    // The file name is the skier name with "jump" and the pass number appended, spaces kept.
    const QString recorded = QDir(videoDir).filePath(QStringLiteral("Ann Leejump1.avi"));
    EXPECT_EQ(frames.findChild<QLineEdit*>(QStringLiteral("Text6"))->text(), recorded);
    EXPECT_TRUE(frames.holdsFreshCapture());
    EXPECT_EQ(frames.frameRate(), 30);
    EXPECT_GE(frames.lengthFrames(), 10);
    EXPECT_EQ(frames.player().frameCount(), frames.lengthFrames());
    // Recording raised the pass number for the next jump from 1 to 2.
    EXPECT_EQ(capture.ui().txtPass->text(), QStringLiteral("2"));

    // Back to capture from the frame selection screen, then to the main screen.
    frames.findChild<QPushButton*>(QStringLiteral("cmdGoToCapture"))->click();
    EXPECT_TRUE(capture.isVisible());
    capture.ui().cmdGoSetup->click();
    EXPECT_TRUE(app.mainForm().isVisible());
    // Leaving from the capture screen leaves the application in Capture mode.
    EXPECT_EQ(app.screenMode(), ScreenMode::Capture);
}

// Capture, frame selection, measurement and Record Jump through the
// application object, under "Never Save": the recording stays while its
// frame can still be chosen again and goes once the jump is recorded.
TEST_F(StartUp, ARecordingNotKeptGoesOnceItsJumpIsRecorded)
{
    const QString ipt = dir.filePath(QStringLiteral("tower.ipt"));
    ASSERT_TRUE(WriteTowerGridFiles(ipt));
    settings.WriteSetting(QStringLiteral("grid1File"), ipt);
    // Under NoSave the recording is not kept beyond its measurement.
    settings.WriteSetting(QStringLiteral("VideoSave"), QStringLiteral("NoSave"));
    settings.WriteSetting(QStringLiteral("VideoResolution"), QStringLiteral("0")); // 640 x 480: quick
    Rampscope app(settings, dialogs, clock, folders);
    startWithReadyGrid(app);

    control<QPushButton>(app, "cmdGoCapture")->click();
    PreviewForm& capture = app.captureScreen();
    capture.ui().txtSkierName->setText(QStringLiteral("Ann"));
    capture.ui().cmdStartCapture->click();
    waitForFramesRecorded(app, 6);
    capture.ui().cmdEndCapture->click();
    const QString recorded = QDir(videoDir).filePath(QStringLiteral("Annjump1.avi"));
    app.frameSelection().findChild<QPushButton*>(QStringLiteral("cmdMarkStart"))->click();
    Measure& measure = app.measure();
    ASSERT_TRUE(measure.isVisible());
    EXPECT_EQ(app.screenMode(), ScreenMode::SelectFrame);
    // While measuring, the frame could still be chosen again, so the recording must still exist.
    EXPECT_TRUE(QFile::exists(recorded));

    auto* canvas = measure.findChild<PictureCanvas*>();
    // A point given in picture coordinates is turned into widget coordinates by viewAt, so the
    // click lands on the same spot of the frame at any widget size.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->viewAt(QPointF(4800, 4100)).toPoint());
    measure.findChild<QPushButton*>(QStringLiteral("Record"))->click();
    EXPECT_TRUE(FileBytesOrEmpty(app.config().resultsFilePath).contains("Ann  jump 1"));
    EXPECT_FALSE(QFile::exists(recorded));
}

// Recordings refused in a run that ended in a crash are deleted at the next
// start: only those on the list, and only while each is still the file that
// was refused. The list is then gone.
TEST_F(StartUp, RecordingsRefusedBeforeACrashGoAtTheNextStart)
{
    // Three takes: one refused and unchanged, one refused and then overwritten, and one never
    // refused.
    const QString refused = videoDir + QStringLiteral("/Annjump2.avi");
    const QString recordedAgain = videoDir + QStringLiteral("/Bobjump1.avi");
    const QString notListed = videoDir + QStringLiteral("/Carljump1.avi");
    for (const QString& path : {refused, recordedAgain, notListed})
        ASSERT_TRUE(WriteFileBytes(path, "a take"));
    RefusedRecordings list(folders.dataFile(QStringLiteral("RefusedRecordings.txt")));
    ASSERT_TRUE(list.mark(refused) && list.mark(recordedAgain));
    // Rewritten after it was marked, so it is no longer the file that was refused and must
    // survive.
    ASSERT_TRUE(WriteFileBytes(recordedAgain, "a new take under the refused one's name"));

    Rampscope app(settings, dialogs, clock, folders);
    startWithReadyGrid(app);
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_TRUE(QFile::exists(recordedAgain));
    EXPECT_TRUE(QFile::exists(notListed));
    EXPECT_FALSE(QFile::exists(folders.dataFile(QStringLiteral("RefusedRecordings.txt"))));
}

// The program ends from the main screen's Exit menu or window, whatever
// other screen is open beside it.
TEST_F(StartUp, ExitEndsTheProgramWithOtherScreensOpen)
{
    // Runs once ending by the Exit menu and once by closing the main window, each with a fresh
    // application.
    for (const bool byMenu : {true, false}) {
        Rampscope app(settings, dialogs, clock, folders);
        startWithReadyGrid(app);
        app.gridSetup().show();
        app.mainForm().show();
        // Queued to run once exec has started the event loop, so the exit happens inside the loop
        // it has to end.
        QTimer::singleShot(0, &app.mainForm(), [&] {
            if (byMenu)
                app.mainForm().findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
            else
                app.mainForm().close();
        });
        QTimer notEnded; // gone with this round, so it never ends another test's wait
        // After 3 s the loop is ended with code 1, so a program that fails to end fails the check
        // below instead of hanging.
        QObject::connect(&notEnded, &QTimer::timeout, &notEnded, [] { QCoreApplication::exit(1); });
        notEnded.start(3000);
        // Zero means the program ended itself; the grid set-up screen opened beside the main one
        // must have closed too.
        EXPECT_EQ(QCoreApplication::exec(), 0) << byMenu;
        EXPECT_FALSE(app.gridSetup().isVisible());
    }
}

// A video directory typed with a separator at its end is the same
// directory at the start, for the capture screen and when changed.
TEST_F(StartUp, AVideoDirectoryEndingInASeparatorIsTheDirectory)
{
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    // Both separators are tried, each with a fresh application and a freshly cleared dialog
    // record.
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\')}) {
        settings.WriteSetting(QStringLiteral("logpath"), videoDir + separator);
        dialogs.clear();
        dialogs.answer(OperatorDialogs::Answer::No);
        Rampscope app(settings, dialogs, clock, folders);
        startAndLeaveConfiguration(app);
        // The trailing separator is dropped from the stored directory.
        EXPECT_EQ(app.config().videoDirectory, videoDir);
        control<QPushButton>(app, "cmdGoCapture")->click();
        EXPECT_TRUE(app.captureScreen().isVisible()) << separator.toLatin1();
        app.captureScreen().ui().cmdGoSetup->click();
        // The changed directory is typed with a trailing separator too and must be stored without
        // it.
        dialogs.type(other + separator);
        control<QPushButton>(app, "btnChangeDirectory")->click();
        EXPECT_EQ(app.config().videoDirectory, other) << separator.toLatin1();
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
}

} // namespace
