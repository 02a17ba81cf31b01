/*
 * The measure screen is a main window that shows a jump picture with the current grid's overlay
 * and lets the operator place and nudge the landing mark. The picture is a frame chosen from a
 * recording, a loaded file, a clipboard picture or a snapshot. The window keeps a MeasureState in
 * step with its controls: gatherState copies the boxes into m_state and showState writes m_state
 * back, and both pin a named jump's skier and attempt. Handlers gather, change the state, then
 * show. Each new picture goes through setPicture, which drops the mark, the proposal and the jump.
 * Leaving hides the window and signals either the capture screen or the main screen.
 */
#include "measure/measure.h"

#include "settings/configstate.h"
#include "common/clock.h"
#include "common/filenamepart.h"
#include "common/numbertext.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "common/val.h"
#include "grid/calibrationstate.h"
#include "grid/labelcolor.h"
#include "grid/picturesize.h"
#include "measure/labeldrag.h"
#include "measure/measurementlog.h"
#include "measure/measureui.h"
#include "measure/measurezoom.h"
#include "measure/recording.h"
#include "measure/resultswindow.h"
#include "vision/proposalsureness.h"
#include "widgets/filenamebox.h"
#include "widgets/magnifier.h"
#include "widgets/picturecanvas.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// Entries are caption and pattern pairs separated by '|'. pictureFilterIndex counts the pairs from
// 1, so All Files is 1, Text Files 2, .gif 3, .bmp 4 and .jpg 5.
const QString pictureFilter = QStringLiteral(
    "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Jump Picture Files (*.gif)|*.gif|Jump Picture Files "
    "(*.bmp)|*.bmp|Jump Picture Files (*.jpg)|*.jpg|");

// The file dialog opens on the entry of the configured picture type.
int pictureFilterIndex(const QString& pictureExtension)
{
    if (pictureExtension == QLatin1String(".gif"))
        return 3;
    if (pictureExtension == QLatin1String(".bmp"))
        return 4;
    if (pictureExtension == QLatin1String(".jpg"))
        return 5;
    // Any other extension opens on All Files.
    return 1;
}

int arrowKeyOf(MarkMove move)
{
    switch (move) {
    case MarkMove::Left: return Qt::Key_Left;
    case MarkMove::Up: return Qt::Key_Up;
    case MarkMove::Right: return Qt::Key_Right;
    case MarkMove::Down: return Qt::Key_Down;
    }
    // Only for a value outside the enumerators; 0 is no arrow key.
    return 0;
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

void setTextIfChanged(QLineEdit* box, const QString& text)
{
    // Skipping an equal text keeps the cursor and selection of a box the operator may be typing
    // in.
    if (box->text() != text)
        box->setText(text);
}

// Set_grid's caption for grid n: "&Grid 2".
QString gridCaption(int grid)
{
    return QStringLiteral("&Grid ") + QString::number(grid);
}

} // namespace

Measure::Measure(Environment environment, QWidget* parent)
    : QMainWindow(parent)
    , m_env(std::move(environment))
    , m_ui(std::make_unique<MeasureUi>())
{
    setObjectName(QStringLiteral("Measure"));
    setWindowTitle(QStringLiteral("Measure"));
    m_ui->setupUi(this);
    // The canvas calls paintOverlay on each repaint, so what is drawn always comes from this
    // window's current overlay, mark and strokes.
    m_ui->canvas->setOverlay([this](QPainter& painter) { paintOverlay(painter); });
    // The status readout is computed from the calibration at each call, so it follows a grid
    // switch without reconnecting.
    ConnectPictureStatus(m_ui->pictureParts, [this](QPointF twips) {
        return GridStatusReadout(m_env.calibration, m_env.config.tournamentType(), twips.x(), twips.y());
    });
    connectControls();
    // Arrow keys are followed for the whole window, whichever control has
    // the keyboard focus, as the station always read the keyboard's state.
    QCoreApplication::instance()->installEventFilter(this);
    // load runs after connectControls, so the state it shows passes through controls that are
    // already connected.
    load();
}

Measure::~Measure() = default;

void Measure::connectControls()
{
    MeasureUi& ui = *m_ui;
    connect(ui.LoadPict, &QAction::triggered, this, &Measure::loadPictureFile);
    connect(ui.mnuPaste, &QAction::triggered, this, &Measure::freezeOnClipboard);
    connect(ui.SavePict, &QAction::triggered, this, &Measure::savePicture);
    connect(ui.mnuResults, &QAction::triggered, this, &Measure::showResults);
    connect(ui.mnuCalibrate, &QAction::triggered, this, &Measure::calibrationToolRequested);
    // The menu item and btnNextJump both go to the capture screen through leave(true). Exit and
    // the window's close go to the main screen through leave(false).
    connect(ui.mnuCapture, &QAction::triggered, this, [this] { leave(true); });
    connect(ui.mnuViewLog, &QAction::triggered, this, &Measure::pictureLogRequested);
    connect(ui.Exit, &QAction::triggered, this, [this] { leave(false); });

    connect(ui.canvas, &PictureCanvas::pressed, this, [this](QPointF twips) { pressOnPicture(twips); });
    connect(ui.canvas, &PictureCanvas::moved, this, &Measure::updateReadouts);
    connect(ui.AdjustLeft, &QToolButton::clicked, this, [this] { moveMark(MarkMove::Left); });
    connect(ui.AdjustUp, &QToolButton::clicked, this, [this] { moveMark(MarkMove::Up); });
    connect(ui.AdjustRight, &QToolButton::clicked, this, [this] { moveMark(MarkMove::Right); });
    connect(ui.AdjustDown, &QToolButton::clicked, this, [this] { moveMark(MarkMove::Down); });
    // The cross size is part of the overlay style that show_the_grid builds, so a new value
    // redraws the grid.
    connect(ui.CrossSize, &QScrollBar::valueChanged, this, &Measure::show_the_grid);

    connect(ui.Record, &QPushButton::clicked, this, &Measure::record);
    for (const auto& [button, option] : ui.statusOptions())
        connect(button, &QRadioButton::clicked, this, [this, option] { clickStatusOption(option); });
    connect(ui.verify, &QPushButton::clicked, this, &Measure::toggleVerify);
    connect(ui.Skier_name, &QComboBox::editTextChanged, this, &Measure::skierNameEdited);
    connect(ui.Skier_name, &QComboBox::activated, this,
            [this] { skierNameEdited(m_ui->Skier_name->currentText()); });
    // The skier and the jump name the saved picture's file.
    for (QLineEdit* box : {ui.Skier_name->lineEdit(), ui.Jump_no})
        GuardFileNameBox(box, [this](const QString& message) {
            m_env.dialogs.message(message, fileNamePieceRefusalTitle);
        });

    connect(ui.Set_grid, &QPushButton::clicked, this, &Measure::selectNextGrid);
    connect(ui.Show_grid, &QPushButton::clicked, this, &Measure::show_the_grid);
    connect(ui.Unfreeze, &QPushButton::clicked, this, &Measure::endJump);
    connect(ui.ClipSnapShot, &QPushButton::clicked, this, &Measure::freezeOnClipboard);
    connect(ui.ImgSnapShot, &QPushButton::clicked, this, &Measure::freezeOnSnapshot);
    connect(ui.btnNextJump, &QPushButton::clicked, this, [this] { leave(true); });
    // While checked, pollClipboardFlag runs once a second.
    connect(ui.cbAutoLoadClipboard, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_ui->loadTimer->start(1000);
        else
            m_ui->loadTimer->stop();
    });
    connect(ui.chkMagnifier, &QCheckBox::toggled, this,
            [this](bool on) { m_ui->magnifier->setEnabledByOperator(on); });
    // Each keyTimer tick moves the mark once for every arrow held, so holding a key repeats the
    // move at the timer's rate.
    connect(ui.keyTimer, &QTimer::timeout, this, &Measure::pollArrowKeys);
    connect(ui.loadTimer, &QTimer::timeout, this, &Measure::pollClipboardFlag);

    new LabelDragGroup({ui.AdjustmentLabel},
                       {ui.AdjustmentLabel, ui.AdjustUp, ui.AdjustDown, ui.AdjustLeft, ui.AdjustRight}, this);
    new LabelDragGroup({ui.CrossLabel}, {ui.CrossLabel, ui.CrossSize}, this);
    new LabelDragGroup({ui.FrozenSign}, {ui.FrozenSign}, this);
    new LabelDragGroup({ui.gridlabel}, {ui.gridlabel, ui.grid_description, ui.gif_file_name}, this);
}

void Measure::load()
{
    MeasureUi& ui = *m_ui;
    // A fresh screen starts on optJumpOK with no comment.
    m_state.selectedOption = StatusOption::optJumpOK;
    m_state.Comment.clear();
    // The whole screen for the frame beside the controls: as large as the
    // screen's free room, also where no window manager maximises it.
    if (const QScreen* display = screen())
        resize(display->availableGeometry().size());
    // The maximised flag is added to the current window state rather than set over it.
    setWindowState(windowState() | Qt::WindowMaximized);
    ui.grid_description->hide();
    ui.gif_file_name->hide();
    ui.FrozenSign->hide();
    m_ui->setReadoutsVisible(false);
    m_ui->setFineAdjustmentVisible(false);
    // applyConfiguration runs before showState because it sets barefootIndicatorVisible in the
    // state that is shown.
    applyConfiguration();
    showState();
}

// ---------------------------------------------------------------------------
// Screen state

void Measure::gatherState()
{
    const MeasureUi& ui = *m_ui;
    m_state.distance = ui.distance->text();
    m_state.distance_ft = ui.distance_ft->text();
    m_state.Jump_no = ui.Jump_no->text();
    m_state.Skier_name = ui.Skier_name->currentText();
    m_state.Comment = ui.Comment->text();
    // A named jump's skier and attempt override whatever the boxes hold, so a locked identity
    // cannot drift through an edit.
    holdJumpIdentity();
}

void Measure::showState()
{
    MeasureUi& ui = *m_ui;
    // Identity is pinned before writing, so the boxes show the named jump's skier and attempt.
    holdJumpIdentity();
    // m_showingState is true only while this method writes the controls.
    m_showingState = true;
    setTextIfChanged(ui.distance, m_state.distance);
    setTextIfChanged(ui.distance_ft, m_state.distance_ft);
    setTextIfChanged(ui.Jump_no, m_state.Jump_no);
    setTextIfChanged(ui.Comment, m_state.Comment);
    if (ui.Skier_name->currentText() != m_state.Skier_name)
        ui.Skier_name->setEditText(m_state.Skier_name);
    ui.Comment->setVisible(m_state.commentVisible);

    // No option at all is a state of its own (after a recording deselected
    // Pass or Fall), which an exclusive group cannot show.
    ui.statusGroup->setExclusive(false);
    for (const auto& [button, option] : ui.statusOptions())
        button->setChecked(m_state.selectedOption == option);
    // Exclusivity comes back after the buttons are set. If none is checked, the group stays
    // without a selection until a click.
    ui.statusGroup->setExclusive(true);

    ui.FrozenSign->setVisible(m_state.frameFrozen);
    ui.verify->setText(VerifyCaption(m_state));
    m_ui->setReadoutsVisible(m_state.verifyMode);
    m_showingState = false;
}

void Measure::applyConfiguration()
{
    MeasureUi& ui = *m_ui;
    const ConfigState& config = m_env.config;
    ui.applyLabelColours(config.labelColorName);

    // The grid count may have changed on the configuration screen since the
    // load: the grid switch follows it.
    ui.Set_grid->setVisible(config.gridCount != 1);

    const bool indicator = config.barefootMode || config.sitSkiMode;
    // When both modes are on, barefoot wins and the caption reads "Barefoot Jump".
    ui.barefoot_indicator->setText(config.barefootMode ? QStringLiteral("Barefoot Jump")
                                                       : QStringLiteral("Sit Ski Jump"));
    ui.barefoot_indicator->setVisible(indicator);
    // The state records the indicator's visibility alongside the widget.
    m_state.barefootIndicatorVisible = indicator;
}

void Measure::setCaptureScreenAvailable(bool available)
{
    m_ui->btnNextJump->setVisible(available);
    m_ui->mnuCapture->setVisible(available);
}

void Measure::setSkierNames(const QStringList& names)
{
    QComboBox* box = m_ui->Skier_name;
    // Signals are blocked so that refilling the list does not count as an edit of the skier name.
    // The typed text is put back after the refill, so the operator's name survives it.
    const QSignalBlocker blocker(box);
    const QString typed = box->currentText();
    box->clear();
    box->addItems(names);
    box->setEditText(typed);
}

void Measure::setMagnifierOn(bool on)
{
    m_ui->chkMagnifier->setChecked(on);
}

ExchangeDirectory Measure::exchange() const
{
    return ExchangeDirectory(m_env.config.exchangeDirectory);
}

void Measure::setCaptureTexts(const CaptureTexts& texts)
{
    m_captureTexts = texts;
}

void Measure::setSkierName(const QString& name)
{
    // Through the box, so that its change step restarts the jump number.
    m_ui->Skier_name->setEditText(name);
}

void Measure::setJumpNumberText(const QString& text)
{
    // Both the box and the state get the text, so they agree without a gatherState.
    m_ui->Jump_no->setText(text);
    m_state.Jump_no = text;
}

// ---------------------------------------------------------------------------
// Showing and leaving the screen

void Measure::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, for example a restore from minimised. Only
    // the application's own show reapplies the configuration, redraws the grid and starts the
    // arrow-key timer.
    if (event->spontaneous())
        return;
    applyConfiguration();
    show_the_grid();
    m_ui->keyTimer->start();
}

void Measure::openFrameToMeasure(const QImage& frame, const Jump& jump)
{
    m_mode = ScreenMode::SelectFrame;
    // setPicture resets m_jump, so the new jump is assigned only after the picture is set.
    setPicture(frame);
    applyPictureSize(frame);
    m_jump = jump;
    // For a named jump, this clears the distances still to be measured and locks the skier and
    // attempt boxes.
    showJumpIdentity();
    m_ui->lblViewCheck->setText(jump.viewWarning);
    m_ui->lblViewCheck->setVisible(!jump.viewWarning.isEmpty());
    // A visible window is redrawn here; a hidden one is redrawn by showEvent when show() makes it
    // visible.
    if (isVisible())
        show_the_grid();
    show();
    raise();
    activateWindow();
    if (jump.proposedLanding)
        showProposedLanding(*jump.proposedLanding);
    else if (!jump.landingUnsure.isEmpty())
        showWithheldLanding(jump.landingUnsure);
    // setPicture cleared m_proposalShown, so the zoom gets the mark point only when
    // showProposedLanding placed a mark for this frame.
    m_ui->zoom->frameOpened(m_proposalShown ? std::optional(QPointF(m_state.markX, m_state.markY)) : std::nullopt);
}

void Measure::holdJumpIdentity()
{
    // An unnamed jump, or no jump, leaves the boxes' own skier and number in the state.
    if (!m_jump || !m_jump->named())
        return;
    m_state.Skier_name = m_jump->skier;
    m_state.Jump_no = m_jump->attempt;
}

void Measure::showJumpIdentity()
{
    const bool named = m_jump && m_jump->named();
    if (named) {
        // A new jump's distances are still to be measured.
        gatherState();
        m_state.distance.clear();
        m_state.distance_ft.clear();
        showState();
    }
    // A named jump locks the skier and number. Otherwise they are editable again, which also
    // happens when setPicture drops the jump.
    m_ui->Skier_name->setEnabled(!named);
    m_ui->Jump_no->setReadOnly(named);
}

void Measure::closeEvent(QCloseEvent* event)
{
    // The close itself is refused; leave hides the window and signals the next screen instead.
    event->ignore();
    leave(false);
}

void Measure::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    m_ui->keyTimer->stop();
    // Held keys are forgotten, so a key released while the window is hidden cannot stay counted as
    // held.
    m_heldKeys.clear();
}

void Measure::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        // Regaining activation redraws the grid, which picks up a grid chosen on another screen in
        // the meantime.
        show_the_grid();
        m_ui->keyTimer->start();
    } else {
        // Key releases go to the window that has the focus now.
        m_ui->keyTimer->stop();
        m_heldKeys.clear();
    }
}

bool Measure::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter is installed on the whole application, so it sees key events for every widget;
    // only widgets inside this window count.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (isArrowKey(key->key()) && widget->window() == this) {
            // Presses and releases are tracked for every arrow in this window, whether or not the
            // event is then swallowed.
            m_heldKeys.track(*key);
            // Arrows move the landing mark; on an option button, a button,
            // the skier list or the cross-size bar they would also change a
            // choice behind the operator's back (an arrow on the options
            // would select Fall).
            const bool onChoice = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget)
                || qobject_cast<QComboBox*>(widget) || qobject_cast<QComboBox*>(widget->parentWidget());
            // Returning true swallows the event, so the control never sees it. On other widgets,
            // such as a line edit, the arrow still reaches the widget as well.
            if (onChoice)
                return true;
        }
    }
    if (type == QEvent::FocusIn
        && (watched == m_ui->Skier_name || watched == m_ui->Skier_name->lineEdit()))
        show_the_grid();
    return QMainWindow::eventFilter(watched, event);
}

void Measure::pollArrowKeys()
{
    // Every held arrow moves the mark once per tick in arrowKeyPollOrder, so two held arrows move
    // it diagonally.
    for (const MarkMove move : arrowKeyPollOrder) {
        const int key = arrowKeyOf(move);
        if (m_heldKeys.counts(key))
            moveMark(move);
    }
    m_heldKeys.endPoll();
}

void Measure::leave(bool toCapture)
{
    // The save offer comes before endJump, which replaces the picture it would save with a blank
    // one.
    offerPictureSaveOnLeaving();
    if (toCapture) {
        // Going to capture keeps the far-buoy labels and the grid description; leaving for the
        // main screen clears both.
        m_mode = ScreenMode::Measure;
        endJump();
    } else {
        m_mode = ScreenMode::none;
        endJump();
        m_ui->clearFarBuoyLabels();
        m_ui->grid_description->hide();
    }
    hide();
    m_ui->keyTimer->stop();
    if (toCapture)
        Q_EMIT captureScreenRequested();
    else
        Q_EMIT mainScreenRequested();
}

void Measure::offerPictureSaveOnLeaving()
{
    // Only a frame chosen from a recorded video is offered: a loaded picture
    // is already on disk and a frozen one had its own offer.
    if (m_mode != ScreenMode::SelectFrame)
        return;
    // Any pictureSaveMode other than "Save" or "Ask" offers nothing.
    const QString& mode = m_env.config.pictureSaveMode;
    if (mode == QLatin1String("Save")) {
        savePicture();
    } else if (mode == QLatin1String("Ask")) {
        const auto answer = m_env.dialogs.message(QStringLiteral("Do you want to save this picture?"), {},
                                                  OperatorDialogs::Icon::Question,
                                                  OperatorDialogs::Buttons::YesNo);
        if (answer == OperatorDialogs::Answer::Yes)
            savePicture();
    }
}

// ---------------------------------------------------------------------------
// Picture sources

void Measure::setPicture(const QImage& picture)
{
    // A landing point clicked on another picture is no landing point on this
    // one, nor is the distance read under the pointer there; and another
    // picture is not the recorded jump's.
    m_state.markPlaced = false;
    m_impactLinesVisible = false;
    dropProposal();
    if (m_jump) {
        m_jump.reset();
        // Dropping the jump unlocks the skier and number boxes through showJumpIdentity.
        showJumpIdentity();
    }
    m_ui->lblViewCheck->hide();
    m_ui->clearReadouts();
    m_ui->canvas->setPicture(picture);
    fitPictureArea();
}

void Measure::fitPictureArea()
{
    // A frame of another size: the groups the operator dragged go back to
    // their places; the same size leaves them where they are.
    const QSize frame = m_ui->canvas->picture().size().expandedTo(QSize(640, 480));
    if (frame != m_fittedFrame) {
        m_fittedFrame = frame;
        m_ui->placeFloatingGroups();
    }
}

void Measure::applyPictureSize(const QImage& picture)
{
    // The calibration's picture size follows this picture. The clipboard, snapshot and flag paths
    // do not call this and keep the size from before.
    m_env.calibration.pictureWidth = PictureSideTwips(picture.width());
    m_env.calibration.pictureHeight = PictureSideTwips(picture.height());
}

void Measure::loadPictureFile()
{
    const ConfigState& config = m_env.config;
    // An empty or missing captures directory only warns, and no dialog opens.
    if (config.capturesDirectory.isEmpty() || !PathExistsByKind(config.capturesDirectory, 1)) {
        m_env.dialogs.message(QStringLiteral("Invalid path, change in configuration screen"), {},
                              OperatorDialogs::Icon::Warning);
    } else {
        const QString path = m_env.dialogs.openFile(config.capturesDirectory, pictureFilter,
                                                    pictureFilterIndex(config.pictureExtension));
        // A cancelled dialog gives an empty path and changes nothing but the mode.
        if (!path.isEmpty()) {
            const QImage picture(path);
            if (picture.isNull()) {
                // The old picture stays, and the log is told of no load.
                m_env.dialogs.message(notAPictureMessage(path),
                                      {}, OperatorDialogs::Icon::Warning);
            } else {
                setPicture(picture);
                applyPictureSize(picture);
                show_the_grid();
                // The name is kept before the log line is appended. A failed log line only warns,
                // and the picture stays shown.
                m_loadedPictureName = path;
                m_ui->showPictureName(path);
                if (auto appended = AppendLoadedPictureLine(config, m_loadedPictureName, m_env.clock); !appended)
                    m_env.dialogs.message(PictureLineFailureMessage(appended.error()), {},
                                          OperatorDialogs::Icon::Warning);
            }
        }
    }
    // The mode becomes PictureLoadMenu on every outcome, including a cancel, a bad path and a
    // refused file.
    m_mode = ScreenMode::PictureLoadMenu;
}

QString Measure::noClipboardPictureMessage()
{
    return QStringLiteral("The clipboard holds no picture. The picture shown stays.");
}

QString Measure::notAPictureMessage(const QString& path)
{
    return QStringLiteral("The file %1 is not a picture that can be shown.").arg(path);
}

bool Measure::viewLoggedPicture(const QString& path)
{
    const QImage picture(path);
    // An unreadable file returns false with the screen unchanged. Unlike loadPictureFile, a good
    // one writes no log line.
    if (picture.isNull())
        return false;
    setPicture(picture);
    applyPictureSize(picture);
    show_the_grid();
    m_ui->showPictureName(path);
    m_mode = ScreenMode::PictureLog;
    return true;
}

QImage Measure::clipboardPicture() const
{
    return QGuiApplication::clipboard()->image();
}

void Measure::freeze()
{
    // The state is gathered first so edits in the boxes are kept, then the distances are cleared
    // because the frozen frame has yet to be measured.
    gatherState();
    m_state.frameFrozen = true;
    m_state.distance.clear();
    m_state.distance_ft.clear();
    showState();
    m_ui->FrozenSign->raise();
    // Focus moves from the text boxes to a button, where eventFilter keeps arrows from the control
    // so they only move the mark.
    m_ui->Show_grid->setFocus();
}

void Measure::freezeOnClipboard()
{
    // Nothing to freeze: the picture shown stays, and so does the jump.
    const QImage picture = clipboardPicture();
    if (picture.isNull()) {
        m_env.dialogs.message(noClipboardPictureMessage(), {}, OperatorDialogs::Icon::Warning);
        return;
    }
    freeze();
    setPicture(picture);
    show_the_grid();
    m_ui->showPictureName(QStringLiteral("Picture from Clipboard"));
}

void Measure::freezeOnSnapshot()
{
    freeze();
    // The snapshot is read again from the exchange directory on each press.
    const QImage snapshot(exchange().snapshotPath());
    if (snapshot.isNull()) {
        m_env.dialogs.message(ExchangeDirectory::snapshotMissingWarning(), {}, OperatorDialogs::Icon::Warning);
        return;
    }
    setPicture(snapshot);
    show_the_grid();
    m_ui->showPictureName(QStringLiteral("snapshot.bmp"));
}

void Measure::pollClipboardFlag()
{
    // The supplier's picture replaces the background only: the screen is
    // not frozen and the overlay stays as drawn.
    exchange().pollClipboardFlag([this] {
        const QImage picture = clipboardPicture();
        if (picture.isNull())
            return false;
        setPicture(picture);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Grid and the end of a jump

void Measure::selectNextGrid()
{
    // From the grid whose transform is in use, whichever screen chose it.
    const int shown = m_env.calibration.currentGrid;
    // Grids cycle as 1→2, then 2→3 only when three are configured, and anything else goes back to
    // 1. Example: with two grids, grid 2 goes to 1.
    int next = 1;
    if (shown == 1)
        next = 2;
    else if (shown == 2 && m_env.config.gridCount == 3)
        next = 3;
    // A grid added on the configuration screen and not set up since has no
    // transform to measure with.
    if (!m_env.calibration.isReady(next)) {
        m_env.dialogs.message(QStringLiteral("Grid %1 is not set up. Set it up on the grid set-up screen before "
                                             "measuring on it.")
                                  .arg(next),
                              {}, OperatorDialogs::Icon::Warning);
        return;
    }
    // The old overlay and far-buoy labels belong to the previous grid, so they are cleared before
    // the switch.
    m_overlay.reset();
    m_ui->clearFarBuoyLabels();
    CalibrationState& calibration = m_env.calibration;
    calibration.selectGrid(next);
    show_the_grid();
    // A proposal still shown is measured again on the new grid's transform.
    showProposalDistance();
}

void Measure::drawLineTwips(double x1, double y1, double x2, double y2, const QColor& color)
{
    // Strokes accumulate until show_the_grid clears them, and paintOverlay draws them after the
    // overlay and the impact mark.
    m_calibrationLines.push_back({ScreenLine{x1, y1, x2, y2}, color});
    m_ui->canvas->update();
}

void Measure::show_the_grid()
{
    MeasureUi& ui = *m_ui;
    // The button names the grid measured on: the set-up screen may have
    // handed another one back since the button was last pressed.
    ui.Set_grid->setText(gridCaption(m_env.calibration.currentGrid));
    m_calibrationLines.clear(); // the form's drawings are cleared first
    const ConfigState& config = m_env.config;
    const MeasureOverlay overlay = MeasureOverlayFrom(m_env.calibration, config.boxLineOff);
    const auto texts = ComputeMeasureOverlayTexts(overlay);
    if (!texts) {
        // On a fault no overlay is drawn at all, and the buoy labels keep their last text and
        // place.
        m_overlay.reset();
        ui.canvas->update();
        // Reported once: the overlay is redrawn whenever the screen comes
        // back from the message box itself.
        if (texts.error().message != m_lastOverlayFault) {
            m_lastOverlayFault = texts.error().message;
            m_env.dialogs.message(m_lastOverlayFault, {}, OperatorDialogs::Icon::Warning);
        }
        return;
    }
    // Clearing the remembered fault lets the same fault be reported again after a good draw.
    m_lastOverlayFault.clear();

    OverlayStyle style;
    style.marker = BuoyMarkerStyleFromSetting(config.buoyMarker);
    style.labelColor = LabelColor(config.labelColorName);
    // The cross size comes from the scroll bar at each call.
    style.crossSize = ui.CrossSize->value();
    m_overlay = DrawnOverlay{overlay, style};

    // The labels stay beside their buoys at any zoom.
    const auto place = [&ui, &overlay](QLabel* label, const PlacedLabel& placed, CornerSlot buoy) {
        label->setText(placed.caption);
        label->adjustSize();
        const GridCorner& at = overlay.corners[slotIndex(buoy)];
        ui.canvas->placeOnPicture(label, placed.topLeft, QPointF(at.screenX, at.screenY));
    };
    // maxbuoy and maxbuoym sit at the upper-left corner; minbuoy and minbuoym sit at the
    // upper-right.
    place(ui.maxbuoy, texts->labels.maxbuoy, CornerSlot::UpperLeft);
    place(ui.minbuoy, texts->labels.minbuoy, CornerSlot::UpperRight);
    place(ui.maxbuoym, texts->labels.maxbuoym, CornerSlot::UpperLeft);
    place(ui.minbuoym, texts->labels.minbuoym, CornerSlot::UpperRight);
    ui.grid_description->setText(texts->gridDescription);
    // Cursor position 0 shows the start of a description that is wider than its box.
    ui.grid_description->setCursorPosition(0);
    ui.grid_description->show();
    ui.canvas->update();
}

void Measure::endJump()
{
    // The state is gathered first so EndJump works on what the boxes show.
    gatherState();
    m_impactLinesVisible = false;
    EndJump(m_state, exchange());
    m_ui->gif_file_name->hide();
    m_ui->setFineAdjustmentVisible(false);
    // A null image clears the picture and, through setPicture, the mark, the proposal and the
    // jump.
    setPicture(QImage());
    show_the_grid();
    showState();
}

// ---------------------------------------------------------------------------
// Landing mark

void Measure::pressOnPicture(QPointF twips)
{
    dropProposal();
    gatherState();
    // The distance boxes show only their units until this mark is recorded.
    m_state.distance = QStringLiteral("m");
    m_state.distance_ft = QStringLiteral("ft");
    m_state.markX = twips.x();
    m_state.markY = twips.y();
    // The mark counts as placed only if the cross could be drawn and a picture is shown. A click
    // on a blank canvas draws the cross but places nothing.
    m_state.markPlaced = drawImpactMark(true) && !m_ui->canvas->picture().isNull();
    m_ui->setFineAdjustmentVisible(true);
    showState();
}

void Measure::moveMark(MarkMove move)
{
    dropProposal();
    // Moves start from the drawn cross, not from m_state. With no cross yet, they start from a
    // default ScreenPoint.
    const ScreenPoint saved = m_impact ? m_impact->mark : ScreenPoint{};
    const ScreenPoint moved = MovedMark(saved, move);
    const ScreenPoint before{m_state.markX, m_state.markY};
    m_state.markX = moved.x;
    m_state.markY = moved.y;
    // Silent on a fault: a held arrow key would stack one message per tick.
    // The point a jump is recorded at stays where the cross is drawn.
    if (!drawImpactMark(false)) {
        m_state.markX = before.x;
        m_state.markY = before.y;
    }
}

bool Measure::drawImpactMark(bool reportFault)
{
    const ImpactMarkSettings settings
        = ImpactMarkSettingsFrom(m_env.calibration, m_env.config, m_ui->CrossSize->value());
    const auto mark = ImpactMarkAt({m_state.markX, m_state.markY}, settings);
    if (!mark) {
        // Callers pass false where a message for each call would repeat, as for arrow moves and
        // proposals.
        if (reportFault)
            m_env.dialogs.message(mark.error().message(), {}, OperatorDialogs::Icon::Warning);
        return false;
    }
    m_impact = *mark;
    m_impactLinesVisible = true;
    m_ui->canvas->update();
    return true;
}

void Measure::showProposedLanding(PicturePoint landing)
{
    gatherState();
    m_state.distance = QStringLiteral("m");
    m_state.distance_ft = QStringLiteral("ft");
    // Whole twips, as a click stores them: the results file's screen point
    // keeps its form.
    const PicturePoint mark = landing.wholeTwips();
    m_state.markX = mark.xTwips();
    m_state.markY = mark.yTwips();
    // The proposal is drawn silently; one that cannot be drawn, or that lands on no picture, is
    // not offered.
    m_state.markPlaced = drawImpactMark(false) && !m_ui->canvas->picture().isNull();
    showState();
    // Without a placed mark, no proposal line appears and m_proposalShown stays false.
    if (!m_state.markPlaced)
        return;
    m_ui->setFineAdjustmentVisible(true);
    m_proposalShown = true;
    showProposalDistance();
}

void Measure::showWithheldLanding(const QString& why)
{
    // Only a line: no mark, nothing the operator's click has to replace.
    m_ui->lblProposal->setText(NoProposalLine(Sureness{.unsure = why}));
    m_ui->lblProposal->show();
}

void Measure::showProposalDistance()
{
    // Only a proposal still standing is measured; a click or an arrow has already dropped it.
    if (!m_proposalShown)
        return;
    const CalibrationState& calibration = m_env.calibration;
    // The last argument is whether the barefoot or sit-ski indicator is left showing, which
    // follows the configured modes.
    const auto measured = MeasureJump(calibration.coefficients, calibration.jumpX, calibration.jumpY, m_state.markX,
                                      m_state.markY, m_env.config.tournamentType(),
                                      !m_ui->barefoot_indicator->isHidden());
    m_ui->lblProposal->setText(
        measured ? QStringLiteral("Proposed landing point: %1 m (%2 ft). Record Jump records it; a click or an "
                                  "arrow places your own.")
                       .arg(measured->rounded.metresText.trimmed(), measured->rounded.feetText.trimmed())
                 : QStringLiteral("Proposed landing point: no distance on this grid (%1).")
                       .arg(measured.error().message()));
    m_ui->lblProposal->show();
}

void Measure::dropProposal()
{
    m_proposalShown = false;
    m_ui->lblProposal->hide();
}

void Measure::updateReadouts(QPointF twips)
{
    const CalibrationState& calibration = m_env.calibration;
    const auto readouts = LiveReadoutsAt(twips.x(), twips.y(), calibration.coefficients, calibration.jumpX,
                                         calibration.jumpY, m_env.config.tournamentType());
    // On a fault the readouts keep their previous values. Unlike GridStatusReadout, this does not
    // check whether the grid is ready.
    if (!readouts)
        return;
    MeasureUi& ui = *m_ui;
    ui.xtwips->setText(readouts->xtwips);
    ui.ytwips->setText(readouts->ytwips);
    ui.xposition->setText(readouts->xposition);
    ui.yposition->setText(readouts->yposition);
    ui.VerifyDistance->setText(readouts->VerifyDistance);
}

void Measure::paintOverlay(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The overlay's result is discarded; the impact mark and strokes are drawn either way.
    if (m_overlay)
        (void)DrawMeasureOverlay(painter, m_overlay->overlay, m_overlay->style);
    if (m_impactLinesVisible && m_impact)
        DrawImpactMarkLines(painter, *m_impact, LabelColor(m_env.config.labelColorName));
    // Calibration strokes are drawn last, on top, each with its own colour.
    for (const CalibrationStroke& stroke : m_calibrationLines) {
        painter.setPen(OverlayPen(stroke.color));
        painter.drawLine(QPointF(stroke.line.x1, stroke.line.y1), QPointF(stroke.line.x2, stroke.line.y2));
    }
}
