#include "vision/coursegeometry.h"

#include "grid/picturepoint.h"

#include <QString>

#include <cmath>

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<double, 9>; // row by row

Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dotOf(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double norm(const Vec& a)
{
    return std::sqrt(dotOf(a, a));
}

std::optional<Mat> inverse(const Mat& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (!std::isfinite(det) || std::fabs(det) < 1e-300)
        return std::nullopt;
    return Mat{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
               (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
               (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

} // namespace

std::expected<CourseGeometry, QString> CourseGeometry::fromGrid(const Coefficients& c, QSize pictureSize)
{
    const QString noCamera = QStringLiteral("the grid describes no camera looking down at the water");
    if (pictureSize.isEmpty())
        return std::unexpected(noCamera);
    CourseGeometry g;
    g.m_size = pictureSize;
    g.m_cx = pictureSize.width() / 2.0;
    g.m_cy = pictureSize.height() / 2.0;
    // Picture pixels to survey: the grid's transform of the twips a point on
    // the picture is stored in, (pixel - 0.5) x 15 each way.
    const double k = PicturePoint::twipsPerPixel;
    const QPointF origin = PicturePoint::fromPixels(0.0, 0.0).twips();
    const Mat twipsToWater{c[1], c[2], c[0], c[6], c[7], c[5], c[3], c[4], 1.0};
    for (int row = 0; row < 3; ++row) {
        const double* h = &twipsToWater[3 * row];
        g.m_toWater[3 * row] = h[0] * k;
        g.m_toWater[3 * row + 1] = h[1] * k;
        g.m_toWater[3 * row + 2] = h[0] * origin.x() + h[1] * origin.y() + h[2];
    }
    const auto toPicture = inverse(g.m_toWater);
    if (!toPicture)
        return std::unexpected(QStringLiteral("the grid's transform cannot be inverted"));
    // Survey to picture, with the picture's middle as origin: the columns
    // are K r1, K r2 and K t of a camera K [r1 r2 t].
    const Mat& p = *toPicture;
    Vec col[3];
    for (int k = 0; k < 3; ++k)
        col[k] = {p[k] - g.m_cx * p[6 + k], p[3 + k] - g.m_cy * p[6 + k], p[6 + k]};
    // r1 and r2 are at right angles and of one length; with q = 1 / f^2:
    //   (u1 u2 + v1 v2) q + w1 w2 = 0
    //   (u1^2 + v1^2 - u2^2 - v2^2) q + w1^2 - w2^2 = 0
    const Vec& a = col[0];
    const Vec& b = col[1];
    const double e1 = a[0] * b[0] + a[1] * b[1], k1 = a[2] * b[2];
    const double e2 = a[0] * a[0] + a[1] * a[1] - b[0] * b[0] - b[1] * b[1], k2 = a[2] * a[2] - b[2] * b[2];
    const double q = -(e1 * k1 + e2 * k2) / (e1 * e1 + e2 * e2);
    if (!(q > 0.0) || !std::isfinite(q))
        return std::unexpected(noCamera);
    g.m_focal = 1.0 / std::sqrt(q);
    Vec r1{a[0] / g.m_focal, a[1] / g.m_focal, a[2]};
    Vec r2{b[0] / g.m_focal, b[1] / g.m_focal, b[2]};
    Vec t{col[2][0] / g.m_focal, col[2][1] / g.m_focal, col[2][2]};
    double scale = 2.0 / (norm(r1) + norm(r2));
    // The water at the bottom of the picture lies in front of the camera.
    const QPointF somewhere(g.m_cx, pictureSize.height() * 0.98);
    const auto water = g.toWater(somewhere);
    if (!water)
        return std::unexpected(noCamera);
    if ((water->x() * r1[2] + water->y() * r2[2] + t[2]) * scale < 0.0)
        scale = -scale;
    for (int k = 0; k < 3; ++k) {
        r1[k] *= scale;
        r2[k] *= scale;
        t[k] *= scale;
    }
    // Up is at right angles to the water, on the camera's side of it.
    Vec up = cross(r1, r2);
    const double upLength = norm(up);
    if (!(upLength > 0.0))
        return std::unexpected(noCamera);
    for (double& v : up)
        v /= upLength;
    // Camera height: -(up . t) with the rotation's third column up.
    if (-dotOf(up, t) < 0.0)
        for (double& v : up)
            v = -v;
    if (!(-dotOf(up, t) > 0.0))
        return std::unexpected(noCamera);
    g.m_axes = {r1, r2, up};
    g.m_shift = t;
    return g;
}

std::array<double, 3> CourseGeometry::cameraPosition() const
{
    // C = -R^-1 t; R's columns are nearly orthonormal, so R^-1 is taken as
    // its transpose with each axis' length divided out.
    std::array<double, 3> position{};
    for (int k = 0; k < 3; ++k) {
        const Vec& axis = m_axes[k];
        position[k] = -dotOf(axis, m_shift) / dotOf(axis, axis);
    }
    return position;
}

double CourseGeometry::depth(double x, double y, double height) const
{
    return x * m_axes[0][2] + y * m_axes[1][2] + height * m_axes[2][2] + m_shift[2];
}

std::optional<QPointF> CourseGeometry::project(double x, double y, double height) const
{
    Vec cam{};
    for (int k = 0; k < 3; ++k)
        cam[k] = x * m_axes[0][k] + y * m_axes[1][k] + height * m_axes[2][k] + m_shift[k];
    if (!(cam[2] > 0.0))
        return std::nullopt;
    return QPointF(m_cx + m_focal * cam[0] / cam[2], m_cy + m_focal * cam[1] / cam[2]);
}

std::optional<QPointF> CourseGeometry::toWater(QPointF pixel) const
{
    const Mat& m = m_toWater;
    const double w = m[6] * pixel.x() + m[7] * pixel.y() + m[8];
    if (!std::isfinite(w) || w == 0.0)
        return std::nullopt;
    const QPointF at((m[0] * pixel.x() + m[1] * pixel.y() + m[2]) / w, (m[3] * pixel.x() + m[4] * pixel.y() + m[5]) / w);
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        return std::nullopt;
    return at;
}
