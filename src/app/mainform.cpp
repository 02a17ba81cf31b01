/*
 * Builds the station's main window. On the left is a frame of navigation buttons, the save-video
 * directory, barefoot timing and one status row per grid. On the right is a capture configuration
 * panel, hidden until asked for. Most navigation buttons hide this window and emit a request
 * signal, so a listener shows the next screen; the capture and recorded-video buttons first check
 * that the typed video directory exists. The window's state is pushed in through setters and read
 * back through getters. showVideoDirectory silences the edit, so only typing and
 * changeVideoDirectory reach the directory-changed handler.
 */
#include "app/mainform.h"

#include "app/skierlist.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "common/version.h"
#include "widgets/named.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The two status pictures, drawn rather than shipped as files.
QPixmap statusPixmap(bool ready)
{
    // The 24 by 24 size matches the fixed size of the grid image labels. The ready picture is a
    // yellow face with two eyes and a smile; the other is an orange triangle with an exclamation
    // mark.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (ready) {
        p.setBrush(QColor(250, 210, 40));
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(2, 2, 20, 20);
        p.setBrush(Qt::black);
        p.drawEllipse(8, 8, 2, 3);
        p.drawEllipse(14, 8, 2, 3);
        p.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree. Here the arc starts at 200 degrees and
        // sweeps 140 counterclockwise to 340, through 270 at the bottom, which draws the smile.
        p.drawArc(7, 9, 10, 8, 200 * 16, 140 * 16);
    } else {
        QPainterPath triangle;
        triangle.moveTo(12, 2);
        triangle.lineTo(22, 21);
        triangle.lineTo(2, 21);
        triangle.closeSubpath();
        p.setBrush(QColor(250, 170, 20));
        p.setPen(QPen(Qt::black, 1));
        p.drawPath(triangle);
        p.drawLine(12, 8, 12, 15);
        p.drawPoint(12, 18);
    }
    return pixmap;
}

} // namespace

MainForm::MainForm(OperatorDialogs& dialogs, StationFolders folders, QWidget* parent)
    : QMainWindow(parent)
    , m_dialogs(dialogs)
    , m_folders(std::move(folders))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Rampscope 2005"));

    auto* central = new QWidget(this);
    auto* halves = new QHBoxLayout(central);
    auto* outer = new QVBoxLayout;
    halves->addLayout(outer);
    auto* frame = new QGroupBox(QStringLiteral("Rampscope Controls and Configuration"), central);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_frame1 = frame;
    outer->addWidget(frame);
    auto* layout = new QGridLayout(frame);

    auto* setup = new QPushButton(QStringLiteral("Go to Setup"), frame);
    setup->setObjectName(QStringLiteral("cmdSetup"));
    auto* measure = new QPushButton(QStringLiteral("View Already Recorded Jump Pics"), frame);
    measure->setObjectName(QStringLiteral("ccmdGoToMeasure"));
    auto* frames = new QPushButton(QStringLiteral("View Already Recorded Jump Videos"), frame);
    frames->setObjectName(QStringLiteral("cmdGoTimer"));
    auto* capture = Named(new QPushButton(QStringLiteral("Proceed to Capture Video"), frame), "cmdGoCapture");
    auto* configure = Named(new QPushButton(QStringLiteral("Configure System"), frame), "cmdConfigure");
    m_cmdShowConfig = Named(new QPushButton(QStringLiteral("Show Video Configuration"), frame), "cmdShowConfig");
    auto* import = Named(new QPushButton(QStringLiteral("Import Skier Names File"), frame), "cmdImport");
    int row = 0;
    // The buttons are placed in this order, not the order they were created, and each spans all
    // three grid columns. The loop leaves row at 7, so the rows below follow on.
    for (QWidget* button : {static_cast<QWidget*>(setup), static_cast<QWidget*>(capture),
                            static_cast<QWidget*>(frames), static_cast<QWidget*>(measure),
                            static_cast<QWidget*>(configure), static_cast<QWidget*>(m_cmdShowConfig),
                            static_cast<QWidget*>(import)})
        layout->addWidget(button, row++, 0, 1, 3);
    connect(configure, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT configureRequested();
    });
    connect(m_cmdShowConfig, &QPushButton::clicked, this, &MainForm::toggleCapturePanel);
    connect(import, &QPushButton::clicked, this, &MainForm::importSkierNames);
    connect(setup, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT setupRequested();
    });
    connect(frames, &QPushButton::clicked, this, [this] {
        // A missing directory brings a warning and keeps this window up.
        if (!videoDirectoryExists())
            return;
        hide();
        Q_EMIT frameSelectionRequested();
    });
    connect(capture, &QPushButton::clicked, this, [this] {
        if (!videoDirectoryExists())
            return;
        // Here the signal goes out before the window hides, the reverse of the other buttons.
        Q_EMIT captureRequested();
        hide();
    });
    connect(measure, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT measureRequested();
    });

    auto* label2 = new QLabel(QStringLiteral("Save Video Files in this Directory"), frame);
    label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(label2, row++, 0, 1, 3);
    m_txtVideoDir = new QLineEdit(frame);
    m_txtVideoDir->setObjectName(QStringLiteral("txtVideoDir"));
    layout->addWidget(m_txtVideoDir, row++, 0, 1, 3);
    m_lblVideodir = new QLabel(frame);
    m_lblVideodir->setObjectName(QStringLiteral("lblVideodir"));
    layout->addWidget(m_lblVideodir, row++, 0, 1, 3);
    auto* change = new QPushButton(QStringLiteral("Change Video File Directory"), frame);
    change->setObjectName(QStringLiteral("btnChangeDirectory"));
    layout->addWidget(change, row++, 0, 1, 3);
    m_cb15 = new QCheckBox(QStringLiteral("Enable Barefoot Timing (15 sec)"), frame);
    m_cb15->setObjectName(QStringLiteral("cb15"));
    layout->addWidget(m_cb15, row++, 0, 1, 3);
    m_lblConfig = Named(new QLabel(QStringLiteral("Currently Configured for R"), frame), "lblConfig");
    layout->addWidget(m_lblConfig, row++, 0, 1, 3);
    // Bound to clicked rather than toggled, so only the operator's click emits
    // barefootTimingClicked; setBarefootTiming changes the box silently.
    connect(m_cb15, &QCheckBox::clicked, this, [this](bool on) { Q_EMIT barefootTimingClicked(on); });

    const QString gridCaptions[3] = {QStringLiteral("Grid 1"), QStringLiteral("Grid 2"), QStringLiteral("Grid3")};
    // Each grid gets a row of label, status picture and read-only description below the rows
    // above; setGridCount later hides the rows past the grid count.
    for (int i = 0; i < 3; ++i) {
        m_gridLabels[i] = new QLabel(gridCaptions[i], frame);
        m_gridLabels[i]->setObjectName(QStringLiteral("lblGrid%1").arg(i + 1));
        m_gridImages[i] = new QLabel(frame);
        m_gridImages[i]->setObjectName(QStringLiteral("ImageGrid%1").arg(i + 1));
        m_gridImages[i]->setFixedSize(24, 24);
        m_gridDescriptions[i] = new QLineEdit(frame);
        // Descriptions are numbered from 0, while labels and images are numbered from 1. Grid 1's
        // row, for example, is lblGrid1, ImageGrid1 and txtGridDescription_0.
        m_gridDescriptions[i]->setObjectName(QStringLiteral("txtGridDescription_%1").arg(i));
        m_gridDescriptions[i]->setReadOnly(true);
        layout->addWidget(m_gridLabels[i], row + i, 0);
        layout->addWidget(m_gridImages[i], row + i, 1);
        layout->addWidget(m_gridDescriptions[i], row + i, 2);
    }
    outer->addStretch();

    // The right half: the capture device panel, hidden until asked for.
    m_capturePanel = Named(new QGroupBox(QStringLiteral("Video Configuration"), central), "capturePanel");
    auto* panel = new QVBoxLayout(m_capturePanel);
    panel->addWidget(Named(new QLabel(QStringLiteral("Select Video Pause Time"), m_capturePanel), "Label12"));
    panel->addWidget(Named(new QListWidget(m_capturePanel), "List1"));
    halves->addWidget(m_capturePanel);
    // The panel and its Show button both start hidden. setCapturePanelAvailable or setCapturePanel
    // brings the button back.
    m_capturePanel->hide();
    m_cmdShowConfig->hide();
    setCentralWidget(central);

    auto* videoLog = menuBar()->addAction(QStringLiteral("&Video Log"));
    videoLog->setObjectName(QStringLiteral("mnuViewLog"));
    connect(videoLog, &QAction::triggered, this, &MainForm::videoLogRequested);
    auto* pictureLog = menuBar()->addAction(QStringLiteral("&Picture Log"));
    pictureLog->setObjectName(QStringLiteral("mnuPictureLog"));
    connect(pictureLog, &QAction::triggered, this, &MainForm::pictureLogRequested);
    auto* manual = menuBar()->addAction(QStringLiteral("View &Manual"));
    manual->setObjectName(QStringLiteral("munManual"));
    connect(manual, &QAction::triggered, this, [this] {
        hide();
        Q_EMIT manualRequested();
    });
    // The version lives here rather than in the caption, which stays the
    // station's own "Rampscope 2005".
    auto* about = menuBar()->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, [this] {
        m_dialogs.message(AboutText(), QStringLiteral("About Rampscope"), OperatorDialogs::Icon::Information);
    });
    auto* exit = menuBar()->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &MainForm::exitRequested);
    connect(change, &QPushButton::clicked, this, &MainForm::changeVideoDirectory);
    // An edit reaches the handler only once one has been set with setVideoDirectoryChanged.
    connect(m_txtVideoDir, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_videoDirectoryChanged)
            m_videoDirectoryChanged(text);
    });
    resize(520, 520);
}

MainForm::~MainForm() = default;

void MainForm::setVideoDirectoryChanged(std::function<void(const QString&)> handler)
{
    m_videoDirectoryChanged = std::move(handler);
}

void MainForm::showVideoDirectory(const QString& text)
{
    // The blocker keeps textChanged from firing for this update, so the directory-changed handler
    // is not called back; blocking ends with the scope.
    const QSignalBlocker blocker(m_txtVideoDir);
    m_txtVideoDir->setText(text);
    m_lblVideodir->setText(text);
}

void MainForm::setGridCount(int gridCount)
{
    for (int i = 0; i < 3; ++i) {
        // For a gridCount of 2, rows 1 and 2 show and row 3 hides. Zero or less hides all three;
        // anything above three shows all three.
        const bool shown = i < gridCount;
        m_gridLabels[i]->setVisible(shown);
        m_gridImages[i]->setVisible(shown);
        m_gridDescriptions[i]->setVisible(shown);
    }
}

void MainForm::setMainGridPicture(int grid, bool ready)
{
    // Grids are numbered 1 to 3; any other number is ignored.
    if (grid < 1 || grid > 3)
        return;
    QLabel* image = m_gridImages[grid - 1];
    image->setPixmap(statusPixmap(ready));
    // The picture's name is kept as a property so gridPictureName can report which picture is
    // shown. A grid never set reports an empty string.
    image->setProperty("pictureName", QString::fromLatin1(ready ? smileyPicture : cautionPicture));
}

void MainForm::setMainGridDescription(int grid, const QString& text)
{
    if (grid >= 1 && grid <= 3)
        m_gridDescriptions[grid - 1]->setText(text);
}

void MainForm::setBarefootTiming(bool on)
{
    m_cb15->setChecked(on);
}

bool MainForm::barefootTiming() const
{
    return m_cb15->isChecked();
}

bool MainForm::videoDirectoryExists()
{
    // The directory as the station uses it: one separator typed at its end
    // is no part of its name.
    if (PathExistsByKind(StripOneTrailingSeparator(m_txtVideoDir->text()), 1))
        return true;
    // On a missing folder the operator is warned, and the calling button gives up its navigation.
    m_dialogs.message(QStringLiteral("The Log File Folder you specified does not exist. ")
                          + QStringLiteral("Please change it to a Folder that does exist."),
                      QStringLiteral("Path Error"), OperatorDialogs::Icon::Warning);
    return false;
}

QString MainForm::gridPictureName(int grid) const
{
    if (grid < 1 || grid > 3)
        return {};
    return m_gridImages[grid - 1]->property("pictureName").toString();
}

void MainForm::changeVideoDirectory()
{
    const QString title = QStringLiteral("Input Save Video Files Path");
    // The question repeats until the operator cancels, enters nothing, or names an existing
    // folder; each missing folder brings a warning first.
    for (;;) {
        const auto answer = m_dialogs.input(QStringLiteral("Please put in the path of the Save Video Directory here."),
                                            title);
        if (!answer || answer->isEmpty())
            return;
        if (PathExistsByKind(StripOneTrailingSeparator(*answer), 1)) {
            // The text is stored as typed, trailing separator and all. Because the edit is not
            // blocked here, textChanged does reach the directory-changed handler.
            m_txtVideoDir->setText(*answer);
            m_lblVideodir->setText(m_txtVideoDir->text());
            return;
        }
        m_dialogs.message(QStringLiteral("The folder you entered does not exist"),
                          QStringLiteral("Jump Measurement Alert"), OperatorDialogs::Icon::Warning);
    }
}

void MainForm::setConfiguredFor(const QString& text)
{
    m_lblConfig->setText(text);
}

QString MainForm::configuredFor() const
{
    return m_lblConfig->text();
}

void MainForm::setCapturePanelAvailable(bool available)
{
    m_cmdShowConfig->setVisible(available);
}

void MainForm::setCapturePanel(QWidget* panel)
{
    // Each call appends the widget to the panel's layout, below Label12 and List1.
    m_capturePanel->layout()->addWidget(panel);
    setCapturePanelAvailable(true);
}

void MainForm::toggleCapturePanel()
{
    // The button's own caption holds the toggle state: while it reads Show, a click shows the
    // panel and the caption flips to Hide.
    const bool show = m_cmdShowConfig->text() == QLatin1String("Show Video Configuration");
    m_capturePanel->setVisible(show);
    if (!show) {
        // These two stay hidden after a later Show, because showing the panel does not show
        // children hidden one by one. From then on only what setCapturePanel added appears.
        findChild<QWidget*>(QStringLiteral("List1"))->hide();
        findChild<QWidget*>(QStringLiteral("Label12"))->hide();
    }
    m_cmdShowConfig->setText(show ? QStringLiteral("Hide Video Configuration")
                                  : QStringLiteral("Show Video Configuration"));
}

void MainForm::importSkierNames()
{
    const QString chosen = m_dialogs.openFile(
        m_folders.dataDirectory,
        QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Rich Text Files (*.rtf)|*.rtf|"), 1);
    if (chosen.isEmpty())
        return;
    // ImportSkierList yields either the imported list or an error. Only a success emits
    // skierListImported, which carries the list.
    const auto imported = ImportSkierList(chosen, m_folders.dataFile(SkierListFileName()));
    if (!imported) {
        m_dialogs.message(QStringLiteral("Skier names not imported, the skier list is unchanged. ")
                              + imported.error().describe(QStringLiteral("Cannot use")),
                          {}, OperatorDialogs::Icon::Warning);
        return;
    }
    Q_EMIT skierListImported(*imported);
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // The window closes and then exitRequested goes out, the same signal as the Exit menu.
    QMainWindow::closeEvent(event);
    Q_EMIT exitRequested();
}

void MainForm::paintEvent(QPaintEvent* event)
{
    // Emitted before the base drawing on each repaint, so a listener hears of every paint of this
    // window.
    Q_EMIT painted();
    QMainWindow::paintEvent(event);
}

QString MainForm::videoDirectoryText() const
{
    return m_txtVideoDir->text();
}
