/*
 * Draws the grid overlay's marks with a QPainter whose coordinates are already twips, and works
 * out the measurement screen's far-buoy labels and grid description. Small helpers turn corners
 * into points and set the overlay pen for each stroke, and PainterStateGuard saves and restores
 * the painter around each routine that strokes. DrawMeasureOverlay first calls
 * ComputeMeasureOverlayTexts, which checks the grid number and gets the labels from
 * ComputeFarBuoyLabels, and it draws only when that succeeds. BeginTwipsDrawing composes the twips
 * transform onto whatever translation the caller has already set.
 */
#include "grid/overlay.h"

#include "common/numbertext.h"
#include "grid/calibrationstate.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

const QColor white(255, 255, 255);
const QColor magenta(255, 0, 255);

// Offset of the four outer points of a circle marker's dot cluster.
constexpr double dotOffset = 5.0;
// The failed check buoy's pointer line runs this far to the right.
constexpr double hintLineLength = 100.0;

// Label offsets from their buoy: all labels start 100 twips left of the buoy,
// the feet 400 and the metres 600 above it.
constexpr double labelLeftOffset = 100.0;
constexpr double feetLabelRise = 400.0;
constexpr double metresLabelRise = 600.0;

// On-screen labels use 3.28 ft per metre and whole feet, unlike recorded results.
constexpr double feetPerMetre = 3.28;

// Only the screen position is drawn; the corner's survey coordinates are dropped here.
ScreenPoint screenOf(const GridCorner& corner)
{
    return {corner.screenX, corner.screenY};
}

QPointF pointOf(ScreenPoint p)
{
    return {p.x, p.y};
}

// The slot-to-index mapping is slotIndex's, so the four corners are always looked up through it.
const GridCorner& corner(const Corners& corners, CornerSlot slot)
{
    return corners[slotIndex(slot)];
}

// Restores the painter on leaving, so the overlay never leaks its pen.
class PainterStateGuard {
public:
    explicit PainterStateGuard(QPainter& painter)
        : m_painter(painter)
    {
        // Saving first means the destructor's restore also undoes the brush change and any pen a
        // helper sets.
        m_painter.save();
        // With no brush, drawEllipse gives an outline and does not fill the circle with the
        // caller's brush.
        m_painter.setBrush(Qt::NoBrush);
    }
    ~PainterStateGuard() { m_painter.restore(); }
    // Copying is deleted so that one save is never restored twice.
    PainterStateGuard(const PainterStateGuard&) = delete;
    PainterStateGuard& operator=(const PainterStateGuard&) = delete;

private:
    QPainter& m_painter;
};

// Each helper sets its own pen, so consecutive strokes can use different colours within one guard.
void drawCircle(QPainter& painter, ScreenPoint at, double radius, const QColor& color)
{
    painter.setPen(OverlayPen(color));
    painter.drawEllipse(pointOf(at), radius, radius);
}

void drawLine(QPainter& painter, ScreenPoint from, ScreenPoint to, const QColor& color)
{
    painter.setPen(OverlayPen(color));
    painter.drawLine(pointOf(from), pointOf(to));
}

void drawPoint(QPainter& painter, ScreenPoint at, const QColor& color)
{
    painter.setPen(OverlayPen(color));
    painter.drawPoint(pointOf(at));
}

// Both coordinates are checked, because a NaN or infinite screen position in a corner carries
// straight into the label's top-left.
bool hasFinitePosition(const PlacedLabel& label)
{
    return std::isfinite(label.topLeft.x()) && std::isfinite(label.topLeft.y());
}

} // namespace

QTransform TwipsToPixels()
{
    return PicturePoint::twipsToPixels();
}

void BeginTwipsDrawing(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The true argument combines with the current transform instead of replacing it, so a
    // translate to the frame's place in the widget is kept.
    painter.setTransform(TwipsToPixels(), true);
}

QPen OverlayPen(const QColor& color)
{
    QPen pen(color);
    pen.setWidthF(overlayLineWidthPixels);
    // Without cosmetic, the 2-unit width would be scaled by the 1/15 transform to two fifteenths
    // of a pixel.
    pen.setCosmetic(true);
    return pen;
}

QPen OverlayEdgePen(const QColor& color)
{
    // qGray weighs red 11, green 16 and blue 5 out of 32: white gives 255 and so a black edge,
    // while magenta gives 4080/32, truncated to 127, and so a white edge.
    QPen pen(qGray(color.rgb()) >= 128 ? QColor(Qt::black) : QColor(Qt::white));
    // Two pixels wider than OverlayPen, so the edge shows one pixel on each side of the mark.
    pen.setWidthF(overlayLineWidthPixels + 2.0);
    pen.setCosmetic(true);
    return pen;
}

BuoyMarkerStyle BuoyMarkerStyleFromSetting(const QString& buoyMarker)
{
    // The comparison is exact and case-sensitive, so "Cross" or " cross" gives circles.
    return buoyMarker == QLatin1String("cross") ? BuoyMarkerStyle::Cross : BuoyMarkerStyle::Circle;
}

void DrawBuoyMarker(QPainter& painter, ScreenPoint at, const OverlayStyle& style)
{
    const double s = style.crossSize;
    const PainterStateGuard guard(painter);
    const bool cross = style.marker == BuoyMarkerStyle::Cross;
    // Crosses are white whatever the label colour; only circles use labelColor.
    const QColor color = cross ? white : style.labelColor;
    // The edge first, the mark over it.
    for (const QPen& pen : {OverlayEdgePen(color), OverlayPen(color)}) {
        painter.setPen(pen);
        if (cross) {
            painter.drawLine(pointOf({at.x - s, at.y}), pointOf({at.x + s, at.y}));
            painter.drawLine(pointOf({at.x, at.y - s}), pointOf({at.x, at.y + s}));
            continue;
        }
        // The radius is twice crossSize: the default 90 twips gives 180 twips, 12 pixels at 1:1.
        painter.drawEllipse(pointOf(at), 2 * s, 2 * s);
    }
    // The centre dots stay without an edge: at 1:1 they lie a third of a
    // pixel apart, and an edge would bury them.
    if (!cross) {
        // The five dots are the centre and four points dotOffset (5 twips) away along each axis,
        // each drawn with the plain pen.
        for (const ScreenPoint dot : {at, ScreenPoint{at.x, at.y + dotOffset}, ScreenPoint{at.x, at.y - dotOffset},
                                      ScreenPoint{at.x + dotOffset, at.y}, ScreenPoint{at.x - dotOffset, at.y}})
            drawPoint(painter, dot, color);
    }
}

void DrawSetupOverlay(QPainter& painter, const Corners& liveCorners, ScreenPoint checkBuoy,
                      const OverlayStyle& style)
{
    for (const CornerSlot slot :
         {CornerSlot::UpperLeft, CornerSlot::UpperRight, CornerSlot::LowerLeft, CornerSlot::LowerRight})
        DrawBuoyMarker(painter, screenOf(corner(liveCorners, slot)), style);
    // The check buoy comes last, so its marker lies over any corner marker it overlaps.
    DrawBuoyMarker(painter, checkBuoy, style);
}

std::expected<FarBuoyLabels, OverlayFault> ComputeFarBuoyLabels(const GridCorner& upperLeft,
                                                                const GridCorner& upperRight,
                                                                double jumpX, double jumpY)
{
    const auto distanceTo = [&](const GridCorner& c) {
        // Distance in survey units: the jump point against the corner's survey coordinates, not
        // its screen position.
        return std::sqrt((jumpX - c.surveyX) * (jumpX - c.surveyX) + (jumpY - c.surveyY) * (jumpY - c.surveyY));
    };
    const double d3 = distanceTo(upperLeft);
    const double d1 = distanceTo(upperRight);
    // floor(x + 0.5) rounds halves up: a distance of 30 gives 98.4 + 0.5 = 98.9, so 98 feet.
    const double feet3 = std::floor(d3 * feetPerMetre + 0.5);
    const double feet1 = std::floor(d1 * feetPerMetre + 0.5);
    const double metres3 = RoundHalfUp(d3, 10);
    const double metres1 = RoundHalfUp(d1, 10);
    // A NaN or infinite survey coordinate or jump value makes a distance non-finite, and the fault
    // is returned before any caption is built.
    if (!std::isfinite(feet3) || !std::isfinite(feet1) || !std::isfinite(metres3) || !std::isfinite(metres1))
        return std::unexpected(OverlayFault{QStringLiteral(
            "The distances from the jump point to the far buoys cannot be computed; the grid is not drawn.")});

    const auto at = [](const GridCorner& c, double rise) {
        // Both offsets are subtracted because y grows downward: the label sits left of and above
        // the buoy.
        return QPointF(c.screenX - labelLeftOffset, c.screenY - rise);
    };
    const QString feet = QStringLiteral(" feet");
    const QString meters = QStringLiteral(" meters");
    // Aggregate order follows FarBuoyLabels: maxbuoy, minbuoy, maxbuoym, minbuoym, so upper-left
    // feet comes first.
    FarBuoyLabels labels{
        {NumberText(feet3) + feet, at(upperLeft, feetLabelRise)},
        {NumberText(feet1) + feet, at(upperRight, feetLabelRise)},
        {NumberText(metres3) + meters, at(upperLeft, metresLabelRise)},
        {NumberText(metres1) + meters, at(upperRight, metresLabelRise)},
    };
    // Screen positions are checked separately because the distance check covers only survey
    // values.
    if (!hasFinitePosition(labels.maxbuoy) || !hasFinitePosition(labels.minbuoy)
        || !hasFinitePosition(labels.maxbuoym) || !hasFinitePosition(labels.minbuoym))
        return std::unexpected(OverlayFault{
            QStringLiteral("The far buoys have no valid screen position; the grid is not drawn.")});
    return labels;
}

MeasureOverlay MeasureOverlayFrom(const CalibrationState& calibration, bool boxLineOff)
{
    MeasureOverlay overlay;
    overlay.corners = calibration.liveCorners;
    overlay.jumpX = calibration.jumpX;
    overlay.jumpY = calibration.jumpY;
    overlay.currentGrid = calibration.currentGrid;
    for (int n = 1; n <= CalibrationState::maxGrids; ++n)
        overlay.descriptions[static_cast<std::size_t>(n - 1)] = calibration.grid(n).description;
    overlay.boxLineOff = boxLineOff;
    return overlay;
}

std::expected<MeasureOverlayTexts, OverlayFault> ComputeMeasureOverlayTexts(const MeasureOverlay& overlay)
{
    // The range comes from the descriptions array: currentGrid 0 or 4 fails with a message naming
    // that number.
    if (overlay.currentGrid < 1 || overlay.currentGrid > static_cast<int>(overlay.descriptions.size()))
        return std::unexpected(OverlayFault{QStringLiteral("Grid ") + QString::number(overlay.currentGrid)
                                            + QStringLiteral(" is not one of the grids 1 to 3; the grid is not drawn.")});
    auto labels = ComputeFarBuoyLabels(corner(overlay.corners, CornerSlot::UpperLeft),
                                       corner(overlay.corners, CornerSlot::UpperRight), overlay.jumpX,
                                       overlay.jumpY);
    // A label fault is passed on unchanged, with its own message.
    if (!labels)
        return std::unexpected(labels.error());
    // Grid 2, for example, takes the description at index 1.
    return MeasureOverlayTexts{*labels, overlay.descriptions[static_cast<std::size_t>(overlay.currentGrid - 1)]};
}

std::expected<MeasureOverlayTexts, OverlayFault> DrawMeasureOverlay(QPainter& painter,
                                                                    const MeasureOverlay& overlay,
                                                                    const OverlayStyle& style)
{
    // Everything that can fail is worked out before the first stroke, so a
    // fault never leaves half an overlay on the frame.
    auto texts = ComputeMeasureOverlayTexts(overlay);
    if (!texts)
        return texts;

    const Corners& c = overlay.corners;
    for (const CornerSlot slot :
         {CornerSlot::UpperLeft, CornerSlot::UpperRight, CornerSlot::LowerLeft, CornerSlot::LowerRight})
        DrawBuoyMarker(painter, screenOf(corner(c, slot)), style);

    if (!overlay.boxLineOff) {
        // The guard covers only the side lines; each marker call has its own guard.
        const PainterStateGuard guard(painter);
        // Only the two sides are joined; no line runs across the top or bottom of the grid.
        drawLine(painter, screenOf(corner(c, CornerSlot::LowerRight)), screenOf(corner(c, CornerSlot::UpperRight)),
                 white);
        drawLine(painter, screenOf(corner(c, CornerSlot::LowerLeft)), screenOf(corner(c, CornerSlot::UpperLeft)),
                 white);
    }
    return texts;
}

void DrawCross(QPainter& painter, ScreenPoint at, double arm, const QColor& color)
{
    // The guard restores the pen that drawLine leaves set.
    const PainterStateGuard guard(painter);
    drawLine(painter, {at.x - arm, at.y}, {at.x + arm, at.y}, color);
    drawLine(painter, {at.x, at.y - arm}, {at.x, at.y + arm}, color);
}

void DrawOldPositionMark(QPainter& painter, ScreenPoint at, double markerCircleRadius)
{
    const PainterStateGuard guard(painter);
    drawCircle(painter, at, markerCircleRadius, magenta);
    // The cross arm is fixed at setupCrossSizeMaximum whatever the current cross size, while the
    // circle's radius comes from the caller.
    DrawCross(painter, at, setupCrossSizeMaximum, magenta);
}

void DrawNewPositionMark(QPainter& painter, ScreenPoint at, double crossSize)
{
    DrawCross(painter, at, crossSize, white);
}

void DrawHandOverMark(QPainter& painter, ScreenPoint at)
{
    DrawCross(painter, at, handOverCrossArm, white);
}

void DrawCheckBuoyHint(QPainter& painter, ScreenPoint shouldBeAt, double crossSize, const QColor& drawingColor)
{
    const PainterStateGuard guard(painter);
    drawPoint(painter, shouldBeAt, white);
    // The circle's radius is four times crossSize: 90 gives 360 twips, 24 pixels at 1:1.
    drawCircle(painter, shouldBeAt, 4 * crossSize, white);
    // Only the pointer line takes the screen's drawing colour; the point and circle stay white.
    drawLine(painter, shouldBeAt, {shouldBeAt.x + hintLineLength, shouldBeAt.y}, drawingColor);
}

QPointF CheckBuoyHintLabelTopLeft(ScreenPoint shouldBeAt)
{
    // In twips: 15 right of the predicted point and 105 above it, so the label's text sits beside
    // the end of the pointer line's start.
    return {shouldBeAt.x + 15.0, shouldBeAt.y - 105.0};
}
