#pragma once

#include "capture/lake/pinholecamera.h"

#include <QRgb>

class SeededSequence;

#include <array>
#include <cstdint>

// One generated jump course: a site as a tournament would set it up (camera
// stand, ramp, five surveyed buoys, the day's light, wind and camera
// quality) and one jump on it (the skier and the tow boat beside the ramp).
// The same seed gives the same course on every run, at any picture size and
// rate (its draws are exact; the trigonometry of the maths library may move
// a last digit on another platform).
//
// Survey metres as for the documented course: X along the course in the
// skier's direction, left to right on the picture; Y across it, growing
// towards the camera's shore; heights above the water.

// What the camera frames: the landing zone the buoys mark, or the whole
// course from behind the ramp to beyond the far buoys.
enum class CourseFraming { LandingZone, WithRamp };

// The still part: everything that stays the same jump after jump.
struct CourseSite {
    CameraPlacement camera;
    CourseFraming framing = CourseFraming::LandingZone;

    LakePoint jumpPoint; // the middle of the ramp's top edge
    double rampLengthMetres = 6.4;
    double rampWidthMetres = 4.2;
    double rampHeightMetres = 1.8;
    // The division jumping: the distances its jumps reach.
    double shortestJumpMetres = 20.0;
    double longestJumpMetres = 45.0;
    // The side of the jump line the tow boat runs on: -1 the far side, +1
    // the camera's.
    double boatSide = -1.0;

    // In the order the set-up screen's slots name them: upper left, upper
    // right, lower left, lower right (the corners), then the check buoy.
    // Each point is where its buoy meets the water: the middle of its
    // waterline, straight under the ball's middle.
    std::array<LakePoint, 5> buoys{}; // on the water: z 0
    // Floating balls, all of one size and one saturated colour, as on a
    // real course: 0.2 to 0.5 m across.
    double buoyDiameterMetres = 0.35;
    QRgb buoyColour = qRgb(255, 120, 10);
    // How much of the ball's height rides above the water. A light air-filled
    // ball on its anchor line floats high; assumed 0.6 (a heavier or
    // water-logged ball) to 0.9 (a new light one), so the ball's middle lies
    // 0.1 to 0.4 of its diameter above the waterline.
    double buoyFreeboard = 0.75;

    // Light of the day.
    double sunElevationDegrees = 30.0;
    double sunHeadingDegrees = 0.0; // as the camera's heading: from +X towards +Y
    double overcast = 0.0;          // 0 a clear sky, 1 a grey one
    double glare = 0.0;             // strength of the sun's glitter on the water, 0..1
    double exposure = 1.0;          // the camera's overall gain

    // Wind ripples: how strongly they show (0 a mirror, 1 a breeze), the way
    // they run (degrees, as the camera's heading) and their length.
    double rippleStrength = 0.5;
    double rippleHeadingDegrees = 0.0;
    double rippleLengthMetres = 2.5;
    // How strongly the water mirrors what stands on it when still: 0 not
    // at all, about 0.6 for the grazing look of a shore camera. Ripples
    // break the image up and fade it.
    double mirror = 0.0;

    // The camera's picture: sensor noise (standard deviation in 8-bit
    // levels) and the recording's JPEG quantiser (2 best .. 31).
    double noiseLevels = 1.5;
    int jpegQuantiser = 3;
    // How long the shutter stays open: what moves smears over that time.
    // 0 a picture taken in an instant.
    double shutterSeconds = 0.0;
};

// How the skier looks.
struct SkierLook {
    QRgb suit = qRgb(34, 34, 44);
    QRgb vest = qRgb(70, 90, 150);
    QRgb helmet = qRgb(24, 24, 24);
    QRgb skis = qRgb(40, 36, 60);
};

// The tow boat: it runs parallel to the course beside the ramp, ahead of the
// skier, and leaves its wake on the water.
struct BoatPass {
    double trackY = 30.0;       // survey Y of its keel line
    double speed = 15.0;        // m/s along +X; below 0 the boat runs back towards -X
    double xAtTakeOff = 55.0;   // its bow's survey X when the skier leaves the ramp
    QRgb hull = qRgb(240, 240, 240);
    QRgb deck = qRgb(40, 60, 120);
};

// One jump: up the ramp, off its top edge, through the air and onto the
// water. The ski tails come down first, so the first point of contact is the
// middle between the two tails at the contact time. Without a skier aboard
// only the boat passes (a skier who fell before the ramp, the boat taken
// back down the course), at the same times.
struct SkierJump {
    double takeOffSeconds = 1.2;  // the tails leave the ramp's top edge
    double contactSeconds = 2.8;  // the tails touch the water
    LakePoint takeOff;         // on the top edge
    LakePoint landing;         // the first point of contact
    double speed = 25.0;          // m/s along the water, on the approach and in the air
    double climb = 5.0;           // m/s upwards when leaving the ramp
    double landingPitchDegrees = 10.0; // ski tips up when the tails touch
    double settlingSeconds = 0.08;     // then the tips come down by e in this time
    double skierScale = 1.0;           // the skier's size against one of 1.8 m
    double skiLengthMetres = 1.75;
    SkierLook look;
    BoatPass boat;
    bool skierAboard = true;
};

struct JumpCourse {
    std::uint64_t seed = 0;
    CourseSite site;
    SkierJump jump;

    // The straight distance on the water from the jump point to the first
    // point of contact.
    double jumpMetres() const;
};

// Which courses the seeds give. Standard: the courses the finders were
// first measured on, the same for a seed as they have always been. Wide:
// as far as footage from other lakes varies beyond that: the camera framing
// the whole course with the ramp as often as the landing zone alone, calm
// water mirroring the skier, skiers and skis of every size, skis coming down
// steep or flat and their tips settling fast or slow, a shutter that smears
// what moves and harder compression.
enum class CourseVariety { Standard, Wide };

// The course of a seed. Half the courses are set up for the lower ramps
// (jumps of 20 to 45 m), half for the higher ones (40 to 65 m); the buoys
// frame that landing zone and the camera frames the buoys, so the ramp may
// lie outside the picture. Courses whose buoys, landing or end of flight
// would leave the picture, whose grid would fail its field-of-view check or
// whose front buoys would fill less than 80 % of the width (a camera
// framing the ramp too: 35 %, with the ramp out of the picture) are never
// made: the seed's sequence goes on to the next draw.
JumpCourse GenerateJumpCourse(std::uint64_t seed, CourseVariety variety = CourseVariety::Standard);

// Another jump on the same site, drawn from `random`: a distance of the
// site's division, a skier of its own and the boat on the site's side of
// the jump line. Its times are those of a single recording (take-off 0.9 to
// 2.2 s after the start).
SkierJump GenerateJump(const CourseSite& site, SeededSequence& random,
                       CourseVariety variety = CourseVariety::Standard);
