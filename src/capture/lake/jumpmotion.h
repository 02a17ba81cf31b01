#pragma once

#include "capture/lake/pinholecamera.h"

struct CourseSite;
struct SkierJump;

// Where the skier of a generated course is at a time of the recording: the
// middle between the two ski tails (the reference the flight is computed
// for), the way the skis point and how far their tips are raised.
struct JumpPose {
    LakePoint tails;
    LakePoint ahead;            // unit vector along the skier's path on the water
    double pitchDegrees = 0.0;  // ski tips above the tails
    double sinceContactSeconds = 0.0; // below 0 before the tails touch the water
    bool landed = false;
};

// Up the ramp along the path to the landing point, off the top edge at
// take-off on a thrown path that brings the tails down on the first point of
// contact at the contact time, then on along the water slowing down.
JumpPose JumpPoseAt(const CourseSite& site, const SkierJump& jump, double seconds);

// Survey X of the tow boat's bow at a time of the recording.
double BoatBowX(const SkierJump& jump, double seconds);
