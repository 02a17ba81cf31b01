#include "capture/lake/jumpcourse.h"

#include "capture/lake/jumpmotion.h"
#include "capture/lake/seededsequence.h"

#include <QSize>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double gravity = 9.81;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

QRgb pick(SeededSequence& random, std::initializer_list<QRgb> palette)
{
    const int i = random.wholeBetween(0, static_cast<int>(palette.size()) - 1);
    return *(palette.begin() + i);
}

// The widest picture a course is made for: what fits 16:9 fits 4:3.
const QSize checkedSize(1280, 720);

bool inside(const PinholeCamera& camera, LakePoint p, double marginFraction)
{
    const auto at = camera.project(p);
    if (!at)
        return false;
    const QSize size = camera.frameSize();
    const double mx = marginFraction * size.width();
    const double my = marginFraction * size.height();
    return at->x > mx && at->x < size.width() - 1 - mx && at->y > my && at->y < size.height() - 1 - my;
}

// The camera stand: aimed at the course's middle from the shore, as far
// back as makes the front buoys fill the chosen share of the width. One
// framing the ramp too is aimed between the ramp's back and the far buoys
// and takes that whole stretch in.
CameraPlacement placeCamera(SeededSequence& random, const CourseSite& site)
{
    const bool withRamp = site.framing == CourseFraming::WithRamp;
    CameraPlacement camera;
    camera.headingDegrees = -90.0 + random.between(-14.0, 14.0);
    camera.horizontalFieldOfViewDegrees = withRamp ? random.between(35.0, 60.0) : random.between(20.0, 35.0);
    camera.rollDegrees = random.between(-2.0, 2.0);
    const double fill = random.between(0.82, 0.94);
    const double heightDraw = random.next();
    const double aimDown = random.between(-0.9, 0.5);
    const LakePoint rampBack{site.jumpPoint.x - site.rampLengthMetres, site.jumpPoint.y + site.rampWidthMetres / 2.0,
                             0.0};
    const LakePoint& farEnd = site.buoys[3];
    const LakePoint spanFrom = withRamp ? rampBack : site.buoys[2];
    const LakePoint spanTo = withRamp ? farEnd : site.buoys[3];
    LakePoint aim{(site.buoys[0].x + site.buoys[1].x + site.buoys[2].x + site.buoys[3].x) / 4.0
                      + random.between(-4.0, 2.0),
                  (site.buoys[0].y + site.buoys[1].y + site.buoys[2].y + site.buoys[3].y) / 4.0, 0.0};
    if (withRamp)
        aim.x = (rampBack.x + farEnd.x) / 2.0;
    const double heading = radians(camera.headingDegrees);
    double distance = 100.0;
    for (int round = 0; round < 6; ++round) {
        camera.x = aim.x - distance * std::cos(heading);
        camera.y = aim.y - distance * std::sin(heading);
        // A stand is high enough to see over the water: at least 3 degrees
        // down to the course's middle.
        const double lowest = std::max(5.0, distance * std::tan(radians(3.0)));
        camera.height = lowest + (15.0 - lowest) * heightDraw;
        camera.pitchDownDegrees = degrees(std::atan2(camera.height, distance)) + aimDown;
        const PinholeCamera trial(camera, checkedSize);
        const auto left = trial.project(spanFrom);
        const auto right = trial.project(spanTo);
        if (!left || !right)
            break;
        const double span = std::hypot(right->x - left->x, right->y - left->y) / checkedSize.width();
        distance *= span / fill;
    }
    return camera;
}

// The grid's field of view as the set-up solve reports it: the angle the
// two front buoys make at the point of the water under the camera, plus
// 1.5 degrees, cut to one decimal.
double reportedFieldOfView(const CourseSite& site)
{
    const double aL = std::atan2(site.buoys[2].y - site.camera.y, site.buoys[2].x - site.camera.x);
    const double aR = std::atan2(site.buoys[3].y - site.camera.y, site.buoys[3].x - site.camera.x);
    return std::floor(std::fabs(degrees(aL - aR)) * 10.0 + 15.0) / 10.0;
}

bool usable(const JumpCourse& course)
{
    const CourseSite& site = course.site;
    const PinholeCamera camera(site.camera, checkedSize);
    for (const LakePoint& buoy : site.buoys)
        if (!inside(camera, buoy, 0.03))
            return false;
    const auto left = camera.project(site.buoys[2]);
    const auto right = camera.project(site.buoys[3]);
    const double front = (right->x - left->x) / checkedSize.width();
    const bool withRamp = site.framing == CourseFraming::WithRamp;
    if (front < (withRamp ? 0.35 : 0.8) || front > 0.97 || reportedFieldOfView(site) > 35.0)
        return false;
    if (withRamp) {
        // The whole ramp: its top edge and the back of its sides.
        const LakePoint& jp = site.jumpPoint;
        for (double side : {-0.5, 0.5}) {
            const LakePoint edge{jp.x, jp.y + side * site.rampWidthMetres, site.rampHeightMetres};
            const LakePoint back{jp.x - site.rampLengthMetres, jp.y + side * site.rampWidthMetres, 0.0};
            if (!inside(camera, edge, 0.02) || !inside(camera, back, 0.02))
                return false;
        }
    }
    // The end of the flight with the skier standing on the skis, and the
    // first second on the water, are in the picture. The ramp need not be:
    // a camera framing a far landing zone does not see it.
    const SkierJump& jump = course.jump;
    for (double t = std::max(jump.takeOffSeconds, jump.contactSeconds - 0.8); t <= jump.contactSeconds + 1.0; t += 0.05) {
        const JumpPose pose = JumpPoseAt(site, jump, t);
        const LakePoint head = pose.tails + LakePoint{0.0, 0.0, 2.2 * jump.skierScale};
        if (!inside(camera, pose.tails, 0.01) || !inside(camera, head, 0.01))
            return false;
    }
    return true;
}

JumpCourse draw(SeededSequence& random, std::uint64_t seed, CourseVariety variety)
{
    JumpCourse course;
    course.seed = seed;
    CourseSite& site = course.site;

    site.jumpPoint = {30.0 + random.between(-3.0, 3.0), 45.0 + random.between(-3.0, 3.0), 0.0};
    const LakePoint& jp = site.jumpPoint;
    // A course is set up for the division jumping that day: the lower ramps
    // and the nearer landing zone, or the higher ramps and the farther one.
    // The buoys frame the landing zone, the camera frames the buoys.
    const bool farDivision = random.chance(0.5);
    const double heights[] = {1.5, 1.65, 1.8};
    site.rampHeightMetres = heights[random.wholeBetween(0, 1) + (farDivision ? 1 : 0)];
    site.rampLengthMetres = site.rampHeightMetres / std::tan(radians(random.between(13.5, 16.0)));
    site.rampWidthMetres = random.between(4.0, 4.9);
    const double zoneStart = farDivision ? 24.0 : 12.0;
    const double zoneEnd = farDivision ? 66.0 : 52.0;

    // The boat runs inside the course on one side of the jump line; the
    // check buoy lies on the other, where no boat passes over it.
    site.boatSide = random.chance(0.65) ? -1.0 : 1.0;
    const double boatSide = site.boatSide;
    site.buoys[0] = {jp.x + zoneStart + random.between(0.0, 6.0), jp.y - random.between(12.0, 17.0), 0.0};
    site.buoys[1] = {jp.x + zoneEnd + random.between(0.0, 6.0), jp.y - random.between(12.0, 17.0), 0.0};
    site.buoys[2] = {jp.x + zoneStart + random.between(0.0, 6.0), jp.y + random.between(12.0, 17.0), 0.0};
    site.buoys[3] = {jp.x + zoneEnd + random.between(0.0, 6.0), jp.y + random.between(12.0, 17.0), 0.0};
    site.buoys[4] = {jp.x + zoneStart + random.between(10.0, zoneEnd - zoneStart - 6.0),
                     jp.y - boatSide * random.between(4.0, 9.0), 0.0};
    // One draw each, as the discs these balls replaced: every other value
    // of a seed stays as it was.
    site.buoyDiameterMetres = random.between(0.2, 0.5);
    site.buoyColour = pick(random, {qRgb(255, 120, 10), qRgb(225, 30, 30), qRgb(250, 215, 20), qRgb(240, 70, 160),
                                    qRgb(40, 190, 70), qRgb(255, 90, 0)});
    const double shade = random.between(0.8, 1.0); // a new ball or a sun-bleached one
    site.buoyColour = qRgb(int(qRed(site.buoyColour) * shade), int(qGreen(site.buoyColour) * shade),
                           int(qBlue(site.buoyColour) * shade));

    // Light: a third of the days the camera looks into a low sun.
    if (random.chance(0.35)) {
        site.sunElevationDegrees = random.between(4.0, 22.0);
        site.sunHeadingDegrees = -90.0 + random.between(-25.0, 25.0);
    } else {
        site.sunElevationDegrees = random.between(10.0, 60.0);
        site.sunHeadingDegrees = random.between(-180.0, 180.0);
    }
    site.overcast = random.chance(0.3) ? random.between(0.5, 1.0) : random.between(0.0, 0.3);
    site.glare = random.between(0.0, 1.0) * (1.0 - site.overcast);
    site.exposure = random.between(0.8, 1.15);
    site.rippleStrength = random.between(0.1, 1.0);
    site.rippleHeadingDegrees = random.between(-180.0, 180.0);
    site.rippleLengthMetres = random.between(1.5, 4.5);
    site.noiseLevels = random.between(0.5, 4.0);
    site.jpegQuantiser = random.wholeBetween(2, 8);
    site.shortestJumpMetres = farDivision ? 40.0 : 20.0;
    site.longestJumpMetres = farDivision ? 65.0 : 45.0;
    if (variety == CourseVariety::Wide) {
        // Drawn after the standard ones, so a seed's standard course stays
        // as it was.
        site.framing = random.chance(0.5) ? CourseFraming::WithRamp : CourseFraming::LandingZone;
        // A third of the days the lake lies nearly still.
        if (random.chance(0.35))
            site.rippleStrength = random.between(0.0, 0.12);
        // Fresnel: water seen 3 to 10 degrees down mirrors 35 to 65 % of the
        // light.
        site.mirror = random.between(0.35, 0.65);
        // Daylight exposures of a phone or a camcorder: 1/2000 s to 1/30 s.
        site.shutterSeconds = random.chance(0.3) ? random.between(0.0005, 0.002) : random.between(0.002, 0.033);
        site.noiseLevels = random.between(0.5, 6.0);
        site.jpegQuantiser = random.wholeBetween(2, 16);
    }

    course.jump = GenerateJump(site, random, variety);
    site.camera = placeCamera(random, site);
    return course;
}

} // namespace

SkierJump GenerateJump(const CourseSite& site, SeededSequence& random, CourseVariety variety)
{
    const LakePoint& jp = site.jumpPoint;
    SkierJump jump;
    const double metres = random.between(site.shortestJumpMetres, site.longestJumpMetres);
    const double lateral = random.between(-3.0, 3.0);
    jump.landing = {jp.x + std::sqrt(metres * metres - lateral * lateral), jp.y + lateral, 0.0};
    jump.takeOff = {jp.x, jp.y + random.between(-1.0, 1.0) * (site.rampWidthMetres / 2.0 - 0.5), 0.0};
    jump.speed = 14.0 + 0.24 * metres + random.between(-1.5, 1.5);
    const double flightMetres = std::hypot(jump.landing.x - jump.takeOff.x, jump.landing.y - jump.takeOff.y);
    const double flightSeconds = flightMetres / jump.speed;
    jump.climb = (gravity * flightSeconds * flightSeconds / 2.0 - site.rampHeightMetres) / flightSeconds;
    jump.takeOffSeconds = random.between(0.9, 2.2);
    jump.contactSeconds = jump.takeOffSeconds + flightSeconds;
    jump.landingPitchDegrees = random.between(6.0, 14.0);

    SkierLook& look = jump.look;
    look.suit = pick(random, {qRgb(30, 30, 38), qRgb(20, 40, 110), qRgb(160, 20, 30), qRgb(230, 100, 20),
                              qRgb(240, 200, 20), qRgb(30, 130, 60), qRgb(200, 200, 205), qRgb(120, 40, 140)});
    look.vest = pick(random, {qRgb(70, 90, 150), qRgb(220, 40, 40), qRgb(250, 140, 0), qRgb(30, 30, 30),
                              qRgb(240, 230, 60), qRgb(40, 170, 200), qRgb(235, 235, 235)});
    look.helmet = pick(random, {qRgb(24, 24, 24), qRgb(230, 230, 230), qRgb(200, 30, 30), qRgb(30, 60, 160),
                                qRgb(250, 200, 0)});
    look.skis = pick(random, {qRgb(40, 36, 60), qRgb(20, 20, 20), qRgb(180, 30, 30), qRgb(40, 80, 170),
                              qRgb(220, 190, 40), qRgb(30, 140, 70)});

    BoatPass& boat = jump.boat;
    boat.trackY = jp.y + site.boatSide * random.between(7.0, 10.0);
    boat.speed = random.between(14.0, 16.5);
    // Well ahead of the skier when the skis come down, the rope's length.
    boat.xAtTakeOff = jump.landing.x + random.between(14.0, 24.0) - boat.speed * flightSeconds;
    boat.hull = pick(random, {qRgb(240, 240, 240), qRgb(200, 30, 40), qRgb(30, 60, 150), qRgb(60, 60, 66),
                              qRgb(240, 210, 60)});
    boat.deck = pick(random, {qRgb(225, 225, 220), qRgb(60, 60, 70), qRgb(150, 110, 70)});
    if (variety == CourseVariety::Wide) {
        // From a flat touch to a steep one with the tips well up, the tips
        // slapped down at once or held up a while; a junior or a tall man;
        // slalom-length skis to long jump skis.
        jump.landingPitchDegrees = random.between(2.0, 20.0);
        jump.settlingSeconds = random.between(0.03, 0.3);
        jump.skierScale = random.between(0.8, 1.15);
        jump.skiLengthMetres = random.between(1.6, 2.5);
    }
    return jump;
}

double JumpCourse::jumpMetres() const
{
    return std::hypot(jump.landing.x - site.jumpPoint.x, jump.landing.y - site.jumpPoint.y);
}

JumpCourse GenerateJumpCourse(std::uint64_t seed, CourseVariety variety)
{
    SeededSequence random(seed * 0x2545f4914f6cdd1dull + 0x632be59bd9b4e019ull);
    for (;;) {
        JumpCourse course = draw(random, seed, variety);
        if (usable(course)) {
            // Drawn last, so the rest of the seed's course stays as it was.
            course.site.buoyFreeboard = random.between(0.6, 0.9);
            return course;
        }
    }
}
