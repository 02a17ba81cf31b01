/*
 * Builds the measurement screen's widgets in code and offers helpers that show, hide, colour,
 * place or empty fixed groups of them. setupUi must run first, because it fills every pointer of
 * MeasureUi that the other methods dereference without checks. Every widget gets a parent (the
 * form, the central widget, the panel, the picture area or the option frame), so Qt owns and
 * deletes them. Menu actions, buttons and timers are only created, captioned and named here, and
 * nothing in this file connects their signals. The floating groups over the picture sit outside
 * any layout and are positioned by placeFloatingGroups, which setupUi hooks to the picture area's
 * resizes.
 */
#include "measure/measureui.h"

#include "grid/labelcolor.h"
#include "measure/measurezoom.h"
#include "widgets/keepplace.h"
#include "widgets/picturecanvas.h"
#include "widgets/pictureparts.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QMenuBar::addAction puts a directly clickable entry on the bar itself, not a drop-down menu. The
// objectName is the screen's control name.
QAction* menuAction(QMenuBar* bar, const char* name, const QString& caption)
{
    QAction* action = bar->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QLineEdit* textBox(QWidget* parent, const char* name, const QString& text = {})
{
    auto* box = Named(new QLineEdit(text, parent), name);
    return box;
}

// Both roles are set so the colour takes whether the widget paints its caption as window text,
// like a label, or as button text.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

} // namespace

void MeasureUi::setupUi(QMainWindow* form)
{
    // QMainWindow::menuBar creates the bar on first call.
    QMenuBar* bar = form->menuBar();
    LoadPict = menuAction(bar, "LoadPict", QStringLiteral("&Load Picture"));
    mnuPaste = menuAction(bar, "mnuPaste", QStringLiteral("&Paste"));
    SavePict = menuAction(bar, "SavePict", QStringLiteral("&Save Picture"));
    mnuResults = menuAction(bar, "mnuResults", QStringLiteral("&Results"));
    mnuCalibrate = menuAction(bar, "mnuCalibrate", QStringLiteral("&Calibrate"));
    mnuCapture = menuAction(bar, "mnuCapture", QStringLiteral("C&apture Next Jump"));
    mnuViewLog = menuAction(bar, "mnuViewLog", QStringLiteral("&View Log"));
    Exit = menuAction(bar, "Exit", QStringLiteral("E&xit"));

    auto* central = new QWidget(form);
    auto* outer = new QHBoxLayout(central);
    // The form takes ownership of the central widget.
    form->setCentralWidget(central);

    // The picture area takes the room the controls leave.
    pictureParts = BuildPictureArea(central, Qt::black);
    pictureArea = pictureParts.area;
    canvas = pictureParts.canvas;
    magnifier = pictureParts.magnifier;
    // The zoom is a QObject child of the canvas, so it lives exactly as long as the canvas.
    zoom = new MeasureZoom(canvas);
    // Stretch 1 here against 0 for the panel gives all spare width to the picture.
    outer->addWidget(pictureArea, 1);
    maxbuoy = OnPictureLabel(canvas, QStringLiteral("maxbuoy"));
    maxbuoym = OnPictureLabel(canvas, QStringLiteral("maxbuoym"));
    minbuoy = OnPictureLabel(canvas, QStringLiteral("minbuoy"));
    minbuoym = OnPictureLabel(canvas, QStringLiteral("minbuoym"));

    AdjustmentLabel = DragHandleLabel(pictureArea, "AdjustmentLabel", QStringLiteral("Micro-Adjust (drag-it)"));
    AdjustUp = MicroAdjustButton(pictureArea, "AdjustUp", Qt::UpArrow);
    AdjustDown = MicroAdjustButton(pictureArea, "AdjustDown", Qt::DownArrow);
    AdjustLeft = MicroAdjustButton(pictureArea, "AdjustLeft", Qt::LeftArrow);
    AdjustRight = MicroAdjustButton(pictureArea, "AdjustRight", Qt::RightArrow);

    CrossLabel = DragHandleLabel(pictureArea, "CrossLabel", QStringLiteral("Adjust Cross Size (drag-it)"));
    CrossSize = MarkerSizeBar(pictureArea, "CrossSize", CrossLabel->width());
    pictureParts.band->setFixedHeight(MicroAdjustBandHeight(AdjustmentLabel, AdjustUp, 8));

    FrozenSign = Named(new QLabel(QStringLiteral("FROZEN"), pictureArea), "FrozenSign");
    {
        QFont font = FrozenSign->font();
        font.setBold(true);
        font.setPointSize(font.pointSize() + 6);
        FrozenSign->setFont(font);
        // Without auto-fill the Window colour set below would not be painted behind the text.
        FrozenSign->setAutoFillBackground(true);
        QPalette palette = FrozenSign->palette();
        palette.setColor(QPalette::Window, QColor(170, 0, 0));
        FrozenSign->setPalette(palette);
        FrozenSign->setContentsMargins(8, 2, 8, 2);
        FrozenSign->setCursor(Qt::SizeAllCursor);
        // The sign is sized after its font and margins are final, because placeFloatingGroups uses
        // its width to align it to the right edge.
        FrozenSign->adjustSize();
    }

    gridlabel = DragHandleLabel(pictureArea, "gridlabel", QStringLiteral("Grid Description (drag-it)"));
    grid_description = textBox(pictureArea, "grid_description");
    // These boxes float outside any layout, so they are given a fixed width of 260 here. Their
    // height follows the style's size hint.
    grid_description->resize(260, grid_description->sizeHint().height());
    gif_file_name = textBox(pictureArea, "gif_file_name", QStringLiteral(".gif file name"));
    gif_file_name->resize(260, gif_file_name->sizeHint().height());

    // The operator's controls beside the picture.
    auto* panel = Named(new QWidget(central), "controls");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    // The panel takes no stretch and sits at the top, so it keeps its natural width and height.
    outer->addWidget(panel, 0, Qt::AlignTop);

    Skier_name = Named(new QComboBox(panel), "Skier_name");
    Skier_name->setEditable(true);
    // NoInsert keeps typed names out of the drop-down list when Enter is pressed.
    Skier_name->setInsertPolicy(QComboBox::NoInsert);
    // This starts with the same caption as MeasureState's Skier_name default, so the state and the
    // screen agree before anything is typed.
    Skier_name->setEditText(QStringLiteral("Skier Name"));
    Skier_name->setMinimumWidth(200);
    column->addWidget(Skier_name);
    Jump_no = textBox(panel, "Jump_no", QStringLiteral("Jump"));
    column->addWidget(Jump_no);

    Frame1 = Named(new QGroupBox(panel), "Frame1");
    // A grey behind the options, so that black, red, yellow and white
    // captions of the label colour choices all read.
    Frame1->setAutoFillBackground(true);
    QPalette framePalette = Frame1->palette();
    framePalette.setColor(QPalette::Window, QColor(128, 140, 152));
    Frame1->setPalette(framePalette);
    auto* options = new QGridLayout(Frame1);
    // A QButtonGroup is exclusive by default, which keeps at most one of the seven options
    // checked.
    statusGroup = new QButtonGroup(Frame1);
    const auto option = [&](const char* name, const QString& caption, int row, int col) {
        auto* button = Named(new QRadioButton(caption, Frame1), name);
        options->addWidget(button, row, col);
        statusGroup->addButton(button);
        return button;
    };
    // The four status options fill column 0 in rows 0 to 3, and the three note options fill column
    // 1 in rows 0 to 2.
    optJumpOK = option("optJumpOK", QStringLiteral("Jump OK"), 0, 0);
    Pass = option("Pass", QStringLiteral("Pass"), 1, 0);
    Fall = option("Fall", QStringLiteral("Fall"), 2, 0);
    Other_Grid = option("Other_Grid", QStringLiteral("Other Grid"), 3, 0);
    M_Reride = option("M_Reride", QStringLiteral("Man. Reride"), 0, 1);
    O_reride = option("O_reride", QStringLiteral("Opt. reride"), 1, 1);
    Make_comment = option("Make_comment", QStringLiteral("Comment"), 2, 1);
    column->addWidget(Frame1);

    Comment = textBox(panel, "Comment");
    column->addWidget(Comment);

    // The landing point the station proposes, said to be one, with its
    // distance; shown only while the proposed mark stands.
    lblProposal = Named(new QLabel(panel), "lblProposal");
    lblProposal->setWordWrap(true);
    // Hidden from the start, so it appears only when a proposal is shown.
    lblProposal->hide();
    column->addWidget(lblProposal);

    Record = Named(new QPushButton(QStringLiteral("Record &Jump"), panel), "Record");
    {
        QFont font = Record->font();
        font.setBold(true);
        Record->setFont(font);
        Record->setMinimumHeight(36);
    }
    column->addWidget(Record);

    auto* results = new QGridLayout();
    IWSFlabel = Named(new QLabel(QStringLiteral("IWSF Official Distance"), panel), "IWSFlabel");
    // "M" and "FT" match the initial texts of MeasureState.distance and distance_ft.
    distance = textBox(panel, "distance", QStringLiteral("M"));
    AWSAlabel = Named(new QLabel(QStringLiteral("AWSA Official Distance"), panel), "AWSAlabel");
    distance_ft = textBox(panel, "distance_ft", QStringLiteral("FT"));
    results->addWidget(IWSFlabel, 0, 0);
    results->addWidget(distance, 0, 1);
    results->addWidget(AWSAlabel, 1, 0);
    results->addWidget(distance_ft, 1, 1);
    column->addLayout(results);
    barefoot_indicator = textBox(panel, "barefoot_indicator", QStringLiteral("Barefoot Jump"));
    // Read-only because the box is an indicator, not an input.
    barefoot_indicator->setReadOnly(true);
    column->addWidget(barefoot_indicator);

    auto* verifyRow = new QGridLayout();
    verify = Named(new QPushButton(QStringLiteral("Verify"), panel), "verify");
    UnofficialJump = Named(new QLabel(QStringLiteral("UNOFFICIAL JUMP"), panel), "UnofficialJump");
    {
        QFont font = UnofficialJump->font();
        font.setBold(true);
        UnofficialJump->setFont(font);
        QPalette palette = UnofficialJump->palette();
        palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
        UnofficialJump->setPalette(palette);
    }
    VerifyDistance = textBox(panel, "VerifyDistance");
    xposition = textBox(panel, "xposition");
    yposition = textBox(panel, "yposition");
    xtwips = textBox(panel, "xtwips");
    ytwips = textBox(panel, "ytwips");
    verifyRow->addWidget(verify, 0, 0);
    verifyRow->addWidget(UnofficialJump, 0, 1);
    // The distance readout spans both columns, above the two pairs of coordinate boxes.
    verifyRow->addWidget(VerifyDistance, 1, 0, 1, 2);
    verifyRow->addWidget(xposition, 2, 0);
    verifyRow->addWidget(yposition, 2, 1);
    verifyRow->addWidget(xtwips, 3, 0);
    verifyRow->addWidget(ytwips, 3, 1);
    column->addLayout(verifyRow);

    auto* gridRow = new QHBoxLayout();
    Set_grid = Named(new QPushButton(QStringLiteral("&Grid 1"), panel), "Set_grid");
    Show_grid = Named(new QPushButton(QStringLiteral("Show Grid"), panel), "Show_grid");
    // Named Unfreeze, though it is captioned "Clear".
    Unfreeze = Named(new QPushButton(QStringLiteral("Clear"), panel), "Unfreeze");
    gridRow->addWidget(Set_grid);
    gridRow->addWidget(Show_grid);
    gridRow->addWidget(Unfreeze);
    column->addLayout(gridRow);

    auto* sourceRow = new QHBoxLayout();
    ClipSnapShot = Named(new QPushButton(panel), "ClipSnapShot");
    ClipSnapShot->setIcon(panel->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ClipSnapShot->setToolTip(QStringLiteral("Freeze on the clipboard picture"));
    ImgSnapShot = Named(new QPushButton(panel), "ImgSnapShot");
    ImgSnapShot->setIcon(panel->style()->standardIcon(QStyle::SP_DialogOpenButton));
    ImgSnapShot->setToolTip(QStringLiteral("Freeze on the snapshot"));
    cbAutoLoadClipboard = Named(new QCheckBox(QStringLiteral("Auto Load"), panel), "cbAutoLoadClipboard");
    chkMagnifier = Named(new QCheckBox(QStringLiteral("Magnifier"), panel), "chkMagnifier");
    sourceRow->addWidget(ClipSnapShot);
    sourceRow->addWidget(ImgSnapShot);
    sourceRow->addWidget(cbAutoLoadClipboard);
    sourceRow->addWidget(chkMagnifier);
    column->addLayout(sourceRow);

    btnNextJump = Named(new QPushButton(QStringLiteral("Capture Next Jump"), panel), "btnNextJump");
    column->addWidget(btnNextJump);
    // The view check's warning for the jump's recording, below every
    // button, so none moves when it comes and goes.
    lblViewCheck = Named(new QLabel(panel), "lblViewCheck");
    lblViewCheck->setWordWrap(true);
    // As wide as the buttons above it, never wider.
    lblViewCheck->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblViewCheck->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0); font-weight: bold"));
    lblViewCheck->hide();
    column->addWidget(lblViewCheck);
    // The stretch takes the leftover height below the last control, keeping the column packed at
    // the top.
    column->addStretch(1);

    // What comes and goes with the jump keeps its room, so Record Jump and
    // the buttons below it stay where the pointer expects them.
    KeepPlaceWhenHidden({Comment, barefoot_indicator, UnofficialJump, VerifyDistance, xposition, yposition, xtwips,
                         ytwips, Set_grid});
    ReserveLines(lblProposal, 4);

    keyTimer = Named(new QTimer(form), "keyTimer");
    // Intervals of 100 ms and 1000 ms. Both timers are created stopped and are parented to the
    // form.
    keyTimer->setInterval(100);
    loadTimer = Named(new QTimer(form), "loadTimer");
    loadTimer->setInterval(1000);

    // A window resized puts the groups back in the band, which moved.
    OnResize(pictureArea, [this] { placeFloatingGroups(); });
    // The first placement is made now, as no resize may have come yet.
    placeFloatingGroups();
}

std::array<QWidget*, 5> MeasureUi::fineAdjustment() const
{
    // The label comes first, then Up, Down, Left and Right.
    return {AdjustmentLabel, AdjustUp, AdjustDown, AdjustLeft, AdjustRight};
}

void MeasureUi::placeFloatingGroups()
{
    const int margin = 8;
    const QRect band = pictureParts.band->geometry();
    // For example, with a canvas 800 wide and a sign 90 wide, the sign's left edge goes to 800 -
    // 90 - 8 = 702.
    const int w = canvas->width(); // left of the scroll bar

    gridlabel->move(margin, margin);
    // Each box stacks directly under the widget above it, using that widget's y plus its height,
    // with no gap.
    grid_description->move(margin, gridlabel->y() + gridlabel->height());
    gif_file_name->move(margin, grid_description->y() + grid_description->height());

    FrozenSign->move(w - FrozenSign->width() - margin, margin);

    PlaceMicroAdjust(AdjustmentLabel, AdjustUp, AdjustDown, AdjustLeft, AdjustRight, band, margin);
    PlaceMarkerSizeBar(CrossLabel, CrossSize, band, margin);
}

std::array<std::pair<QRadioButton*, StatusOption>, 7> MeasureUi::statusOptions() const
{
    // The outer braces initialise the std::array and the inner ones its underlying C array of
    // pairs.
    return {{
        {optJumpOK, StatusOption::optJumpOK},
        {Pass, StatusOption::Pass},
        {Fall, StatusOption::Fall},
        {Other_Grid, StatusOption::Other_Grid},
        {M_Reride, StatusOption::M_Reride},
        {O_reride, StatusOption::O_reride},
        {Make_comment, StatusOption::Make_comment},
    }};
}

void MeasureUi::applyLabelColours(const QString& choice)
{
    // Only these three exact lowercase names paint everything in one colour.
    const bool oneColour = choice == QLatin1String("white") || choice == QLatin1String("black")
        || choice == QLatin1String("yellow");
    const QColor labelColour = LabelColor(choice);
    // For any other choice, the default given at each call below is used and LabelColor's result
    // is ignored.
    const auto colour = [&](const QColor& byDefault) { return oneColour ? labelColour : byDefault; };

    // The static_casts give the braced list a single element type, QWidget*, so it can be
    // iterated.
    for (QWidget* w : {static_cast<QWidget*>(Make_comment), static_cast<QWidget*>(Other_Grid),
                       static_cast<QWidget*>(Fall), static_cast<QWidget*>(Pass), static_cast<QWidget*>(optJumpOK),
                       static_cast<QWidget*>(IWSFlabel), static_cast<QWidget*>(AWSAlabel)})
        setTextColor(w, colour(QColor(0, 0, 0)));
    // By default the two reride options are red and yellow, the other options and result labels
    // black, and the labels over the frame white.
    setTextColor(M_Reride, colour(QColor(255, 0, 0)));
    setTextColor(O_reride, colour(QColor(255, 255, 0)));
    for (QWidget* w : {static_cast<QWidget*>(FrozenSign), static_cast<QWidget*>(AdjustmentLabel),
                       static_cast<QWidget*>(CrossLabel), static_cast<QWidget*>(maxbuoy),
                       static_cast<QWidget*>(maxbuoym), static_cast<QWidget*>(minbuoy),
                       static_cast<QWidget*>(minbuoym)})
        setTextColor(w, colour(QColor(255, 255, 255)));
}

void MeasureUi::setReadoutsVisible(bool visible)
{
    for (QWidget* w : {static_cast<QWidget*>(xtwips), static_cast<QWidget*>(ytwips),
                       static_cast<QWidget*>(xposition), static_cast<QWidget*>(yposition),
                       static_cast<QWidget*>(VerifyDistance), static_cast<QWidget*>(UnofficialJump)})
        w->setVisible(visible);
}

void MeasureUi::clearReadouts()
{
    // UnofficialJump is left out because it is a label with fixed text, not a readout.
    for (QLineEdit* box : {xtwips, ytwips, xposition, yposition, VerifyDistance})
        box->clear();
}

void MeasureUi::setFineAdjustmentVisible(bool visible)
{
    for (QWidget* w : fineAdjustment()) {
        w->setVisible(visible);
        // Raising puts each widget above its siblings, so the group is not drawn under the
        // picture.
        if (visible)
            w->raise();
    }
}

void MeasureUi::clearFarBuoyLabels()
{
    for (QLabel* label : {maxbuoy, minbuoy, maxbuoym, minbuoym}) {
        label->clear();
        // Each label is shrunk to its empty text so its size does not keep the old caption's
        // width.
        label->adjustSize();
    }
}

void MeasureUi::showPictureName(const QString& name)
{
    gif_file_name->setText(name);
    // The box is moved under grid_description's current position, so it follows that box wherever
    // it now stands, not its place at setup.
    gif_file_name->move(grid_description->x(), grid_description->y() + grid_description->height());
    gif_file_name->show();
    gif_file_name->raise();
}
