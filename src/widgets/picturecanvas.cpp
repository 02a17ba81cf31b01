/*
 * Shows a frame through a PictureViewport that holds the scale, pan and view size, and reports
 * pointer positions as twips of the full frame through the pressed, moved and released signals.
 * Each zoom or pan call ends in viewUpdated, which moves the labels placed on the picture,
 * repaints and emits viewChanged. The owner's overlay is drawn over the picture in twips, both on
 * screen and in composedImage. Below 1:1 the picture is painted from a cached shrunk copy, fast
 * first and smoothed once the screen is idle. At 1:1 and above, only the exposed picture pixels
 * are drawn, unsmoothed.
 */
#include "widgets/picturecanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Without a picture the canvas stands for a frame of the smallest size.
const QSize emptyFrame(640, 480);

// One notch of an ordinary mouse wheel.
constexpr int wheelNotch = 120;

} // namespace

PictureCanvas::PictureCanvas(QWidget* parent)
    : QWidget(parent)
{
    // Tracking is on so moved is emitted, and the magnifier follows the pointer, without a button
    // held.
    setMouseTracking(true);
    // paintEvent fills each exposed rectangle with black before anything else, so Qt need not
    // clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(emptyFrame);
    // The viewport needs a view size before the first resize event arrives.
    m_viewport.setViewSize(size());
}

void PictureCanvas::setPicture(const QImage& picture)
{
    m_picture = picture;
    // The shrunk copy belongs to the old picture; with it null, the next paint below 1:1 builds a
    // new one.
    m_shrunk = QImage();
    m_shrunkScale = 0.0;
    const QSize before = m_viewport.pictureSize();
    const double scaleBefore = m_viewport.scale();
    m_viewport.setPictureSize(m_picture.isNull() ? emptyFrame : m_picture.size());
    // A frame of the same size keeps scale and pan, so the labels stay where they are and a
    // repaint is enough.
    if (before != m_viewport.pictureSize() || scaleBefore != m_viewport.scale())
        viewUpdated();
    else
        update();
    // Emitted even when the size is unchanged, since any readout taken from the old frame no
    // longer holds.
    Q_EMIT pictureReplaced();
}

void PictureCanvas::setOverlay(std::function<void(QPainter&)> overlay)
{
    m_overlay = std::move(overlay);
    update();
}

void PictureCanvas::placeOnPicture(QWidget* label, QPointF topLeftTwips, std::optional<QPointF> belongsToTwips)
{
    // Placing a label that is already placed updates its entry rather than adding a second one.
    auto found = std::find_if(m_labels.begin(), m_labels.end(),
                              [label](const PlacedLabel& placed) { return placed.label == label; });
    if (found == m_labels.end())
        found = m_labels.insert(m_labels.end(), PlacedLabel{label, {}, {}});
    found->topLeftTwips = topLeftTwips;
    // Without a point it belongs to, both points are equal, the pixel offset below is zero, and
    // the corner simply follows zoom and pan.
    found->belongsToTwips = belongsToTwips.value_or(topLeftTwips);
    label->move(labelPosition(*found));
}

QPoint PictureCanvas::labelPosition(const PlacedLabel& placed) const
{
    // The distance from the anchor is kept in 1:1 screen pixels: a label 300 twips above its buoy
    // stays 20 pixels above it at any zoom.
    const QPointF besidePixels = (placed.topLeftTwips - placed.belongsToTwips) / twipsPerPixel;
    return (m_viewport.toView(placed.belongsToTwips) + besidePixels).toPoint();
}

QImage PictureCanvas::composedImage() const
{
    return composedImage(QRect(QPoint(), m_picture.isNull() ? emptyFrame : m_picture.size()));
}

QImage PictureCanvas::composedImage(const QRect& pixels) const
{
    QImage image(pixels.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // The part's own corner becomes the origin: for a part at (100, 50), picture pixel (100, 50)
    // lands on the image's pixel (0, 0).
    painter.translate(-pixels.topLeft());
    // Overlay and labels reaching outside the frame are cut off, so what lies outside the frame
    // stays black.
    painter.setClipRect(QRect(QPoint(), m_picture.isNull() ? emptyFrame : m_picture.size()));
    if (!m_picture.isNull())
        painter.drawImage(QPoint(0, 0), m_picture);
    if (m_overlay) {
        painter.save();
        // Combined with the translation above, so the overlay draws its twips on the same picture
        // pixels as on screen.
        painter.setTransform(PicturePoint::twipsToPixels(), true);
        m_overlay(painter);
        painter.restore();
    }
    // The labels as they lie on the frame at 1:1; their own background is
    // not part of the picture.
    for (const PlacedLabel& placed : m_labels) {
        // Labels destroyed since the last placeLabels still have an entry here, with a null
        // pointer, and are skipped.
        if (placed.label && !placed.label->isHidden())
            placed.label->render(&painter, toPixels(placed.topLeftTwips), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

void PictureCanvas::fit()
{
    m_viewport.fit();
    viewUpdated();
}

void PictureCanvas::zoomOneToOne()
{
    m_viewport.zoomTo(1.0, QRectF(rect()).center());
    viewUpdated();
}

void PictureCanvas::zoomTo(double scale, QPointF picturePoint)
{
    m_viewport.zoomTo(scale, QRectF(rect()).center(), picturePoint);
    viewUpdated();
}

void PictureCanvas::zoomIn(std::optional<QPointF> anchor)
{
    m_viewport.zoomIn(anchor.value_or(QRectF(rect()).center()));
    viewUpdated();
}

void PictureCanvas::zoomOut(std::optional<QPointF> anchor)
{
    m_viewport.zoomOut(anchor.value_or(QRectF(rect()).center()));
    viewUpdated();
}

void PictureCanvas::setPan(QPoint offset)
{
    // An unchanged pan costs no label moves, no repaint and no viewChanged.
    if (offset == m_viewport.offset())
        return;
    m_viewport.setOffset(offset);
    viewUpdated();
}

QPoint PictureCanvas::toPixels(QPointF twips)
{
    const QPointF at = PicturePoint::fromTwips(twips).pixels();
    // std::floor rather than a plain cast, so a point left of or above the frame gives a negative
    // pixel instead of being rounded towards 0.
    return {static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
}

QPointF PictureCanvas::toTwips(QPoint pixel)
{
    // Half a pixel moves from the pixel's corner to its middle, so pixel i comes back as i x 15
    // twips.
    return PicturePoint::fromPixels(QPointF(pixel) + QPointF(0.5, 0.5)).twips();
}

void PictureCanvas::viewUpdated()
{
    // Labels are moved before the repaint, and viewChanged comes last, so its listeners read the
    // new viewport.
    placeLabels();
    update();
    Q_EMIT viewChanged();
}

void PictureCanvas::placeLabels()
{
    // A label that has been destroyed is dropped first, so no move reaches a deleted widget.
    std::erase_if(m_labels, [](const PlacedLabel& placed) { return placed.label.isNull(); });
    for (const PlacedLabel& placed : m_labels)
        placed.label->move(labelPosition(placed));
}

const QImage& PictureCanvas::shrunkPicture()
{
    const double scale = m_viewport.scale();
    if (m_shrunk.isNull() || m_shrunkScale != scale) {
        // A new scale is shown at once with the fast shrink; the smooth one
        // (tens of milliseconds for a 4K frame) follows when the screen is
        // idle, so a zoom step never stalls the pointer.
        m_shrunk = m_picture.scaled(shrunkSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_shrunkScale = scale;
        m_shrunkSmooth = false;
        // The timer captures the scale it was set for; if another scale has come since, the smooth
        // copy is done already, or the picture was cleared, it does nothing.
        QTimer::singleShot(0, this, [this, scale] {
            if (m_shrunkSmooth || m_shrunkScale != scale || m_picture.isNull())
                return;
            m_shrunk = m_picture.scaled(shrunkSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_shrunkSmooth = true;
            update();
        });
    }
    return m_shrunk;
}

QSize PictureCanvas::shrunkSize() const
{
    const double scale = m_viewport.scale();
    // At least 1 x 1: a 3840-pixel frame at scale 0.0001 rounds to 0 wide and is given 1.
    return {std::max(1, static_cast<int>(std::lround(m_picture.width() * scale))),
            std::max(1, static_cast<int>(std::lround(m_picture.height() * scale)))};
}

void PictureCanvas::paintPicture(QPainter& painter, const QRect& exposed)
{
    if (m_picture.isNull())
        return;
    const double scale = m_viewport.scale();
    const QPoint offset = m_viewport.offset();
    if (scale < 1.0) {
        // The whole shrunk copy is drawn at minus the pan; the painter keeps only the exposed
        // part.
        painter.drawImage(-offset, shrunkPicture());
        return;
    }
    // Only the picture pixels the exposed part shows, each a block of
    // scale x scale screen pixels, never smoothed: the operator clicks on
    // the pixels as they are.
    const QRectF wanted = QRectF(exposed.translated(offset)).adjusted(0, 0, 1, 1);
    const int left = std::max(0, static_cast<int>(std::floor(wanted.left() / scale)));
    const int top = std::max(0, static_cast<int>(std::floor(wanted.top() / scale)));
    const int right = std::min(m_picture.width(), static_cast<int>(std::ceil(wanted.right() / scale)));
    const int bottom = std::min(m_picture.height(), static_cast<int>(std::ceil(wanted.bottom() / scale)));
    // The exposed part lies wholly beyond the frame.
    if (right <= left || bottom <= top)
        return;
    const QRect source(left, top, right - left, bottom - top);
    const QRectF target(left * scale - offset.x(), top * scale - offset.y(), source.width() * scale,
                        source.height() * scale);
    painter.drawImage(target, m_picture, source);
}

void PictureCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Outside the frame the view is black; with opaque painting nothing else clears it.
    painter.fillRect(event->rect(), Qt::black);
    paintPicture(painter, event->rect());
    if (m_overlay) {
        painter.save();
        painter.setTransform(m_viewport.twipsToView(), true);
        m_overlay(painter);
        painter.restore();
    }
}

void PictureCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_viewport.setViewSize(size());
    // The new view size changes where the frame and its labels lie, so labels and scroll bars
    // follow.
    viewUpdated();
}

void PictureCanvas::mousePressEvent(QMouseEvent* event)
{
    // A middle-button press starts a pan and is not reported as a press on the frame.
    if (event->button() == Qt::MiddleButton) {
        m_panFrom = event->position();
        m_panStart = m_viewport.offset();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    Q_EMIT pressed(twipsAt(event->position()), event->button());
}

void PictureCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Any pointer move ends the wheel's anchor, so the next wheel step takes the picture point
    // then under the pointer.
    m_wheelAt.reset();
    if (m_panFrom) {
        // A drag 10 pixels to the right lowers the pan by 10, so the picture moves along with the
        // pointer.
        setPan(m_panStart - (event->position() - *m_panFrom).toPoint());
        return;
    }
    Q_EMIT moved(twipsAt(event->position()));
}

void PictureCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && m_panFrom) {
        m_panFrom.reset();
        unsetCursor();
        return;
    }
    Q_EMIT released(twipsAt(event->position()));
}

void PictureCanvas::wheelEvent(QWheelEvent* event)
{
    const QPointF at = event->position();
    // Wheel events at the same position keep the picture point found at the first of them.
    if (m_wheelAt != at) {
        m_wheelAt = at;
        m_wheelPicturePoint = m_viewport.pictureAt(at);
    }
    // A notch is a step; a touchpad's small deltas add up to one.
    m_wheelAngle += event->angleDelta().y();
    while (m_wheelAngle >= wheelNotch || m_wheelAngle <= -wheelNotch) {
        if (m_wheelAngle > 0) {
            m_wheelAngle -= wheelNotch;
            m_viewport.zoomIn(at, m_wheelPicturePoint);
        } else {
            m_wheelAngle += wheelNotch;
            m_viewport.zoomOut(at, m_wheelPicturePoint);
        }
        viewUpdated();
    }
    // Accepted so the wheel is not passed on to the widgets around the canvas.
    event->accept();
}

QSize PictureCanvas::sizeHint() const
{
    // The window decides the room; a frame never resizes the window.
    return emptyFrame;
}
