/*
 * Builds the frame selection screen's widgets into a window in two columns: on the left the player
 * with the instruction, proposal and view-check labels under it, the frame step controls, a
 * read-only box, the open button and the file details list; on the right the replay group, the two
 * accept buttons, disk space, the navigation buttons and the key-test boxes. Each widget is passed
 * through Named with the name the screen's code uses for it and kept as a member of FrmSetStartUi.
 * build must run before restorePlayerSize, which needs MediaPlayer1; both timers are only created
 * here and stay inactive until started.
 */
#include "video/frmsetstartui.h"

#include "video/frameplayer.h"
#include "widgets/keepplace.h"
#include "widgets/named.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each of these helpers creates a widget with its parent, hands it to Named with the name and
// returns what Named returns, typed as that widget.
QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    return Named(new QPushButton(caption, parent), name);
}

QLabel* label(const char* name, const QString& caption, QWidget* parent)
{
    return Named(new QLabel(caption, parent), name);
}

// A width of zero or less (the default) leaves the width to the layout; a positive one fixes it,
// such as 80 pixels for the frame number box Text9.
QLineEdit* box(const char* name, const QString& text, QWidget* parent, int width = 0)
{
    auto* edit = Named(new QLineEdit(text, parent), name);
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

} // namespace

void FrmSetStartUi::build(QMainWindow* window)
{
    auto* central = new QWidget(window);
    auto* outer = new QHBoxLayout(central);

    auto* left = new QVBoxLayout;
    MediaPlayer1 = Named(new FramePlayer(central), "MediaPlayer1");
    MediaPlayer1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The minimum size is set before the player joins the layout, and its stretch of 1 gives it
    // the left column's spare height.
    restorePlayerSize();
    left->addWidget(MediaPlayer1, 1);
    // The instruction's text comes from selectStartInstruction, read as Latin-1.
    Label5 = label("Label5", QString::fromLatin1(selectStartInstruction), central);
    Label5->setWordWrap(true);
    left->addWidget(Label5);
    // What the station found in the recording, said to be a proposal; empty
    // until it has looked.
    lblProposal = label("lblProposal", QString(), central);
    lblProposal->setWordWrap(true);
    lblProposal->hide();
    left->addWidget(lblProposal);
    // Whether the view is still the grid's: a warning, or a quiet note.
    lblViewCheck = label("lblViewCheck", QString(), central);
    lblViewCheck->setWordWrap(true);
    lblViewCheck->hide();
    left->addWidget(lblViewCheck);

    auto* steps = new QHBoxLayout;
    Command1 = button("Command1", QStringLiteral("<"), central);
    Command4 = button("Command4", QStringLiteral(">"), central);
    // The frame number box starts at 0 and sits between the step back and step forward buttons.
    Text9 = box("Text9", QStringLiteral("0"), central, 80);
    steps->addWidget(Command1);
    steps->addWidget(Text9);
    steps->addWidget(Command4);
    steps->addStretch();
    left->addLayout(steps);

    // Text6 is read-only, so only the screen's code fills it.
    Text6 = box("Text6", QString(), central);
    Text6->setReadOnly(true);
    left->addWidget(Text6);
    Command6 = button("Command6", QStringLiteral("Open a recorded jump file"), central);
    left->addWidget(Command6);
    lstFileInfo = Named(new QListWidget(central), "lstFileInfo");
    // A few lines of information; the height goes to the picture.
    lstFileInfo->setMaximumHeight(110);
    left->addWidget(lstFileInfo);
    // A stretch of 1 here against none for the right column gives the left column, and so the
    // player, all the spare width.
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* replays = new QGroupBox(central);
    // The replay controls go in a grid: row 0 replays before the start, row 1 before the end, row
    // 2 holds the continue check box, and rows 3 and 4 span all four columns.
    auto* grid = new QGridLayout(replays);
    Command5 = button("Command5", QStringLiteral("Play before start -->"), replays);
    // By default the replay before the start covers 2 seconds, once; Text5 only shows the replay
    // time and is read-only.
    Text4 = box("Text4", QStringLiteral("2"), replays, 40);
    Text5 = box("Text5", QString(), replays, 60);
    Text5->setReadOnly(true);
    txtStartLoop = box("txtStartLoop", QStringLiteral("1"), replays, 40);
    Text4->setToolTip(QStringLiteral("Seconds replayed before the start (1 to 5)"));
    txtStartLoop->setToolTip(QStringLiteral("Number of replays before the start"));
    Text5->setToolTip(QStringLiteral("Replay time in milliseconds"));
    grid->addWidget(Command5, 0, 0);
    grid->addWidget(Text4, 0, 1);
    grid->addWidget(txtStartLoop, 0, 2);
    grid->addWidget(Text5, 0, 3);

    Command7 = button("Command7", QStringLiteral("Play before end -->"), replays);
    // By default the replay before the end covers 5 seconds, inside the 1 to 22 its tooltip names.
    Text7 = box("Text7", QStringLiteral("5"), replays, 40);
    Label2 = label("Label2", QStringLiteral("sec"), replays);
    txtEndLoop = box("txtEndLoop", QStringLiteral("1"), replays, 40);
    Text7->setToolTip(QStringLiteral("Seconds replayed before the end of the run (1 to 22)"));
    txtEndLoop->setToolTip(QStringLiteral("Number of replays before the end"));
    grid->addWidget(Command7, 1, 0);
    grid->addWidget(Text7, 1, 1);
    grid->addWidget(Label2, 1, 2);
    grid->addWidget(txtEndLoop, 1, 3);
    Label6 = label("Label6", QStringLiteral("and then continue"), replays);
    cbPlayAfter = Named(new QCheckBox(replays), "cbPlayAfter");
    grid->addWidget(Label6, 2, 0);
    grid->addWidget(cbPlayAfter, 2, 1);
    cmdPlayAndPause = button("cmdPlayAndPause", QStringLiteral("Play to end, pause, continue"), replays);
    grid->addWidget(cmdPlayAndPause, 3, 0, 1, 4);
    cbFullScreen = Named(new QCheckBox(QStringLiteral("Play using Full Screen, ESC returns Click Mouse to repeat Play"),
                                       replays),
                         "cbFullScreen");
    grid->addWidget(cbFullScreen, 4, 0, 1, 4);
    right->addWidget(replays);

    cmdMarkStart = button("cmdMarkStart", QStringLiteral("Use displayed frame to measure jump"), central);
    btnGoToSetup = button("btnGoToSetup", QStringLiteral("Use displayed frame to set up Grid"), central);
    right->addWidget(cmdMarkStart);
    right->addWidget(btnGoToSetup);
    // Label9 starts hidden; it is among the widgets that keep their place below, so showing it
    // moves nothing.
    Label9 = label("Label9", QStringLiteral("Barefoot Mode"), central);
    Label9->hide();
    right->addWidget(Label9);

    auto* disk = new QHBoxLayout;
    Label10 = label("Label10", QStringLiteral("Disk Free Space Available"), central);
    lblDiskSpace = label("lblDiskSpace", QStringLiteral("Disk Space"), central);
    disk->addWidget(Label10);
    disk->addWidget(lblDiskSpace);
    right->addLayout(disk);
    // The low-space warning starts hidden, drawn in bold red.
    Label11 = label("Label11", QStringLiteral("Warning! Disk Space Low"), central);
    Label11->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    Label11->hide();
    right->addWidget(Label11);

    cmdViewLog = button("cmdViewLog", QStringLiteral("View Log File"), central);
    cmdGoToCapture = button("cmdGoToCapture", QStringLiteral("Go To Record Next Jump Pass"), central);
    cmdGoToSetup = button("cmdGoToSetup", QStringLiteral("Go Back To Main Screen"), central);
    right->addWidget(cmdViewLog);
    right->addWidget(cmdGoToCapture);
    right->addWidget(cmdGoToSetup);

    // The key-test boxes sit in their own grid under the navigation buttons; Label8 starts hidden.
    auto* keys = new QGridLayout;
    Label7 = label("Label7", QStringLiteral("key test"), central);
    Text1 = box("Text1", QString(), central, 50);
    Label8 = label("Label8", QStringLiteral("Key Down"), central);
    Label8->hide();
    Label12 = label("Label12", QStringLiteral("media key"), central);
    Text2 = box("Text2", QString(), central, 50);
    keys->addWidget(Label7, 0, 0);
    keys->addWidget(Text1, 0, 1);
    keys->addWidget(Label8, 0, 2);
    keys->addWidget(Label12, 1, 0);
    keys->addWidget(Text2, 1, 1);
    right->addLayout(keys);
    right->addStretch();
    outer->addLayout(right);

    window->setCentralWidget(central);

    // The instruction and the proposal keep their height whatever they say,
    // and what the replays and the disk space show and hide keeps its room:
    // the picture never shrinks and no button moves under the pointer.
    ReserveLines(Label5, 2);
    ReserveLines(lblProposal, 3);
    ReserveLines(lblViewCheck, 2);
    KeepPlaceWhenHidden({Command7, Text7, Label2, txtEndLoop, Label6, cbPlayAfter, cmdPlayAndPause, cmdMarkStart,
                         Label9, Label11, Label8});

    // Timer1 repeats, and its interval is not set here; Timer2 has a 100 ms interval and, like any
    // QTimer, repeats unless made single-shot.
    Timer1 = Named(new QTimer(window), "Timer1");
    Timer1->setSingleShot(false);
    Timer2 = Named(new QTimer(window), "Timer2");
    Timer2->setInterval(100);
}

void FrmSetStartUi::restorePlayerSize()
{
    // The minimum keeps the picture at least playerWidthPixels by playerHeightPixels, and setting
    // the maximum to QWIDGETSIZE_MAX lifts any cap set earlier, so the player can grow with the
    // window again.
    MediaPlayer1->setMinimumSize(playerWidthPixels, playerHeightPixels);
    MediaPlayer1->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
