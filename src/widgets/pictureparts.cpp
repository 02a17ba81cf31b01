/*
 * Builds a screen's picture area: the canvas in a grid with two pan scroll bars, a row of zoom
 * buttons, a status line and a magnifier, handed back together in a PictureArea. The scroll bars
 * and the canvas's pan are tied both ways through viewChanged and valueChanged, and the buttons
 * and window-wide keys call the canvas's zoom. The status line shows pointer pixel and zoom; a
 * screen calls ConnectPictureStatus again to put in its own grid readout. The remaining helpers
 * make controls that lie over the picture and place them by fixed arithmetic inside a band of the
 * screen.
 */
#include "widgets/pictureparts.h"

#include "widgets/magnifier.h"
#include "widgets/picturecanvas.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>

#include <cmath>

namespace {

QToolButton* zoomButton(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(caption);
    button->setToolTip(tip);
    // A width of 36 keeps the one-character buttons from shrinking to their text.
    button->setMinimumWidth(36);
    // Like the arrows: the arrow keys stay with the mark.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Window-wide keys: a box being typed in claims its printable keys first,
// so a minus typed into a survey box stays a minus.
void zoomKeys(QWidget* area, std::initializer_list<int> keys, const std::function<void()>& zoom)
{
    for (const int key : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), area);
        // Window-wide, so the keys zoom wherever the focus is in the window, not only on the
        // picture area.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, area, zoom);
    }
}

// The scroll bars follow the canvas's pan; moving them pans the canvas.
void followPan(const PictureArea& parts)
{
    // Bar range, page and value are read from the viewport on each call, so whatever changes scale
    // or pan brings the bars along.
    const auto sync = [canvas = parts.canvas, panX = parts.panX, panY = parts.panY] {
        const PictureViewport& view = canvas->viewport();
        const QSize range = view.panRange();
        const QSize page = view.viewSize();
        for (auto [bar, max, step, value] : {std::tuple{panX, range.width(), page.width(), view.offset().x()},
                                             std::tuple{panY, range.height(), page.height(), view.offset().y()}}) {
            // Without the blocker, a new range or value set here would call setPan back from
            // valueChanged.
            const QSignalBlocker blocker(bar);
            bar->setRange(0, max);
            bar->setPageStep(step);
            // A tenth of a twentieth: an 800-pixel page moves 40 pixels for an arrow click, and
            // never less than 1.
            bar->setSingleStep(std::max(1, step / 20));
            bar->setValue(value);
            // Shown only while there is somewhere to pan: a fitted frame
            // gets the room.
            bar->setVisible(max > 0);
        }
    };
    QObject::connect(parts.canvas, &PictureCanvas::viewChanged, parts.area, sync);
    // Each bar moves its own axis and keeps the other one where the canvas has it.
    QObject::connect(parts.panX, &QScrollBar::valueChanged, parts.area, [canvas = parts.canvas](int x) {
        canvas->setPan({x, canvas->viewport().offset().y()});
    });
    QObject::connect(parts.panY, &QScrollBar::valueChanged, parts.area, [canvas = parts.canvas](int y) {
        canvas->setPan({canvas->viewport().offset().x(), y});
    });
    // The bars start right before any viewChanged has come.
    sync();
}

// Calls its function on each resize of the widget it watches; being the widget's child, it is
// deleted with it.
class ResizeWatch final : public QObject {
public:
    ResizeWatch(QWidget* widget, std::function<void()> placed)
        : QObject(widget)
        , m_placed(std::move(placed))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The resize event arrives with the widget's new size already set, so the function can
        // place by it.
        if (event->type() == QEvent::Resize)
            m_placed();
        // The event still goes on to the widget itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_placed;
};

} // namespace

PictureArea BuildPictureArea(QWidget* parent, QColor background)
{
    PictureArea parts;
    parts.area = Named(new QWidget(parent), "pictureArea");
    // Without automatic fill, the palette's background colour is never painted.
    parts.area->setAutoFillBackground(true);
    QPalette palette = parts.area->palette();
    palette.setColor(QPalette::Window, background);
    parts.area->setPalette(palette);

    auto* grid = new QGridLayout(parts.area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    parts.canvas = Named(new PictureCanvas(parts.area), "picture");
    parts.panX = Named(new QScrollBar(Qt::Horizontal, parts.area), "pictureScrollX");
    parts.panY = Named(new QScrollBar(Qt::Vertical, parts.area), "pictureScrollY");
    // Like the zoom buttons, the bars never take the arrow keys.
    for (QScrollBar* bar : {parts.panX, parts.panY})
        bar->setFocusPolicy(Qt::NoFocus);
    // Canvas top left, vertical bar on its right, horizontal bar beneath; the zoom band and the
    // status line take rows 2 and 3 across both columns.
    grid->addWidget(parts.canvas, 0, 0);
    grid->addWidget(parts.panY, 0, 1);
    grid->addWidget(parts.panX, 1, 0);

    parts.band = Named(new QWidget(parts.area), "pictureBand");
    auto* zoomRow = new QHBoxLayout(parts.band);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    // Stretch on both sides keeps the buttons centred under the picture.
    zoomRow->addStretch(1);
    parts.zoomOut = zoomButton(parts.band, "zoomOut", QStringLiteral("-"), QStringLiteral("Zoom out (-)"));
    parts.zoomIn = zoomButton(parts.band, "zoomIn", QStringLiteral("+"), QStringLiteral("Zoom in (+)"));
    parts.zoomFit = zoomButton(parts.band, "zoomFit", QStringLiteral("Fit"), QStringLiteral("Whole frame"));
    parts.zoomOneToOne
        = zoomButton(parts.band, "zoomOneToOne", QStringLiteral("1:1"), QStringLiteral("One screen pixel a pixel"));
    for (QToolButton* button : {parts.zoomOut, parts.zoomIn, parts.zoomFit, parts.zoomOneToOne})
        zoomRow->addWidget(button, 0, Qt::AlignTop);
    zoomRow->addStretch(1);
    grid->addWidget(parts.band, 2, 0, 1, 2);

    parts.status = Named(new QLabel(parts.area), "pictureStatus");
    parts.status->setContentsMargins(6, 2, 6, 2);
    // A long readout is cut, never a reason for a wider window.
    parts.status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette statusPalette = parts.status->palette();
    // White text on the area's own background colour.
    statusPalette.setColor(QPalette::WindowText, Qt::white);
    parts.status->setPalette(statusPalette);
    grid->addWidget(parts.status, 3, 0, 1, 2);
    // All spare room goes to the canvas's row and column, so bars, band and status keep their
    // natural size.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);

    // A child of the canvas, and so deleted with it.
    parts.magnifier = new Magnifier(*parts.canvas);

    PictureCanvas* canvas = parts.canvas;
    QObject::connect(parts.zoomIn, &QToolButton::clicked, canvas, [canvas] { canvas->zoomIn(); });
    QObject::connect(parts.zoomOut, &QToolButton::clicked, canvas, [canvas] { canvas->zoomOut(); });
    QObject::connect(parts.zoomFit, &QToolButton::clicked, canvas, &PictureCanvas::fit);
    QObject::connect(parts.zoomOneToOne, &QToolButton::clicked, canvas, &PictureCanvas::zoomOneToOne);
    // Plus and Equal both zoom in, so the key works with or without shift on layouts where +
    // shares its key with =.
    zoomKeys(parts.area, {Qt::Key_Plus, Qt::Key_Equal}, [canvas] { canvas->zoomIn(); });
    zoomKeys(parts.area, {Qt::Key_Minus}, [canvas] { canvas->zoomOut(); });
    followPan(parts);
    // An empty readout gives the plain status until a screen puts in its own.
    ConnectPictureStatus(parts, {});
    return parts;
}

// Disconnecting with a null slot removes every earlier connection of those signals to the status
// line, lambdas included, before the new ones are made.
void ConnectPictureStatus(const PictureArea& parts, GridReadout gridReadout)
{
    // One connection at a time: a screen's grid readout replaces the plain one.
    QObject::disconnect(parts.canvas, &PictureCanvas::moved, parts.status, nullptr);
    QObject::disconnect(parts.canvas, &PictureCanvas::viewChanged, parts.status, nullptr);
    QObject::disconnect(parts.canvas, &PictureCanvas::pictureReplaced, parts.status, nullptr);
    struct Pointer {
        std::optional<QPointF> twips;
    };
    // The last pointer point is shared by the three connected lambdas; the shared pointer keeps it
    // alive as long as any of them stays connected.
    auto pointer = std::make_shared<Pointer>();
    const auto show = [canvas = parts.canvas, status = parts.status, pointer, gridReadout] {
        // The readout is asked only with a pointer point, and may itself return nothing, leaving
        // the grid part out.
        const std::optional<QString> gridPart
            = pointer->twips && gridReadout ? gridReadout(*pointer->twips) : std::nullopt;
        status->setText(PictureStatusText(pointer->twips, gridPart, canvas->viewport().scale()));
    };
    QObject::connect(parts.canvas, &PictureCanvas::moved, parts.status, [pointer, show](QPointF twips) {
        pointer->twips = twips;
        show();
    });
    // A zoom or pan change updates the zoom figure and keeps the last pointer point.
    QObject::connect(parts.canvas, &PictureCanvas::viewChanged, parts.status, show);
    // The pointer's last point was on the picture before: until it moves
    // again, the status says nothing of it.
    QObject::connect(parts.canvas, &PictureCanvas::pictureReplaced, parts.status, [pointer, show] {
        pointer->twips.reset();
        show();
    });
    // Filled at once, so the status shows the zoom before the pointer has moved.
    show();
}

QString PictureStatusText(std::optional<QPointF> pointerTwips, const std::optional<QString>& gridPart, double scale)
{
    QStringList parts;
    if (pointerTwips) {
        // The pixel the point lies on: the one whose middle is nearest.
        const QPoint pixel = PictureCanvas::toPixels(*pointerTwips);
        parts << QStringLiteral("Pixel %1, %2").arg(pixel.x()).arg(pixel.y());
        if (gridPart)
            parts << *gridPart;
    }
    // Rounded to a whole percent: a scale of 0.333 reads "Zoom 33%".
    parts << QStringLiteral("Zoom %1%").arg(std::lround(scale * 100));
    // For example "Pixel 12, 40   Zoom 200%", or just the zoom while no pointer point is known.
    return parts.join(QStringLiteral("   "));
}

void OnResize(QWidget* widget, std::function<void()> placed)
{
    // The watcher is owned by the widget; nothing is returned, so it lasts until the widget is
    // deleted.
    new ResizeWatch(widget, std::move(placed));
}

QLabel* OnPictureLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = Named(new QLabel(caption, parent), name);
    // Clicks pass through the label to the canvas, so a mark can be set on the picture beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* DragHandleLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = Named(new QLabel(caption, parent), name);
    // White on a filled black box, so the caption reads on any picture.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setContentsMargins(4, 2, 4, 2);
    label->setCursor(Qt::SizeAllCursor);
    // Sized to its caption now, so its width and height are known before it is placed.
    label->adjustSize();
    return label;
}

QToolButton* MicroAdjustButton(QWidget* parent, const char* name, Qt::ArrowType arrow)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setArrowType(arrow);
    // Fixed at 28 x 28: PlaceMicroAdjust takes the up arrow's width as the size of each cell of
    // the cross.
    button->setFixedSize(28, 28);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QScrollBar* MarkerSizeBar(QWidget* parent, const char* name, int width)
{
    auto* bar = Named(new QScrollBar(Qt::Horizontal, parent), name);
    // Seven values, 15 to 105 in steps of 15, starting at 90.
    bar->setRange(15, 105);
    bar->setSingleStep(15);
    bar->setPageStep(15);
    bar->setValue(90);
    // Sized by hand, since PlaceMarkerSizeBar places it without a layout.
    bar->resize(width, 18);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

int MicroAdjustBandHeight(const QLabel* adjustLabel, const QToolButton* adjustArrow, int margin)
{
    // The label over three rows of arrows, with the margin below and above: label 20, arrows 28
    // and margin 6 give 20 + 84 + 12 = 116.
    return adjustLabel->height() + 3 * adjustArrow->height() + 2 * margin;
}

void PlaceMicroAdjust(QLabel* label, QToolButton* up, QToolButton* down, QToolButton* left, QToolButton* right,
                      QRect band, int margin)
{
    const int step = up->width();
    // The cross's bottom row ends one margin above the band's bottom edge. With the band's bottom
    // at 499, margin 6, step 28 and label height 20, the label's top is 500 - 6 - 84 - 20 = 390.
    const int top = band.bottom() + 1 - margin - 3 * step - label->height();
    label->move(band.left() + margin, top);
    // The three-cell cross is centred under the label; the arrows sit on a 3 x 3 grid, leaving its
    // corners empty.
    const int crossLeft = label->x() + (label->width() - 3 * step) / 2;
    const int crossTop = top + label->height();
    up->move(crossLeft + step, crossTop);
    left->move(crossLeft, crossTop + step);
    right->move(crossLeft + 2 * step, crossTop + step);
    down->move(crossLeft + step, crossTop + 2 * step);
}

void PlaceMarkerSizeBar(QLabel* label, QScrollBar* bar, QRect band, int margin)
{
    // The band's bottom-right corner, one margin in, with the bar directly under its label;
    // right() + 1 is the band's outer edge, since a QRect's right is inclusive.
    label->move(band.right() + 1 - label->width() - margin,
                band.bottom() + 1 - margin - bar->height() - label->height());
    bar->move(label->x(), label->y() + label->height());
}
