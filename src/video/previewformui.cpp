/*
 * Builds the capture screen's widgets on the given main window and returns pointers to them in a
 * PreviewFormUi for the form to drive. The central widget is split into a picture half, which
 * takes all spare width, and a control column capped at 300 pixels. Every widget has `central`,
 * `controls` or the window's menu bar as its Qt parent, so it is deleted with the form; the
 * returned struct only points at them. A second call would replace the central widget and add a
 * second Start action to the menu bar.
 */
#include "video/previewformui.h"

#include "widgets/livepicture.h"
#include "widgets/named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

PreviewFormUi BuildPreviewForm(QMainWindow* form)
{
    // Every pointer starts as null from the struct's defaults and is set exactly once below.
    PreviewFormUi ui;
    auto* central = new QWidget(form);
    auto* halves = new QHBoxLayout(central);
    auto* picture = new QVBoxLayout;
    ui.lblCamera = Named(new QLabel(central), "lblCamera");
    ui.lblCamera->setWordWrap(true);
    ui.lblCamera->setAlignment(Qt::AlignCenter);
    // The camera notice stays hidden until the form has something to tell about the camera; its
    // style sets it apart from the picture below it.
    ui.lblCamera->setStyleSheet(QStringLiteral("background: #ffd24d; color: black; font-weight: bold; padding: 4px"));
    ui.lblCamera->hide();
    ui.CapturePRO1 = Named(new LivePicture(central), "CapturePRO1");
    picture->addWidget(ui.lblCamera);
    // Stretch factor 1 gives the live picture all spare height in its half, while the notice keeps
    // only the height it needs.
    picture->addWidget(ui.CapturePRO1, 1);
    halves->addLayout(picture, 1);

    auto* controls = new QWidget(central);
    // The 300-pixel cap, together with stretch 1 on the picture half, keeps spare width going to
    // the picture when the window grows.
    controls->setMaximumWidth(300);
    auto* column = new QVBoxLayout(controls);
    auto* names = new QGridLayout;
    // "SkierName" is the box's default text, which the form treats as no skier entered; the
    // attempt number starts at "1".
    ui.txtSkierName = Named(new QLineEdit(QStringLiteral("SkierName"), controls), "txtSkierName");
    ui.txtPass = Named(new QLineEdit(QStringLiteral("1"), controls), "txtPass");
    // The name box spans both grid columns, so it sits above the "Attempt Number" caption and its
    // box.
    names->addWidget(ui.txtSkierName, 0, 0, 1, 2);
    names->addWidget(Named(new QLabel(QStringLiteral("Attempt Number"), controls), "Label2"), 1, 0);
    names->addWidget(ui.txtPass, 1, 1);
    column->addLayout(names);
    ui.cmdSelect = Named(new QPushButton(QStringLiteral("Select Name from File"), controls), "cmdSelect");
    ui.btnGetName = Named(new QPushButton(QStringLiteral("Select SCORIX Name"), controls), "btnGetName");
    column->addWidget(ui.cmdSelect);
    column->addWidget(ui.btnGetName);
    column->addWidget(Named(new QLabel(QStringLiteral("Length of time to record"), controls), "Label9"));
    ui.captureTimeValue = Named(new QComboBox(controls), "captureTimeValue");
    // Lengths in seconds, shortest first; the form's default of 5 seconds is the third item, index
    // 2.
    ui.captureTimeValue->addItems({QStringLiteral("3.0"), QStringLiteral("4.0"), QStringLiteral("5.0"),
                                   QStringLiteral("6.0")});
    column->addWidget(ui.captureTimeValue);
    ui.lblAutomatic = Named(new QLabel(controls), "lblAutomatic");
    ui.lblAutomatic->setWordWrap(true);
    ui.lblAutomatic->setAlignment(Qt::AlignCenter);
    // Hidden while automatic capture is off; the form shows it with the automatic state.
    ui.lblAutomatic->hide();
    column->addWidget(ui.lblAutomatic);
    ui.cmdStartCapture = Named(new QPushButton(QStringLiteral("Start Recording     (skier hits ramp)"), controls),
                               "cmdStartCapture");
    ui.cmdStartTimer = Named(new QPushButton(QStringLiteral("Contact"), controls), "cmdStartTimer");
    ui.cmdEndCapture = Named(new QPushButton(QStringLiteral("Stop Recording"), controls), "cmdEndCapture");
    // Start, pressed as the skier hits the ramp, is the largest target at 48 pixels; Contact gets
    // 36 and Stop keeps its default height.
    ui.cmdStartCapture->setMinimumHeight(48);
    ui.cmdStartTimer->setMinimumHeight(36);
    for (QPushButton* button : {ui.cmdStartCapture, ui.cmdStartTimer, ui.cmdEndCapture})
        column->addWidget(button);
    column->addWidget(Named(new QLabel(QStringLiteral("Hit ESC to stop recording"), controls), "Label3"));

    auto* figures = new QGridLayout;
    int row = 0;
    // Each tuple gives a caption, the caption's name, the PreviewFormUi field to fill, that
    // label's name and its starting text; "5" for the time left matches the form's default length.
    for (auto [caption, captionName, value, valueName, initial] :
         {std::tuple{QStringLiteral("Capture Time Left"), "Label7", &ui.captime, "captime", "5"},
          std::tuple{QStringLiteral("Frames Recorded"), "Label5", &ui.LblFrame, "LblFrame", "0"},
          std::tuple{QStringLiteral("Frames Dropped"), "Label6", &ui.LblFrmDrop, "LblFrmDrop", "0"},
          std::tuple{QStringLiteral("Contact Frame"), "Label8", &ui.lblStartFrame, "lblStartFrame", "0"}}) {
        *value = Named(new QLabel(QString::fromLatin1(initial), controls), valueName);
        figures->addWidget(Named(new QLabel(caption, controls), captionName), row, 0);
        // The post-increment puts caption and value on the same row and moves the next pair down,
        // so the four pairs fill rows 0 to 3.
        figures->addWidget(*value, row++, 1);
    }
    column->addLayout(figures);
    ui.Label4 = Named(new QLabel(controls), "Label4");
    ui.Label4->setWordWrap(true);
    ui.Label4->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // The red warning label stays hidden until there is something to warn about.
    ui.Label4->hide();
    column->addWidget(ui.Label4);
    // The stretch pushes the reconnect and navigation buttons to the bottom of the column.
    column->addStretch();
    ui.cmdGoToTimer = Named(new QPushButton(QStringLiteral("View Already Recorded Jumps"), controls), "cmdGoToTimer");
    ui.cmdGoSetup = Named(new QPushButton(QStringLiteral("Go Back To Main Screen"), controls), "cmdGoSetup");
    ui.cmdReconnect = Named(new QPushButton(QStringLiteral("Reconnect Camera"), controls), "cmdReconnect");
    column->addWidget(ui.cmdReconnect);
    column->addWidget(ui.cmdGoToTimer);
    column->addWidget(ui.cmdGoSetup);
    // Key diagnostics: the code of every key pressed.
    ui.Text1 = Named(new QLineEdit(controls), "Text1");
    ui.Text1->setReadOnly(true);
    // Read-only and unable to take focus, so clicking it never moves the keyboard focus away from
    // the buttons or from the form's own key handling.
    ui.Text1->setFocusPolicy(Qt::NoFocus);
    column->addWidget(ui.Text1);
    halves->addWidget(controls);
    form->setCentralWidget(central);
    // A top-level menu-bar action; the "&" makes Alt+S its mnemonic.
    ui.mnuStart = Named(form->menuBar()->addAction(QStringLiteral("&Start Recording")), "mnuStart");
    return ui;
}
