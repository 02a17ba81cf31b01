#include "app/frmmanual.h"

#include "common/stationfolders.h"
#include "common/version.h"
#include "widgets/named.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFormat>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Room kept beside a fitted picture, so that rounding never brings back a
// sideways scroll bar.
constexpr int pictureSlackPixels = 4;

} // namespace

frmManual::frmManual(const QString& manualPath, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmManual"));
    setWindowTitle(QStringLiteral("Rampscope 2005 Manual"));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    auto* title = Named(new QLabel(QStringLiteral("Rampscope 2005 Manual"), central), "Label1");
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    layout->addWidget(title);
    m_viewer = Named(new QTextBrowser(central), "RichTextBox1");
    // Links are followed here: chapters, pictures, and pages outside.
    m_viewer->setOpenLinks(false);
    m_viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Always there, so fitting the pictures never changes the width it
    // fits them to.
    m_viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_viewer->viewport()->installEventFilter(this);
    connect(m_viewer, &QTextBrowser::anchorClicked, this, &frmManual::followLink);
    layout->addWidget(m_viewer, 1);
    auto* bottom = new QHBoxLayout;
    // Which program the manual belongs to.
    bottom->addWidget(Named(new QLabel(VersionLine(QStringLiteral("Rampscope")), central), "lblVersion"));
    bottom->addStretch();
    auto* doneButton = Named(new QPushButton(QStringLiteral("Done"), central), "cmdDone");
    bottom->addWidget(doneButton);
    layout->addLayout(bottom);
    connect(doneButton, &QPushButton::clicked, this, &frmManual::done);
    resize(900, 680);

    if (!manualPath.isEmpty() && QFileInfo(manualPath).isFile()) {
        // Pictures are named relative to the manual's own folder.
        m_manualFolder = QFileInfo(manualPath).absolutePath();
        m_viewer->setSearchPaths({m_manualFolder});
        m_viewer->setSource(QUrl::fromLocalFile(manualPath), QTextDocument::MarkdownResource);
        prepareDocument();
    } else {
        m_viewer->setMarkdown(QStringLiteral("**The manual %1 was not found with this installation of "
                                             "Rampscope.**\n\nReinstall the program to get it back.")
                                  .arg(ManualFileName()));
    }
}

QString frmManual::headingAnchor(const QString& heading)
{
    QString anchor;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor += c;
        else if (c == QLatin1Char(' '))
            anchor += QLatin1Char('-');
    }
    return anchor;
}

namespace {

// A picture of the manual by where it stands in the text.
struct PlacedPicture {
    int position;
    int length;
    QTextImageFormat format;
};

std::vector<PlacedPicture> picturesOf(const QTextDocument& document)
{
    std::vector<PlacedPicture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    return pictures;
}

void setPictureFormat(QTextDocument* document, const PlacedPicture& picture)
{
    QTextCursor cursor(document);
    cursor.setPosition(picture.position);
    cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(picture.format);
}

} // namespace

void frmManual::prepareDocument()
{
    QTextDocument* document = m_viewer->document();
    document->setUndoRedoEnabled(false);
    std::vector<QTextBlock> headings;
    std::vector<QTextBlock> examples;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            headings.push_back(block);
        if (block.blockFormat().nonBreakableLines())
            examples.push_back(block);
    }

    // Example lines wrap rather than widen the page.
    for (const QTextBlock& block : examples) {
        QTextBlockFormat format;
        format.setNonBreakableLines(false);
        QTextCursor(block).mergeBlockFormat(format);
    }

    // A second heading of the same words is "-1", a third "-2", as Markdown
    // viewers name them.
    QHash<QString, int> anchorsUsed;
    for (const QTextBlock& block : headings) {
        QString anchor = headingAnchor(block.text());
        const int seen = anchorsUsed.value(anchor, 0);
        anchorsUsed[anchor] = seen + 1;
        if (seen > 0)
            anchor += QLatin1Char('-') + QString::number(seen);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({anchor});
        cursor.mergeCharFormat(format);
    }

    // Every picture is a link to itself: a click shows it full size.
    for (PlacedPicture& picture : picturesOf(*document)) {
        const QString name = picture.format.name();
        if (!m_pictureSizes.contains(name))
            m_pictureSizes.insert(name, QImageReader(QDir(m_manualFolder).filePath(name)).size());
        picture.format.setAnchor(true);
        picture.format.setAnchorHref(name);
        picture.format.setToolTip(QStringLiteral("Click for the picture at full size"));
        setPictureFormat(document, picture);
    }
    // Fitted once the viewer is shown and has its width (eventFilter).
}

void frmManual::fitPictures()
{
    QTextDocument* document = m_viewer->document();
    const int room = m_viewer->viewport()->width() - 2 * static_cast<int>(document->documentMargin())
        - pictureSlackPixels;
    if (room == m_fittedWidth || m_pictureSizes.isEmpty())
        return;
    m_fittedWidth = room;

    for (PlacedPicture& picture : picturesOf(*document)) {
        const QSize natural = m_pictureSizes.value(picture.format.name());
        if (natural.isEmpty())
            continue;
        // Never enlarged; narrowed to the room, keeping the proportions.
        const int width = std::clamp(room, 1, natural.width());
        picture.format.setWidth(width);
        picture.format.setHeight(static_cast<double>(natural.height()) * width / natural.width());
        setPictureFormat(document, picture);
    }
    // The whole page laid out again, at once. Laid out only from each changed
    // picture on, and bit by bit, the text beside the pictures was drawn
    // nowhere (a chapter's heading left blank above its picture), and a
    // sideways scroll bar lingered from the old width.
    document->markContentsDirty(0, document->characterCount());
    document->size();
}

bool frmManual::eventFilter(QObject* watched, QEvent* event)
{
    // Once the viewer has taken its new width: fitted before, the pictures
    // would be laid out for the old one.
    if (watched == m_viewer->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &frmManual::fitPictures, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

void frmManual::followLink(const QUrl& clicked)
{
    // The viewer hands links over resolved against the manual's own place.
    const QUrl manual = m_viewer->source().adjusted(QUrl::RemoveFragment);
    const QUrl link = manual.resolved(clicked);
    if (link.adjusted(QUrl::RemoveFragment) == manual) {
        if (link.hasFragment())
            m_viewer->scrollToAnchor(link.fragment());
        return;
    }
    if (link.isLocalFile()) {
        const QString picture = QDir(m_manualFolder).relativeFilePath(link.toLocalFile());
        if (m_pictureSizes.contains(picture))
            showPicture(link.toLocalFile());
        return;
    }
    // A page outside the manual opens where the desktop opens pages.
    if (link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("http"))
        QDesktopServices::openUrl(link);
}

void frmManual::showPicture(const QString& path)
{
    if (!m_pictureWindow) {
        // A window of its own with a way back: Close, or Esc as on any
        // dialog (a window manager may give it no close button at all).
        m_pictureWindow = Named(new QDialog(this), "manualPictureWindow");
        auto* layout = new QVBoxLayout(m_pictureWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pictureArea = Named(new QScrollArea(m_pictureWindow), "manualPicture");
        m_pictureArea->setAlignment(Qt::AlignCenter);
        m_picture = new QLabel(m_pictureArea);
        m_pictureArea->setWidget(m_picture);
        layout->addWidget(m_pictureArea, 1);
        auto* bottom = new QHBoxLayout;
        bottom->setContentsMargins(6, 0, 6, 6);
        bottom->addStretch();
        auto* close = Named(new QPushButton(QStringLiteral("Close"), m_pictureWindow), "cmdClosePicture");
        bottom->addWidget(close);
        layout->addLayout(bottom);
        connect(close, &QPushButton::clicked, m_pictureWindow, &QWidget::close);
    }
    const QPixmap pixmap(path);
    m_picture->setPixmap(pixmap);
    m_picture->resize(pixmap.size());
    m_pictureWindow->setWindowTitle(QStringLiteral("Rampscope 2005 Manual - ") + QFileInfo(path).fileName());
    // The picture's own size where the screen has room, else the screen.
    const int frame = 2 * m_pictureArea->frameWidth();
    QSize size = pixmap.size() + QSize(frame, frame)
        + QSize(0, m_pictureWindow->layout()->itemAt(1)->sizeHint().height());
    if (const QScreen* display = screen())
        size = size.boundedTo(display->availableGeometry().size());
    m_pictureWindow->resize(size);
    m_pictureWindow->show();
    m_pictureWindow->raise();
    m_pictureWindow->activateWindow();
}

void frmManual::done()
{
    hide();
    Q_EMIT mainScreenRequested();
}

void frmManual::closeEvent(QCloseEvent* event)
{
    event->ignore();
    done();
}
