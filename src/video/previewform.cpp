#include "video/previewform.h"

#include "app/capturepanel.h"
#include "app/skierlist.h"
#include "settings/configstate.h"
#include "app/frmselectskier.h"
#include "settings/settingsstore.h"
#include "capture/capturedevice.h"
#include "capture/capturenaming.h"
#include "capture/recordedbytes.h"
#include "capture/virtualcamerasource.h"
#include "common/clock.h"
#include "common/filenamepart.h"
#include "common/operatordialogs.h"
#include "common/val.h"
#include "widgets/filenamebox.h"
#include "widgets/livepicture.h"
#include "widgets/windowskeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

const QString checkTitle = QStringLiteral("Recording Check");

// What the name box holds before anybody named a skier.
bool isDefaultSkierName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() || trimmed == QLatin1String("Skier Name") || trimmed == QLatin1String("SkierName");
}

} // namespace

PreviewForm::PreviewForm(Environment environment, QWidget* parent)
    : QMainWindow(parent)
    , m_env(std::move(environment))
    , m_ui(BuildPreviewForm(this))
    , m_automatic(m_env.device, [this] { return startAutomatically(); })
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Rampscope 2005 Capture Screen"));
    m_timer.setInterval(1000);
    // A take is as long as the operator chose: a coarse timer may end each
    // second up to 5 % early, and a three-second take would lose the
    // touch-down at 2.8 s.
    m_timer.setTimerType(Qt::PreciseTimer);
    wire();

    // The recording length: the stored value (its entry selected when the
    // list offers it), else "5.0".
    const double stored = Val(m_env.settings.ReadSetting(QStringLiteral("captureTime"), QStringLiteral("0")));
    int selected = -1;
    if (stored > 0) {
        m_captureSeconds = stored;
        for (int i = 0; i < m_ui.captureTimeValue->count(); ++i)
            if (Val(m_ui.captureTimeValue->itemText(i)) == stored)
                selected = i;
    } else {
        selected = 2;
        m_captureSeconds = 5;
        m_env.settings.WriteSetting(QStringLiteral("captureTime"), QStringLiteral("5"));
    }
    {
        const QSignalBlocker quiet(m_ui.captureTimeValue);
        m_ui.captureTimeValue->setCurrentIndex(selected);
    }

    // The skier: the first line of the skier list, its commas as blanks, the
    // same name the import and the picker give (a "Last,First" line is one
    // name, not two fields).
    if (Exists(m_env.skierListPath)) {
        const auto first = ReadFirstSkier(m_env.skierListPath);
        if (first && !first->isEmpty())
            m_ui.txtSkierName->setText(*first);
    } else {
        m_ui.txtSkierName->setText(QStringLiteral("Skier Name"));
    }
    setRecordingButtons(false);
    m_ui.cmdStartTimer->setEnabled(false);
    showCameraNotice();
}

PreviewForm::~PreviewForm()
{
    qApp->removeEventFilter(this);
}

bool PreviewForm::recording() const
{
    return m_ui.cmdEndCapture->isEnabled();
}

void PreviewForm::wire()
{
    connect(&m_timer, &QTimer::timeout, this, &PreviewForm::countdownTick);
    connect(&m_env.device, &CaptureDevice::previewFrame, m_ui.CapturePRO1, &LivePicture::showPicture);
    connect(&m_env.device, &CaptureDevice::warning, this, [this](const QString& text) {
        m_env.dialogs.message(QStringLiteral("Warning: ") + text);
    });
    // A recording the device ended by itself (its time limit, a full disk)
    // goes to the frame selection screen with what it holds.
    connect(&m_env.device, &CaptureDevice::statusChanged, this, [this](int code) {
        if (code == CaptureDevice::streamEndedStatus && m_ui.cmdEndCapture->isEnabled())
            endByTime();
    });
    connect(m_ui.captureTimeValue, &QComboBox::activated, this, &PreviewForm::pickLength);
    connect(m_ui.txtSkierName, &QLineEdit::textChanged, this, &PreviewForm::skierNameEdited);
    // The name and the number name the recording's file.
    for (QLineEdit* box : {m_ui.txtSkierName, m_ui.txtPass})
        GuardFileNameBox(box, [this](const QString& message) {
            m_env.dialogs.message(message, fileNamePieceRefusalTitle);
        });
    for (QLineEdit* box : {m_ui.txtSkierName, m_ui.txtPass})
        connect(box, &QLineEdit::textChanged, this,
                [this] { Q_EMIT namingChanged(m_ui.txtSkierName->text(), m_ui.txtPass->text()); });
    connect(m_ui.cmdSelect, &QPushButton::clicked, this, &PreviewForm::openSkierPicker);
    m_ui.txtSkierName->installEventFilter(this);
    // Every key pressed on this screen, whichever control has the focus,
    // shows in the key test box.
    qApp->installEventFilter(this);
    connect(m_ui.btnGetName, &QPushButton::clicked, this, &PreviewForm::readScoringName);
    connect(m_ui.cmdStartCapture, &QPushButton::clicked, this, [this] { startRecording(); });
    connect(m_ui.mnuStart, &QAction::triggered, this, [this] { startRecording(); });
    connect(m_ui.cmdStartTimer, &QPushButton::clicked, this, &PreviewForm::contact);
    connect(m_ui.cmdEndCapture, &QPushButton::clicked, this, &PreviewForm::stopRecording);
    connect(m_ui.cmdGoToTimer, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT frameSelectionRequested();
    });
    connect(m_ui.cmdGoSetup, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT mainScreenRequested();
    });
    connect(&m_env.device, &CaptureDevice::cameraStopped, this, &PreviewForm::cameraStopped);
    connect(&m_env.device, &CaptureDevice::connectionChanged, this, [this](bool connected) {
        if (connected)
            m_cameraStopReason.clear();
        showCameraNotice();
    });
    connect(m_ui.cmdReconnect, &QPushButton::clicked, this, &PreviewForm::reconnectCamera);
    connect(&m_env.device, &CaptureDevice::connectionChanged, this, &PreviewForm::applyAutomaticMode);
    // The ramp lies elsewhere on a picture of another size: watched afresh.
    connect(&m_env.device, &CaptureDevice::resolutionChanged, this, &PreviewForm::applyAutomaticMode);
    connect(&m_automatic, &AutomaticCapture::stateChanged, this, &PreviewForm::showAutomaticState);
}

void PreviewForm::open(ScreenMode reason)
{
    m_openedFor = reason;
    // The counts and the contact frame of the last take are not the next
    // jump's.
    if (!recording()) {
        m_ui.lblStartFrame->setText(QStringLiteral(" "));
        m_ui.LblFrame->setText(QStringLiteral("0"));
        m_ui.LblFrmDrop->setText(QStringLiteral("0"));
    }
    show();
    raise();
    activateWindow();
}

QString PreviewForm::skierName() const
{
    return m_ui.txtSkierName->text();
}

QString PreviewForm::passNumber() const
{
    return m_ui.txtPass->text();
}

void PreviewForm::setSkierName(const QString& name)
{
    m_ui.txtSkierName->setText(name);
}

void PreviewForm::offerScoringName(bool offered)
{
    m_ui.btnGetName->setVisible(offered);
}

void PreviewForm::takeCorrectedName(const QString& skierName)
{
    // The name's change moves the attempt past the renamed recording.
    m_ui.txtSkierName->setText(skierName);
    m_ui.Label4->hide();
}

AttemptRecords PreviewForm::attemptRecords() const
{
    const QDate today = m_env.clock ? m_env.clock->now().date() : QDate::currentDate();
    return AttemptRecords::of(m_env.config, today);
}

bool PreviewForm::skierNameMissing() const
{
    return isDefaultSkierName(m_ui.txtSkierName->text());
}

void PreviewForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    applyAutomaticMode();
    // After the screen is up and its preview switched on.
    QMetaObject::invokeMethod(this, &PreviewForm::checkOnEntry, Qt::QueuedConnection);
}

void PreviewForm::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Nothing starts a recording on a screen the operator cannot see.
    applyAutomaticMode();
}

void PreviewForm::applyAutomaticMode()
{
    if (recording())
        return; // the recording under way keeps its watch; the screen's next showing looks again
    m_automaticProblem.clear();
    const CaptureDevice& device = m_env.device;
    if (!m_env.config.automaticCapture || !isVisible() || !device.isConnected()) {
        m_automatic.disarm();
        showAutomaticState();
        return;
    }
    // The trigger is made for the picture the camera sends now.
    const QSize size = SizeOfResolution(device.resolutions().value(device.resolutionIndex()));
    std::expected<std::shared_ptr<TriggerWatch>, QString> watch
        = std::unexpected(QStringLiteral("this station cannot watch the ramp"));
    if (m_env.watchRamp)
        watch = m_env.watchRamp(size);
    if (!watch) {
        m_automatic.disarm();
        m_automaticProblem = watch.error();
    } else {
        m_automatic.arm(std::move(*watch));
        if (m_automatic.state() == AutomaticCapture::State::Off)
            m_automaticProblem = QStringLiteral("this camera's pictures cannot be watched");
    }
    showAutomaticState();
}

void PreviewForm::setChosenPrerollSeconds(int seconds)
{
    m_automatic.setChosenPrerollSeconds(seconds);
}

bool PreviewForm::startAutomatically()
{
    // A jump recorded under "Skier Name" belongs to nobody: the trigger
    // waits for the operator to name the skier (the status line says so).
    if (!isVisible() || recording() || skierNameMissing())
        return false;
    startRecording(false);
    return recording();
}

void PreviewForm::showAutomaticState()
{
    QLabel* label = m_ui.lblAutomatic;
    if (!m_env.config.automaticCapture) {
        label->hide();
        return;
    }
    // Colours the operator tells apart from across the tower.
    QString text;
    QString colours;
    if (!m_automaticProblem.isEmpty()) {
        text = QStringLiteral("Automatic: OFF - %1").arg(m_automaticProblem);
        colours = QStringLiteral("background: #ffd24d; color: black");
    } else {
        switch (m_automatic.state()) {
        case AutomaticCapture::State::Off:
            text = QStringLiteral("Automatic: WAITING - no camera is connected");
            colours = QStringLiteral("background: #c8c8c8; color: black");
            break;
        case AutomaticCapture::State::Waiting:
            text = QStringLiteral("Automatic: WAITING - watching the lake, not armed yet");
            colours = QStringLiteral("background: #c8c8c8; color: black");
            break;
        case AutomaticCapture::State::Armed:
            text = QStringLiteral("Automatic: ARMED - a skier leaving the ramp starts the recording");
            colours = QStringLiteral("background: #2e9e3e; color: white");
            break;
        case AutomaticCapture::State::Recording:
            text = QStringLiteral("Automatic: RECORDING");
            colours = QStringLiteral("background: #d32f2f; color: white");
            break;
        }
    }
    const AutomaticCapture::State state = m_automatic.state();
    if (m_automaticProblem.isEmpty() && skierNameMissing()
        && (state == AutomaticCapture::State::Waiting || state == AutomaticCapture::State::Armed)) {
        text = QStringLiteral("Automatic: WAITING FOR THE SKIER'S NAME - type it in the name box; no jump is "
                              "recorded without it");
        colours = QStringLiteral("background: #ffd24d; color: black");
    }
    label->setText(text);
    label->setStyleSheet(colours + QStringLiteral("; font-weight: bold; padding: 4px"));
    label->show();
}

PreflightVerdict PreviewForm::preflight() const
{
    const CaptureDevice& device = m_env.device;
    const QString& directory = m_env.config.videoDirectory;
    const QSize size = SizeOfResolution(device.resolutions().value(device.resolutionIndex()));
    const RecordingShape shape{size, device.frameRate(), m_captureSeconds + device.prerollSeconds(),
                               RecordedBytesPerFrame(directory, size)};
    return CheckBeforeRecording(directory, m_env.probeFolder(directory), shape, device.isConnected());
}

void PreviewForm::checkOnEntry()
{
    if (!isVisible() || recording())
        return;
    const PreflightVerdict verdict = preflight();
    if (verdict.level != PreflightVerdict::Level::Ready)
        m_env.dialogs.message(verdict.message, checkTitle,
                              verdict.level == PreflightVerdict::Level::Refuse ? OperatorDialogs::Icon::Critical
                                                                               : OperatorDialogs::Icon::Warning);
}

void PreviewForm::showCameraNotice()
{
    const CaptureDevice& device = m_env.device;
    const int index = device.videoDeviceIndex();
    QString notice;
    if (!device.isConnected())
        notice = m_cameraStopReason.isEmpty()
            ? QStringLiteral("No camera is connected: press Reconnect Camera.")
            : QStringLiteral("The camera stopped sending pictures (%1): check it and its cable, then press "
                             "Reconnect Camera.")
                  .arg(m_cameraStopReason);
    else if (device.videoDevicePaths().value(index).isEmpty()
             && device.videoDevices().value(index) == QLatin1String(VirtualCameraSource::deviceName))
        notice = QStringLiteral("Rampscope Virtual Camera: a synthetic lake, not the shore camera.");
    m_ui.lblCamera->setText(notice);
    m_ui.lblCamera->setVisible(!notice.isEmpty());
}

void PreviewForm::cameraStopped(const QString& reason)
{
    m_cameraStopReason = reason;
    showCameraNotice();
    if (!recording()) {
        if (isVisible())
            m_env.dialogs.message(QStringLiteral("The camera stopped sending pictures (%1). Check the camera and "
                                                 "its cable, then press Reconnect Camera.")
                                      .arg(reason),
                                  QStringLiteral("Camera Stopped"), OperatorDialogs::Icon::Warning);
        return;
    }
    // The take ends as a finished one does: every frame recorded so far
    // goes to the frame selection screen.
    m_timer.stop();
    m_env.dialogs.message(QStringLiteral("The camera stopped sending pictures (%1). The recording was stopped; its "
                                         "%2 frames are kept in %3 and go to frame selection. Check the camera "
                                         "and its cable, then press Reconnect Camera before the next jump.")
                              .arg(reason)
                              .arg(framesSoFar())
                              .arg(m_captureFilePath),
                          QStringLiteral("Camera Stopped"), OperatorDialogs::Icon::Warning);
    endByTime();
}

void PreviewForm::reconnectCamera()
{
    if (recording())
        return;
    if (m_env.panel.reconnect())
        m_cameraStopReason.clear();
    showCameraNotice();
}

void PreviewForm::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!m_firstPaintDone) {
        m_firstPaintDone = true;
        // After the event: the warnings are boxes of their own.
        QMetaObject::invokeMethod(this, &PreviewForm::firstPaint, Qt::QueuedConnection);
    }
}

void PreviewForm::firstPaint()
{
    m_ui.captime->setText(QString::number(m_captureSeconds));
    const ScreenMode openedFor = std::exchange(m_openedFor, ScreenMode::none);
    if (openedFor != ScreenMode::Setup && openedFor != ScreenMode::Timer)
        return;
    if (recording())
        return; // the file found is the one being recorded
    m_ui.Label4->hide();
    const QString skier = m_ui.txtSkierName->text();
    const QString typed = m_ui.txtPass->text();
    const CaptureName next = NextFreeJump(m_env.config.videoDirectory, skier,
                                          NextAttemptText(skier, attemptRecords(), typed), Exists);
    m_ui.txtPass->setText(next.jumpText);
    if (next.jumpText != typed.trimmed())
        m_env.dialogs.message(QStringLiteral("Warning, the pass number was changed because a file for that pass "
                                             "already existed.  You may need to change the skier name"),
                              QStringLiteral("Duplicate File Warning"), OperatorDialogs::Icon::Warning);
    if (Val(next.jumpText) > 3)
        m_env.dialogs.message(QStringLiteral("Warning, the jump number is greater than 3.  You may need to change "
                                             "the skier name"),
                              QStringLiteral("Possible Name Change Warning"), OperatorDialogs::Icon::Warning);
}

void PreviewForm::pickLength(int index)
{
    const QString text = m_ui.captureTimeValue->itemText(index);
    m_env.settings.WriteSetting(QStringLiteral("captureTime"), text);
    m_captureSeconds = Val(text);
    m_ui.captime->setText(QString::number(m_captureSeconds));
}

void PreviewForm::skierNameEdited(const QString& text)
{
    // Typing cannot bring them (the box refuses them); a name from the
    // skier list or the scoring system can, and loses them as it loses commas.
    if (const std::optional<QString> piece = UnsafeFileNamePiece(text)) {
        m_env.dialogs.message(FileNamePieceRefusal(*piece), fileNamePieceRefusalTitle);
        m_ui.txtSkierName->setText(WithoutUnsafeFileNamePieces(text));
        return;
    }
    // A new skier goes on at their next attempt of the day: 1 for the
    // first, never one they already took.
    m_ui.txtPass->setText(NextAttemptText(text, attemptRecords()));
    showAutomaticState();
    if (!text.contains(QLatin1Char(',')))
        return;
    m_env.dialogs.message(QStringLiteral("Sorry, you cannot use the \",\" character in this box"),
                          QStringLiteral("Input Error"));
    m_ui.txtSkierName->setText(QString(text).replace(QLatin1Char(','), QLatin1Char(' ')));
}

bool PreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        m_ui.Text1->setText(QString::number(WindowsKeyCode(*static_cast<QKeyEvent*>(event))));
    if (watched == m_ui.txtSkierName && event->type() == QEvent::MouseButtonDblClick) {
        openSkierPicker();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void PreviewForm::openSkierPicker()
{
    if (!Exists(m_env.skierListPath)) {
        m_env.dialogs.message(
            QStringLiteral("No file of skier names called SkierNames.txt exists in the application directory"));
        return;
    }
    auto* picker = new frmSelectSkier(m_env.skierListPath, m_env.dialogs, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &frmSelectSkier::skierChosen, this, [this](const QString& name) {
        m_ui.txtSkierName->setText(name);
    });
    picker->show();
}

void PreviewForm::readScoringName()
{
    const auto name = m_env.readScoringName();
    if (!name) {
        m_env.dialogs.message(name.error());
        return;
    }
    m_ui.txtSkierName->setText(*name);
    Q_EMIT scoringNameRead(m_ui.txtSkierName->text());
}

void PreviewForm::setRecordingButtons(bool recording)
{
    m_ui.cmdStartCapture->setEnabled(!recording);
    m_ui.mnuStart->setEnabled(!recording); // a second start would open a second recording
    m_ui.cmdGoToTimer->setEnabled(!recording);
    m_ui.cmdGoSetup->setEnabled(!recording);
    m_ui.cmdReconnect->setEnabled(!recording);
    m_ui.cmdStartTimer->setEnabled(recording);
    m_ui.cmdEndCapture->setEnabled(recording);
}

int64_t PreviewForm::framesSoFar() const
{
    // Frame numbers of the file count the dropped frames too.
    const CaptureStatistics s = m_env.device.statistics();
    return s.framesCaptured + s.framesDropped;
}

void PreviewForm::startRecording(bool byOperator)
{
    if (recording())
        return;
    // Only what stops a recording stops Start: a warning was told on entry,
    // and a box now would stand between the operator and the skier.
    if (const PreflightVerdict verdict = preflight(); verdict.level == PreflightVerdict::Level::Refuse) {
        m_env.dialogs.message(verdict.message, checkTitle, OperatorDialogs::Icon::Critical);
        return;
    }
    // The last word before the file is named, whatever filled the boxes.
    if (const std::optional<QString> piece
        = UnsafeFileNamePiece(m_ui.txtSkierName->text() + QStringLiteral("jump") + m_ui.txtPass->text().trimmed())) {
        m_env.dialogs.message(FileNamePieceRefusal(*piece), fileNamePieceRefusalTitle);
        return;
    }
    m_ui.lblStartFrame->setText(QStringLiteral(" "));
    m_contactTapped = false;
    m_startFrameHint = 0;
    Q_EMIT recordingStarting();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The attempt is past every one the skier already took today, whatever
    // the box says; an existing file is still never overwritten.
    const AttemptRecords records = attemptRecords();
    const QString skier = m_ui.txtSkierName->text();
    const CaptureName free = FreeCaptureName(
        m_env.config.videoDirectory, skier, NextAttemptText(skier, records, m_ui.txtPass->text()), Exists,
        [&records](const QString& name) { return NextAttemptText(name, records); });
    m_nameWasChanged = free.changed;
    if (free.changed) {
        m_ui.txtSkierName->setText(free.skierName);
        m_ui.Label4->setText(QStringLiteral("WARNING! Skier Name has been changed to ") + free.skierName
                             + QStringLiteral(" to prevent duplicate files"));
        m_ui.Label4->show();
    }
    m_ui.txtPass->setText(free.jumpText.trimmed());
    m_captureFilePath = free.path;
    m_jump = Jump{};
    m_jump.skier = free.skierName;
    m_jump.attempt = free.jumpText.trimmed();
    m_jump.recordingPath = free.path;
    m_jump.frameRate = double(m_env.device.frameRate());
    m_jump.grid = m_env.gridInUse ? m_env.gridInUse() : 1;
    Q_EMIT jumpNamed(m_jump);
    m_env.panel.setCaptureValues();
    const CaptureResult started = m_env.device.startStream(m_captureFilePath);
    QApplication::restoreOverrideCursor();
    if (!started) {
        m_env.dialogs.message(QStringLiteral("Eror code: ") + QString::number(started.error().code, 16).toUpper()
                                  + QLatin1Char(' ') + started.error().description,
                              QStringLiteral("Error"), OperatorDialogs::Icon::Critical);
        return;
    }
    m_automatic.recordingStarted();
    m_timer.start();
    m_secondsLeft = m_captureSeconds;
    m_ui.captime->setText(QString::number(m_secondsLeft));
    setRecordingButtons(true);
    // The trigger starts while the operator may be typing the next name:
    // the typing stays in its box.
    if (byOperator)
        m_ui.cmdStartTimer->setFocus();
}

void PreviewForm::contact()
{
    // The file's frames so far: the pre-roll and those since Start. Never
    // short of the pre-roll, even if its frames are still being written.
    m_startFrameHint = std::max(framesSoFar(), m_env.device.prerollFrames());
    m_contactTapped = true;
    m_ui.lblStartFrame->setText(QString::number(m_startFrameHint));
}

void PreviewForm::countdownTick()
{
    m_secondsLeft -= 1;
    m_ui.captime->setText(QString::number(m_secondsLeft));
    showFrameCounts();
    if (m_secondsLeft > 0)
        return;
    m_timer.stop();
    m_secondsLeft = m_captureSeconds;
    m_ui.captime->setText(QString::number(m_captureSeconds));
    endByTime();
}

void PreviewForm::showFrameCounts()
{
    const CaptureStatistics s = m_env.device.statistics();
    m_ui.LblFrame->setText(QString::number(s.framesCaptured));
    m_ui.LblFrmDrop->setText(QString::number(s.framesDropped));
}

void PreviewForm::endByTime()
{
    // Without "Contact" the frame selection screen starts in the middle of
    // the seconds recorded since Start, behind the pre-roll's frames.
    if (!m_contactTapped)
        m_startFrameHint = MiddleOfRecording(m_env.panel.frameRateText(), m_captureSeconds)
            + m_env.device.prerollFrames();
    stopRecording();
}

void PreviewForm::keyPressEvent(QKeyEvent* event)
{
    // The screen's own state decides: ESC stops the take even when the
    // camera has already gone.
    if (event->key() == Qt::Key_Escape && recording()) {
        m_timer.stop();
        endByTime();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void PreviewForm::stopRecording()
{
    m_timer.stop();
    m_env.device.stopStream();
    m_env.panel.showStatistics();
    // The last frames reach the file as it closes: the counts left on the
    // screen are the file's, as the panel's are.
    showFrameCounts();
    setRecordingButtons(false);
    m_automatic.recordingEnded();
    // The next attempt of the skier in the box now: past this take for the
    // same skier, the next of their own for a name typed during it.
    const QString skier = m_ui.txtSkierName->text();
    const bool sameSkier = skier.trimmed().compare(m_jump.skier.trimmed(), Qt::CaseInsensitive) == 0;
    m_ui.txtPass->setText(NextAttemptText(
        skier, attemptRecords(), sameSkier ? QString::number(int64_t(Val(m_jump.attempt)) + 1) : QString()));
    m_jump.frameRate = double(m_env.device.frameRate());

    // A take cut short by the camera is shorter than the middle it was
    // meant to have: its last frame then.
    const int64_t lengthFrames = framesSoFar();
    const int64_t startFrameHint = lengthFrames > 0 ? std::min(m_startFrameHint, lengthFrames - 1) : m_startFrameHint;
    const Recording recording{m_jump, lengthFrames, startFrameHint, m_nameWasChanged};
    Q_EMIT recordingFinished(recording);
    hide();
}

void PreviewForm::closeEvent(QCloseEvent* event)
{
    // Closing the window never leaves the operator without a screen, nor a
    // recording running unseen.
    event->ignore();
    if (recording())
        return;
    m_ui.cmdGoSetup->click();
}
