#pragma once

#include "grid/gridrecord.h"

#include <QPointF>
#include <QSize>

#include <array>
#include <expected>
#include <optional>

// The camera behind a solved grid. The grid maps the picture to the water;
// for a camera without lens distortion whose axis goes through the middle
// of the picture, that mapping fixes the focal length, where the camera
// stands and how it is turned, so points above the water (a skier in the
// air, the ramp's top edge) can be placed on the picture too.
//
// Pixels are continuous picture positions with the middle of the first
// pixel at (0.5, 0.5), its left edge at 0 (PicturePoint::fromPixels gives
// the twips a click on that point stores); survey metres as the grid's,
// heights in metres above the water.
class CourseGeometry {
public:
    // Fails with the reason when the grid's transform cannot be inverted or
    // describes no camera looking down at the water.
    static std::expected<CourseGeometry, QString> fromGrid(const Coefficients& coefficients, QSize pictureSize);

    QSize pictureSize() const { return m_size; }
    double focalPixels() const { return m_focal; }
    // Where the camera stands, in survey metres; z its height.
    std::array<double, 3> cameraPosition() const;

    // The picture point of a survey point at a height; nothing for a point
    // at or behind the camera.
    std::optional<QPointF> project(double x, double y, double height = 0.0) const;
    // The water point under a picture point, through the grid itself.
    std::optional<QPointF> toWater(QPointF pixel) const;
    // Distance in front of the camera (along its axis) of a survey point.
    double depth(double x, double y, double height = 0.0) const;

private:
    CourseGeometry() = default;

    QSize m_size;
    double m_focal = 0.0;
    double m_cx = 0.0;
    double m_cy = 0.0;
    // Camera coordinates of a survey point: x m_axes[0] + y m_axes[1] +
    // height m_axes[2] + m_shift.
    std::array<std::array<double, 3>, 3> m_axes{};
    std::array<double, 3> m_shift{};
    // Picture pixel to survey, as a 3 x 3 matrix row by row.
    std::array<double, 9> m_toWater{};
};
