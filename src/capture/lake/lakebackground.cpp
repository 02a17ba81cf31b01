/*
 * Paints the lake's still picture for one camera. A pixel's ray counts as water if it points down
 * and meets the water before the far shore line; otherwise it is trees or sky. The ramp is then
 * drawn with QPainter, and the buoys as rimmed discs through LakeCanvas. LakeNoise gives trees and
 * water their texture. It is value noise over a hashed integer lattice, so the picture depends
 * only on the camera.
 */
#include "capture/lake/lakebackground.h"

#include "capture/lake/lakecanvas.h"
#include "capture/lake/lakescene.h"
#include "capture/lake/pinholecamera.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The far shore is the line Y = -300: the water ends there and the trees stand on it.
constexpr double farShoreY = -300.0;    // the wooded shore across the lake
constexpr double rimPixels = 2.0;

// A fixed pseudo-random value in [0, 1) for a lattice point: the same
// picture on every machine and every run.
double latticeValue(int ix, int iy)
{
    // Unsigned 32-bit arithmetic wraps the same way on every machine, so each lattice point always
    // gets the same value.
    auto h = static_cast<std::uint32_t>(ix) * 0x8da6b343u ^ static_cast<std::uint32_t>(iy) * 0xd8163841u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // The low 24 bits over 2^24 give a value strictly below 1.
    return (h & 0xffffffu) / double(0x1000000);
}

} // namespace

double LakeNoise(double x, double y)
{
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = x - fx;
    const double ty = y - fy;
    // Smoothstep weights (3t² - 2t³) give the noise zero slope at lattice lines, so no creases
    // show; at t = 0.5 the weight is 0.5.
    const double sx = tx * tx * (3.0 - 2.0 * tx);
    const double sy = ty * ty * (3.0 - 2.0 * ty);
    const double top = latticeValue(ix, iy) + (latticeValue(ix + 1, iy) - latticeValue(ix, iy)) * sx;
    const double bottom = latticeValue(ix, iy + 1) + (latticeValue(ix + 1, iy + 1) - latticeValue(ix, iy + 1)) * sx;
    // A weighted blend of the four corner values, so the result stays within [0, 1).
    return top + (bottom - top) * sy;
}

namespace {

QRgb shade(double r, double g, double b)
{
    const auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return qRgb(c(r), c(g), c(b));
}

QRgb mix(double rA, double gA, double bA, double rB, double gB, double bB, double t)
{
    return shade(rA + (rB - rA) * t, gA + (gB - gA) * t, bA + (bB - bA) * t);
}

double treeTopMetres(double x)
{
    // The tree line stands between 12 and 24 m: a broad swell plus finer bumps.
    return 12.0 + 8.0 * LakeNoise(x / 25.0, 3.5) + 4.0 * LakeNoise(x / 6.0, 7.5);
}

QRgb skyOrShore(const PinholeCamera& camera, LakePoint ray)
{
    const LakePoint eye = camera.position();
    const double elevation = ray.z / std::sqrt(dot(ray, ray));
    if (ray.y < 0.0) {
        // The ray runs towards -Y, so t is positive where it meets the shore plane.
        const double t = (farShoreY - eye.y) / ray.y;
        const double x = eye.x + t * ray.x;
        const double z = eye.z + t * ray.z;
        // Below the tree line the ray hits trees. Above it, or when the ray turns towards +Y, it
        // falls through to the sky.
        if (z <= treeTopMetres(x)) {
            const double n = LakeNoise(x / 1.5, z / 1.5);
            return shade(30 + 22 * n, 58 + 26 * n, 34 + 16 * n);
        }
    }
    // The sky deepens from pale at the horizon to full blue where the ray's elevation sine reaches
    // 0.35, about 20 degrees.
    return mix(198, 214, 226, 112, 150, 198, std::clamp(elevation / 0.35, 0.0, 1.0));
}

QRgb water(const PinholeCamera& camera, LakePoint ray)
{
    const LakePoint eye = camera.position();
    // Called only for rays with z below 0, so t is positive.
    const double t = -eye.z / ray.z;
    const double x = eye.x + t * ray.x;
    const double y = eye.y + t * ray.y;
    const double distance = t * std::sqrt(dot(ray, ray));
    // Grazing rays mirror the sky; steep ones look into the water.
    const double depression = -ray.z / std::sqrt(dot(ray, ray));
    // A ray 0.05 below level (about 3 degrees) takes e⁻¹ ≈ 0.37 of the sky colour; steeper rays
    // quickly show the deep water colour.
    const double reflection = std::exp(-depression / 0.05);
    // Wind ripples, fading with distance before they shrink below a pixel.
    const double ripple = 0.45 * std::sin(0.9 * x + 0.35 * y) + 0.3 * std::sin(-0.55 * x + 1.25 * y + 1.3)
        + 0.25 * std::sin(1.9 * x - 0.8 * y + 0.4) + 0.8 * (LakeNoise(x * 0.7, y * 1.4) - 0.5);
    // Ripples are 16 levels strong close by and halve about every 150 m.
    const double light = ripple * 16.0 * std::exp(-distance / 220.0);
    const double tint = 10.0 * (LakeNoise(x / 20.0, y / 20.0) - 0.5);
    return shade(20 + (150 - 20) * reflection + light, 54 + (176 - 54) * reflection + light + tint,
                 74 + (196 - 74) * reflection + light + tint);
}

void paintRamp(QImage& picture, const PinholeCamera& camera)
{
    const LakePoint jump{LakeScene::jumpX, LakeScene::jumpY, 0.0};
    const LakePoint landing{LakeScene::landingX, LakeScene::landingY, 0.0};
    const LakePoint course = landing - jump;
    const LakePoint ahead = (1.0 / std::sqrt(dot(course, course))) * course;
    const LakePoint across{-ahead.y, ahead.x, 0.0};
    const LakePoint up{0.0, 0.0, LakeScene::rampHeightMetres};
    // The back edge lies one ramp length behind the top edge, where the sliding surface meets the
    // water.
    const LakePoint back = (-LakeScene::rampLengthMetres) * ahead;
    const LakePoint side = (LakeScene::rampWidthMetres / 2.0) * across;

    // Picture points in QPainter's pixel convention (centre of pixel i at
    // i + 0.5). Nothing when a corner is behind the camera.
    const auto polygon = [&](std::initializer_list<LakePoint> corners) {
        QPolygonF shape;
        for (const LakePoint& p : corners) {
            const auto at = camera.project(p);
            if (!at)
                return QPolygonF();
            shape << QPointF(at->x + 0.5, at->y + 0.5);
        }
        return shape;
    };
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The side walls and the open back under the top edge first, then the
    // sliding surface over them.
    painter.setBrush(QColor(92, 72, 54));
    // Each side wall is a triangle: its foot at the back, its corner of the top edge, and the
    // water under that corner.
    for (const LakePoint& wall : {jump + side, jump - side})
        painter.drawPolygon(polygon({wall + back, wall + up, wall}));
    painter.setBrush(QColor(62, 48, 38));
    painter.drawPolygon(polygon({jump - side, jump - side + up, jump + side + up, jump + side}));
    painter.setBrush(QColor(208, 206, 198));
    painter.drawPolygon(polygon({jump - side + back, jump - side + up, jump + side + up, jump + side + back}));
    painter.setPen(QPen(QColor(70, 70, 70), 1.5));
    painter.drawPolyline(polygon({jump - side + up, jump + side + up}));
}

} // namespace

void PaintMarker(LakeCanvas& canvas, double x, double y, double radius, QRgb colour)
{
    // The larger dark disc goes first, so the coloured disc leaves a 2-pixel ring around it.
    canvas.disc(x, y, radius + rimPixels, LakeScene::rimColour);
    canvas.disc(x, y, radius, colour);
}

QImage PaintLakeBackground(const PinholeCamera& camera)
{
    const QSize size = camera.frameSize();
    QImage picture(size, QImage::Format_RGB32);
    for (int j = 0; j < size.height(); ++j) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(j));
        for (int i = 0; i < size.width(); ++i) {
            const LakePoint ray = camera.rayThrough(i, j);
            bool onWater = ray.z < 0.0;
            if (onWater) {
                const double t = -camera.position().z / ray.z;
                // A downward ray meeting the water beyond Y = -300 belongs to the shore.
                onWater = camera.position().y + t * ray.y > farShoreY;
            }
            line[i] = onWater ? water(camera, ray) : skyOrShore(camera, ray);
        }
    }
    paintRamp(picture, camera);
    LakeCanvas canvas(picture);
    for (const LakeScene::Buoy& buoy : LakeScene::buoys) {
        const auto at = camera.project({buoy.x, buoy.y, 0.0});
        if (at)
            PaintMarker(canvas, at->x, at->y, camera.focalPixels() * LakeScene::buoyRadiusMetres / at->depth,
                        buoy.colour);
    }
    return picture;
}
