/*
 * Runs the grid setup window. The operator places four corner buoys and a check buoy on a frame by
 * clicking, by nudging with the buttons or arrow keys, or with the buoy finder. Each placement
 * goes into the shared setup texts, the screen's own corner copy and the live calibration corners.
 * Solving, loading and saving grid files and the accuracy check are free functions handed a
 * GridContext, and they report back through this window's GridScreenEffects methods. Every mark is
 * an item of m_drawing, painted as the canvas overlay. Leaving with every configured grid ready
 * switches the boxes to grid 1 and emits the far-buoy labels.
 */
#include "setup_screen/grid_setup.h"

#include "settings/configstate.h"
#include "common/clock.h"
#include "common/numbertext.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "grid/accuracycheck.h"
#include "grid/calibrationstate.h"
#include "grid/gridcontext.h"
#include "grid/gridfileoperations.h"
#include "grid/gridsetupfields.h"
#include "grid/labelcolor.h"
#include "grid/picturesize.h"
#include "grid/solvegrid.h"
#include "measure/labeldrag.h"
#include "setup_screen/gridsetupui.h"
#include "setup_screen/setupbuoys.h"
#include "vision/buoyfinder.h"
#include "measure/landingmark.h"
#include "widgets/magnifier.h"
#include "widgets/picturecanvas.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

using Buoy = Grid_Setup::Buoy;

// Pairs of description and pattern separated by '|', handed to the open-file dialog.
const QString pictureFilter = QStringLiteral(
    "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Jump Picture Files (*.gif)|*.gif|Jump Picture Files "
    "(*.bmp)|*.bmp|Jump Picture Files (*.jpg)|*.jpg|");
constexpr int bitmapFilter = 4;

// One pixel of the frame: a nudge moves a buoy by this much.
constexpr double nudgeTwips = 15.0;

// The four keys the event filter tracks and pollArrowKeys turns into nudges.
bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

} // namespace

Grid_Setup::Grid_Setup(Environment environment, QWidget* parent)
    : QMainWindow(parent)
    , m_env(std::move(environment))
    , m_ui(std::make_unique<GridSetupUi>())
{
    setObjectName(QStringLiteral("Grid_Setup"));
    setWindowTitle(QStringLiteral("Grid Setup"));
    m_ui->setupUi(this);
    // The overlay paints m_drawing on each canvas repaint, so a change to m_drawing shows only
    // once canvas->update() is called.
    m_ui->canvas->setOverlay([this](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        m_drawing.paint(painter);
    });
    // The status readout converts the pointer's twips through the live calibration for the current
    // tournament type.
    ConnectPictureStatus(m_ui->pictureParts, [this](QPointF twips) {
        return GridStatusReadout(m_env.calibration, m_env.config.tournamentType(), twips.x(), twips.y());
    });
    // The boxes show what the shared texts hold (a grid reloaded before the
    // screen was built included).
    showFields();
    connectControls();
    // Arrow keys are followed for the whole window, whichever control has
    // the keyboard focus, as the station always read the keyboard's state.
    QCoreApplication::instance()->installEventFilter(this);
    // Runs last, after the boxes are filled and connected; it resets the markers, the readiness
    // flag and the picture size for the session.
    load();
}

Grid_Setup::~Grid_Setup() = default;

// Built anew on each call from references, so every grid operation sees the current environment;
// *this is the screen the operations report back to.
GridContext Grid_Setup::context()
{
    return GridContext{m_env.calibration, m_env.config, m_env.settings, m_env.fields,
                       m_env.dialogs,     *this,        m_env.clock};
}

void Grid_Setup::connectControls()
{
    GridSetupUi& ui = *m_ui;
    connect(ui.gridLoad, &QAction::triggered, this, &Grid_Setup::loadGridFile);
    connect(ui.mnuLoadPicture, &QAction::triggered, this, &Grid_Setup::loadPictureFile);
    connect(ui.mnuClearPicture, &QAction::triggered, this, &Grid_Setup::clearPicture);
    connect(ui.mnuPaste, &QAction::triggered, this, &Grid_Setup::pastePicture);
    connect(ui.gridSave, &QAction::triggered, this, &Grid_Setup::saveGridFile);
    connect(ui.mnuCalibrate, &QAction::triggered, this, &Grid_Setup::calibrationToolRequested);
    connect(ui.gridExit, &QAction::triggered, this, &Grid_Setup::exitScreen);

    // Each lambda keeps a copy of its box's name, so an edit reports which shared text it belongs
    // to.
    for (const auto& [name, box] : ui.boxes()) {
        connect(box, &QLineEdit::textChanged, this,
                [this, name = name](const QString& text) { boxEdited(name, text); });
    }

    // Each option button is paired with its buoy; clicking one selects that buoy and moves the
    // focus off the buttons.
    const std::pair<QRadioButton*, Buoy> options[] = {
        {ui.upper_left_button, Buoy::UpperLeft},   {ui.upper_right_button, Buoy::UpperRight},
        {ui.lower_left_button, Buoy::LowerLeft},   {ui.lower_right_button, Buoy::LowerRight},
        {ui.optCheckBuoy, Buoy::Check},
    };
    for (const auto& [button, buoy] : options)
        connect(button, &QRadioButton::clicked, this, [this, buoy = buoy] { chooseBuoy(buoy); });

    connect(ui.canvas, &PictureCanvas::pressed, this, [this](QPointF twips) { clickPicture(twips); });
    connect(ui.AdjustLeft, &QToolButton::clicked, this, [this] { nudge(Nudge::Left); });
    connect(ui.AdjustUp, &QToolButton::clicked, this, [this] { nudge(Nudge::Up); });
    connect(ui.AdjustRight, &QToolButton::clicked, this, [this] { nudge(Nudge::Right); });
    connect(ui.AdjustDown, &QToolButton::clicked, this, [this] { nudge(Nudge::Down); });
    connect(ui.show_alignment, &QPushButton::clicked, this, &Grid_Setup::show_alignment);
    connect(ui.btnFindBuoys, &QPushButton::clicked, this, &Grid_Setup::findBuoys);
    connect(ui.chkboxGridLock, &QCheckBox::toggled, this, &Grid_Setup::lockToggled);
    connect(ui.grid_select, &QPushButton::clicked, this, &Grid_Setup::selectNextGrid);
    connect(ui.Load, &QPushButton::clicked, this, &Grid_Setup::solve);
    connect(ui.chkMagnifier, &QCheckBox::toggled, this,
            [this](bool on) { m_ui->magnifier->setEnabledByOperator(on); });
    // Each tick of keyTimer applies the arrow keys held at that moment.
    connect(ui.keyTimer, &QTimer::timeout, this, &Grid_Setup::pollArrowKeys);

    connect(ui.btnAccuracyCheck, &QPushButton::clicked, this, &Grid_Setup::runAccuracyCheck);
    // Standard accuracy hides the extra accuracy settings; advanced shows them.
    connect(ui.optStandardAccuracy, &QRadioButton::clicked, this, [this] { m_ui->fmAccuracyConfig->hide(); });
    connect(ui.optAdvancedAccuracy, &QRadioButton::clicked, this, [this] { m_ui->fmAccuracyConfig->show(); });

    new LabelDragGroup({ui.CrossSizeLabel}, {ui.CrossSizeLabel, ui.Setup_Cross_size}, this);
    new LabelDragGroup({ui.gridLockedLabel, ui.lblGridDragIt}, {ui.gridLockedLabel, ui.lblGridDragIt}, this);
    new LabelDragGroup({ui.AdjustmentLabel},
                       {ui.AdjustmentLabel, ui.AdjustLeft, ui.AdjustRight, ui.AdjustUp, ui.AdjustDown}, this);
}

void Grid_Setup::load()
{
    GridSetupUi& ui = *m_ui;
    CalibrationState& calibration = m_env.calibration;

    // Standard accuracy with homologation-level labels is the starting choice.
    ui.optStandardAccuracy->setChecked(true);
    ui.optHomolgationLevel->setChecked(true);
    setGridCaption(calibration.currentGrid);
    setWindowState(windowState() | Qt::WindowMaximized);

    // Old-position circles use twice the cross size set when the screen opened. Later changes of
    // the size bar alter only the crosses, which placeMarker reads at each move.
    m_markerCircleRadius = 2.0 * ui.Setup_Cross_size->value();
    m_cornerMarkers = {};
    calibration.checkScreenX = 0.0;
    calibration.checkScreenY = 0.0;
    // No grid counts as ready until a solve or a load says so.
    calibration.allGridsReady = false;

    setSetupStatusPicture(false);
    setAccuracyControlsVisible(false);
    clearAccuracyIndicator();
    hideCheckBuoyHint();
    ui.gridLockedLabel->hide();
    ui.lblGridDragIt->hide();

    // 12000 by 9000 twips is 800 by 600 pixels at the 15 twips per pixel used for nudges. A frame
    // handed to openForGridSetup or a loaded picture replaces these values.
    calibration.pictureWidth = QStringLiteral("12000");
    calibration.pictureHeight = QStringLiteral("9000");
}

// ---------------------------------------------------------------------------
// Boxes

void Grid_Setup::showFields()
{
    for (const auto& [name, box] : m_ui->boxes()) {
        const QString* text = m_env.fields.field(name);
        // Only boxes whose text differs are rewritten, and under a signal blocker, so a refresh
        // never counts as the operator editing a box. The cursor goes to the start so the
        // beginning of a long path shows.
        if (text && box->text() != *text) {
            const QSignalBlocker blocker(box);
            box->setText(*text);
            box->setCursorPosition(0);
        }
    }
    m_ui->grid_select->setText(m_env.fields.grid_select);
}

void Grid_Setup::writeBox(const QString& name, const QString& text)
{
    // Writes the shared text and every box of that name without raising textChanged, so
    // grid_input_edited is not told. writeMarkerBoxes calls it itself when a move needs it.
    if (QString* field = m_env.fields.field(name))
        *field = text;
    for (const auto& [boxName, box] : m_ui->boxes()) {
        if (boxName == name) {
            const QSignalBlocker blocker(box);
            box->setText(text);
            box->setCursorPosition(0);
        }
    }
}

void Grid_Setup::boxEdited(const QString& name, const QString& text)
{
    // Typing goes the other way: the shared text takes the box's new value, then grid_input_edited
    // learns which box changed.
    if (QString* field = m_env.fields.field(name))
        *field = text;
    GridContext ctx = context();
    grid_input_edited(ctx, name);
}

void Grid_Setup::setGridCaption(int grid)
{
    // The caption is also kept in the shared texts, where showFields reads it back.
    m_env.fields.grid_select = QStringLiteral("Grid ") + QString::number(grid);
    m_ui->grid_select->setText(m_env.fields.grid_select);
}

// ---------------------------------------------------------------------------
// Showing and leaving the screen

void Grid_Setup::openForGridSetup(const QImage& frame)
{
    // The picture comes first, then its size in twips goes into the calibration and the boxes, all
    // before the window is shown.
    setPicture(frame);
    applyPictureSize(frame);
    show();
    raise();
    activateWindow();
}

void Grid_Setup::activate()
{
    // Starts the arrow-key poll; stopKeys undoes it.
    m_ui->keyTimer->start();
}

void Grid_Setup::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A show from the window system does not start the poll here; changeEvent starts it once the
    // window is active.
    if (!event->spontaneous())
        activate();
}

void Grid_Setup::closeEvent(QCloseEvent* event)
{
    // The frame's close button never closes the window: exitScreen decides, and it keeps the
    // screen open when the operator answers No.
    event->ignore();
    exitScreen();
}

void Grid_Setup::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // A hidden window must not keep nudging from keys whose release it will no longer see.
    stopKeys();
}

void Grid_Setup::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        activate();
    else
        stopKeys(); // key releases go to the window that has the focus now
}

void Grid_Setup::stopKeys()
{
    m_ui->keyTimer->stop();
    // Forgetting the held keys matters as much as stopping the timer, since a key still marked as
    // held would nudge again once the poll restarts.
    m_heldKeys.clear();
}

bool Grid_Setup::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Installed on the whole application, the filter sees each key event before its widget does;
    // only arrows aimed at a widget of this window are tracked.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (isArrowKey(key->key()) && widget->window() == this) {
            m_heldKeys.track(*key);
            // Arrows nudge the buoy; on an option button or the cross-size
            // bar they would also change a choice behind the operator's back.
            if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget))
                return true;
        }
    }
    // Arrows on other widgets, such as the text boxes, still reach them as well as nudging the
    // buoy.
    return QMainWindow::eventFilter(watched, event);
}

void Grid_Setup::pollArrowKeys()
{
    // At most one nudge per key per tick, in this fixed order. Holding Left and Up moves the buoy
    // 15 twips left and 15 up on each tick.
    static constexpr std::pair<int, Nudge> order[] = {
        {Qt::Key_Left, Nudge::Left}, {Qt::Key_Up, Nudge::Up}, {Qt::Key_Right, Nudge::Right}, {Qt::Key_Down, Nudge::Down}};
    for (const auto& [key, step] : order) {
        if (m_heldKeys.counts(key))
            nudge(step);
    }
    // endPoll runs after every tick, whether or not a key was held.
    m_heldKeys.endPoll();
}

void Grid_Setup::exitScreen()
{
    // Read before anything changes, so the question is asked only when some configured grid is not
    // ready, and the hand-over runs only when all are.
    const bool handOver = m_env.calibration.allGridsReady;
    if (!handOver) {
        const auto answer = m_env.dialogs.message(
            QStringLiteral("Do you want to leave the grid setup with all configured grids not setup?"),
            QStringLiteral("Grid Setup Error"), OperatorDialogs::Icon::Question, OperatorDialogs::Buttons::YesNo);
        if (answer != OperatorDialogs::Answer::Yes)
            return;
    }
    hide();
    stopKeys();
    // The main screen is requested first, so gridHandedOver, when it is emitted, comes after it.
    Q_EMIT mainScreenRequested();
    if (handOver)
        handOverGridOne();
}

void Grid_Setup::handOverGridOne()
{
    setGridCaption(1);
    // All the boxes follow grid 1, not only the check buoy's survey: a later
    // "Complete", save or accuracy check reads the boxes together with the
    // live state, and both must describe the same grid.
    showGrid(1);

    // A hand-over mark goes on each of the five buoys, read after showGrid has reset the markers
    // to grid 1.
    for (const Buoy buoy : buoyOrder) {
        const ScreenPoint at = marker(buoy);
        m_drawing.add({SetupDrawing::Kind::HandOver, at, {}, {},
                       [at](QPainter& painter) { DrawHandOverMark(painter, at); }});
    }
    m_ui->canvas->update();

    const CalibrationState& calibration = m_env.calibration;
    // The labels come from the live upper-left and upper-right corners and the jump point. When
    // they cannot be worked out, the operator is warned and gridHandedOver is not emitted, though
    // the screen is already hidden.
    const auto labels = ComputeFarBuoyLabels(calibration.liveCorners[slotIndex(CornerSlot::UpperLeft)],
                                             calibration.liveCorners[slotIndex(CornerSlot::UpperRight)],
                                             calibration.jumpX, calibration.jumpY);
    if (!labels) {
        m_env.dialogs.message(labels.error().message, {}, OperatorDialogs::Icon::Warning);
        return;
    }
    Q_EMIT gridHandedOver(*labels, calibration.grid(1).description);
}

// ---------------------------------------------------------------------------
// Buoys

std::optional<Grid_Setup::Buoy> Grid_Setup::selectedBuoy() const
{
    const GridSetupUi& ui = *m_ui;
    // The first checked option wins. With none checked, clicks on the picture are ignored and
    // nudges move only a locked grid.
    if (ui.upper_left_button->isChecked())
        return Buoy::UpperLeft;
    if (ui.upper_right_button->isChecked())
        return Buoy::UpperRight;
    if (ui.lower_left_button->isChecked())
        return Buoy::LowerLeft;
    if (ui.lower_right_button->isChecked())
        return Buoy::LowerRight;
    if (ui.optCheckBuoy->isChecked())
        return Buoy::Check;
    return std::nullopt;
}

void Grid_Setup::chooseBuoy(Buoy buoy)
{
    GridSetupUi& ui = *m_ui;
    // Listed in the order indexOf counts the buoys, so the index picks the button of that buoy.
    QRadioButton* const buttons[] = {ui.upper_left_button, ui.upper_right_button, ui.lower_left_button,
                                     ui.lower_right_button, ui.optCheckBuoy};
    buttons[indexOf(buoy)]->setChecked(true);
    // Away from the option buttons, so the arrow keys nudge the buoy rather
    // than change the choice.
    ui.ipt_file_description->setFocus();
}

ScreenPoint Grid_Setup::marker(Buoy buoy) const
{
    // The check buoy's position lives only in the calibration; corner positions are read from the
    // screen's own copy.
    if (buoy == Buoy::Check)
        return {m_env.calibration.checkScreenX, m_env.calibration.checkScreenY};
    return m_cornerMarkers[indexOf(buoy)];
}

void Grid_Setup::setMarker(Buoy buoy, ScreenPoint at)
{
    CalibrationState& calibration = m_env.calibration;
    if (buoy == Buoy::Check) {
        calibration.checkScreenX = at.x;
        calibration.checkScreenY = at.y;
        return;
    }
    // A corner goes both into the screen's copy and into its slot of the live calibration, so the
    // solve and the readout see the move at once.
    m_cornerMarkers[indexOf(buoy)] = at;
    GridCorner& corner = calibration.liveCorners[slotIndex(slotOf(buoy))];
    corner.screenX = at.x;
    corner.screenY = at.y;
}

void Grid_Setup::writeMarkerBoxes(Buoy buoy, bool operatorMove)
{
    const ScreenPoint at = marker(buoy);
    const auto [xBox, yBox] = positionBoxes(buoy);
    // Each coordinate is formed with NumberText and compared with the stored text before writeBox
    // replaces it; a missing field counts as changed.
    for (const auto& [name, value] : {std::pair{xBox, at.x}, std::pair{yBox, at.y}}) {
        const QString text = NumberText(value);
        const QString* old = m_env.fields.field(name);
        const bool changed = !old || *old != text;
        writeBox(name, text);
        // A buoy the operator moved no longer matches the solved grid.
        if (operatorMove && changed) {
            GridContext ctx = context();
            grid_input_edited(ctx, name);
        }
    }
}

void Grid_Setup::clickPicture(QPointF twips)
{
    const std::optional<Buoy> selected = selectedBuoy();
    if (!selected)
        return;
    // With the selected buoy at (3000, 2000) and a click at (3150, 1940), dx is 150 and dy is -60.
    // On a locked grid a buoy at (9000, 2000) goes to (9150, 1940), so the shape is kept;
    // unlocked, only the selected buoy moves.
    const ScreenPoint click{twips.x(), twips.y()};
    const ScreenPoint from = marker(*selected);
    const double dx = click.x - from.x;
    const double dy = click.y - from.y;
    moveBuoys(*selected, [&](Buoy buoy, ScreenPoint at) {
        return buoy == *selected ? click : ScreenPoint{at.x + dx, at.y + dy};
    });
}

void Grid_Setup::nudge(Nudge step)
{
    double dx = 0.0;
    double dy = 0.0;
    switch (step) {
    case Nudge::Left: dx = -nudgeTwips; break;
    case Nudge::Right: dx = nudgeTwips; break;
    case Nudge::Up: dy = -nudgeTwips; break;
    case Nudge::Down: dy = nudgeTwips; break;
    }
    // With nothing selected, moveBuoys still moves every buoy of a locked grid and none of an
    // unlocked one. show_alignment then redraws the overlay, which drops the old and new position
    // marks.
    moveBuoys(selectedBuoy(), [&](Buoy, ScreenPoint at) { return ScreenPoint{at.x + dx, at.y + dy}; });
    show_alignment();
}

void Grid_Setup::moveBuoys(std::optional<Buoy> selected, const std::function<ScreenPoint(Buoy, ScreenPoint)>& to)
{
    const bool locked = m_ui->chkboxGridLock->isChecked();
    // Locked, all five buoys move by the same rule, the selected one included.
    for (const Buoy buoy : buoyOrder) {
        if (locked || buoy == selected)
            placeMarker(buoy, to(buoy, marker(buoy)));
    }
    m_ui->canvas->update();
}

void Grid_Setup::placeMarker(Buoy buoy, ScreenPoint now)
{
    const double crossSize = m_ui->Setup_Cross_size->value();
    const double radius = m_markerCircleRadius;
    const ScreenPoint from = marker(buoy);
    // The old mark is taken before setMarker overwrites the position. It uses the circle radius
    // fixed in load, while the new cross uses the size read now.
    m_drawing.add({SetupDrawing::Kind::OldPosition, from, {}, {},
                   [from, radius](QPainter& painter) { DrawOldPositionMark(painter, from, radius); }});
    setMarker(buoy, now);
    // Every placement counts as an operator move, finder results included, so boxes whose text
    // changed reach grid_input_edited.
    writeMarkerBoxes(buoy, true);
    m_drawing.add({SetupDrawing::Kind::NewPosition, now, {}, {},
                   [now, crossSize](QPainter& painter) { DrawNewPositionMark(painter, now, crossSize); }});
}

void Grid_Setup::findBuoys()
{
    // Buoys already placed (a grid loaded for this camera, or placed by
    // hand) show the finder the course's colour and size; the slots still
    // come from where the buoys lie.
    std::optional<BuoyPlaces> placed;
    // Only when all five buoys are placed are their positions handed to the finder; otherwise it
    // searches without them.
    if (allBuoysPlaced()) {
        placed.emplace();
        for (const Buoy buoy : buoyOrder)
            (*placed)[indexOf(buoy)] = PicturePoint::fromScreen(marker(buoy));
    }
    const auto found = FindBuoys(m_ui->canvas->picture(), placed);
    if (!found) {
        // The finder's error text goes to the operator as information, and no marker moves.
        m_env.dialogs.message(found.error(), QStringLiteral("Find Buoys"), OperatorDialogs::Icon::Information);
        return;
    }
    // The finder's slots are the screen's buoy order; whole twips, as a
    // click stores them.
    for (const Buoy buoy : buoyOrder)
        placeMarker(buoy, (*found)[indexOf(buoy)].wholeTwips().screen());
    m_ui->canvas->update();
}

OverlayStyle Grid_Setup::overlayStyle() const
{
    OverlayStyle style;
    style.marker = BuoyMarkerStyleFromSetting(m_env.config.buoyMarker);
    style.labelColor = LabelColor(m_env.config.labelColorName);
    style.crossSize = m_ui->Setup_Cross_size->value();
    return style;
}

void Grid_Setup::Show_grid()
{
    // Drops the position marks and any earlier overlay, then draws one overlay from copies of the
    // corners, check point and style as they are now. A later move shows in it only when Show_grid
    // runs again.
    clearDrawing();
    const Corners corners = m_env.calibration.liveCorners;
    const ScreenPoint check = marker(Buoy::Check);
    const OverlayStyle style = overlayStyle();
    m_drawing.add({SetupDrawing::Kind::Overlay, check, {}, {}, [corners, check, style](QPainter& painter) {
                       DrawSetupOverlay(painter, corners, check, style);
                   }});
    m_ui->canvas->update();
}

void Grid_Setup::show_alignment()
{
    clearDrawing();
    Show_grid();
}

// ---------------------------------------------------------------------------
// Lock and grids

bool Grid_Setup::allBuoysPlaced() const
{
    const GridSetupFields& f = m_env.fields;
    // A corner x box still holding its automatic value, or a check X box still reading "CheckX",
    // counts as not placed.
    return !holdsAuto(f.upper_left_x) && !holdsAuto(f.upper_right_x) && !holdsAuto(f.lower_left_x)
        && !holdsAuto(f.lower_right_x) && f.txtCheckX != QLatin1String("CheckX");
}

void Grid_Setup::lockToggled(bool ticked)
{
    GridSetupUi& ui = *m_ui;
    if (ticked && !allBuoysPlaced()) {
        m_env.dialogs.message(QStringLiteral("Cannot Lock Grid Until buoy positions have been entered for all "
                                             "four buoys and check buoy"));
        // Unticking here fires toggled(false), which comes back into this method and goes on to
        // showGridLocked(false).
        ui.chkboxGridLock->setChecked(false);
        return;
    }
    ui.showGridLocked(ticked);
}

void Grid_Setup::selectNextGrid()
{
    clearDrawing();
    const int gridCount = m_env.config.gridCount;
    const int shown = m_env.fields.selectedGrid();
    // Cycles through the configured grids. With gridCount 2, grid 1 goes to 2 and 2 back to 1;
    // with 3, the order is 1, 2, 3, 1; any other shown value goes to 1.
    int next = 1;
    if (shown == 1)
        next = gridCount > 1 ? 2 : 1;
    else if (shown == 2)
        next = gridCount == 3 ? 3 : 1;
    setGridCaption(next);
    showGrid(next);
    m_env.calibration.updateAllGridsReady(gridCount);
}

void Grid_Setup::showGrid(int grid)
{
    CalibrationState& calibration = m_env.calibration;
    // The grid is selected in the calibration first; then markers and boxes are filled from its
    // stored record.
    calibration.selectGrid(grid);
    const GridRecord& record = calibration.grid(grid);

    for (const Buoy buoy : buoyOrder) {
        if (buoy != Buoy::Check)
            m_cornerMarkers[indexOf(buoy)] = {record.corners[slotIndex(slotOf(buoy))].screenX,
                                              record.corners[slotIndex(slotOf(buoy))].screenY};
    }
    for (const Buoy buoy : buoyOrder) {
        // Written as no operator move, so showing a grid never marks it as edited for the solve.
        writeMarkerBoxes(buoy, false);
        if (buoy == Buoy::Check)
            continue;
        const GridCorner& corner = record.corners[slotIndex(slotOf(buoy))];
        const auto [xBox, yBox] = surveyBoxes(buoy);
        writeBox(xBox, NumberText(corner.surveyX));
        writeBox(yBox, NumberText(corner.surveyY));
    }
    writeBox(QStringLiteral("jump_x"), NumberText(record.jumpX));
    writeBox(QStringLiteral("jump_y"), NumberText(record.jumpY));
    writeBox(QStringLiteral("txtCheckX"), NumberText(record.checkSurveyX));
    writeBox(QStringLiteral("txtCheckY"), NumberText(record.checkSurveyY));
    writeBox(QStringLiteral("ipt_file_description"), record.setupFilePath);
    writeBox(QStringLiteral("ipt_file_description_2"), record.description);

    // What the screen shows of the grid's state belongs to the grid now on
    // it: the solve's words, the hint and the accuracy labels of the grid
    // shown before go, and a grid that is not ready shows so.
    hideCheckBuoyHint();
    clearAccuracyIndicator();
    hideSolveSummary();
    const bool ready = calibration.isReady(grid);
    setSetupStatusPicture(ready);
    setAccuracyControlsVisible(ready);
}

// ---------------------------------------------------------------------------
// Solving, files and pictures

void Grid_Setup::solve()
{
    GridContext ctx = context();
    solve_grid(ctx);
}

void Grid_Setup::loadGridFile()
{
    GridContext ctx = context();
    load_grid_file(ctx);
}

void Grid_Setup::saveGridFile()
{
    GridContext ctx = context();
    save_grid_file(ctx);
}

void Grid_Setup::setPicture(const QImage& picture)
{
    m_ui->canvas->setPicture(picture);
    // A frame of another size: the groups the operator dragged go back to
    // the band below it; the same size leaves them where they are.
    const QSize frame = picture.size().expandedTo(QSize(640, 480));
    if (frame != m_fittedFrame) {
        m_fittedFrame = frame;
        m_ui->placeFloatingGroups();
    }
}

void Grid_Setup::applyPictureSize(const QImage& picture)
{
    CalibrationState& calibration = m_env.calibration;
    calibration.pictureWidth = PictureSideTwips(picture.width());
    calibration.pictureHeight = PictureSideTwips(picture.height());
    writeBox(QStringLiteral("txtPicWidth"), calibration.pictureWidth);
    writeBox(QStringLiteral("txtPicHeight"), calibration.pictureHeight);
}

void Grid_Setup::loadPictureFile()
{
    const QString& directory = m_env.config.capturesDirectory;
    // An empty or missing captures folder stops the load with the message, and the file dialog is
    // never opened.
    if (directory.isEmpty() || !PathExistsByKind(directory, 1)) {
        m_env.dialogs.message(QStringLiteral("Invalid path, change in configuration screen"), {},
                              OperatorDialogs::Icon::Warning);
        return;
    }
    const QString path = m_env.dialogs.openFile(directory, pictureFilter, bitmapFilter);
    // An empty path means the dialog was left without a file; the current picture stays.
    if (path.isEmpty())
        return;
    const QImage picture(path);
    if (picture.isNull())
        return; // not a picture: the old one stays
    setPicture(picture);
    applyPictureSize(picture);
}

void Grid_Setup::clearPicture()
{
    setPicture(QImage());
}

void Grid_Setup::pastePicture()
{
    // Pasting works only for the Generic capture source. applyPictureSize is not called, so the
    // picture size boxes keep the previous picture's values.
    if (m_env.config.captureSourceType != QLatin1String("Generic"))
        return;
    const QImage picture = QGuiApplication::clipboard()->image();
    if (!picture.isNull())
        setPicture(picture);
}

QImage Grid_Setup::composedImage()
{
    // The magnifier floats over the frame while the pointer is there; it is
    // no part of the picture.
    m_ui->magnifier->hide();
    return m_ui->canvas->composedImage();
}

// ---------------------------------------------------------------------------
// Accuracy check

void Grid_Setup::runAccuracyCheck()
{
    GridSetupUi& ui = *m_ui;
    const bool standard = ui.optStandardAccuracy->isChecked();
    // Standard mode always reports at homologation level, whatever label option the operator left
    // on.
    if (standard)
        ui.optHomolgationLevel->setChecked(true);
    const AccuracyMode mode = standard ? AccuracyMode::Standard : AccuracyMode::Advanced;
    AccuracyLabelKind kind = AccuracyLabelKind::Detail;
    if (ui.optHomolgationLevel->isChecked())
        kind = AccuracyLabelKind::HomologationLevel;
    else if (ui.optDisplayDistance->isChecked())
        kind = AccuracyLabelKind::Distance;

    GridContext ctx = context();
    std::optional<AccuracyCheckResult> result = accuracy_check(ctx, mode, kind);
    if (!result)
        return; // nothing written: the labels stay as they were
    showAccuracyLabels(*result);

    // Standard mode without a fault draws the mesh's rows with their labels and asks which skier
    // path line to use. It then clears them and shows that line and the accuracy labels again.
    if (mode == AccuracyMode::Standard && !result->fault) {
        clearDrawing();
        const SkierPathLines lines = StandardModeLines(result->mesh);
        for (int r = 0; r < accuracyMeshSide; ++r) {
            const QLineF& row = lines.rows[static_cast<std::size_t>(r)];
            drawLineTwips(row.x1(), row.y1(), row.x2(), row.y2(), result->labelColor);
            ui.placeAccuracyLabel(ui.LineLabel[static_cast<std::size_t>(r)], lines.lineLabels[static_cast<std::size_t>(r)],
                       result->labelColor);
        }
        const int line = AskSkierPathLine(m_env.dialogs);
        clearDrawing();
        for (QLabel* label : ui.LineLabel)
            label->hide();
        ShowSkierPathLine(*result, line);
        showAccuracyLabels(*result);
    }
    Show_grid();
}

void Grid_Setup::showAccuracyLabels(const AccuracyCheckResult& result)
{
    for (int i = 0; i < GridSetupUi::accuracyIndicatorCount; ++i) {
        QLabel* label = m_ui->AccuracyIndicator[static_cast<std::size_t>(i)];
        // Indicators beyond the result's items are hidden, so labels from an earlier check never
        // stay on screen.
        if (i < accuracyItemCount)
            m_ui->placeAccuracyLabel(label, result.items[static_cast<std::size_t>(i)], result.labelColor);
        else
            label->hide();
    }
}

// ---------------------------------------------------------------------------
// GridScreenEffects

void Grid_Setup::setSetupStatusPicture(bool ready)
{
    // The icon's pictureName property names the picture for the grid's state; a grid that is not
    // ready also loses its solve summary.
    m_statusPicture = QString::fromLatin1(ready ? readyPicture : notReadyPicture);
    m_ui->showGridState(ready);
    m_ui->grid_state_icon->setProperty("pictureName", m_statusPicture);
    if (!ready)
        hideSolveSummary();
}

void Grid_Setup::hideSolveSummary()
{
    m_ui->lblSolveSummary->hide();
    m_ui->lblGridView->hide();
}

void Grid_Setup::setSolveSummary(const QString& text)
{
    m_ui->lblSolveSummary->setText(text);
    m_ui->lblSolveSummary->show();
}

void Grid_Setup::setGridViewSummary(const QString& text)
{
    m_ui->lblGridView->setText(text);
    m_ui->lblGridView->show();
}

void Grid_Setup::setAccuracyControlsVisible(bool visible)
{
    m_ui->setAccuracyControlsVisible(visible);
}

void Grid_Setup::clearAccuracyIndicator()
{
    for (QLabel* label : m_ui->AccuracyIndicator)
        label->hide();
}

void Grid_Setup::clearGridLock()
{
    // The locked note is hidden here directly as well as through the toggled signal.
    m_ui->chkboxGridLock->setChecked(false);
    m_ui->gridLockedLabel->hide();
}

void Grid_Setup::clearDrawing()
{
    m_drawing.clear();
    m_ui->canvas->update();
}

void Grid_Setup::hideCheckBuoyHint()
{
    m_ui->lblCB->hide();
}

void Grid_Setup::showCheckBuoyHint(ScreenPoint predicted)
{
    // The overlay goes first: drawn after it, the hint stays on the frame
    // for the operator to compare with where the check buoy was placed.
    Show_grid();
    const double crossSize = m_ui->Setup_Cross_size->value();
    const QColor drawingColor = LabelColor(m_env.config.labelColorName);
    m_drawing.add({SetupDrawing::Kind::CheckBuoyHint, predicted, {}, drawingColor,
                   [predicted, crossSize, drawingColor](QPainter& painter) {
                       DrawCheckBuoyHint(painter, predicted, crossSize, drawingColor);
                   }});
    m_ui->canvas->update();
    QLabel* hint = m_ui->lblCB;
    m_ui->canvas->placeOnPicture(hint, CheckBuoyHintLabelTopLeft(predicted), QPointF(predicted.x, predicted.y));
    hint->show();
    hint->raise();
}

void Grid_Setup::setupFieldsChanged()
{
    // Called after a grid operation changed the shared texts and live corners. The boxes are
    // refreshed and the screen's corner copy is taken from the live corners; the check buoy needs
    // no copy, as marker reads it from the calibration.
    showFields();
    const Corners& corners = m_env.calibration.liveCorners;
    for (const Buoy buoy : buoyOrder) {
        if (buoy != Buoy::Check)
            m_cornerMarkers[indexOf(buoy)] = {corners[slotIndex(slotOf(buoy))].screenX,
                                              corners[slotIndex(slotOf(buoy))].screenY};
    }
}

void Grid_Setup::setMainGridPicture(int grid, bool ready)
{
    // Passed on to the other screens, which this window does not hold directly.
    m_env.otherScreens.setMainGridPicture(grid, ready);
}

void Grid_Setup::setMainGridDescription(int grid, const QString& text)
{
    m_env.otherScreens.setMainGridDescription(grid, text);
}

void Grid_Setup::setMeasureGridDescription(const QString& text)
{
    m_env.otherScreens.setMeasureGridDescription(text);
}

void Grid_Setup::drawLineTwips(double x1, double y1, double x2, double y2, const QColor& color)
{
    // Lines join m_drawing and disappear with the next clearDrawing or Show_grid.
    m_drawing.add(SetupDrawing::LineItem({x1, y1}, {x2, y2}, color));
    m_ui->canvas->update();
}

void Grid_Setup::setMagnifierOn(bool on)
{
    // Setting the box fires toggled when its state changes, and the connection made in
    // connectControls then turns the magnifier on or off.
    m_ui->chkMagnifier->setChecked(on);
}
