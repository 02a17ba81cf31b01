/*
 * Builds the camera's forward, right and down axes from its placement. project carries a lake
 * point into pixels by dividing its right and down offsets by its depth along forward; rayThrough
 * goes the other way for a pixel. The LakePoint operators are the plain per-component vector
 * arithmetic both depend on.
 */
#include "capture/lake/pinholecamera.h"

#include <cmath>
#include <numbers>

LakePoint operator+(LakePoint a, LakePoint b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

LakePoint operator-(LakePoint a, LakePoint b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

LakePoint operator*(double s, LakePoint a)
{
    return {s * a.x, s * a.y, s * a.z};
}

double dot(LakePoint a, LakePoint b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

PinholeCamera::PinholeCamera(const CameraPlacement& placement, QSize frameSize)
    : m_frameSize(frameSize)
    , m_position{placement.x, placement.y, placement.height}
{
    const double heading = radians(placement.headingDegrees);
    const double pitch = radians(placement.pitchDownDegrees);
    const double ex = std::cos(heading);
    const double ey = std::sin(heading);
    // The heading on the water, tilted down by the pitch.
    m_forward = {std::cos(pitch) * ex, std::cos(pitch) * ey, -std::sin(pitch)};
    // The heading turned 90 degrees towards +Y: the picture's right before roll.
    const LakePoint level{-ey, ex, 0.0};
    // Perpendicular to both forward and level, pointing down in the picture.
    const LakePoint plumb{-std::sin(pitch) * ex, -std::sin(pitch) * ey, -std::cos(pitch)};
    const double roll = radians(placement.rollDegrees);
    // Roll turns right and down together about the axis, so they stay perpendicular.
    m_right = std::cos(roll) * level + std::sin(roll) * plumb;
    m_down = std::cos(roll) * plumb - std::sin(roll) * level;
    // The outer edges of the first and last pixel span the field of view.
    m_focalPixels = frameSize.width() / 2.0 / std::tan(radians(placement.horizontalFieldOfViewDegrees) / 2.0);
    // Pixel i is centred on i, so a 1920-pixel row's middle is 959.5.
    m_centreX = (frameSize.width() - 1) / 2.0;
    m_centreY = (frameSize.height() - 1) / 2.0;
}

std::optional<LakePixel> PinholeCamera::project(LakePoint p) const
{
    const LakePoint q = p - m_position;
    const double depth = dot(q, m_forward);
    // The negated test also rejects a NaN depth.
    if (!(depth > 0.0))
        return std::nullopt;
    return LakePixel{m_centreX + m_focalPixels * dot(q, m_right) / depth,
                     m_centreY + m_focalPixels * dot(q, m_down) / depth, depth};
}

LakePoint PinholeCamera::rayThrough(double x, double y) const
{
    // The forward component is 1, so projecting any point on this ray lands back on (x, y).
    return m_forward + ((x - m_centreX) / m_focalPixels) * m_right + ((y - m_centreY) / m_focalPixels) * m_down;
}
