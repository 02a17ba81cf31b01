/*
 * Builds the grid set-up screen's widgets in code and provides small helpers that update them
 * afterwards. setupUi must run first, because it fills every pointer field of GridSetupUi. It puts
 * the menus on the window's bar, the picture area with its canvas and hidden labels on the left,
 * the draggable groups over the picture area, and a scrolling control column on the right.
 * placeFloatingGroups, showGridState, placeAccuracyLabel, setAccuracyControlsVisible,
 * showGridLocked and boxes all read those fields, which start as nullptr, so calling them before
 * setupUi dereferences null.
 */
#include "setup_screen/gridsetupui.h"

#include "grid/accuracycheck.h"
#include "widgets/picturecanvas.h"
#include "widgets/pictureparts.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Runs the action through Named with its control name, parents it to the widget it is added to,
// and appends it there. Because the menu bar itself is passed for Load, Save, Calibrate and Exit,
// those actions sit directly on the bar rather than in a drop-down.
QAction* menuAction(QWidget* menu, const char* name, const QString& caption)
{
    auto* action = Named(new QAction(caption, menu), name);
    menu->addAction(action);
    return action;
}

// The minimum width of 70 keeps a box usable when it starts empty, as txtCheckXpix, txtCheckYpix
// and ipt_file_description_2 do.
QLineEdit* textBox(QWidget* parent, const char* name, const QString& text = {})
{
    auto* box = Named(new QLineEdit(text, parent), name);
    box->setMinimumWidth(70);
    return box;
}

// A label lying on the frame, white and hidden until it has something to
// show.
QLabel* hiddenOnPictureLabel(QWidget* parent, const QString& name, const QString& caption = {})
{
    QLabel* label = OnPictureLabel(parent, name, caption);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // Sizing the label to its caption now gives the line labels ("1" to "7") a real size before
    // anything places them; labels created without a caption stay minimal until placeAccuracyLabel
    // sets text and resizes them.
    label->adjustSize();
    label->hide();
    return label;
}

// A centred column heading for the buoy-position table.
QLabel* header(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Draws the 32 by 32 icon that fits grid_state_icon's fixed size. The transparent fill means only
// the face or the triangle covers the panel behind it.
QPixmap statusPixmap(bool ready)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    if (ready) {
        p.setBrush(QColor(250, 210, 40));
        p.drawEllipse(2, 2, 28, 28);
        p.setBrush(Qt::black);
        p.drawEllipse(10, 10, 3, 5);
        p.drawEllipse(19, 10, 3, 5);
        p.setBrush(Qt::NoBrush);
        // QPainter arc angles are in sixteenths of a degree, so this draws from 200° through a
        // 140° span, ending at 340°. That is the lower part of the ellipse, which forms the smile.
        p.drawArc(8, 11, 16, 12, 200 * 16, 140 * 16);
    } else {
        // The apex sits at (16,2) and the base runs from (2,28) to (30,28). The 3-pixel line and
        // dot drawn below it form the exclamation mark.
        QPainterPath triangle;
        triangle.moveTo(16, 2);
        triangle.lineTo(30, 28);
        triangle.lineTo(2, 28);
        triangle.closeSubpath();
        p.setBrush(QColor(250, 200, 20));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(16, 10, 16, 19);
        p.drawPoint(16, 24);
    }
    return pixmap;
}

} // namespace

// Each name is the same string setupUi gives the box as its object name, so a box renamed in one
// place must be renamed here too. All 26 pointers are null until setupUi has run.
std::vector<std::pair<QString, QLineEdit*>> GridSetupUi::boxes() const
{
    return {
        {QStringLiteral("upper_left_x"), upper_left_x},
        {QStringLiteral("upper_left_y"), upper_left_y},
        {QStringLiteral("upper_right_x"), upper_right_x},
        {QStringLiteral("upper_right_y"), upper_right_y},
        {QStringLiteral("lower_left_x"), lower_left_x},
        {QStringLiteral("lower_left_y"), lower_left_y},
        {QStringLiteral("lower_right_x"), lower_right_x},
        {QStringLiteral("lower_right_y"), lower_right_y},
        {QStringLiteral("ul_survey_x"), ul_survey_x},
        {QStringLiteral("ul_survey_y"), ul_survey_y},
        {QStringLiteral("ur_survey_x"), ur_survey_x},
        {QStringLiteral("ur_survey_y"), ur_survey_y},
        {QStringLiteral("ll_survey_x"), ll_survey_x},
        {QStringLiteral("ll_survey_y"), ll_survey_y},
        {QStringLiteral("lr_survey_x"), lr_survey_x},
        {QStringLiteral("lr_survey_y"), lr_survey_y},
        {QStringLiteral("jump_x"), jump_x},
        {QStringLiteral("jump_y"), jump_y},
        {QStringLiteral("txtCheckX"), txtCheckX},
        {QStringLiteral("txtCheckY"), txtCheckY},
        {QStringLiteral("txtCheckXpix"), txtCheckXpix},
        {QStringLiteral("txtCheckYpix"), txtCheckYpix},
        {QStringLiteral("txtPicWidth"), txtPicWidth},
        {QStringLiteral("txtPicHeight"), txtPicHeight},
        {QStringLiteral("ipt_file_description"), ipt_file_description},
        {QStringLiteral("ipt_file_description_2"), ipt_file_description_2},
    };
}

// The order matters. The picture area must exist before the labels parented to its canvas. The
// adjustment label and up arrow must exist before the band height is computed from them. The panel
// must be full before its minimumSizeHint fixes the scroll width. The band must be sized before
// placeFloatingGroups reads its geometry.
void GridSetupUi::setupUi(QMainWindow* form)
{
    // Menus.
    QMenuBar* bar = form->menuBar();
    gridLoad = menuAction(bar, "gridLoad", QStringLiteral("&Load File"));
    mnuSetupPicture = Named(new QMenu(QStringLiteral("Setup &Picture"), bar), "mnuSetupPicture");
    // The menu and the action that shows it in the bar get different object names, so each can be
    // found separately.
    mnuSetupPicture->menuAction()->setObjectName(QStringLiteral("mnuSetupPictureAction"));
    bar->addMenu(mnuSetupPicture);
    mnuLoadPicture = menuAction(mnuSetupPicture, "mnuLoadPicture", QStringLiteral("Load &Picture"));
    mnuClearPicture = menuAction(mnuSetupPicture, "mnuClearPicture", QStringLiteral("&Clear Picture"));
    mnuPaste = menuAction(mnuSetupPicture, "mnuPaste", QStringLiteral("P&aste"));
    gridSave = menuAction(bar, "gridSave", QStringLiteral("&Save"));
    mnuCalibrate = menuAction(bar, "mnuCalibrate", QStringLiteral("&Calibrate"));
    gridExit = menuAction(bar, "gridExit", QStringLiteral("E&xit"));

    auto* central = new QWidget(form);
    auto* outer = new QHBoxLayout(central);

    // The frame, with everything that lies on it.
    pictureParts = BuildPictureArea(central, QColor(40, 40, 40));
    // The parts returned by BuildPictureArea are copied into separate fields; pictureParts is kept
    // too, because the band is reached only through it.
    pictureArea = pictureParts.area;
    canvas = pictureParts.canvas;
    magnifier = pictureParts.magnifier;
    outer->addWidget(pictureArea, 1);

    // These labels are children of the canvas, not the picture area, and stay hidden until
    // placeAccuracyLabel or other code shows them.
    lblCB = hiddenOnPictureLabel(canvas, QStringLiteral("lblCB"), QStringLiteral("<-Check Buoy Should Be Here"));
    // Creates 51 indicator labels named AccuracyIndicator_0 to AccuracyIndicator_50, with no
    // caption yet.
    for (int i = 0; i < accuracyIndicatorCount; ++i)
        AccuracyIndicator[i] = hiddenOnPictureLabel(canvas, QStringLiteral("AccuracyIndicator_%1").arg(i));
    // i + 1 gives the seven line labels the captions 1 to 7 while their names run from LineLabel_0
    // to LineLabel_6.
    for (int i = 0; i < lineLabelCount; ++i)
        LineLabel[i] = hiddenOnPictureLabel(canvas, QStringLiteral("LineLabel_%1").arg(i), QString::number(i + 1));

    // The draggable groups are children of the picture area, where placeFloatingGroups later
    // positions them inside the band.
    AdjustmentLabel = DragHandleLabel(pictureArea, "AdjustmentLabel", QStringLiteral("Micro-Adjust (drag-it)"));
    AdjustUp = MicroAdjustButton(pictureArea, "AdjustUp", Qt::UpArrow);
    AdjustLeft = MicroAdjustButton(pictureArea, "AdjustLeft", Qt::LeftArrow);
    AdjustRight = MicroAdjustButton(pictureArea, "AdjustRight", Qt::RightArrow);
    AdjustDown = MicroAdjustButton(pictureArea, "AdjustDown", Qt::DownArrow);

    CrossSizeLabel = DragHandleLabel(pictureArea, "CrossSizeLabel", QStringLiteral("Marker Icon Size (drag-it)"));
    // The size bar takes its label's width, so the two line up as one group.
    Setup_Cross_size = MarkerSizeBar(pictureArea, "Setup_Cross_size", CrossSizeLabel->width());
    // The band's fixed height comes from the adjustment label, the up arrow and 8, the same margin
    // placeFloatingGroups uses.
    pictureParts.band->setFixedHeight(MicroAdjustBandHeight(AdjustmentLabel, AdjustUp, 8));

    gridLockedLabel = DragHandleLabel(pictureArea, "gridLockedLabel", QStringLiteral("GRID LOCKED!"));
    QFont lockedFont = gridLockedLabel->font();
    lockedFont.setBold(true);
    // The lock sign is bold and four points larger than the default font.
    lockedFont.setPointSize(lockedFont.pointSize() + 4);
    gridLockedLabel->setFont(lockedFont);
    QPalette lockedPalette = gridLockedLabel->palette();
    lockedPalette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    gridLockedLabel->setPalette(lockedPalette);
    // adjustSize runs after the font change so the width fits the larger text; placeFloatingGroups
    // reads that width to centre the sign.
    gridLockedLabel->adjustSize();
    lblGridDragIt = DragHandleLabel(pictureArea, "lblGridDragIt", QStringLiteral("(drag-it)"));
    // The drag handle shares the red palette but keeps its default font size.
    lblGridDragIt->setPalette(lockedPalette);

    // The controls on the right.
    // They scroll on a screen too small for them beside the frame.
    auto* scroll = new QScrollArea(central);
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget, the panel is stretched to the scroll area's width instead of
    // keeping its own size hint.
    scroll->setWidgetResizable(true);
    auto* panel = new QWidget(scroll);
    panel->setObjectName(QStringLiteral("controlPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(panel);
    // Stretch 0 here against 1 for the picture area gives all extra window width to the picture.
    outer->addWidget(scroll, 0);

    Frame1 = Named(new QGroupBox(QStringLiteral("Grid Point Selection"), panel), "Frame1");
    auto* buoyRow = new QGridLayout(Frame1);
    upper_left_button = Named(new QRadioButton(QStringLiteral("upper left"), Frame1), "upper_left_button");
    upper_right_button = Named(new QRadioButton(QStringLiteral("upper right"), Frame1), "upper_right_button");
    lower_left_button = Named(new QRadioButton(QStringLiteral("lower left"), Frame1), "lower_left_button");
    lower_right_button = Named(new QRadioButton(QStringLiteral("lower right"), Frame1), "lower_right_button");
    optCheckBuoy = Named(new QRadioButton(QStringLiteral("Check Buoy"), Frame1), "optCheckBuoy");
    buoyRow->addWidget(upper_left_button, 0, 0);
    buoyRow->addWidget(upper_right_button, 0, 1);
    buoyRow->addWidget(lower_left_button, 1, 0);
    buoyRow->addWidget(lower_right_button, 1, 1);
    buoyRow->addWidget(optCheckBuoy, 2, 0);
    // The group holds all five radios, spread over three grid rows, so a caller can ask which one
    // is checked.
    buoyGroup = new QButtonGroup(Frame1);
    for (QRadioButton* b : {upper_left_button, upper_right_button, lower_left_button, lower_right_button, optCheckBuoy})
        buoyGroup->addButton(b);
    column->addWidget(Frame1);

    auto* positions = new QGroupBox(QStringLiteral("Buoy Positions"), panel);
    auto* table = new QGridLayout(positions);
    table->addWidget(header(positions, QStringLiteral("Screen X")), 0, 1);
    table->addWidget(header(positions, QStringLiteral("Screen Y")), 0, 2);
    table->addWidget(header(positions, QStringLiteral("Survey X")), 0, 3);
    table->addWidget(header(positions, QStringLiteral("Survey Y")), 0, 4);
    // The screen X and Y cells may be null, which leaves those columns empty for the jump point;
    // the survey cells are always added and must not be null.
    const auto row = [&](int r, const QString& caption, QLineEdit* sx, QLineEdit* sy, QLineEdit* vx, QLineEdit* vy) {
        table->addWidget(new QLabel(caption, positions), r, 0);
        if (sx)
            table->addWidget(sx, r, 1);
        if (sy)
            table->addWidget(sy, r, 2);
        table->addWidget(vx, r, 3);
        table->addWidget(vy, r, 4);
    };
    upper_left_x = textBox(positions, "upper_left_x", QStringLiteral("auto"));
    upper_left_y = textBox(positions, "upper_left_y", QStringLiteral("auto"));
    upper_right_x = textBox(positions, "upper_right_x", QStringLiteral(" auto"));
    upper_right_y = textBox(positions, "upper_right_y", QStringLiteral("auto"));
    lower_left_x = textBox(positions, "lower_left_x", QStringLiteral("auto"));
    lower_left_y = textBox(positions, "lower_left_y", QStringLiteral("auto"));
    lower_right_x = textBox(positions, "lower_right_x", QStringLiteral("auto"));
    lower_right_y = textBox(positions, "lower_right_y", QStringLiteral("auto"));
    ul_survey_x = textBox(positions, "ul_survey_x", QStringLiteral("input"));
    ul_survey_y = textBox(positions, "ul_survey_y", QStringLiteral("input"));
    ur_survey_x = textBox(positions, "ur_survey_x", QStringLiteral("input"));
    ur_survey_y = textBox(positions, "ur_survey_y", QStringLiteral("input"));
    ll_survey_x = textBox(positions, "ll_survey_x", QStringLiteral("input"));
    ll_survey_y = textBox(positions, "ll_survey_y", QStringLiteral("input"));
    lr_survey_x = textBox(positions, "lr_survey_x", QStringLiteral("input"));
    lr_survey_y = textBox(positions, "lr_survey_y", QStringLiteral("input"));
    jump_x = textBox(positions, "jump_x", QStringLiteral("jump x"));
    jump_y = textBox(positions, "jump_y", QStringLiteral("jump y"));
    // The two check-buoy pixel boxes start empty, unlike the other boxes, which start with
    // placeholder text.
    txtCheckXpix = textBox(positions, "txtCheckXpix");
    txtCheckYpix = textBox(positions, "txtCheckYpix");
    txtCheckX = textBox(positions, "txtCheckX", QStringLiteral("CheckX"));
    txtCheckY = textBox(positions, "txtCheckY", QStringLiteral("CheckY"));
    row(1, QStringLiteral("Upper Left"), upper_left_x, upper_left_y, ul_survey_x, ul_survey_y);
    row(2, QStringLiteral("Upper Right"), upper_right_x, upper_right_y, ur_survey_x, ur_survey_y);
    row(3, QStringLiteral("Lower Left"), lower_left_x, lower_left_y, ll_survey_x, ll_survey_y);
    row(4, QStringLiteral("Lower Right"), lower_right_x, lower_right_y, lr_survey_x, lr_survey_y);
    row(5, QStringLiteral("Check Buoy"), txtCheckXpix, txtCheckYpix, txtCheckX, txtCheckY);
    row(6, QStringLiteral("Jump Point"), nullptr, nullptr, jump_x, jump_y);
    column->addWidget(positions);

    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Set-up File"), panel), 0, 0);
    ipt_file_description = textBox(panel, "ipt_file_description", QStringLiteral("No File"));
    // The file name and description boxes span columns 1 to 3, so they are wider than the picture
    // size boxes below them.
    files->addWidget(ipt_file_description, 0, 1, 1, 3);
    files->addWidget(new QLabel(QStringLiteral("Description"), panel), 1, 0);
    ipt_file_description_2 = textBox(panel, "ipt_file_description_2");
    files->addWidget(ipt_file_description_2, 1, 1, 1, 3);
    files->addWidget(new QLabel(QStringLiteral("Picture Size"), panel), 2, 0);
    txtPicWidth = textBox(panel, "txtPicWidth", QStringLiteral("Text1"));
    txtPicHeight = textBox(panel, "txtPicHeight", QStringLiteral("Text1"));
    files->addWidget(txtPicWidth, 2, 1);
    files->addWidget(txtPicHeight, 2, 2);
    column->addLayout(files);

    auto* buttons = new QHBoxLayout;
    grid_select = Named(new QPushButton(QStringLiteral("Grid 1"), panel), "grid_select");
    Load = Named(new QPushButton(QStringLiteral("Complete"), panel), "Load");
    show_alignment = Named(new QPushButton(QStringLiteral("Draw Buoys"), panel), "show_alignment");
    grid_state_icon = Named(new QLabel(panel), "grid_state_icon");
    // Fixed at 32 by 32 so each pixmap from statusPixmap fills it exactly and the button row does
    // not shift when the state changes.
    grid_state_icon->setFixedSize(32, 32);
    buttons->addWidget(grid_select);
    buttons->addWidget(Load);
    buttons->addWidget(show_alignment);
    buttons->addWidget(grid_state_icon);
    column->addLayout(buttons);
    lblSolveSummary = Named(new QLabel(panel), "lblSolveSummary");
    lblSolveSummary->setWordWrap(true);
    // The solve summary and grid view labels take no space until code sets their text and shows
    // them.
    lblSolveSummary->hide();
    column->addWidget(lblSolveSummary);
    lblGridView = Named(new QLabel(panel), "lblGridView");
    lblGridView->hide();
    column->addWidget(lblGridView);

    auto* checks = new QHBoxLayout;
    chkboxGridLock = Named(new QCheckBox(QStringLiteral("Lock Grid Buoys"), panel), "chkboxGridLock");
    chkMagnifier = Named(new QCheckBox(QStringLiteral("Magnifier"), panel), "chkMagnifier");
    checks->addWidget(chkboxGridLock);
    checks->addWidget(chkMagnifier);
    checks->addStretch();
    column->addLayout(checks);

    auto* accuracy = new QHBoxLayout;
    btnAccuracyCheck = Named(new QPushButton(QStringLiteral("Accuracy"), panel), "btnAccuracyCheck");
    fmAccuracyDisplay = Named(new QGroupBox(QStringLiteral("Accuracy Check"), panel), "fmAccuracyDisplay");
    auto* modes = new QVBoxLayout(fmAccuracyDisplay);
    optStandardAccuracy = Named(new QRadioButton(QStringLiteral("Standard"), fmAccuracyDisplay), "optStandardAccuracy");
    optAdvancedAccuracy = Named(new QRadioButton(QStringLiteral("Advanced"), fmAccuracyDisplay), "optAdvancedAccuracy");
    modes->addWidget(optStandardAccuracy);
    modes->addWidget(optAdvancedAccuracy);
    // The legend lists the four homologation letters with their distance limits.
    lblAccuracyLegend = Named(new QLabel(QStringLiteral("R: within 0.10 m\nL: within 0.15 m\nC: within 0.20 m\n"
                                                        "NH: over 0.20 m, not homologable"),
                                         fmAccuracyDisplay),
                              "lblAccuracyLegend");
    modes->addWidget(lblAccuracyLegend);
    fmAccuracyConfig = Named(new QGroupBox(QStringLiteral("Display"), panel), "fmAccuracyConfig");
    auto* kinds = new QVBoxLayout(fmAccuracyConfig);
    optHomolgationLevel = Named(new QRadioButton(QStringLiteral("Hom.Lvl"), fmAccuracyConfig), "optHomolgationLevel");
    optDisplayDistance = Named(new QRadioButton(QStringLiteral("Distance"), fmAccuracyConfig), "optDisplayDistance");
    optDetailMeasurement = Named(new QRadioButton(QStringLiteral("Detail"), fmAccuracyConfig), "optDetailMeasurement");
    kinds->addWidget(optHomolgationLevel);
    kinds->addWidget(optDisplayDistance);
    kinds->addWidget(optDetailMeasurement);
    // Top alignment keeps the button and both groups level even when fmAccuracyConfig is hidden or
    // taller than the others.
    accuracy->addWidget(btnAccuracyCheck, 0, Qt::AlignTop);
    accuracy->addWidget(fmAccuracyDisplay, 0, Qt::AlignTop);
    accuracy->addWidget(fmAccuracyConfig, 0, Qt::AlignTop);
    accuracy->addStretch();
    column->addLayout(accuracy);
    column->addStretch();

    // The timer is parented to the window and gets a 100 ms interval; nothing here starts it or
    // connects it.
    keyTimer = Named(new QTimer(form), "keyTimer");
    keyTimer->setInterval(100);

    // The controls take the width they need; the frame takes the rest.
    scroll->setFixedWidth(panel->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 40);
    form->setCentralWidget(central);
    // A window resized puts the groups back in the band, which moved.
    OnResize(pictureArea, [this] { placeFloatingGroups(); });
    // Places the groups once at start-up, before any resize has happened.
    placeFloatingGroups();
}

void GridSetupUi::placeFloatingGroups()
{
    // The margin is the 8 also given to MicroAdjustBandHeight.
    const int margin = 8;
    const QRect band = pictureParts.band->geometry();
    const int w = canvas->width();

    PlaceMicroAdjust(AdjustmentLabel, AdjustUp, AdjustDown, AdjustLeft, AdjustRight, band, margin);
    PlaceMarkerSizeBar(CrossSizeLabel, Setup_Cross_size, band, margin);

    // The lock sign in the band's middle, where the operator looks while
    // the pattern moves.
    const int lockWidth = gridLockedLabel->width() + lblGridDragIt->width();
    // The sign and its handle are centred together across the canvas width. For example, a width
    // of 800 with a 120-pixel label and a 60-pixel handle gives x = 310. The label's top edge sits
    // at the band's vertical middle.
    gridLockedLabel->move((w - lockWidth) / 2, band.top() + band.height() / 2);
    // The handle sits just right of the sign and is centred against it vertically. For example,
    // heights of 30 and 18 give an offset of 6.
    lblGridDragIt->move(gridLockedLabel->x() + gridLockedLabel->width(),
                        gridLockedLabel->y() + (gridLockedLabel->height() - lblGridDragIt->height()) / 2);
    // Each widget is raised in list order, so all of them end up above their earlier siblings in
    // the picture area, with the lock sign and handle on top.
    for (QWidget* floating : {static_cast<QWidget*>(AdjustmentLabel), static_cast<QWidget*>(AdjustUp),
                              static_cast<QWidget*>(AdjustLeft), static_cast<QWidget*>(AdjustRight),
                              static_cast<QWidget*>(AdjustDown), static_cast<QWidget*>(CrossSizeLabel),
                              static_cast<QWidget*>(Setup_Cross_size), static_cast<QWidget*>(gridLockedLabel),
                              static_cast<QWidget*>(lblGridDragIt)})
        floating->raise();
}

void GridSetupUi::showGridState(bool ready)
{
    // The tooltip repeats the state in words, since the icon alone shows it only as a picture.
    grid_state_icon->setPixmap(statusPixmap(ready));
    grid_state_icon->setToolTip(ready ? QStringLiteral("Grid ready") : QStringLiteral("Grid not ready"));
}

void GridSetupUi::placeAccuracyLabel(QLabel* label, const AccuracyLabel& item, const QColor& color)
{
    // Text and colour are set before adjustSize, so the label is placed with the size of its new
    // caption.
    label->setText(item.caption);
    setTextColor(label, color);
    label->adjustSize();
    // Placement goes through the canvas, which maps the item's picture position onto the canvas.
    canvas->placeOnPicture(label, item.topLeft);
    label->setVisible(item.visible);
    // Only a shown label is raised; a hidden one keeps its stacking place.
    if (item.visible)
        label->raise();
}

void GridSetupUi::setAccuracyControlsVisible(bool visible)
{
    btnAccuracyCheck->setVisible(visible);
    fmAccuracyDisplay->setVisible(visible);
    // The display-kind box appears only when the controls are shown and the advanced check is
    // chosen. Nothing here reacts when the choice changes, so this must be called again after it
    // does.
    fmAccuracyConfig->setVisible(visible && optAdvancedAccuracy->isChecked());
}

void GridSetupUi::showGridLocked(bool locked)
{
    // The sign and its handle are always shown or hidden together, and are raised above the
    // frame's other widgets whenever they appear.
    for (QLabel* label : {gridLockedLabel, lblGridDragIt}) {
        label->setVisible(locked);
        if (locked)
            label->raise();
    }
}
