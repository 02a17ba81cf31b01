#include "capture/lake/floatingbuoy.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr int samplesPerSide = 4;

double length(LakePoint p)
{
    return std::sqrt(dot(p, p));
}

LakePoint unit(LakePoint p)
{
    return (1.0 / length(p)) * p;
}

// The first point where a ray from `from` along the unit direction `d` meets
// the ball, if it does.
std::optional<LakePoint> hitBall(LakePoint from, LakePoint d, LakePoint centre, double radius)
{
    const LakePoint o = from - centre;
    const double b = dot(o, d);
    const double c = dot(o, o) - radius * radius;
    const double disc = b * b - c;
    if (disc < 0.0)
        return std::nullopt;
    const double t = -b - std::sqrt(disc);
    if (t <= 0.0)
        return std::nullopt;
    return from + t * d;
}

// The slope of the rippled water at a point: three trains around the wind's
// way, as the course's water. A breeze tilts the surface by up to about
// 0.05 (short wind waves); at the calm end it is a mirror.
LakePoint rippleSlope(LakePoint at, const BuoyDaylight& light)
{
    static constexpr std::array<double, 3> turns{0.0, 35.0, -50.0};
    static constexpr std::array<double, 3> lengths{1.0, 0.6, 1.7};
    static constexpr std::array<double, 3> shares{0.5, 0.3, 0.2};
    const double tilt = 0.05 * light.rippleStrength * light.rippleStrength;
    LakePoint slope{0.0, 0.0, 0.0};
    for (int w = 0; w < 3; ++w) {
        const double heading = (light.rippleHeadingDegrees + turns[w]) * std::numbers::pi / 180.0;
        const double k = 2.0 * std::numbers::pi / (light.rippleLengthMetres * lengths[w]);
        const double phase = k * (std::cos(heading) * at.x + std::sin(heading) * at.y);
        const double s = tilt * shares[w] * std::cos(phase);
        slope = slope + LakePoint{s * std::cos(heading), s * std::sin(heading), 0.0};
    }
    return slope;
}

} // namespace

std::vector<BuoyPixel> FloatingBuoyPixels(const PinholeCamera& camera, const FloatingBuoy& buoy,
                                          const BuoyDaylight& light, const std::function<QRgb(QRgb)>& lit)
{
    std::vector<BuoyPixel> pixels;
    const double radius = buoy.diameterMetres / 2.0;
    const LakePoint centre = buoy.waterPoint + LakePoint{0.0, 0.0, (2.0 * buoy.freeboard - 1.0) * radius};
    const auto middle = camera.project(centre);
    const auto water = camera.project(buoy.waterPoint);
    if (!middle || !water)
        return pixels;
    const double r = camera.focalPixels() * radius / middle->depth;
    const QSize size = camera.frameSize();
    // The ball above, its mirror image below: as deep again as the ball
    // stands, and more where ripples stretch it.
    const int left = std::max(0, int(std::floor(middle->x - r - 2.0)));
    const int right = std::min(size.width() - 1, int(std::ceil(middle->x + r + 2.0)));
    const int top = std::max(0, int(std::floor(middle->y - r - 2.0)));
    const int bottom = std::min(size.height() - 1, int(std::ceil(water->y + 3.0 * (water->y - top) + 4.0)));
    const LakePoint eye = camera.position();
    const double sunShare = 1.0 - 0.85 * light.overcast;

    // The ball's colour where its surface faces `normal`: the sky lights its
    // top more than its underside, the sun the side that faces it, with a
    // little sheen where the sun's glint meets the eye.
    const auto shaded = [&](LakePoint normal, LakePoint view) {
        const double sky = (0.35 + 0.2 * normal.z) * (1.0 + 0.4 * light.overcast);
        const double sun = sunShare * 0.75 * std::max(0.0, dot(normal, light.sun));
        const LakePoint half = unit(light.sun - view);
        const double sheen = 255.0 * 0.3 * sunShare * std::pow(std::max(0.0, dot(normal, half)), 40.0);
        const double l = sky + sun;
        const auto channel = [&](int v) { return int(std::lround(std::clamp(v * l + sheen, 0.0, 255.0))); };
        return std::array<double, 3>{double(channel(qRed(buoy.colour))), double(channel(qGreen(buoy.colour))),
                                     double(channel(qBlue(buoy.colour)))};
    };

    for (int j = top; j <= bottom; ++j)
        for (int i = left; i <= right; ++i) {
            std::array<double, 3> sum{};
            double weight = 0.0, mirrored = 0.0;
            for (int sy = 0; sy < samplesPerSide; ++sy)
                for (int sx = 0; sx < samplesPerSide; ++sx) {
                    const double x = i - 0.5 + (sx + 0.5) / samplesPerSide;
                    const double y = j - 0.5 + (sy + 0.5) / samplesPerSide;
                    const LakePoint d = unit(camera.rayThrough(x, y));
                    double share = 1.0;
                    bool inWater = false;
                    auto hit = hitBall(eye, d, centre, radius);
                    LakePoint view = d;
                    if (!hit || hit->z < 0.0) {
                        // Under the waterline the ray meets the water first:
                        // what the water mirrors there, if it is the ball.
                        if (!(d.z < 0.0))
                            continue;
                        const LakePoint surface = eye + (-eye.z / d.z) * d;
                        const LakePoint slope = rippleSlope(surface, light);
                        const LakePoint normal = unit({-slope.x, -slope.y, 1.0});
                        const double cosine = -dot(d, normal);
                        if (!(cosine > 0.0))
                            continue;
                        view = d + (2.0 * cosine) * normal;
                        hit = hitBall(surface, view, centre, radius);
                        if (!hit || hit->z < 0.0)
                            continue;
                        // Water's reflectance (Schlick, 2 % straight down).
                        share = 0.02 + 0.98 * std::pow(1.0 - cosine, 5.0);
                        inWater = true;
                    }
                    const auto c = shaded((1.0 / radius) * (*hit - centre), view);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += share * c[k];
                    weight += share;
                    mirrored += inWater ? share : 0.0;
                }
            if (weight <= 0.0)
                continue;
            const QRgb colour = lit(qRgb(int(std::lround(sum[0] / weight)), int(std::lround(sum[1] / weight)),
                                         int(std::lround(sum[2] / weight))));
            pixels.push_back({i, j, colour, float(weight / (samplesPerSide * samplesPerSide)), mirrored > weight / 2.0});
        }
    return pixels;
}

void PaintBuoyPixels(const std::vector<BuoyPixel>& pixels, QImage& picture)
{
    for (const BuoyPixel& p : pixels) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(p.y));
        const QRgb under = line[p.x];
        const auto mix = [&](int a, int b) { return int(std::lround(a + (b - a) * double(p.share))); };
        line[p.x] = qRgb(mix(qRed(under), qRed(p.colour)), mix(qGreen(under), qGreen(p.colour)),
                         mix(qBlue(under), qBlue(p.colour)));
    }
}

PaintedBuoy::PaintedBuoy(const std::vector<BuoyPixel>& pixels, QImage& picture)
{
    m_pixels.reserve(pixels.size());
    for (const BuoyPixel& p : pixels)
        m_pixels.push_back({p.x, p.y, picture.pixel(p.x, p.y), 0, p.mirror, !p.mirror && p.share > 0.5f});
    PaintBuoyPixels(pixels, picture);
    for (Painted& p : m_pixels)
        p.after = picture.pixel(p.x, p.y);
}

void PaintedBuoy::hideMirrorIfBallHidden(QImage& picture) const
{
    int ball = 0, hidden = 0;
    for (const Painted& p : m_pixels)
        if (p.ball) {
            ++ball;
            hidden += picture.pixel(p.x, p.y) != p.after;
        }
    // A quarter of the ball hidden: the mirror image under it goes with it
    // (a nearer boat's hull stands between the water's mirror and the eye).
    if (ball == 0 || 4 * hidden < ball)
        return;
    for (const Painted& p : m_pixels)
        if (p.mirror && picture.pixel(p.x, p.y) == p.after)
            picture.setPixel(p.x, p.y, p.before);
}
