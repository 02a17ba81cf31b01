/*
 * Builds the capture device panel's widgets in code and returns pointers to them in a
 * CapturePanelUi. The panel gets two side-by-side columns. The left column holds the Video Device
 * and Audio frames. The right column holds the Capture frame with its recording figures, the Frame
 * Options frame and the status label. Every widget is created with a frame or the panel as its
 * parent, so the widgets go with the panel and the returned struct only borrows them.
 */
#include "app/capturepanelui.h"

#include "capture/audioformats.h"
#include "widgets/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates a label owned by parent and passes it through Named with the given name, as every other
// widget here is.
QLabel* Caption(QWidget* parent, const QString& text, const char* name)
{
    return Named(new QLabel(text, parent), name);
}

} // namespace

CapturePanelUi BuildCapturePanel(QWidget* panel)
{
    // Returned by value: it holds only pointers, and the widgets themselves belong to panel.
    CapturePanelUi ui;
    // Two columns, so the panel fits beside the controls on a 768-line screen.
    auto* columns = new QHBoxLayout(panel);
    // layout is the left column and second the right one. Both sit in columns, which is installed
    // on panel by its constructor argument.
    auto* layout = new QVBoxLayout;
    auto* second = new QVBoxLayout;
    columns->addLayout(layout);
    columns->addLayout(second);

    auto* device = new QGroupBox(QStringLiteral("Video Device"), panel);
    auto* grid = new QGridLayout(device);
    ui.Combo1 = Named(new QComboBox(device), "Combo1");
    ui.CmdConnect = Named(new QPushButton(QStringLiteral("Connect"), device), "CmdConnect");
    ui.CmdPreview = Named(new QPushButton(QStringLiteral("Preview On"), device), "CmdPreview");
    grid->addWidget(ui.Combo1, 0, 0, 1, 2);
    grid->addWidget(ui.CmdConnect, 1, 0);
    grid->addWidget(ui.CmdPreview, 1, 1);
    // Rows 0 and 1 hold the device list and the Connect and Preview buttons, so the labelled boxes
    // start at row 2.
    int row = 2;
    // addBox captures row by reference and bumps it, so each call takes the next grid row.
    // Resolution lands on row 2, Color Format on 3, Input on 4 and Channel on 5. The Configure
    // buttons in between also advance row, which leaves Compression on 7, Grid 2 on 9, Grid 3 on
    // 10 and Effect on 13.
    auto addBox = [&](QLabel*& label, const QString& caption, const char* labelName, QComboBox*& box,
                      const char* boxName) {
        label = Caption(device, caption, labelName);
        box = Named(new QComboBox(device), boxName);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    };
    addBox(ui.ResolLabel, QStringLiteral("Resolution:"), "ResolLabel", ui.ResolutionCombo, "ResolutionCombo");
    addBox(ui.ColorLabel, QStringLiteral("Color Format:"), "ColorLabel", ui.ColorFormatCombo, "ColorFormatCombo");
    addBox(ui.InputLabel, QStringLiteral("Input:"), "InputLabel", ui.VideoInput, "VideoInput");
    addBox(ui.ChannelLabel, QStringLiteral("Channel:"), "ChannelLabel", ui.Channel, "Channel");
    ui.VideoConfig = Named(new QPushButton(QStringLiteral("Configure..."), device), "VideoConfig");
    grid->addWidget(ui.VideoConfig, row++, 1);
    // The compression caption has no field in CapturePanelUi. This local only gives addBox a slot
    // to write into, and the label lives on as a child of the frame.
    QLabel* compressionLabel = nullptr;
    addBox(compressionLabel, QStringLiteral("Compression:"), "Label24", ui.CompressionCombo, "CompressionCombo");
    ui.ComprConfig = Named(new QPushButton(QStringLiteral("Configure..."), device), "ComprConfig");
    grid->addWidget(ui.ComprConfig, row++, 1);
    // One slot serves both grid captions. The second call overwrites the pointer, but neither
    // label is lost, since the frame owns them.
    QLabel* gridCameraLabel = nullptr;
    addBox(gridCameraLabel, QStringLiteral("Grid 2 camera:"), "Grid2CameraLabel", ui.Grid2Camera, "Grid2Camera");
    addBox(gridCameraLabel, QStringLiteral("Grid 3 camera:"), "Grid3CameraLabel", ui.Grid3Camera, "Grid3Camera");
    ui.EdtRate = Named(new QLineEdit(device), "EdtRate");
    grid->addWidget(Caption(device, QStringLiteral("Frame Rate (fps)"), "Label17"), row, 0);
    grid->addWidget(ui.EdtRate, row++, 1);
    ui.EdtLimit = Named(new QLineEdit(device), "EdtLimit");
    grid->addWidget(Caption(device, QStringLiteral("Time Limit (sec)"), "Label18"), row, 0);
    grid->addWidget(ui.EdtLimit, row++, 1);
    QLabel* effectLabel = nullptr;
    addBox(effectLabel, QStringLiteral("Effect:"), "Label1", ui.Effect, "Effect");
    // Effect starts with "none" as its only entry, at index 0.
    ui.Effect->addItem(QStringLiteral("none"));
    layout->addWidget(device);

    auto* sound = new QGroupBox(QStringLiteral("Audio"), panel);
    auto* soundGrid = new QGridLayout(sound);
    ui.AudioDevice = Named(new QComboBox(sound), "AudioDevice");
    ui.AudioConfig = Named(new QPushButton(QStringLiteral("Configure..."), sound), "AudioConfig");
    ui.Check1 = Named(new QCheckBox(QStringLiteral("Listen"), sound), "Check1");
    soundGrid->addWidget(ui.AudioDevice, 0, 0, 1, 2);
    soundGrid->addWidget(ui.AudioConfig, 1, 0);
    soundGrid->addWidget(ui.Check1, 1, 1);
    ui.AudioCompLabel = Caption(sound, QStringLiteral("Compression:"), "AudioCompLabel");
    ui.AudioCompr = Named(new QComboBox(sound), "AudioCompr");
    soundGrid->addWidget(ui.AudioCompLabel, 2, 0);
    soundGrid->addWidget(ui.AudioCompr, 2, 1);
    ui.AttribLabel = Caption(sound, QStringLiteral("Attributes:"), "AttribLabel");
    ui.ComboAttrib = Named(new QComboBox(sound), "ComboAttrib");
    // The attribute list is fixed at build time from AudioFormatEntries; initAudioSettings later
    // only selects an entry in it.
    ui.ComboAttrib->addItems(AudioFormatEntries());
    soundGrid->addWidget(ui.AttribLabel, 3, 0);
    soundGrid->addWidget(ui.ComboAttrib, 3, 1);
    layout->addWidget(sound);
    // The stretch keeps both frames at the top of the left column when the panel is taller than
    // they need.
    layout->addStretch();

    auto* capture = new QGroupBox(QStringLiteral("Capture"), panel);
    auto* captureGrid = new QGridLayout(capture);
    ui.CaptureType = Named(new QComboBox(capture), "CaptureType");
    // Code that reads CaptureType's index sees 0 for Frames and 1 for Streams.
    ui.CaptureType->addItems({QStringLiteral("Frames"), QStringLiteral("Streams")});
    ui.EdtFile = Named(new QLineEdit(QStringLiteral("testvid.avi"), capture), "EdtFile");
    ui.CmdCapFN = Named(new QPushButton(QStringLiteral("..."), capture), "CmdCapFN");
    ui.CmdCap = Named(new QPushButton(QStringLiteral("Capture Frame"), capture), "CmdCap");
    captureGrid->addWidget(ui.CaptureType, 0, 0);
    captureGrid->addWidget(ui.CmdCap, 0, 1, 1, 2);
    captureGrid->addWidget(ui.EdtFile, 1, 0, 1, 2);
    captureGrid->addWidget(ui.CmdCapFN, 1, 2);
    row = 2;
    // Each tuple gives the caption text, the caption's name, the address of a struct field and
    // that field's name. Writing through *figure fills the field in ui, so the four figures take
    // rows 2 to 5, below the file line.
    for (auto [label, labelName, figure, figureName] :
         {std::tuple{QStringLiteral("Total Frames"), "Label13", &ui.LblFrames, "LblFrames"},
          std::tuple{QStringLiteral("Frames Dropped"), "Label14", &ui.LblFrmDrop, "LblFrmDrop"},
          std::tuple{QStringLiteral("Total Samples"), "Label15", &ui.LblSamples, "LblSamples"},
          std::tuple{QStringLiteral("Time (ms)"), "Label16", &ui.LblTime, "LblTime"}}) {
        *figure = Named(new QLabel(capture), figureName);
        captureGrid->addWidget(Caption(capture, label, labelName), row, 0);
        captureGrid->addWidget(*figure, row++, 1, 1, 2);
    }
    second->addWidget(capture);

    // Options of single pictures.
    ui.frameOptions = Named(new QGroupBox(QStringLiteral("Frame Options"), panel), "FrameOptions");
    auto* options = new QGridLayout(ui.frameOptions);
    ui.ChkProg = Named(new QCheckBox(QStringLiteral("Progressive JPG"), ui.frameOptions), "ChkProg");
    ui.ChkAutoSave = Named(new QCheckBox(QStringLiteral("AutoSave"), ui.frameOptions), "ChkAutoSave");
    ui.ChkAutoInc = Named(new QCheckBox(QStringLiteral("AutoIncrement"), ui.frameOptions), "ChkAutoInc");
    options->addWidget(ui.ChkProg, 0, 0, 1, 2);
    options->addWidget(ui.ChkAutoSave, 0, 2, 1, 2);
    options->addWidget(ui.ChkAutoInc, 1, 0, 1, 2);
    int option = 2;
    for (auto [caption, box, name] : {std::tuple{QStringLiteral("ChromFactor:"), &ui.EdtChrom, "EdtChrom"},
                                      std::tuple{QStringLiteral("LumFactor:"), &ui.EdtLum, "EdtLum"},
                                      std::tuple{QStringLiteral("Interval:"), &ui.EdtInterval, "EdtInterval"},
                                      std::tuple{QStringLiteral("Password:"), &ui.EdtPass, "EdtPass"},
                                      std::tuple{QStringLiteral("CaptionLeft:"), &ui.EdtCapLeft, "EdtCapLeft"},
                                      std::tuple{QStringLiteral("CaptionTop:"), &ui.EdtCapTop, "EdtCapTop"},
                                      std::tuple{QStringLiteral("Caption:"), &ui.EdtCaption, "EdtCaption"}}) {
        *box = Named(new QLineEdit(ui.frameOptions), name);
        // Two caption/box pairs fit in each row across four grid columns. Option 2 gives row 2,
        // column 0, and option 3 gives row 2, column 2. Counting on, option 8 (EdtCaption) lands
        // on row 5, column 0. Starting at 2 and adding 1 puts the first pair on row 2, below the
        // two rows of check boxes.
        const int r = option / 2 + 1, c = (option % 2) * 2;
        options->addWidget(new QLabel(caption, ui.frameOptions), r, c);
        // A span of 3 takes the caption box from column 1 through column 3.
        options->addWidget(*box, r, c + 1, 1, *box == ui.EdtCaption ? 3 : 1); // the caption is a whole line
        ++option;
    }
    // Starting values: 75 for both JPEG factors, and 0 for the interval and for the caption's left
    // and top offsets.
    ui.EdtLum->setText(QStringLiteral("75"));
    ui.EdtChrom->setText(QStringLiteral("75"));
    ui.EdtInterval->setText(QStringLiteral("0"));
    ui.EdtCapLeft->setText(QStringLiteral("0"));
    ui.EdtCapTop->setText(QStringLiteral("0"));
    ui.EdtPass->setEchoMode(QLineEdit::Password);
    // Options of the capture component this station has no use for: shown,
    // greyed, with the reason, so nobody types into a box that does nothing.
    ui.ChkAutoSave->setChecked(true);
    // AutoSave is ticked just above, before this loop greys it out. It therefore reads as on and
    // cannot be unticked. Each disabled control carries its reason as a tooltip.
    for (auto [control, reason] :
         {std::pair<QWidget*, const char*>{ui.EdtChrom, "The station's JPEG pictures have one quality for brightness "
                                                        "and colour: LumFactor sets it."},
          {ui.ChkAutoSave, "Every picture taken from the panel is saved at once to the file named above."},
          {ui.EdtInterval, "Pictures are taken one at a time with Capture Frame; there is no timed series."},
          {ui.EdtPass, "The station's pictures are ordinary JPEG or BMP files, without a password."}}) {
        control->setEnabled(false);
        control->setToolTip(QString::fromLatin1(reason));
    }
    second->addWidget(ui.frameOptions);
    // The Video Device frame doubles as the stream options frame, so showing or hiding
    // streamOptions shows or hides the whole device frame.
    ui.streamOptions = device;

    ui.LblStatus = Named(new QLabel(panel), "LblStatus");
    // Word wrap lets a long status message grow downward instead of widening the right column.
    ui.LblStatus->setWordWrap(true);
    second->addWidget(ui.LblStatus);
    // The stretch keeps the right column's frames and status at the top.
    second->addStretch();
    return ui;
}
