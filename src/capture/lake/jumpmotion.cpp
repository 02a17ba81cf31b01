/*
 * Works out where the skier's ski tails are at a given time, which way the skis point and how they
 * are pitched, and where the tow boat's bow is. JumpPoseAt splits time at take-off and contact
 * into three phases: riding up the ramp, flight and running out on the water. Each phase gives a
 * distance along the straight take-off-to-landing line and a height above the water.
 */
#include "capture/lake/jumpmotion.h"

#include "capture/lake/jumpcourse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double gravity = 9.81;
constexpr double slowingSeconds = 1.5;   // after landing the speed falls by e in this time
constexpr double ridingPitchDegrees = 1.5;

} // namespace

JumpPose JumpPoseAt(const CourseSite& site, const SkierJump& jump, double seconds)
{
    const LakePoint path = jump.landing - jump.takeOff;
    const double flightMetres = std::hypot(path.x, path.y);
    JumpPose pose;
    pose.ahead = {path.x / flightMetres, path.y / flightMetres, 0.0};
    pose.sinceContactSeconds = seconds - jump.contactSeconds;
    const double rampPitch = std::atan2(site.rampHeightMetres, site.rampLengthMetres) * 180.0 / std::numbers::pi;

    double along = 0.0;
    double height = 0.0;
    if (seconds >= jump.contactSeconds) {
        const double s = pose.sinceContactSeconds;
        // The run-out starts at the jump's speed and tends to speed times 1.5 s; at 20 m/s the
        // tails stop at most 30 m past the landing point.
        along = flightMetres + jump.speed * slowingSeconds * (1.0 - std::exp(-s / slowingSeconds));
        const double flattening = std::exp(-s / jump.settlingSeconds);
        // Pitch decays from the landing pitch towards the riding pitch over settlingSeconds.
        pose.pitchDegrees = ridingPitchDegrees + (jump.landingPitchDegrees - ridingPitchDegrees) * flattening;
        pose.landed = true;
    } else if (seconds >= jump.takeOffSeconds) {
        const double t = seconds - jump.takeOffSeconds;
        const double flightSeconds = jump.contactSeconds - jump.takeOffSeconds;
        along = jump.speed * t;
        // A parabola from the top edge with upward speed climb, held at zero so the tails never go
        // below the water.
        height = std::max(0.0, site.rampHeightMetres + jump.climb * t - gravity * t * t / 2.0);
        // Pitch moves linearly from the ramp's angle at take-off to the landing pitch at contact.
        pose.pitchDegrees = rampPitch + (jump.landingPitchDegrees - rampPitch) * (t / flightSeconds);
    } else {
        along = -jump.speed * (jump.takeOffSeconds - seconds);
        // On the ramp the tails ride its sliding surface, which rises along
        // survey X to the top edge.
        const double behindEdge = site.jumpPoint.x - (jump.takeOff.x + along * pose.ahead.x);
        if (behindEdge <= site.rampLengthMetres) {
            // Halfway up a 6.4 m ramp that is 1.8 m high (behindEdge 3.2) the tails ride 0.9 m up;
            // past the edge the max keeps them at full height.
            height = site.rampHeightMetres * (1.0 - std::max(0.0, behindEdge) / site.rampLengthMetres);
            pose.pitchDegrees = rampPitch;
        } else {
            pose.pitchDegrees = ridingPitchDegrees;
        }
    }
    pose.tails = jump.takeOff + along * pose.ahead;
    pose.tails.z = height;
    return pose;
}

double BoatBowX(const SkierJump& jump, double seconds)
{
    return jump.boat.xAtTakeOff + jump.boat.speed * (seconds - jump.takeOffSeconds);
}
