#pragma once

#include "grid/picturepoint.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QTransform>

#include <optional>

// How a frame lies in the space a screen gives it: the scale (screen pixels
// per picture pixel) and how far the scaled picture is panned. Positions
// outside the view are always points of the full-size frame (PicturePoint:
// twips from the middle of its first pixel, 15 a pixel), so nothing
// measured depends on the zoom.
//
// A pointer position is a view pixel (Qt's mouse position, whole for a real
// mouse); the pointer stands on that pixel's middle, half a view pixel right
// of and below the position. So at 1:1 a click on picture pixel i reads i x
// 15 twips, and at 2x the two view pixels of picture pixel i read a quarter
// pixel either side of its middle.
//
// "Fit" is the largest scale, never above 1:1, at which the whole frame
// shows: a small frame stays pixel for pixel at the top-left corner, a large
// one is shrunk. Zooming keeps the picture point under the pointer in place.
class PictureViewport {
public:
    static constexpr double twipsPerPixel = PicturePoint::twipsPerPixel;
    static constexpr double minimumScale = 0.125;
    static constexpr double maximumScale = 8.0;

    // A frame of another size goes back to fit; the same size keeps the
    // operator's zoom and pan.
    void setPictureSize(QSize picture);
    void setViewSize(QSize view);
    QSize pictureSize() const { return m_picture; }
    QSize viewSize() const { return m_view; }

    double scale() const { return m_scale; }
    bool fitted() const { return m_fit; }
    double fitScale() const;
    // Pan, in screen pixels of the scaled picture: the scaled picture's
    // point shown at the view's top-left corner.
    QPoint offset() const { return m_offset; }
    // How far the pan can go each way (0 when the scaled picture fits).
    QSize panRange() const;

    void fit();
    // A new scale, the picture point under the pointer position `anchor`
    // staying where it is; or, given, that picture point (picture pixels,
    // continuous as pictureAt gives them) brought under the anchor as far
    // as the pan allows.
    void zoomTo(double scale, QPointF anchor, std::optional<QPointF> picturePoint = {});
    // One step up or down the zoom ladder (1:8 ... 1:1 ... 8:1).
    void zoomIn(QPointF anchor, std::optional<QPointF> picturePoint = {});
    void zoomOut(QPointF anchor, std::optional<QPointF> picturePoint = {});
    // The continuous picture position (the first pixel's middle at 0.5,
    // fractions kept) under a pointer position.
    QPointF pictureAt(QPointF pointer) const;
    // The picture pixel under a pointer position.
    QPoint pixelAt(QPointF pointer) const;
    void setOffset(QPoint offset);

    // The frame's point under a pointer position, in whole twips: at 4x a
    // click lands on a quarter pixel (3.75 twips, rounded to the nearest
    // twip).
    PicturePoint pointAt(QPointF pointer) const;
    QPointF toTwips(QPointF pointer) const { return pointAt(pointer).twips(); }
    // The pointer position over a point of the frame (fractions kept):
    // pointAt's inverse, up to its rounding.
    QPointF toView(PicturePoint point) const;
    QPointF toView(QPointF twips) const { return toView(PicturePoint::fromTwips(twips)); }
    // What a painter of the view needs to draw in twips of the frame: the
    // middle of picture pixel i (i x 15 twips) lands on the middle of the
    // view pixels that show it, at any zoom and pan.
    QTransform twipsToView() const;

    static double nextScaleUp(double scale);
    static double nextScaleDown(double scale);

private:
    void clampOffset();

    QSize m_picture{640, 480};
    QSize m_view{640, 480};
    double m_scale = 1.0;
    bool m_fit = true;
    QPoint m_offset;
};
