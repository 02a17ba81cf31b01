#pragma once

#include "grid/transform.h"

#include <QPointF>
#include <QTransform>

#include <cmath>

// A point on a frame, in the station's one convention whatever found it: a
// click at any zoom, a finder, a set-up file or the command line. Stored
// twips count from the middle of the frame's first pixel, 15 a pixel, so a
// click at 1:1 on pixel i stores i x 15, as set-up files written by clicks
// always have. A finder's continuous pixel position x (the first pixel's
// middle at 0.5, its left edge at 0) stores (x - 0.5) x 15: the middle of
// pixel i, wherever it comes from, is i x 15.
class PicturePoint {
public:
    static constexpr double twipsPerPixel = 15.0;

    PicturePoint() = default;

    // As stored in files and boxes.
    static constexpr PicturePoint fromTwips(double xTwips, double yTwips) { return PicturePoint(xTwips, yTwips); }
    static constexpr PicturePoint fromTwips(QPointF twips) { return PicturePoint(twips.x(), twips.y()); }
    static constexpr PicturePoint fromScreen(ScreenPoint screen) { return PicturePoint(screen.x, screen.y); }
    // A continuous pixel position, the first pixel's middle at (0.5, 0.5).
    static constexpr PicturePoint fromPixels(double x, double y)
    {
        return PicturePoint((x - 0.5) * twipsPerPixel, (y - 0.5) * twipsPerPixel);
    }
    static constexpr PicturePoint fromPixels(QPointF pixels) { return fromPixels(pixels.x(), pixels.y()); }

    constexpr double xTwips() const { return m_x; }
    constexpr double yTwips() const { return m_y; }
    constexpr QPointF twips() const { return {m_x, m_y}; }
    constexpr ScreenPoint screen() const { return {m_x, m_y}; }
    // Back to a continuous pixel position (the first pixel's middle at 0.5).
    constexpr QPointF pixels() const { return {m_x / twipsPerPixel + 0.5, m_y / twipsPerPixel + 0.5}; }
    // To the nearest whole twips, as a click stores a point: a fifteenth of
    // a pixel, finer than a click at the finest zoom can tell.
    PicturePoint wholeTwips() const { return PicturePoint(std::round(m_x), std::round(m_y)); }

    // Twips to continuous pixel positions, for a painter drawing in twips on
    // the frame at 1:1: a mark at i x 15 twips stands on the middle of
    // pixel i.
    static QTransform twipsToPixels()
    {
        return {1.0 / twipsPerPixel, 0.0, 0.0, 1.0 / twipsPerPixel, 0.5, 0.5};
    }

    constexpr bool operator==(const PicturePoint&) const = default;

private:
    constexpr PicturePoint(double x, double y) : m_x(x), m_y(y) {}

    double m_x = 0.0;
    double m_y = 0.0;
};
