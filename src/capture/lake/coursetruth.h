#pragma once

#include "capture/lake/pinholecamera.h"

#include <QByteArray>
#include <QPointF>

#include <array>
#include <cstdint>

struct JumpCourse;

// What a generated recording shows, for checking what the station finds in
// it. Pixels are measured from the picture's top-left corner with the middle
// of the first pixel at (0.5, 0.5): a click on that point stores
// (pixel - 0.5) x 15 twips (PicturePoint::fromPixels). Frame n is the
// picture taken n / rate seconds after the start.
struct CourseTruth {
    std::int64_t takeoffFrame = 0; // the first frame with the tails off the ramp
    std::int64_t contactFrame = 0; // the first frame with the tails on the water
    LakePoint jumpSurvey;
    LakePoint landingSurvey;       // the first point of contact
    QPointF landingPixel;
    // Upper left, upper right, lower left, lower right, check buoy.
    std::array<LakePoint, 5> buoySurvey{};
    std::array<QPointF, 5> buoyPixels{};
};

// The truth of the course filmed by `camera` at `rate` frames a second.
CourseTruth TruthOf(const JumpCourse& course, const PinholeCamera& camera, int rate);

// The first frame taken at or after `seconds`: the renderer shows frame n at
// n / rate seconds.
std::int64_t FirstFrameFrom(double seconds, int rate);

// The truth as the JSON object written beside a recording: contact_frame,
// takeoff_frame, jump_survey [X, Y], landing_survey [X, Y], landing_pixel
// [x, y] and buoys (upper_left, upper_right, lower_left, lower_right, check,
// each {"survey": [X, Y], "pixel": [x, y]}).
QByteArray TruthJson(const CourseTruth& truth);
