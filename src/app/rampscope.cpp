/*
 * Rampscope owns the program's screens, builds each one on first use and connects their signals,
 * so a screen reaches another only through these accessors and the wire methods. The screens share
 * m_config, m_calibration, m_settings, m_setupFields and m_gridScreens by reference. m_screenMode
 * records why a screen was opened: each navigation method sets it before opening its screen, and
 * any repaint of the main screen sets it back to none. start() runs the start-up order and ends by
 * showing the configuration screen with the main screen hidden. The two log viewers are made
 * afresh at each opening.
 */
#include "app/rampscope.h"

#include "app/capturepanel.h"
#include "app/config.h"
#include "app/configload.h"
#include "app/frmmanual.h"
#include "app/logviewers.h"
#include "app/mainform.h"
#include "settings/settingsstore.h"
#include "app/startup.h"
#include "capture/stationcapture.h"
#include "common/clock.h"
#include "common/operatordialogs.h"
#include "grid/gridcontext.h"
#include "measure/exchangedirectory.h"
#include "measure/measure.h"
#include "measure/measurementlog.h"
#include "setup_screen/calibrate.h"
#include "setup_screen/grid_setup.h"
#include "video/frmsetstart.h"
#include "video/previewform.h"
#include "video/refusedrecordings.h"
#include "vision/rampwatch.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>

// A null capture device is replaced by a StationCapture, so m_capture is never null. An empty
// RampWatchMaker makes watchRamp build a RampWatch itself.
Rampscope::Rampscope(SettingsStore& settings, OperatorDialogs& dialogs, const Clock& clock,
                     StationFolders folders, std::unique_ptr<CaptureDevice> capture, RampWatchMaker watchRamp)
    : m_settings(settings)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_folders(std::move(folders))
    , m_capture(capture ? std::move(capture) : std::make_unique<StationCapture>())
    , m_rampWatchMaker(std::move(watchRamp))
{
    // Set once here so that every screen built later finds the exchange directory already in
    // m_config.
    m_config.exchangeDirectory = exchangeDirectory();
}

Rampscope::~Rampscope() = default;

// ---------------------------------------------------------------------------
// The screens, each built on first use

MainForm& Rampscope::mainForm()
{
    // Building the main screen also builds the capture panel and hooks the grid screens.
    // capturePanel() relies on this, and wireMainForm needs m_capturePanel to be set before it
    // runs.
    if (!m_mainForm) {
        m_mainForm = std::make_unique<MainForm>(m_dialogs, m_folders);
        // Each edit of txtVideoDir goes straight to the settings and m_config; showVideoDirectory
        // at start-up bypasses this handler.
        m_mainForm->setVideoDirectoryChanged(
            [this](const QString& text) { ApplyVideoDirectoryText(m_settings, m_config, text); });
        // This lets grid status effects from other screens reach the main screen's rows.
        m_gridScreens.setMainScreen(m_mainForm.get());
        m_capturePanel = new CapturePanel(*m_capture, m_settings, m_dialogs);
        m_mainForm->setCapturePanel(m_capturePanel);
        wireMainForm();
    }
    return *m_mainForm;
}

CapturePanel& Rampscope::capturePanel()
{
    // Called only so that the capture panel exists; the panel is created nowhere else.
    mainForm();
    return *m_capturePanel;
}

void Rampscope::startCapturePanel()
{
    CapturePanel& panel = capturePanel();
    // Fixed start-up order: capture type index 1, then the device lists, then the stored frame
    // rate, camera and compression.
    panel.ui().CaptureType->setCurrentIndex(1);
    panel.fillFromDevice();
    panel.showStoredFrameRate();
    panel.connectStoredCamera();
    panel.selectStoredCompression();
}

Measure& Rampscope::measure()
{
    if (!m_measure) {
        // The SCORIX predicate reads the setting at every call, so a change takes effect without
        // rebuilding the screen. Only "1" counts as on; a missing setting reads as "0".
        m_measure = std::make_unique<Measure>(Measure::Environment{
            m_config, m_calibration, m_dialogs, m_clock, [this] {
                return m_settings.ReadSetting(QStringLiteral("SCORIX"), QStringLiteral("0")) == QLatin1String("1");
            }});
        // When the capture screen already exists, its skier name and pass number are copied now.
        // When it is built later, captureScreen() does the copy instead, so both build orders end
        // with the texts in place.
        if (m_captureScreen)
            m_measure->setCaptureTexts({m_captureScreen->skierName(), m_captureScreen->passNumber()});
        wireMeasure();
    }
    return *m_measure;
}

Grid_Setup& Rampscope::gridSetup()
{
    if (!m_gridSetup) {
        mainForm(); // the set-up screen's grid effects reach the main screen's rows
        m_gridSetup = std::make_unique<Grid_Setup>(Grid_Setup::Environment{
            m_config, m_calibration, m_settings, m_setupFields, m_dialogs, m_clock, m_gridScreens});
        m_gridScreens.setSetupScreen(m_gridSetup.get());
        // The measurement screen has no grid description of its own to set:
        // its show_the_grid takes the description (and the far-buoy labels)
        // of the current grid from the calibration, which the set-up screen
        // has just written.
        m_gridScreens.setMeasureGridDescriptionHook([this](const QString&) {
            // Only redraws a measurement screen that already exists, and never builds one; the
            // text argument is ignored.
            if (m_measure)
                m_measure->show_the_grid();
        });
        wireGridSetup();
    }
    return *m_gridSetup;
}

Calibrate& Rampscope::calibrate()
{
    if (!m_calibrate) {
        // Adding the surfaces builds the measurement and set-up screens if they do not exist yet.
        m_calibrate = std::make_unique<Calibrate>(
            Calibrate::Environment{m_calibration, m_lastCalibrationLine, m_dialogs});
        // Drawn in this order: the measurement screen, then the set-up screen.
        m_calibrate->addSurface(&measure());
        m_calibrate->addSurface(&gridSetup());
    }
    return *m_calibrate;
}

frmSetStart& Rampscope::frameSelection()
{
    if (!m_frameSelection) {
        // Barefoot timing is read from the main screen's checkbox at each call, not copied.
        m_frameSelection = std::make_unique<frmSetStart>(frmSetStart::Environment{
            m_config, m_calibration, m_dialogs, m_clock, m_folders.dataDirectory,
            [this] { return mainForm().barefootTiming(); },
            [](const QString& path) -> std::optional<uint64_t> {
                const QStorageInfo volume(path);
                // An invalid or unready volume, such as a drive that has been removed, gives no
                // value instead of zero free bytes.
                if (!volume.isValid() || !volume.isReady())
                    return std::nullopt;
                return static_cast<uint64_t>(volume.bytesFree());
            }});
        wireFrameSelection();
    }
    return *m_frameSelection;
}

std::expected<std::shared_ptr<TriggerWatch>, QString> Rampscope::watchRamp(QSize pictureSize) const
{
    // The grid the measurement screen uses is the camera view being filmed.
    const int n = m_calibration.currentGrid;
    // For example, with currentGrid 2 not set up, the result is the error "grid 2 is not set up,
    // so the ramp cannot be found on the picture", and no trigger is built.
    if (!m_calibration.isReady(n))
        return std::unexpected(QStringLiteral("grid %1 is not set up, so the ramp cannot be found on the picture").arg(n));
    // An injected maker takes precedence over the built-in RampTrigger path.
    if (m_rampWatchMaker)
        return m_rampWatchMaker(m_calibration.grid(n), pictureSize);
    auto trigger = RampTrigger::create(m_calibration.grid(n), pictureSize);
    // A RampTrigger creation failure is passed on with its own error text.
    if (!trigger)
        return std::unexpected(trigger.error());
    return std::make_shared<RampWatch>(std::move(*trigger));
}

PreviewForm& Rampscope::captureScreen()
{
    if (!m_captureScreen) {
        // The skier name in the exchange directory and the current grid are read anew at each call
        // of their lambdas. The ramp watch comes from watchRamp, so it follows whichever grid is
        // current at that moment.
        m_captureScreen = std::make_unique<PreviewForm>(PreviewForm::Environment{
            *m_capture, capturePanel(), m_settings, m_config, m_dialogs, m_folders.dataFile(SkierListFileName()),
            [this] { return ExchangeDirectory(m_config.exchangeDirectory).readSkierName(); }, ProbeVideoFolder,
            [this](QSize pictureSize) { return watchRamp(pictureSize); }, &m_clock,
            [this] { return m_calibration.currentGrid; }});
        // Placed before wiring, beside the main screen, which is built here if needed.
        placeCaptureScreen(*m_captureScreen);
        wireCaptureScreen();
        if (m_measure)
            m_measure->setCaptureTexts({m_captureScreen->skierName(), m_captureScreen->passNumber()});
    }
    return *m_captureScreen;
}

// ---------------------------------------------------------------------------
// What each screen answers, and where it leads

void Rampscope::wireMainForm()
{
    MainForm* main = m_mainForm.get();
    // A repaint of the main screen means any screen shown from it has no particular reason, so the
    // mode returns to none.
    QObject::connect(main, &MainForm::painted, main, [this] { m_screenMode = ScreenMode::none; });
    QObject::connect(main, &MainForm::exitRequested, main, [this] { endProgram(); });
    QObject::connect(main, &MainForm::setupRequested, main, [this] { gridSetup().show(); });
    // Screens reached from the main screen's buttons are opened with ScreenMode::Setup as their
    // reason.
    QObject::connect(main, &MainForm::captureRequested, main, [this] { goToCapture(ScreenMode::Setup); });
    QObject::connect(main, &MainForm::frameSelectionRequested, main,
                     [this] { goToFrameSelection(ScreenMode::Setup); });
    QObject::connect(main, &MainForm::measureRequested, main, [this] { goToMeasure(); });
    QObject::connect(main, &MainForm::configureRequested, main, [this] { configScreen().show(); });
    QObject::connect(main, &MainForm::manualRequested, main, [this] { manual().show(); });
    QObject::connect(main, &MainForm::videoLogRequested, main, [this] { openVideoLog(m_mainForm.get()); });
    QObject::connect(main, &MainForm::pictureLogRequested, main, [this] { openPictureLog(m_mainForm.get()); });
    // An import builds the capture screen if needed, so that the first name lands in its skier
    // name box.
    QObject::connect(main, &MainForm::skierListImported, main,
                     [this](const QString& firstName) { captureScreen().setSkierName(firstName); });
    QObject::connect(main, &MainForm::barefootTimingClicked, main, [this](bool on) {
        // Stored as "1" or "0"; start() reads it back with "1" alone meaning on.
        m_settings.WriteSetting(QStringLiteral("barefoot"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // The panel's frame-rate class text is shown in lblConfig.
    QObject::connect(m_capturePanel, &CapturePanel::configuredForChanged, main, &MainForm::setConfiguredFor);
    QObject::connect(m_capturePanel, &CapturePanel::captureScreenWanted, main,
                     [this](bool show) { captureScreen().setVisible(show); });
}

void Rampscope::wireCaptureScreen()
{
    PreviewForm* capture = m_captureScreen.get();
    // A finished recording moves on to frame selection as a fresh recording, with mode Capture.
    QObject::connect(capture, &PreviewForm::recordingFinished, capture,
                     [this](const Recording& recording) { takeOverRecording(recording); });
    QObject::connect(capture, &PreviewForm::recordingStarting, capture,
                     [this] { frameSelection().captureStarting(); });
    QObject::connect(capture, &PreviewForm::frameSelectionRequested, capture,
                     [this] { goToFrameSelection(ScreenMode::CaptureGoToTimer); });
    QObject::connect(capture, &PreviewForm::mainScreenRequested, capture,
                     [this] { showMainScreen(ScreenMode::Capture); });
    QObject::connect(capture, &PreviewForm::jumpNamed, capture, [this](const Jump& jump) {
        // Naming a jump builds the measurement screen if needed and sets both the skier and the
        // attempt.
        measure().setSkierName(jump.skier);
        measure().setJumpNumberText(jump.attempt);
    });
    QObject::connect(capture, &PreviewForm::scoringNameRead, capture,
                     [this](const QString& skier) { measure().setSkierName(skier); });
    QObject::connect(capture, &PreviewForm::namingChanged, capture, [this](const QString& skier, const QString& pass) {
        // Unlike jumpNamed, this updates only an existing measurement screen; measure() copies the
        // texts itself when it is built later.
        if (m_measure)
            m_measure->setCaptureTexts({skier, pass});
    });
}

void Rampscope::wireFrameSelection()
{
    frmSetStart* frames = m_frameSelection.get();
    QObject::connect(frames, &frmSetStart::frameToMeasureChosen, frames,
                     [this](const QImage& frame, const Jump& jump) { measureFrame(frame, jump); });
    QObject::connect(frames, &frmSetStart::frameForGridSetupChosen, frames,
                     [this](const QImage& frame) { setUpGridOnFrame(frame); });
    QObject::connect(frames, &frmSetStart::skierNameFixed, frames,
                     [this](const QString& skier) { captureScreen().takeCorrectedName(skier); });
    QObject::connect(frames, &frmSetStart::captureScreenRequested, frames,
                     [this] { goToCapture(ScreenMode::Timer); });
    QObject::connect(frames, &frmSetStart::mainScreenRequested, frames, [this] { showMainScreen(ScreenMode::Timer); });
    QObject::connect(frames, &frmSetStart::logViewerRequested, frames,
                     [this] { openVideoLog(m_frameSelection.get()); });
}

void Rampscope::wireMeasure()
{
    Measure* screen = m_measure.get();
    QObject::connect(screen, &Measure::captureScreenRequested, screen, [this] { goToCapture(ScreenMode::Measure); });
    QObject::connect(screen, &Measure::mainScreenRequested, screen, [this] { showMainScreen(ScreenMode::none); });
    QObject::connect(screen, &Measure::jumpRecorded, screen,
                     [this](const QString& videoPath) { frameSelection().jumpRecorded(videoPath); });
    QObject::connect(screen, &Measure::calibrationToolRequested, screen, [this] { calibrate().show(); });
    QObject::connect(screen, &Measure::pictureLogRequested, screen, [this] { openPictureLog(m_measure.get()); });
}

void Rampscope::wireGridSetup()
{
    Grid_Setup* setup = m_gridSetup.get();
    // This shows the main screen without touching m_screenMode, unlike showMainScreen.
    QObject::connect(setup, &Grid_Setup::mainScreenRequested, setup, [this] { mainForm().show(); });
    QObject::connect(setup, &Grid_Setup::gridHandedOver, setup,
                     [this](const FarBuoyLabels&, const QString&) { measure().show_the_grid(); });
    QObject::connect(setup, &Grid_Setup::calibrationToolRequested, setup, [this] { calibrate().show(); });
}

void Rampscope::showMainScreen(ScreenMode mode)
{
    // The mode lasts only until the main screen's next repaint, whose painted signal sets it back
    // to none.
    m_screenMode = mode;
    mainForm().show();
}

void Rampscope::endProgram()
{
    // Every setting was written when it changed: nothing to save, nothing
    // to ask.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}

void Rampscope::goToMeasure()
{
    // Measuring on a grid that is not set up would give wrong distances.
    if (!m_calibration.allGridsReady) {
        m_dialogs.message(QStringLiteral("At least one measurement grid that you have specified has ")
                              + QStringLiteral("not been set up.  All grids specified must be set up correctly before ")
                              + QStringLiteral("you can use the measurement screen"),
                          {}, OperatorDialogs::Icon::Critical);
        // After the critical message, the operator is taken to the set-up screen instead of the
        // measurement screen.
        gridSetup().show();
        return;
    }
    measure().show();
}

void Rampscope::goToCapture(ScreenMode reason)
{
    // The reason is stored and also handed to the capture screen; the preview is switched on after
    // the screen opens.
    m_screenMode = reason;
    captureScreen().open(reason);
    capturePanel().switchPreviewOn();
}

void Rampscope::goToFrameSelection(ScreenMode reason)
{
    m_screenMode = reason;
    frameSelection().openWithoutRecording();
}

void Rampscope::takeOverRecording(const Recording& recording)
{
    m_screenMode = ScreenMode::Capture;
    frameSelection().openFreshRecording(recording);
}

void Rampscope::viewLoggedVideo(const QString& path)
{
    // The main screen hides and the logged video opens in frame selection with mode View.
    m_screenMode = ScreenMode::View;
    mainForm().hide();
    frameSelection().openLoggedVideo(path);
}

void Rampscope::measureFrame(const QImage& frame, const Jump& jump)
{
    m_screenMode = ScreenMode::SelectFrame;
    // Every record of it names the jump the frame came from: a recording
    // measured again later, or renamed by the skier-name fix, is not the
    // jump the capture screen named at its last Start.
    measure().openFrameToMeasure(frame, jump);
}

void Rampscope::setUpGridOnFrame(const QImage& frame)
{
    // The mode is SelectFrame only for the duration of the hand-over, then returns to none.
    m_screenMode = ScreenMode::SelectFrame;
    gridSetup().openForGridSetup(frame);
    m_screenMode = ScreenMode::none; // taken over
}

void Rampscope::placeCaptureScreen(PreviewForm& screen)
{
    // Beside the main screen where there is room, otherwise as far right as
    // it fits: never partly off the display, where its buttons could not be
    // reached.
    const MainForm& main = mainForm();
    // Without a screen for the main window, a 1366x768 display at the origin is assumed.
    const QRect display = main.screen() ? main.screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    // 1280x720 at most, shrunk to the display; on 1366x768 it stays 1280x720.
    const QSize size = QSize(1280, 720).boundedTo(display.size());
    screen.resize(size);
    // For example, a 1920-wide display starting at 0 with the main frame's right edge at 700 gives
    // min(701, 1920 - 1280 = 640) = 640. The screen then starts at x 640, overlapping the main
    // screen, and its right edge stays on the display.
    const int left = std::max(display.left(), std::min(main.frameGeometry().right() + 1, display.right() + 1 - size.width()));
    // The top follows the main screen's top but never rises above the display.
    screen.move(left, std::max(display.top(), main.frameGeometry().top()));
}

// ---------------------------------------------------------------------------
// The log viewers, made afresh at each opening

LogView* Rampscope::videoLog() const
{
    return m_videoLog;
}

PictureLogView* Rampscope::pictureLog() const
{
    return m_pictureLog;
}

void Rampscope::openVideoLog(QWidget* owner)
{
    // Each viewer is made with WA_DeleteOnClose, so closing the old one lets Qt delete it before
    // its replacement is made; at most one video log is open.
    if (m_videoLog)
        m_videoLog->close();
    m_videoLog = new LogView(m_config, m_dialogs, owner);
    m_videoLog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(m_videoLog, &LogViewerBase::viewRequested, m_videoLog,
                     [this](const QString& path) { viewLoggedVideo(path); });
    m_videoLog->show();
}

void Rampscope::openPictureLog(QWidget* owner)
{
    if (m_pictureLog)
        m_pictureLog->close();
    m_pictureLog = new PictureLogView(m_config, m_dialogs, owner);
    m_pictureLog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(m_pictureLog, &LogViewerBase::viewRequested, m_pictureLog,
                     [this](const QString& path) { viewLoggedPicture(path); });
    m_pictureLog->show();
}

void Rampscope::viewLoggedPicture(const QString& path)
{
    if (!m_calibration.allGridsReady) {
        // goToMeasure shows the critical message and opens the set-up screen, so the picture is
        // never shown on unready grids.
        goToMeasure(); // told, and on to the grid set-up screen
        return;
    }
    Measure& screen = measure();
    // An empty path only shows the measurement screen. A picture that fails to load is warned
    // about, and the screen is still shown with the mode unchanged.
    if (!path.isEmpty()) {
        if (screen.viewLoggedPicture(path))
            m_screenMode = ScreenMode::PictureLog;
        else
            m_dialogs.message(Measure::notAPictureMessage(path), {}, OperatorDialogs::Icon::Warning);
    }
    screen.show();
}

QString Rampscope::exchangeDirectory()
{
    // The scoring system's qxio at the root of the program's drive.
    return ExchangeDirectory::defaultDirectory(QCoreApplication::applicationDirPath());
}

Config& Rampscope::configScreen()
{
    if (!m_configScreen) {
        // The video directory is read from the main screen's box at each call, not copied.
        m_configScreen = std::make_unique<Config>(Config::Environment{
            m_config, m_settings, m_dialogs, m_clock, m_folders, exchangeDirectory(),
            [this] { return mainForm().videoDirectoryText(); }});
        // Wired before load(), so that anything load() emits already reaches its handlers.
        wireConfigScreen();
        m_configScreen->load();
    }
    return *m_configScreen;
}

void Rampscope::wireConfigScreen()
{
    Config* screen = m_configScreen.get();
    QObject::connect(screen, &Config::gridCountChosen, screen, [this](int count) {
        MainForm& main = mainForm();
        // Rows beyond the count are hidden by the main screen.
        main.setGridCount(count);
        // A row shown for the first time tells the grid's state at once: a
        // blank place would read as nothing to worry about.
        for (int n = 1; n <= count; ++n)
            if (main.gridPictureName(n).isEmpty())
                main.setMainGridPicture(n, m_calibration.isReady(n));
        // The calibration learns the new count only after the rows are updated.
        m_calibration.gridCountChanged(count);
    });
    QObject::connect(screen, &Config::gridsToReload, screen, [this] { reloadGrids(); });
    QObject::connect(screen, &Config::measureConfigurationChanged, screen,
                     [this] { measure().applyConfiguration(); });
    // These two handlers only make sure the screen exists.
    QObject::connect(screen, &Config::measureScreenNeeded, screen, [this] { measure(); });
    QObject::connect(screen, &Config::setupScreenNeeded, screen, [this] { gridSetup(); });
    QObject::connect(screen, &Config::magnifierChosen, screen, [this](bool on) { setMagnifierOn(on); });
    QObject::connect(screen, &Config::prerollChosen, screen, [this](int seconds) {
        // The device always gets the preroll; the capture screen gets it only if it already
        // exists.
        m_capture->setPrerollSeconds(seconds);
        if (m_captureScreen)
            m_captureScreen->setChosenPrerollSeconds(seconds);
    });
    QObject::connect(screen, &Config::automaticChosen, screen, [this] {
        if (m_captureScreen)
            m_captureScreen->applyAutomaticMode();
    });
    QObject::connect(screen, &Config::skierNamesLoaded, screen,
                     [this](const QStringList& names) { measure().setSkierNames(names); });
    QObject::connect(screen, &Config::scoringNameOffered, screen,
                     [this](bool offered) { captureScreen().offerScoringName(offered); });
    QObject::connect(screen, &Config::mainScreenRequested, screen, [this] { mainForm().show(); });
}

frmManual& Rampscope::manual()
{
    if (!m_manual) {
        // The manual file comes from the shipped files, not from the data folder.
        m_manual = std::make_unique<frmManual>(m_folders.shippedFile(ManualFileName()));
        QObject::connect(m_manual.get(), &frmManual::mainScreenRequested, m_manual.get(),
                         [this] { mainForm().show(); });
    }
    return *m_manual;
}

void Rampscope::setMagnifierOn(bool on)
{
    measure().setMagnifierOn(on);
    gridSetup().setMagnifierOn(on);
}

void Rampscope::reloadGrids()
{
    MainForm& main = mainForm();
    // The data directory is entered before any grid file is checked or reloaded.
    m_folders.enterDataDirectory();
    for (int n = 1; n <= m_config.gridCount; ++n)
        main.setMainGridPicture(n, GridFileStatusOf(m_settings, n) == GridFileStatus::Present);

    gridSetup(); // loaded before the reload, which fills its boxes
    GridContext context{m_calibration, m_config, m_settings, m_setupFields, m_dialogs, m_gridScreens, m_clock};
    // The reload works on the same shared calibration, configuration and set-up fields as the
    // screens.
    ReloadConfiguredGrids(context);
}

bool Rampscope::start()
{
    // A settings problem is only warned about; start-up continues.
    if (!m_settings.problem().isEmpty())
        m_dialogs.message(m_settings.problem(), {}, OperatorDialogs::Icon::Warning);

    // Runs before any screen is built.
    EmergencyReset(m_settings, m_dialogs);
    MainForm& main = mainForm();
    startCapturePanel();

    // Without a video directory, start() returns false here. The main screen and capture panel
    // already exist, but the log, barefoot and configuration steps never run.
    const std::optional<QString> videoDirectory = ObtainVideoDirectory(m_settings, m_dialogs, m_config);
    if (!videoDirectory)
        return false;
    // This fills the box and lblVideodir without running the directory change handler again.
    main.showVideoDirectory(*videoDirectory);
    SetTodaysLogFileName(m_config, m_clock);
    // A session start line that cannot be written is warned about, and start-up continues.
    if (const auto written = WriteSessionStartLine(m_config, m_settings, m_clock); !written)
        m_dialogs.message(SessionStartFailureMessage(written.error()), {}, OperatorDialogs::Icon::Warning);
    // Recordings the operator refused in a run that never ended properly.
    if (!m_folders.dataDirectory.isEmpty())
        for (const FileError& failure :
             RefusedRecordings(m_folders.dataFile(RefusedRecordingsFileName())).removeLeftOvers())
            m_dialogs.message(RecordingNotDeletedMessage(failure), {}, OperatorDialogs::Icon::Warning);

    // Set without writing the value back; only a stored "1" ticks the box.
    main.setBarefootTiming(m_settings.ReadSetting(QStringLiteral("barefoot"), QStringLiteral("0"))
                           == QLatin1String("1"));
    capturePanel().switchPreviewOn();
    // The panel's file box starts with "testvid.avi", and its status label is hidden.
    capturePanel().ui().EdtFile->setText(QStringLiteral("testvid.avi"));
    capturePanel().ui().LblStatus->hide();

    // The configuration screen opens after the verify message and takes the main screen's place;
    // its mainScreenRequested brings the main screen back.
    m_dialogs.message(VerifySetupParametersMessage());
    configScreen().show();
    main.hide();
    return true;
}
