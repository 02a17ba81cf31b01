/*
 * Paints generated pictures of a jump course on a lake. The constructor works out the light, the
 * spray droplets and a noise table. It then paints the still picture of sky, far shore, water and
 * ramp, and stores per-pixel ripple coefficients, the ramp's pixels and the buoy pixels. render()
 * copies the still, animates the water and paints the wakes, then the moving boats, skiers, mirror
 * images and landings, averaged over the shutter time when there is one. Birds, the light level
 * and noise go on last. Every per-frame step is const and draws only on what the constructor
 * prepared, the time and the traffic.
 */
#include "capture/lake/courselake.h"

#include "capture/lake/floatingbuoy.h"
#include "capture/lake/jumpmotion.h"
#include "capture/lake/lakebackground.h"
#include "capture/lake/lakecanvas.h"
#include "capture/lake/seededsequence.h"
#include "capture/lake/skierfigure.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>

namespace {

constexpr double gravity = 9.81;
// The far shore lies along y = -300 m; a ray that meets the water beyond it counts as shore or
// sky.
constexpr double farShoreY = -300.0;

// Spray hangs in the air whole for half a second, then thins out.
constexpr double sprayWholeSeconds = 0.5;
constexpr double sprayGoneSeconds = 1.5;
constexpr double sprayGrowSeconds = 0.05; // from the impact to whole drops
constexpr double foamFadeSeconds = 3.0;
constexpr double trackSpacingMetres = 0.4;
constexpr double trackFadeSeconds = 2.0;
constexpr double slowingSeconds = 1.5; // as the skier's motion

// The tow boat, in metres from its bow: back along the keel (negative) and
// across it.
constexpr double boatLength = 6.2;
constexpr double freeboard = 0.8;
constexpr double pylonBack = 3.6;
constexpr double pylonHeight = 1.3;
const std::array<std::array<double, 2>, 5> hullOutline{{{0.0, 0.0}, {-1.6, 1.15}, {-boatLength, 1.1},
                                                        {-boatLength, -1.1}, {-1.6, -1.15}}};
// The Kelvin angle: a boat's wake spreads at about 19.5 degrees either side.
const double wakeSpread = std::tan(19.5 * std::numbers::pi / 180.0);

constexpr QRgb sprayColour = qRgb(246, 248, 252);
constexpr QRgb foamColour = qRgb(228, 236, 240);

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double length(LakePoint p)
{
    return std::sqrt(dot(p, p));
}

double mixValue(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Where a disc lying on the water shows: its middle and its radius in pixels
// across and down the picture.
struct Patch {
    double x, y, rx, ry;
};

// rx is the disc's width across the view, from focal length times radius over depth. ry is half
// the projected span of a diameter laid along the camera's ground direction, so a distant disc
// seen at a grazing angle flattens. There is no patch when the centre lies straight below the
// camera or any of the three points fails to project.
std::optional<Patch> waterPatch(const PinholeCamera& camera, LakePoint centre, double radiusMetres)
{
    const LakePoint towards = centre - camera.position();
    const double flat = std::hypot(towards.x, towards.y);
    if (!(flat > 0.0))
        return std::nullopt;
    const LakePoint along{towards.x / flat * radiusMetres, towards.y / flat * radiusMetres, 0.0};
    const auto at = camera.project(centre);
    const auto nearer = camera.project(centre - along);
    const auto farther = camera.project(centre + along);
    if (!at || !nearer || !farther)
        return std::nullopt;
    return Patch{at->x, at->y, camera.focalPixels() * radiusMetres / at->depth,
                 std::hypot(nearer->x - farther->x, nearer->y - farther->y) / 2.0};
}

} // namespace

CourseLake::CourseLake(const JumpCourse& course, QSize frameSize)
    : m_course(course)
    , m_camera(course.site.camera, frameSize)
{
    const CourseSite& site = course.site;
    // Warm light from a low clear sun, grey from an overcast sky.
    const double warmth = std::clamp((25.0 - site.sunElevationDegrees) / 20.0, 0.0, 1.0) * (1.0 - site.overcast);
    const double dim = site.exposure * (1.0 - 0.25 * site.overcast);
    // At full warmth red rises 14% and blue falls 16% against the exposure.
    m_gain = {dim * (1.0 + 0.14 * warmth), dim * (1.0 + 0.02 * warmth), dim * (1.0 - 0.16 * warmth)};
    m_saturation = 1.0 - 0.55 * site.overcast;

    // The droplets and then the noise are drawn in turn from one seeded sequence, so the same seed
    // gives the same spray and grain.
    SeededSequence random(course.seed ^ 0x5ba7a5ull);
    m_droplets.resize(56);
    for (Droplet& d : m_droplets) {
        // Thrown forward and up from around the tails, some sideways.
        d.start = {random.between(-0.3, 1.2), random.between(-0.45, 0.45), random.between(0.02, 0.3)};
        d.velocity = {random.between(-1.0, 6.0), random.between(-2.2, 2.2), random.between(1.5, 5.5)};
        d.radiusMetres = random.between(0.06, 0.15);
    }
    // 1 << 20 signed noise values, each scaled by noiseLevels and clamped to ±127.
    m_noise.resize(std::size_t{1} << 20);
    for (std::int8_t& n : m_noise)
        n = static_cast<std::int8_t>(std::clamp(std::lround(random.normal() * site.noiseLevels), -127L, 127L));

    paintStill();
    prepareBuoys();
}

QRgb CourseLake::lit(QRgb colour) const
{
    // Pulls each channel towards the pixel's grey by m_saturation, then applies the channel's
    // gain. With full overcast (saturation 0.45), a channel 100 above grey keeps 45 of it.
    const double grey = (qRed(colour) + qGreen(colour) + qBlue(colour)) / 3.0;
    const auto channel = [&](int value, double gain) {
        const double v = (grey + (value - grey) * m_saturation) * gain;
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    return qRgb(channel(qRed(colour), m_gain[0]), channel(qGreen(colour), m_gain[1]),
                channel(qBlue(colour), m_gain[2]));
}

void CourseLake::paintStill()
{
    const CourseSite& site = m_course.site;
    const QSize size = frameSize();
    m_still = QImage(size, QImage::Format_RGB32);
    const LakePoint eye = m_camera.position();
    const double overcast = site.overcast;
    const QRgb horizon = lit(qRgb(int(mixValue(198, 186, overcast)), int(mixValue(214, 189, overcast)),
                                  int(mixValue(226, 194, overcast))));
    const QRgb zenith = lit(qRgb(int(mixValue(112, 150, overcast)), int(mixValue(150, 156, overcast)),
                                 int(mixValue(198, 166, overcast))));
    const QRgb deep = lit(qRgb(20, 54, 74));
    const auto blend = [](QRgb a, QRgb b, double t) {
        return qRgb(int(std::lround(mixValue(qRed(a), qRed(b), t))), int(std::lround(mixValue(qGreen(a), qGreen(b), t))),
                    int(std::lround(mixValue(qBlue(a), qBlue(b), t))));
    };

    // Three ripple trains around the wind's way, shorter and longer ones.
    const std::array<double, 3> turns{0.0, 35.0, -50.0};
    const std::array<double, 3> lengths{1.0, 0.6, 1.7};
    const std::array<double, 3> shares{0.5, 0.3, 0.2};
    m_rippleLevels = site.rippleStrength * 14.0 * (1.0 - 0.5 * overcast) * site.exposure;
    std::array<double, 3> kx{}, ky{}, wave{};
    // Deep-water dispersion, used as the angular frequency in animateWater: a 2 m ripple has k = π
    // and about 5.55 rad/s.
    for (int w = 0; w < 3; ++w) {
        wave[w] = site.rippleLengthMetres * lengths[w];
        const double k = 2.0 * std::numbers::pi / wave[w];
        kx[w] = k * std::cos(radians(site.rippleHeadingDegrees + turns[w]));
        ky[w] = k * std::sin(radians(site.rippleHeadingDegrees + turns[w]));
        m_waveSpeeds[w] = std::sqrt(gravity * k);
    }
    const double se = radians(site.sunElevationDegrees);
    const double sh = radians(site.sunHeadingDegrees);
    const LakePoint sun{std::cos(se) * std::cos(sh), std::cos(se) * std::sin(sh), std::sin(se)};
    // Rougher water spreads the glitter wider.
    const double glitterSpread = 0.003 + 0.03 * site.rippleStrength;

    // Meets a viewing ray with the water plane z = 0. There is none for a ray that does not point
    // down, or one that lands at or beyond the far shore.
    const auto groundOf = [&](LakePoint ray) -> std::optional<LakePoint> {
        if (!(ray.z < 0.0))
            return std::nullopt;
        const double t = -eye.z / ray.z;
        const LakePoint at{eye.x + t * ray.x, eye.y + t * ray.y, 0.0};
        if (!(at.y > farShoreY))
            return std::nullopt;
        return at;
    };

    std::vector<WaterPixel> water;
    for (int j = 0; j < size.height(); ++j) {
        auto* line = reinterpret_cast<QRgb*>(m_still.scanLine(j));
        for (int i = 0; i < size.width(); ++i) {
            const LakePoint ray = m_camera.rayThrough(i, j);
            const double rayLength = length(ray);
            const auto ground = groundOf(ray);
            if (!ground) {
                // Sky, or the wooded far shore under the tree tops.
                QRgb colour = blend(horizon, zenith, std::clamp(ray.z / rayLength / 0.35, 0.0, 1.0));
                // A ray heading towards negative y reaches the shore plane. It shows trees
                // wherever it passes under a tree line of about 12 m that varies with noise.
                if (ray.y < 0.0) {
                    const double t = (farShoreY - eye.y) / ray.y;
                    const double x = eye.x + t * ray.x;
                    const double z = eye.z + t * ray.z;
                    const double top = 12.0 + 8.0 * LakeNoise(x / 25.0, 3.5) + 4.0 * LakeNoise(x / 6.0, 7.5);
                    if (z <= top) {
                        const double n = LakeNoise(x / 1.5, z / 1.5);
                        colour = lit(qRgb(int(30 + 22 * n), int(58 + 26 * n), int(34 + 16 * n)));
                    }
                }
                line[i] = colour;
                continue;
            }
            const double distance = length(*ground - eye);
            // Grazing rays mirror the sky; steep ones look into the water.
            const double depression = -ray.z / rayLength;
            // Looking 3° down reflects about 0.35 of the sky colour; looking 15° down reflects
            // about 0.006.
            const double reflection = std::exp(-depression / 0.05);
            const double tint = 10.0 * (LakeNoise(ground->x / 20.0, ground->y / 20.0) - 0.5);
            const QRgb base = blend(deep, horizon, reflection);
            line[i] = qRgb(std::clamp(qRed(base), 0, 255), std::clamp(int(qGreen(base) + tint), 0, 255),
                           std::clamp(int(qBlue(base) + tint), 0, 255));

            // How much water one pixel spans down the picture: ripples
            // shorter than about two of them blur away.
            const auto below = groundOf(m_camera.rayThrough(i, j + 1));
            // On the last row, or where the next row misses the water, the footprint is taken as
            // the first ripple length, so that train fades by exp(-2).
            const double footprint = below ? length(*below - *ground) : wave[0];
            WaterPixel pixel{};
            // A byte offset into the still. RGB32 rows carry no padding, so the same offset
            // reaches the same pixel in every frame of this size.
            pixel.offset = static_cast<std::int32_t>(j * m_still.bytesPerLine() + i * 4);
            double strength = 0.0;
            for (int w = 0; w < 3; ++w) {
                // A footprint equal to the ripple length keeps exp(-2), about 0.135, of the
                // amplitude; distance takes a further factor of exp(-d / 500 m).
                const double fade = std::exp(-2.0 * std::pow(footprint / wave[w], 2.0)) * std::exp(-distance / 500.0);
                const double amplitude = m_rippleLevels * shares[w] * fade;
                const double phase = kx[w] * ground->x + ky[w] * ground->y;
                // Storing a·cos(phase) and a·sin(phase) lets animateWater build a·cos(phase − ωt)
                // from just two products per train.
                pixel.cosPart[w] = static_cast<float>(amplitude * std::cos(phase));
                pixel.sinPart[w] = static_cast<float>(amplitude * std::sin(phase));
                strength += amplitude;
            }
            const LakePoint mirrored{ray.x / rayLength, ray.y / rayLength, -ray.z / rayLength};
            // Glitter is strongest where the ray reflected off flat water points straight at the
            // sun, and it falls off over glitterSpread.
            const double glitter = site.glare * std::exp(-(1.0 - dot(mirrored, sun)) / glitterSpread);
            pixel.glitter = glitter > 0.01 ? static_cast<float>(glitter) : 0.0f;
            // Ripples of under a level would be lost in the rounding.
            if (strength > 0.75 || pixel.glitter > 0.0f)
                water.push_back(pixel);
        }
    }

    // The ramp: side walls and the open back under the top edge, then the
    // sliding surface over them. The water it covers stays still.
    const LakePoint ahead{1.0, 0.0, 0.0};
    const LakePoint across{0.0, 1.0, 0.0};
    const LakePoint jump = site.jumpPoint;
    const LakePoint up{0.0, 0.0, site.rampHeightMetres};
    const LakePoint back = (-site.rampLengthMetres) * ahead;
    const LakePoint side = (site.rampWidthMetres / 2.0) * across;
    const auto polygon = [&](std::initializer_list<LakePoint> corners) {
        QPolygonF shape;
        for (const LakePoint& p : corners) {
            const auto at = m_camera.project(p);
            // One corner that cannot be projected empties the whole polygon, so that face is not
            // drawn.
            if (!at)
                return QPolygonF();
            shape << QPointF(at->x + 0.5, at->y + 0.5);
        }
        return shape;
    };
    // The ramp is drawn twice with the same polygons: in colour onto the still, and in white onto
    // this mask.
    QImage covered(size, QImage::Format_Grayscale8);
    covered.fill(0);
    for (QImage* target : {&m_still, &covered}) {
        const bool mask = target == &covered;
        QPainter painter(target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mask ? QColor(Qt::white) : QColor(lit(qRgb(92, 72, 54))));
        for (const LakePoint& wall : {jump + side, jump - side})
            painter.drawPolygon(polygon({wall + back, wall + up, wall}));
        painter.setBrush(mask ? QColor(Qt::white) : QColor(lit(qRgb(62, 48, 38))));
        painter.drawPolygon(polygon({jump - side, jump - side + up, jump + side + up, jump + side}));
        painter.setBrush(mask ? QColor(Qt::white) : QColor(lit(qRgb(208, 206, 198))));
        painter.drawPolygon(polygon({jump - side + back, jump - side + up, jump + side + up, jump + side + back}));
        painter.setPen(QPen(mask ? QColor(Qt::white) : QColor(lit(qRgb(70, 70, 70))), 1.5));
        painter.drawPolyline(polygon({jump - side + up, jump + side + up}));
    }
    // Water pixels under any part of the ramp, even an antialiased edge, lose their ripples.
    std::erase_if(water, [&](const WaterPixel& p) {
        const int j = p.offset / static_cast<int>(m_still.bytesPerLine());
        const int i = (p.offset % static_cast<int>(m_still.bytesPerLine())) / 4;
        return covered.constScanLine(j)[i] != 0;
    });
    // The stored water is split into parallel arrays that share one index: offsets, six ripple
    // parts (cos and sin for each train) and glitter.
    m_waterOffsets.clear();
    for (auto& part : m_waterParts)
        part.clear();
    m_waterGlitter.clear();
    for (const WaterPixel& p : water) {
        m_waterOffsets.push_back(p.offset);
        for (int w = 0; w < 3; ++w) {
            m_waterParts[2 * w].push_back(p.cosPart[w]);
            m_waterParts[2 * w + 1].push_back(p.sinPart[w]);
        }
        m_waterGlitter.push_back(p.glitter);
    }
    // Half-covered edge pixels count as ramp: what passes behind it is hidden.
    m_ramp.clear();
    // Only pixels at least half covered are restored over boats behind the ramp, while any
    // coverage at all stops the ripples.
    for (int j = 0; j < size.height(); ++j)
        for (int i = 0; i < size.width(); ++i)
            if (covered.constScanLine(j)[i] >= 128)
                m_ramp.push_back(static_cast<std::int32_t>(j * m_still.bytesPerLine() + i * 4));
}

void CourseLake::render(double seconds, QImage& frame) const
{
    // The course's own jump as the only pass, with no birds and unchanged light.
    render(seconds, frame, {std::span(&m_course.jump, 1), {}, 1.0});
}

void CourseLake::render(double seconds, QImage& frame, const LakeTraffic& traffic) const
{
    // A frame of the still's size and format is painted in place; any other frame is replaced by a
    // new image.
    if (frame.size() != m_still.size() || frame.format() != QImage::Format_RGB32)
        frame = QImage(m_still.size(), QImage::Format_RGB32);
    // Only the pixel bytes of each row are copied.
    const qsizetype rowBytes = qsizetype(m_still.width()) * 4;
    for (int j = 0; j < m_still.height(); ++j)
        std::memcpy(frame.scanLine(j), m_still.constScanLine(j), rowBytes);
    animateWater(seconds, frame);

    // The wake's foam lies on the water around the buoys; the landing's
    // spray flies in front of them.
    {
        LakeCanvas canvas(frame);
        for (const SkierJump& pass : traffic.passes)
            paintBoatWake(canvas, pass, seconds);
    }
    const double shutter = m_course.site.shutterSeconds;
    if (shutter > 0.0) {
        // What moves is smeared over the time the shutter is open: painted
        // at moments spread over it, the pictures averaged.
        const int moments = std::clamp(static_cast<int>(std::ceil(shutter * 400.0)), 2, 12);
        const QImage ground = frame.copy();
        // Twelve moments of at most 255 add up to 3060, which fits 16 bits.
        std::vector<std::uint16_t> sum(std::size_t(frame.height()) * std::size_t(rowBytes), 0);
        QImage moment = ground.copy();
        for (int k = 0; k < moments; ++k) {
            for (int j = 0; j < ground.height(); ++j)
                std::memcpy(moment.scanLine(j), ground.constScanLine(j), rowBytes);
            // The moments are centred on the frame's time: 4 moments over 1/100 s fall at −3.75,
            // −1.25, +1.25 and +3.75 ms.
            paintMoving(seconds + shutter * ((k + 0.5) / moments - 0.5), moment, traffic);
            std::uint16_t* total = sum.data();
            for (int j = 0; j < moment.height(); ++j) {
                const uchar* px = moment.constScanLine(j);
                for (qsizetype i = 0; i < rowBytes; ++i)
                    *total++ += px[i];
            }
        }
        const std::uint16_t* total = sum.data();
        for (int j = 0; j < frame.height(); ++j) {
            uchar* px = frame.scanLine(j);
            for (qsizetype i = 0; i < rowBytes; ++i)
                px[i] = static_cast<uchar>((*total++ + moments / 2) / moments);
        }
    } else {
        paintMoving(seconds, frame, traffic);
    }
    LakeCanvas canvas(frame);
    for (const FlyingBird& bird : traffic.birds)
        paintBird(canvas, bird, seconds);
    if (traffic.light != 1.0)
        applyLight(traffic.light, frame);
    // Noise goes on last, over everything, as a sensor's would.
    addNoise(seconds, frame);
}

// The boats, the skiers with their mirror images and the landings' spray
// at one moment, onto the water and buoys already painted.
void CourseLake::paintMoving(double seconds, QImage& frame, const LakeTraffic& traffic) const
{
    LakeCanvas canvas(frame);
    // Without a mirror image of the skier the buoys lie under everything
    // that moves; with one they float over it.
    const bool mirrored = m_course.site.mirror > 0.0;
    std::vector<PaintedBuoy> buoys;
    if (!mirrored)
        paintBuoys(frame, buoys);
    // What passes behind the ramp is hidden by it.
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    bool behindRamp = false;
    // Boats beyond the ramp are painted first. The ramp's pixels are then copied back from the
    // still over them, and everything painted later stays in front of the ramp.
    for (const SkierJump& pass : traffic.passes)
        if (fartherThanRamp(pass, seconds)) {
            paintBoat(painter, canvas, pass, seconds);
            behindRamp = true;
        }
    if (behindRamp) {
        // The painter is ended before the raw bytes are copied, then begun again.
        painter.end();
        restoreRamp(frame);
        painter.begin(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
    }
    // The skier's mirror image lies on the water, under the landing's foam
    // (none of one riding up the ramp, which stands over it).
    if (mirrored) {
        const auto shown = [this](QRgb colour) { return lit(colour); };
        for (const SkierJump& pass : traffic.passes)
            if (pass.skierAboard && !(seconds < pass.takeOffSeconds && JumpPoseAt(m_course.site, pass, seconds).tails.z > 0.0))
                PaintSkierMirror(canvas, m_camera, SkierFigureAt(m_course.site, pass, seconds), m_course.site.mirror,
                                 m_course.site.rippleStrength, seconds, shown);
        // The buoys float over the image.
        paintBuoys(frame, buoys);
    }
    for (const SkierJump& pass : traffic.passes)
        if (pass.skierAboard)
            paintLanding(canvas, pass, seconds);

    // The rest from the farthest to the nearest: boats and skiers.
    struct Figure {
        double depth;
        const SkierJump* pass;
        bool boat;
    };
    std::vector<Figure> figures;
    for (const SkierJump& pass : traffic.passes) {
        if (!fartherThanRamp(pass, seconds)) {
            const double direction = pass.boat.speed < 0.0 ? -1.0 : 1.0;
            // A boat's depth is taken at mid-hull, half a boat length behind the bow against its
            // direction.
            const LakePoint middle{BoatBowX(pass, seconds) - direction * boatLength / 2.0, pass.boat.trackY, 0.0};
            if (const auto at = m_camera.project(middle))
                figures.push_back({at->depth, &pass, true});
        }
        if (pass.skierAboard) {
            if (const auto at = m_camera.project(JumpPoseAt(m_course.site, pass, seconds).tails))
                figures.push_back({at->depth, &pass, false});
        }
    }
    // Greatest depth first. The sort is stable, so at equal depth a boat keeps its place before
    // its skier.
    std::ranges::stable_sort(figures, std::ranges::greater{}, &Figure::depth);
    for (const Figure& figure : figures) {
        if (figure.boat)
            paintBoat(painter, canvas, *figure.pass, seconds);
        else
            paintSkier(canvas, *figure.pass, seconds);
    }
    painter.end();
    for (const PaintedBuoy& buoy : buoys)
        buoy.hideMirrorIfBallHidden(frame);
}

bool CourseLake::fartherThanRamp(const SkierJump& jump, double seconds) const
{
    // Without a ramp, nothing counts as behind it.
    if (m_ramp.empty())
        return false;
    const auto boat = m_camera.project({BoatBowX(jump, seconds), jump.boat.trackY, 0.0});
    const auto ramp = m_camera.project(m_course.site.jumpPoint);
    // Also false when either point cannot be projected.
    return boat && ramp && boat->depth > ramp->depth;
}

void CourseLake::restoreRamp(QImage& frame) const
{
    uchar* bits = frame.bits();
    const uchar* still = m_still.constBits();
    for (const std::int32_t offset : m_ramp)
        std::memcpy(bits + offset, still + offset, 4);
}

void CourseLake::applyLight(double light, QImage& frame) const
{
    // Light 0.5 maps 255 to 128; the fourth byte of each pixel is left as it is.
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<uchar>(std::clamp(std::lround(v * light), 0L, 255L));
    for (int j = 0; j < frame.height(); ++j) {
        uchar* px = frame.scanLine(j);
        for (int i = 0; i < frame.width(); ++i, px += 4)
            for (int c = 0; c < 3; ++c)
                px[c] = table[px[c]];
    }
}

void CourseLake::paintBird(LakeCanvas& canvas, const FlyingBird& bird, double seconds) const
{
    // A bird shows only between its two times, both included.
    if (seconds < bird.fromSeconds || seconds > bird.toSeconds)
        return;
    const double t = seconds - bird.fromSeconds;
    const LakePoint body = bird.start + t * bird.velocity;
    const double flat = std::hypot(bird.velocity.x, bird.velocity.y);
    // A horizontal line square to the flight; a bird flying straight up or down spreads its wings
    // along y.
    const LakePoint across = flat > 0.0 ? LakePoint{-bird.velocity.y / flat, bird.velocity.x / flat, 0.0}
                                        : LakePoint{0.0, 1.0, 0.0};
    const double beat = std::sin(2.0 * std::numbers::pi * bird.flapsPerSecond * seconds);
    const LakePoint lift{0.0, 0.0, bird.spanMetres * 0.3 * beat};
    const QRgb colour = lit(bird.colour);
    const auto at = m_camera.project(body);
    if (!at)
        return;
    // No bird part is thinner than half a pixel.
    const auto pixels = [&](double metres) { return std::max(0.5, m_camera.focalPixels() * metres / at->depth); };
    for (double side : {-0.5, 0.5}) {
        const auto tip = m_camera.project(body + (side * bird.spanMetres) * across + lift);
        if (tip)
            canvas.stroke(at->x, at->y, tip->x, tip->y, pixels(0.05), colour);
    }
    canvas.disc(at->x, at->y, pixels(0.1), colour);
}

void CourseLake::animateWater(double seconds, QImage& frame) const
{
    std::array<float, 6> turn{};
    for (int w = 0; w < 3; ++w) {
        // turn holds cos and sin of ωt for each train, in the same order as the stored parts.
        turn[2 * w] = static_cast<float>(std::cos(m_waveSpeeds[w] * seconds));
        turn[2 * w + 1] = static_cast<float>(std::sin(m_waveSpeeds[w] * seconds));
    }
    const float sparkleFrom = static_cast<float>(0.35 * m_rippleLevels);
    // Glitter brightens a pixel only where the ripple light passes 35% of the ripple level. With
    // level 14 and light 8, the excess of 3.1 times a gain of 50 adds 155 × glitter.
    const float sparkleGain = m_rippleLevels > 0.0 ? static_cast<float>(700.0 / m_rippleLevels) : 0.0f;
    const std::size_t count = m_waterOffsets.size();
    std::vector<float> light(count, 0.0f);
    for (int k = 0; k < 6; ++k) {
        const float* part = m_waterParts[k].data();
        const float t = turn[k];
        for (std::size_t i = 0; i < count; ++i)
            light[i] += part[i] * t;
    }
    for (std::size_t i = 0; i < count; ++i)
        light[i] += m_waterGlitter[i] * std::max(light[i] - sparkleFrom, 0.0f) * sparkleGain;
    uchar* bits = frame.bits();
    for (std::size_t i = 0; i < count; ++i) {
        const float v = light[i];
        // Rounded half away from zero, as lround does, without its call.
        const int delta = static_cast<int>(v + (v >= 0.0f ? 0.5f : -0.5f));
        uchar* px = bits + m_waterOffsets[i];
        for (int k = 0; k < 3; ++k)
            px[k] = static_cast<uchar>(std::clamp(px[k] + delta, 0, 255));
    }
}

void CourseLake::paintBuoys(QImage& frame, std::vector<PaintedBuoy>& painted) const
{
    for (const auto& pixels : m_buoyPixels)
        painted.emplace_back(pixels, frame);
}

void CourseLake::prepareBuoys()
{
    const CourseSite& site = m_course.site;
    const double se = radians(site.sunElevationDegrees);
    const double sh = radians(site.sunHeadingDegrees);
    const BuoyDaylight light{{std::cos(se) * std::cos(sh), std::cos(se) * std::sin(sh), std::sin(se)},
                             site.overcast, site.rippleStrength, site.rippleHeadingDegrees, site.rippleLengthMetres};
    // The balls stand still: painted once, laid over every frame's water.
    m_buoyPixels.clear();
    for (const LakePoint& buoy : site.buoys)
        m_buoyPixels.push_back(FloatingBuoyPixels(
            m_camera, {buoy, site.buoyDiameterMetres, site.buoyFreeboard, site.buoyColour}, light,
            [this](QRgb colour) { return lit(colour); }));
}

void CourseLake::paintBoatWake(LakeCanvas& canvas, const SkierJump& jump, double seconds) const
{
    const BoatPass& boat = jump.boat;
    const QRgb foam = lit(foamColour);
    const double direction = boat.speed < 0.0 ? -1.0 : 1.0;
    const double stern = BoatBowX(jump, seconds) - direction * boatLength;
    // Fifty patches, from 0.5 m to 49.5 m behind the stern, each as old as its distance over the
    // boat's speed.
    for (double behind = 0.5; behind < 50.0; behind += 1.0) {
        const double age = behind / std::fabs(boat.speed);
        const double x = stern - direction * behind;
        const double armOpacity = 0.55 * std::exp(-age / 2.5);
        const double armRadius = 0.25 + 0.03 * behind;
        for (double side : {-1.0, 1.0}) {
            // The arms start 1 m off the track and spread at the Kelvin tangent: 10 m behind, they
            // lie about 4.54 m out.
            const LakePoint arm{x, boat.trackY + side * (1.0 + behind * wakeSpread), 0.0};
            if (const auto patch = waterPatch(m_camera, arm, armRadius))
                canvas.ellipse(patch->x, patch->y, patch->rx, patch->ry, foam, armOpacity);
        }
        if (const auto patch = waterPatch(m_camera, {x, boat.trackY, 0.0}, 0.5 + 0.05 * behind))
            canvas.ellipse(patch->x, patch->y, patch->rx, patch->ry, foam, 0.5 * std::exp(-age / 1.5));
    }
}

void CourseLake::paintBoat(QPainter& painter, LakeCanvas& canvas, const SkierJump& jump, double seconds) const
{
    const BoatPass& boat = jump.boat;
    const double bow = BoatBowX(jump, seconds);
    // A boat running back is the same boat turned half round.
    const double direction = boat.speed < 0.0 ? -1.0 : 1.0;
    const auto at = [&](double back, double across, double height) {
        // direction flips both the along and the across measures, so a boat running back is the
        // hull turned half round.
        return LakePoint{bow + direction * back, boat.trackY + direction * across, height};
    };
    const auto polygon = [&](std::initializer_list<LakePoint> corners) {
        QPolygonF shape;
        for (const LakePoint& p : corners) {
            const auto projected = m_camera.project(p);
            if (!projected)
                return QPolygonF();
            shape << QPointF(projected->x + 0.5, projected->y + 0.5);
        }
        return shape;
    };
    painter.setPen(Qt::NoPen);
    // The hull's sides that face the camera, then the deck over them.
    const QColor side(lit(qRgb(qRed(boat.hull) * 85 / 100, qGreen(boat.hull) * 85 / 100, qBlue(boat.hull) * 85 / 100)));
    painter.setBrush(side);
    const LakePoint eye = m_camera.position();
    for (std::size_t k = 0; k < hullOutline.size(); ++k) {
        const auto& a = hullOutline[k];
        const auto& b = hullOutline[(k + 1) % hullOutline.size()];
        const LakePoint pa = at(a[0], a[1], 0.0);
        const LakePoint pb = at(b[0], b[1], 0.0);
        // The outline runs clockwise seen from above: outwards is to the left.
        const LakePoint outwards{-(pb.y - pa.y), pb.x - pa.x, 0.0};
        const LakePoint middle = 0.5 * (pa + pb);
        // A hull side is drawn only when its outward normal faces the camera.
        if (dot(outwards, eye - middle) <= 0.0)
            continue;
        painter.drawPolygon(polygon({pa, pb, at(b[0], b[1], freeboard), at(a[0], a[1], freeboard)}));
    }
    QPolygonF deck;
    for (const auto& corner : hullOutline)
        deck += polygon({at(corner[0], corner[1], freeboard)});
    painter.setBrush(QColor(lit(boat.deck)));
    painter.drawPolygon(deck);
    painter.setBrush(QColor(lit(boat.hull)));
    painter.drawPolygon(polygon({at(-0.2, 0.0, freeboard), at(-1.7, 1.0, freeboard), at(-1.7, -1.0, freeboard)}));
    // Windscreen, driver and the pylon the rope is tied to.
    painter.setBrush(QColor(lit(qRgb(50, 60, 70))));
    painter.drawPolygon(polygon({at(-2.2, 1.0, freeboard), at(-2.2, -1.0, freeboard), at(-2.5, -0.9, freeboard + 0.45),
                                 at(-2.5, 0.9, freeboard + 0.45)}));
    if (const auto head = m_camera.project(at(-3.0, 0.35, 1.65)))
        canvas.disc(head->x, head->y, std::max(0.7, m_camera.focalPixels() * 0.13 / head->depth), lit(qRgb(40, 30, 25)));
    const auto base = m_camera.project(at(-pylonBack, 0.0, freeboard));
    const auto top = m_camera.project(at(-pylonBack, 0.0, pylonHeight));
    if (base && top)
        canvas.stroke(base->x, base->y, top->x, top->y, std::max(0.5, m_camera.focalPixels() * 0.04 / top->depth),
                      lit(qRgb(190, 190, 195)));
}

void CourseLake::paintLanding(LakeCanvas& canvas, const SkierJump& jump, double seconds) const
{
    // Nothing of the landing shows before the skis touch.
    const double sinceContact = seconds - jump.contactSeconds;
    if (sinceContact < 0.0)
        return;
    const JumpPose pose = JumpPoseAt(m_course.site, jump, seconds);
    const LakePoint& landing = jump.landing;
    const LakePoint ahead = pose.ahead;
    const LakePoint across{-ahead.y, ahead.x, 0.0};
    const QRgb foam = lit(foamColour);
    const QRgb spray = lit(sprayColour);

    // The skis' track on the water behind the skier, each patch fading from
    // the time the tails passed it.
    const double travelled = length(LakePoint{pose.tails.x - landing.x, pose.tails.y - landing.y, 0.0});
    const double reach = jump.speed * slowingSeconds;
    for (double along = trackSpacingMetres; along < travelled; along += trackSpacingMetres) {
        // Inverts the slowing, along = reach·(1 − e^(−t/slowing)), to get when the tails passed.
        // At 20 m/s the reach is 30 m, and 15 m along was passed after about 1.04 s.
        const double passed = -slowingSeconds * std::log(1.0 - along / reach);
        const double opacity = 0.5 * (1.0 - (sinceContact - passed) / trackFadeSeconds);
        if (opacity <= 0.0)
            continue;
        if (const auto patch = waterPatch(m_camera, landing + along * ahead, 0.35))
            canvas.ellipse(patch->x, patch->y, patch->rx, patch->ry, foam, opacity);
    }
    // Foam where the skis came down, growing from the impact.
    const double foamOpacity = 0.75 * std::min(1.0, sinceContact / sprayGrowSeconds)
        * (1.0 - sinceContact / foamFadeSeconds);
    if (foamOpacity > 0.0) {
        // The radius grows with the square root of time, stopping at 1.2 s: about 1.65 m at 1 s
        // and 1.79 m at most.
        if (const auto patch = waterPatch(m_camera, landing, 0.15 + 1.5 * std::sqrt(std::min(sinceContact, 1.2))))
            canvas.ellipse(patch->x, patch->y, patch->rx, patch->ry, foam, foamOpacity);
    }
    // Whole until 0.5 s, then thinning linearly to nothing at 1.5 s: at 1.0 s it is half.
    const double sprayOpacity
        = std::min(1.0, (sprayGoneSeconds - sinceContact) / (sprayGoneSeconds - sprayWholeSeconds));
    if (sprayOpacity <= 0.0)
        return;
    const double grown = std::min(1.0, sinceContact / sprayGrowSeconds);
    for (const Droplet& d : m_droplets) {
        LakePoint p = landing + (d.start.x + sinceContact * d.velocity.x) * ahead
            + (d.start.y + sinceContact * d.velocity.y) * across;
        // Each drop flies on a ballistic path from its start under gravity.
        p.z = d.start.z + d.velocity.z * sinceContact - gravity * sinceContact * sinceContact / 2.0;
        if (p.z < 0.0)
            continue; // back in the lake
        if (const auto at = m_camera.project(p))
            canvas.disc(at->x, at->y, std::max(0.6, m_camera.focalPixels() * d.radiusMetres * grown / at->depth),
                        spray, sprayOpacity * grown);
    }
}

void CourseLake::paintSkier(LakeCanvas& canvas, const SkierJump& jump, double seconds) const
{
    const SkierFigure figure = SkierFigureAt(m_course.site, jump, seconds);
    const auto pixels = [&](double metres, const LakePixel& at) {
        return std::max(0.6, m_camera.focalPixels() * metres / at.depth);
    };
    // The tow rope from the handle to the boat's pylon.
    const auto handle = m_camera.project(figure.hands);
    const auto pylon = m_camera.project({BoatBowX(jump, seconds) - pylonBack, jump.boat.trackY, pylonHeight});
    if (handle && pylon)
        canvas.stroke(handle->x, handle->y, pylon->x, pylon->y, 0.4, lit(qRgb(200, 200, 190)), 0.55);
    for (const SkierLimb& limb : figure.limbs) {
        const auto pa = m_camera.project(limb.from);
        const auto pb = m_camera.project(limb.to);
        if (pa && pb)
            canvas.stroke(pa->x, pa->y, pb->x, pb->y, pixels(limb.radiusMetres, *pa), lit(limb.colour));
    }
    if (const auto head = m_camera.project(figure.head))
        canvas.disc(head->x, head->y, pixels(figure.headRadiusMetres, *head), lit(figure.helmet));
}

void CourseLake::addNoise(double seconds, QImage& frame) const
{
    // A different stretch of the noise for every frame and every row.
    std::uint64_t h = static_cast<std::uint64_t>(std::llround(seconds * 1000.0)) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
    const std::size_t size = m_noise.size();
    const int width = frame.width();
    const int height = frame.height();
    const std::size_t rowBytes = std::size_t(width) * 4;
    // A row as wide as the table, or wider, gets no noise.
    if (rowBytes >= size)
        return;
    const std::int8_t* noise = m_noise.data();
    for (int j = 0; j < height; ++j) {
        // Each row starts at its own place below size − rowBytes. It reads three values per pixel,
        // fewer than rowBytes, so it never runs off the table.
        const std::int8_t* n = noise + (h + std::size_t(j) * 7919u * 3u) % (size - rowBytes);
        uchar* px = frame.scanLine(j);
        for (int i = 0; i < width; ++i, px += 4, n += 3) {
            px[0] = static_cast<uchar>(std::clamp(int(px[0]) + n[0], 0, 255));
            px[1] = static_cast<uchar>(std::clamp(int(px[1]) + n[1], 0, 255));
            px[2] = static_cast<uchar>(std::clamp(int(px[2]) + n[2], 0, 255));
        }
    }
}
