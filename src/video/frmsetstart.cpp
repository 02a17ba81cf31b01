#include "video/frmsetstart.h"

#include "settings/configstate.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "common/val.h"
#include "capture/attempts.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "video/avifile.h"
#include "video/filedialogs.h"
#include "video/frameplayer.h"
#include "video/frameselection.h"
#include "video/frmsetstartui.h"
#include "video/skiernamefix.h"
#include "vision/backgroundjumpfinder.h"
#include "vision/backgroundviewcheck.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Windows key numbers of the keypad keys that step the player.
constexpr int keypadStepBack = 100;
constexpr int keypadStepForward = 102;

const QString alreadyMeasuredTitle = QStringLiteral("Start Already Measured Warning");

bool isHorizontalArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

frmSetStart::frmSetStart(Environment environment, QWidget* parent)
    : QMainWindow(parent)
    , m_env(std::move(environment))
    , m_ui(std::make_unique<FrmSetStartUi>())
    , m_refused(m_env.applicationDirectory.isEmpty()
                    ? QString()
                    : JoinPath(m_env.applicationDirectory, RefusedRecordingsFileName()))
{
    setObjectName(QStringLiteral("frmSetStart"));
    setWindowTitle(QStringLiteral("Rampscope 2005 Frame Selection"));
    m_ui->build(this);
    connectControls();
    qApp->installEventFilter(this);
    // Room for the player beside the controls, within the screen.
    const QSize wanted(1280, 720);
    resize(screen() ? wanted.boundedTo(screen()->availableGeometry().size()) : wanted);
}

frmSetStart::~frmSetStart()
{
    m_finder.reset(); // stopped and joined before anything it answers into goes
    m_viewChecker.reset();
    qApp->removeEventFilter(this);
    // The program ends: no refused recording stays to be taken for a jump
    // later. One that cannot go keeps its line for the next start.
    if (m_notKept.isEmpty())
        return;
    const QSignalBlocker quiet(m_ui->MediaPlayer1);
    if (m_notKept.contains(m_ui->MediaPlayer1->fileName()))
        m_ui->MediaPlayer1->setFileName(QString());
    for (const QString& path : std::as_const(m_notKept))
        (void)m_refused.remove(path);
}

FramePlayer& frmSetStart::player()
{
    return *m_ui->MediaPlayer1;
}

void frmSetStart::setCaptureScreenAvailable(bool available)
{
    m_ui->cmdGoToCapture->setVisible(available);
}

void frmSetStart::setLogViewerAvailable(bool available)
{
    m_ui->cmdViewLog->setVisible(available);
}

void frmSetStart::connectControls()
{
    FrmSetStartUi& ui = *m_ui;
    connect(this, &frmSetStart::proposalWaiting, this, &frmSetStart::takeProposal, Qt::QueuedConnection);
    connect(this, &frmSetStart::viewCheckWaiting, this, &frmSetStart::takeViewCheck, Qt::QueuedConnection);
    connect(ui.Command1, &QPushButton::clicked, this, &frmSetStart::stepBack);
    connect(ui.Command4, &QPushButton::clicked, this, &frmSetStart::stepForward);
    connect(ui.Command5, &QPushButton::clicked, this, &frmSetStart::playBeforeStart);
    connect(ui.Command7, &QPushButton::clicked, this, &frmSetStart::playBeforeEnd);
    connect(ui.cmdPlayAndPause, &QPushButton::clicked, this, &frmSetStart::playToEndPauseContinue);
    connect(ui.Command6, &QPushButton::clicked, this, &frmSetStart::openFile);
    connect(ui.cmdMarkStart, &QPushButton::clicked, this, [this] { acceptDisplayedFrame(false); });
    connect(ui.btnGoToSetup, &QPushButton::clicked, this, [this] { acceptDisplayedFrame(true); });
    connect(ui.cmdGoToCapture, &QPushButton::clicked, this, [this] { leave(true); });
    connect(ui.cmdGoToSetup, &QPushButton::clicked, this, [this] { leave(false); });
    connect(ui.cmdViewLog, &QPushButton::clicked, this, &frmSetStart::logViewerRequested);
    // The seconds boxes are held in range when the operator leaves them (a
    // play button takes the focus first, so a replay never sees a value out
    // of range).
    connect(ui.Text4, &QLineEdit::editingFinished, this, [this] { holdSecondsBox(true); });
    connect(ui.Text7, &QLineEdit::editingFinished, this, [this] { holdSecondsBox(false); });
    connect(ui.Text9, &QLineEdit::returnPressed, this, &frmSetStart::goToTypedFrame);
    connect(ui.Timer1, &QTimer::timeout, this, &frmSetStart::runReplayTick);
    // A replay that waited for its frames to be decoded runs its full
    // length from the moment it starts: the loop's wait counts from there.
    connect(ui.MediaPlayer1, &FramePlayer::playStarted, this, [this] {
        if (m_ui->Timer1->isActive())
            m_ui->Timer1->start();
    });
    connect(ui.Timer2, &QTimer::timeout, this, &frmSetStart::pollArrowKeys);
    connect(ui.MediaPlayer1, &FramePlayer::keyDown, this, [this](int keyCode) {
        m_ui->Text2->setText(QString::number(keyCode));
        showKeyDown(keyCode);
        if (keyCode == keypadStepBack)
            stepBack();
        else if (keyCode == keypadStepForward)
            stepForward();
    });
    connect(ui.MediaPlayer1, &FramePlayer::keyUp, this, &frmSetStart::showKeyUp);
    // The number beside the steps always names the frame on screen, also
    // after the slider or a replay moved it.
    connect(ui.MediaPlayer1, &FramePlayer::positionChanged, this, &frmSetStart::showPosition);
    // Any move of the player before the proposal comes (a step, the slider,
    // a typed frame, a replay) is the operator's: the proposal then leaves
    // the player where it is.
    connect(ui.MediaPlayer1, &FramePlayer::positionChanged, this, [this] {
        m_movedSinceOpening = true;
        followProposedFrame();
    });
    connect(ui.MediaPlayer1, &FramePlayer::decodeFailed, this,
            [this](const VideoError& error) { ShowVideoError(m_env.dialogs, error); });
}

// ---------------------------------------------------------------------------
// Opening the screen for a recording, a logged file or none

void frmSetStart::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        refresh();
}

void frmSetStart::closeEvent(QCloseEvent* event)
{
    event->ignore();
    leave(false);
}

void frmSetStart::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // A replay must not go on behind another screen, and a loop left half
    // way must not block the play buttons when the screen comes back.
    m_ui->Timer1->stop();
    m_ui->Timer2->stop();
    m_ui->MediaPlayer1->stop();
    // A search still running is called off; its file is looked at again
    // when it is put into the player again.
    if (m_finder) {
        m_finder.reset();
        ++m_proposalSearch;
        if (!m_proposal)
            m_ui->lblProposal->hide();
    }
    stopViewCheck();
    if (m_ui->MediaPlayer1->displaySize() == PlayerDisplaySize::fullScreen)
        setDisplaySize(PlayerDisplaySize::normal);
    if (m_loop.endLoopActive)
        m_ui->cmdMarkStart->show(); // as when the replay ends
    m_loop = {};
    m_heldKeys.clear();
}

void frmSetStart::enter()
{
    if (isVisible())
        refresh();
    else
        show();
    raise();
    activateWindow();
}

void frmSetStart::refresh()
{
    m_setupRequested = false;
    m_ui->Timer2->start();
    showDiskSpace();
    m_ui->Label9->setVisible(barefoot());
    restorePlayerSize();
}

void frmSetStart::showDiskSpace()
{
    const QString directory = m_env.config.videoDirectory;
#ifdef Q_OS_WIN
    const QString drive = DiskDriveOf(directory);
    const QString volume = drive + QLatin1Char('\\');
#else
    // Without drive letters the volume is the file system holding the video
    // directory, named by where it is mounted.
    const QString volume = directory;
    const QStorageInfo storage(directory);
    const QString drive = storage.isValid() ? storage.rootPath() : directory;
#endif
    const std::optional<uint64_t> free = m_env.freeBytes ? m_env.freeBytes(volume) : std::nullopt;
    const DiskSpaceDisplay display = DiskSpaceDisplayFor(drive, free.value_or(0));
    m_ui->Label10->setText(display.driveCaption);
    m_ui->lblDiskSpace->setText(free ? display.freeText : QStringLiteral("Disk Space"));
    m_ui->Label11->setVisible(free && display.low);
}

void frmSetStart::openWithoutRecording()
{
    enter();
    m_ui->Text6->clear();
    proposeContactFrame(false);
}

void frmSetStart::openFreshRecording(const Recording& handedOver)
{
    enter();
    m_viewing = false;
    Recording recording = handedOver;
    m_ui->Text6->setText(recording.jump.recordingPath);
    if (recording.nameWasChanged)
        fixSkierName(recording);
    m_unsettled.push_back(recording);
    m_jump = recording.jump;

    const QString path = recording.jump.recordingPath;
    tellWaitingRecordings(path);
    const auto info = ReadAviFileInfo(path);
    putFileIntoPlayer(path, listFileInfo(path, info ? &*info : nullptr));
    m_startMarked = false;
    m_startTaken = false;
    showBeforeEndControls(false);
    m_ui->cmdMarkStart->show();
    m_ui->Command5->setEnabled(true);
    m_ui->cmdMarkStart->setEnabled(true);
    m_ui->btnGoToSetup->setEnabled(true);
    enableStepButtons();
    if (recording.startFrameHint > 0) {
        m_markedFrame = recording.startFrameHint;
        m_ui->MediaPlayer1->setPosition(m_markedFrame);
        m_loop.startLoopActive = false;
        m_ui->Label5->setText(QString::fromLatin1(selectStartInstruction));
    }
    m_frameRate = recording.jump.frameRate;
    m_lengthFrames = recording.lengthFrames;
    m_endOffsetFrames = EndOffsetFrames(m_frameRate, barefoot());
    proposeContactFrame(true);
}

void frmSetStart::fixSkierName(Recording& recording)
{
    const QString recorded = recording.jump.recordingPath;
    const AttemptRecords records = AttemptRecords::of(m_env.config, m_env.clock.now().date());
    const FixedSkierName fixed = AskFixedSkierName(
        m_env.dialogs, m_env.config.videoDirectory, recording.jump,
        [&records](const QString& name) { return NextAttemptText(name, records); },
        [](const QString& path) { return QFileInfo::exists(path); });
    // The recording is renamed before anything points at the new name, so a
    // failed rename leaves the jump under the name it was recorded with.
    if (auto renamed = RenameRecording(recorded, fixed.videoPath); !renamed) {
        m_env.dialogs.message(QStringLiteral("The recording could not be renamed to %1 (%2). It keeps the name %3.")
                                  .arg(fixed.videoPath, renamed.error().reason, recorded),
                              {}, OperatorDialogs::Icon::Warning);
        return;
    }
    m_ui->Text6->setText(fixed.videoPath);
    recording.jump.recordingPath = fixed.videoPath;
    recording.jump.skier = fixed.name;
    recording.jump.attempt = fixed.attempt;
    Q_EMIT skierNameFixed(fixed.name);
}

void frmSetStart::openLoggedVideo(const QString& path)
{
    enter();
    // A fresh recording still waiting keeps waiting: the save choice and the
    // log belong to it, never to the file viewed now.
    tellWaitingRecordings(path);
    m_viewing = true;
    m_ui->Text6->setText(path);
    // One reading of the file's information gives the rate and length (no
    // message: the player tells the operator when the file does not open),
    // the details listed and the frame index the player takes.
    const auto info = ReadAviFileInfo(path);
    putFileIntoPlayer(path, listFileInfo(path, info ? &*info : nullptr));
    showMeasuredFrame(path, QStringLiteral("File already measured - contact frame is "));
    m_frameRate = info ? AviInfoFrameRate(*info) : 0;
    m_jump = JumpOfRecordedVideo(path, m_frameRate, m_env.calibration.currentGrid);
    m_lengthFrames = info ? AviInfoLength(*info) : 0;
    m_ui->Command5->setEnabled(true);
    m_ui->Command7->setEnabled(false);
    m_ui->cmdMarkStart->setEnabled(true);
    m_ui->cmdMarkStart->show();
    m_ui->btnGoToSetup->setEnabled(true);
    m_startTaken = false;
    m_ui->Label5->setText(QString::fromLatin1(selectContactInstruction));
    m_startMarked = false;
    showBeforeEndControls(false);
    enableStepButtons();
    m_ui->MediaPlayer1->setFocus();
    // A contact frame chosen before stays on screen; the proposal is told.
    proposeContactFrame(!ReadInfoCompanionFrame(path));
}

std::shared_ptr<const FrameIndex> frmSetStart::listFileInfo(const QString& path, const AviFileInfo* info)
{
    m_ui->lstFileInfo->clear();
    if (!info)
        return nullptr;
    m_ui->lstFileInfo->addItems(AviFileInfoLines(path, *info));
    return info->frameIndex;
}

void frmSetStart::showMeasuredFrame(const QString& path, const QString& message)
{
    const std::optional<QString> frame = ReadInfoCompanionFrame(path);
    if (!frame)
        return;
    m_env.dialogs.message(message + *frame, alreadyMeasuredTitle);
    m_ui->MediaPlayer1->setPosition(RoundFrameHalfEven(Val(*frame)));
}

bool frmSetStart::putFileIntoPlayer(const QString& path, std::shared_ptr<const FrameIndex> index)
{
    FramePlayer& player = *m_ui->MediaPlayer1;
    auto opened = player.setFileName(path, std::move(index));
    if (!opened) {
        ShowVideoError(m_env.dialogs, opened.error());
        return false;
    }
    if (!path.isEmpty())
        player.stop();
    showPosition();
    return true;
}

void frmSetStart::showBeforeEndControls(bool shown)
{
    FrmSetStartUi& ui = *m_ui;
    for (QWidget* control : {static_cast<QWidget*>(ui.Command7), static_cast<QWidget*>(ui.cmdPlayAndPause),
                             static_cast<QWidget*>(ui.Text7), static_cast<QWidget*>(ui.Label2),
                             static_cast<QWidget*>(ui.Label6), static_cast<QWidget*>(ui.cbPlayAfter),
                             static_cast<QWidget*>(ui.txtEndLoop)})
        control->setVisible(shown);
}

void frmSetStart::enableStepButtons()
{
    m_ui->Command1->setEnabled(true);
    m_ui->Command4->setEnabled(true);
}

void frmSetStart::restorePlayerSize()
{
    m_ui->restorePlayerSize();
}

void frmSetStart::setDisplaySize(int size)
{
    m_ui->MediaPlayer1->setDisplaySize(size);
}

bool frmSetStart::barefoot() const
{
    return m_env.barefootTiming && m_env.barefootTiming();
}

// ---------------------------------------------------------------------------
// Opening a recorded file

void frmSetStart::openFile()
{
    const QString path = m_env.dialogs.openFile(m_env.config.videoDirectory,
                                                FileDialogFilterFor(int(FileDialogKind::Recordings)).filter, 1);
    if (path.isEmpty())
        return;
    const auto isAvi = IsVideoRecording(path);
    if (!isAvi) {
        ShowVideoError(m_env.dialogs, isAvi.error());
        return;
    }
    if (!*isAvi) {
        m_env.dialogs.message(QStringLiteral("Not a valid avi file"), {}, OperatorDialogs::Icon::Warning);
        return;
    }
    // A file whose information cannot be read cannot be played either: the
    // file on screen stays.
    const auto info = ReadAviFileInfo(path);
    if (!info) {
        ShowVideoError(m_env.dialogs, info.error());
        return;
    }

    m_ui->Text6->setText(path);
    m_viewing = false;
    tellWaitingRecordings(path);
    const std::optional<QString> measuredFrame = ReadInfoCompanionFrame(path);
    if (measuredFrame)
        m_env.dialogs.message(QStringLiteral("File already measured - start frame is ") + *measuredFrame,
                              alreadyMeasuredTitle);
    m_ui->Command5->setEnabled(true);
    m_ui->cmdMarkStart->setEnabled(true);
    m_ui->cmdMarkStart->show();
    m_ui->btnGoToSetup->setEnabled(true);
    m_ui->Label5->setText(QString::fromLatin1(selectStartInstruction));
    m_frameRate = AviInfoFrameRate(*info);
    m_lengthFrames = AviInfoLength(*info);
    m_jump = JumpOfRecordedVideo(path, m_frameRate, m_env.calibration.currentGrid);
    putFileIntoPlayer(path, listFileInfo(path, &*info));
    if (measuredFrame)
        m_ui->MediaPlayer1->setPosition(RoundFrameHalfEven(Val(*measuredFrame)));
    m_startMarked = false;
    m_startTaken = false;
    showBeforeEndControls(false);
    enableStepButtons();
    restorePlayerSize();
    proposeContactFrame(!measuredFrame);
}

// ---------------------------------------------------------------------------
// Stepping

void frmSetStart::stepBack()
{
    FramePlayer& player = *m_ui->MediaPlayer1;
    if (player.position() > 1)
        player.setPosition(player.position() - 1);
    showPosition();
}

void frmSetStart::stepForward()
{
    FramePlayer& player = *m_ui->MediaPlayer1;
    player.setPosition(player.position() + 1);
    showPosition();
}

void frmSetStart::showPosition()
{
    m_ui->Text9->setText(QString::number(m_ui->MediaPlayer1->position()));
}

void frmSetStart::goToTypedFrame()
{
    FramePlayer& player = *m_ui->MediaPlayer1;
    if (player.isOpen())
        player.setPosition(RoundFrameHalfEven(Val(m_ui->Text9->text())));
    showPosition(); // what the player shows, also when the number was beyond the file
}

void frmSetStart::holdSecondsBox(bool beforeStart)
{
    QLineEdit* box = beforeStart ? m_ui->Text4 : m_ui->Text7;
    const auto held = beforeStart
        ? HeldSecondsText(box->text(), beforeStartSecondsLowest, beforeStartSecondsHighest)
        : HeldSecondsText(box->text(), beforeEndSecondsLowest, beforeEndSecondsHighest);
    if (held)
        box->setText(*held);
}

double frmSetStart::beforeStartSeconds()
{
    holdSecondsBox(true);
    return Val(m_ui->Text4->text());
}

double frmSetStart::beforeEndSeconds()
{
    holdSecondsBox(false);
    return Val(m_ui->Text7->text());
}

void frmSetStart::pollArrowKeys()
{
    if (m_heldKeys.counts(Qt::Key_Left) && m_ui->Command1->isEnabled())
        stepBack();
    if (m_heldKeys.counts(Qt::Key_Right) && m_ui->Command4->isEnabled())
        stepForward();
    m_heldKeys.endPoll();
}

bool frmSetStart::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool fromPlayer = widget == m_ui->MediaPlayer1 || m_ui->MediaPlayer1->isAncestorOf(widget);
    if (!fromPlayer && watched == QApplication::focusWidget()) {
        if (type == QEvent::KeyPress)
            showKeyDown(FramePlayer::KeyCodeOf(*key));
        else if (!key->isAutoRepeat())
            showKeyUp(FramePlayer::KeyCodeOf(*key));
    }
    if (isHorizontalArrow(key->key())) {
        m_heldKeys.track(*key);
        // The arrows step the player through the polling; on the slider or a
        // button they would move it a second time or change the focus.
        if (qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QAbstractButton*>(widget))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmSetStart::showKeyDown(int keyCode)
{
    m_ui->Text1->setText(QString::number(keyCode));
    m_ui->Label8->show();
}

void frmSetStart::showKeyUp(int keyCode)
{
    m_ui->Text1->setText(QString::number(keyCode));
    m_ui->Label8->hide();
}

// ---------------------------------------------------------------------------
// Replays

void frmSetStart::playBeforeStart()
{
    FramePlayer& player = *m_ui->MediaPlayer1;
    if (m_loop.startLoopActive || !player.isOpen())
        return;
    if (m_ui->cbFullScreen->isChecked())
        setDisplaySize(PlayerDisplaySize::fullScreen);
    const double seconds = beforeStartSeconds();
    m_ui->Text5->setText(QString::number(ReplayIntervalMs(seconds)));
    m_loop.loopsLeft = RoundFrameHalfEven(Val(m_ui->txtStartLoop->text()));
    if (!m_startMarked)
        m_markedFrame = player.position();
    const ReplayWindow window = BeforeStartWindow(m_markedFrame, seconds, m_frameRate);
    player.setSelectionStart(window.selectionStart);
    player.setSelectionEnd(window.selectionEnd);
    m_ui->Timer1->setInterval(window.timerIntervalMs);
    m_loop.startLoopActive = true;
    m_startTaken = true;
    // The start is fixed now: the way to the end of the run opens (nowhere
    // else does), except for a logged video viewed for its contact frame.
    if (!m_viewing) {
        showBeforeEndControls(true);
        m_ui->Command7->setEnabled(true);
    }
    m_ui->Timer1->start();
    player.play();
    if (player.displaySize() != PlayerDisplaySize::fullScreen)
        player.setFocus();
}

void frmSetStart::playBeforeEnd()
{
    FramePlayer& player = *m_ui->MediaPlayer1;
    if (m_loop.endLoopActive || !player.isOpen())
        return;
    if (m_ui->cbFullScreen->isChecked())
        setDisplaySize(PlayerDisplaySize::fullScreen);
    m_loop.loopsLeft = RoundFrameHalfEven(Val(m_ui->txtEndLoop->text()));
    m_endOffsetFrames = EndOffsetFrames(m_frameRate, barefoot());
    if (!m_startTaken) {
        m_markedFrame = player.position();
        m_startTaken = true;
    }
    m_startMarked = true;
    m_ui->cmdMarkStart->hide();
    const int64_t endFrame = m_markedFrame + m_endOffsetFrames;
    if (endFrame > m_lengthFrames) {
        if (player.displaySize() == PlayerDisplaySize::fullScreen)
            setDisplaySize(PlayerDisplaySize::normal);
        m_ui->cmdMarkStart->show();
        m_env.dialogs.message(FileTooShortMessage(m_lengthFrames, endFrame, barefoot()), fileTooShortTitle);
        return;
    }
    m_loop.endLoopActive = true;
    const ReplayWindow window = BeforeEndWindow(endFrame, beforeEndSeconds(), m_frameRate);
    player.setSelectionStart(window.selectionStart);
    player.setSelectionEnd(window.selectionEnd);
    m_ui->Timer1->setInterval(window.timerIntervalMs);
    m_ui->Timer1->start();
    player.play();
}

void frmSetStart::playToEndPauseContinue()
{
    m_ui->cbPlayAfter->setChecked(true);
    playBeforeEnd();
}

void frmSetStart::runReplayTick()
{
    m_ui->Timer1->stop();
    FramePlayer& player = *m_ui->MediaPlayer1;
    const ReplayTickInputs inputs{m_markedFrame + m_endOffsetFrames, beforeEndSeconds(), m_frameRate,
                                  m_ui->cbPlayAfter->isChecked()};
    const bool endLoopWasActive = m_loop.endLoopActive;
    const ReplayStep step = ReplayLoopTick(m_loop, inputs, m_ui->Timer1->interval());

    if (step.uncheckPlayAfter)
        m_ui->cbPlayAfter->setChecked(false);
    if (step.selection) {
        player.setSelectionStart(step.selection->selectionStart);
        player.setSelectionEnd(step.selection->selectionEnd);
    }
    if (step.displaySize)
        setDisplaySize(*step.displaySize);
    if (step.restorePlayerSize)
        restorePlayerSize();
    if (step.restartTimerMs) {
        m_ui->Timer1->setInterval(*step.restartTimerMs);
        m_ui->Timer1->start();
    }
    if (step.play)
        player.play();
    if (endLoopWasActive && !m_loop.endLoopActive)
        m_ui->cmdMarkStart->show(); // the contact frame can be accepted again
    switch (step.focus) {
    case ReplayFocus::PlayBeforeStart:
        m_ui->Command5->setFocus();
        break;
    case ReplayFocus::PlayAndPause:
        m_ui->cmdPlayAndPause->setFocus();
        break;
    case ReplayFocus::PlayBeforeEnd:
        m_ui->Command7->setFocus();
        break;
    case ReplayFocus::None:
        break;
    }
}

// ---------------------------------------------------------------------------
// The station's proposal

void frmSetStart::proposeContactFrame(bool mayMove)
{
    checkView();
    m_finder.reset();
    ++m_proposalSearch;
    m_proposal.reset();
    followProposedFrame();
    m_proposalVideo = m_ui->MediaPlayer1->isOpen() ? m_ui->MediaPlayer1->fileName() : QString();
    m_ui->lblProposal->hide();
    const CalibrationState& calibration = m_env.calibration;
    // Without a grid the station does not know where the water is.
    if (m_proposalVideo.isEmpty() || !calibration.isReady(calibration.currentGrid))
        return;
    m_proposalMayMove = mayMove;
    m_movedSinceOpening = false;
    m_ui->lblProposal->setText(QStringLiteral("Looking for the first contact in this recording..."));
    m_ui->lblProposal->show();
    const uint64_t search = m_proposalSearch;
    m_finder = std::make_unique<BackgroundJumpFinder>(
        m_proposalVideo, calibration.grid(calibration.currentGrid),
        [this, search](BackgroundJumpFinder::Answer answer) {
            // Back to the screen's thread through the mailbox; the screen
            // calls the search off before it goes, so it is still there.
            {
                std::lock_guard lock(m_mailbox.mutex);
                m_mailbox.answer.emplace(search, std::move(answer));
            }
            Q_EMIT proposalWaiting(QPrivateSignal());
        });
}

void frmSetStart::followProposedFrame()
{
    const FramePlayer& player = *m_ui->MediaPlayer1;
    const bool onProposal = m_proposal && player.isOpen() && player.fileName() == m_proposalVideo
        && player.position() == m_proposal->contactFrame;
    if (!onProposal && m_ui->Label5->text() == QLatin1String(proposedContactInstruction))
        m_ui->Label5->setText(m_instructionBeforeProposal);
}

void frmSetStart::takeProposal()
{
    std::optional<std::pair<uint64_t, std::expected<JumpProposal, QString>>> answer;
    {
        std::lock_guard lock(m_mailbox.mutex);
        answer = std::exchange(m_mailbox.answer, std::nullopt);
    }
    if (answer)
        proposalArrived(answer->first, answer->second);
}

void frmSetStart::proposalArrived(uint64_t search, const std::expected<JumpProposal, QString>& answer)
{
    FramePlayer& player = *m_ui->MediaPlayer1;
    if (search != m_proposalSearch || player.fileName() != m_proposalVideo)
        return;
    if (!answer) {
        m_ui->lblProposal->setText(QStringLiteral("No first contact proposed: %1").arg(answer.error()));
        return;
    }
    m_proposal = *answer;
    // Unsure of the frame, the station says why and leaves the operator to
    // find it as without its help.
    if (!answer->sureness.contact.offered()) {
        m_ui->lblProposal->setText(NoProposalLine(answer->sureness.contact));
        return;
    }
    const int64_t frame = answer->contactFrame;
    if (m_proposalMayMove && !m_movedSinceOpening && !player.isPlaying()) {
        // The instruction names where the player is now, until it leaves.
        m_instructionBeforeProposal = m_ui->Label5->text();
        m_ui->Label5->setText(QString::fromLatin1(proposedContactInstruction));
        player.setPosition(frame);
        m_ui->lblProposal->setText(
            QStringLiteral("Proposed first contact: frame %1, found in the picture. Check it, step if needed and "
                           "accept it as usual.")
                .arg(frame));
    } else {
        m_ui->lblProposal->setText(QStringLiteral("Proposed first contact: frame %1, found in the picture. The "
                                                  "player stays where it is; step there to check it.")
                                       .arg(frame));
    }
}

// ---------------------------------------------------------------------------
// Leaving

void frmSetStart::leave(bool toCapture)
{
    enableStepButtons();
    if (toCapture)
        Q_EMIT captureScreenRequested();
    else
        Q_EMIT mainScreenRequested();
    hide();
}
