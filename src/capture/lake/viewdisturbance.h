#pragma once

#include "capture/lake/jumpcourse.h"

#include <QString>

#include <cstddef>
#include <optional>

// What happens to a course's view after its grid was set up: the camera
// stand bumped or settling (the camera turned a little), or wind dragging
// an anchored buoy across the water.
struct ViewDisturbance {
    // Degrees. Pan turns the camera to the right (the course moves left on
    // the picture), tilt turns it up (the course moves down), roll as the
    // camera's own roll (positive raises the horizon's right-hand side).
    double panDegrees = 0.0;
    double tiltDegrees = 0.0;
    double rollDegrees = 0.0;
    // One buoy moved on the water by (dx, dy) survey metres; the slot as
    // the set-up screen orders them (upper left, upper right, lower left,
    // lower right, check buoy).
    std::optional<std::size_t> driftedBuoy;
    double driftXMetres = 0.0;
    double driftYMetres = 0.0;

    bool any() const
    {
        return panDegrees != 0.0 || tiltDegrees != 0.0 || rollDegrees != 0.0 || driftedBuoy.has_value();
    }
};

// The course as its camera films it after the disturbance; the site as
// surveyed (and its truth) stays that of `course`.
JumpCourse Disturbed(const JumpCourse& course, const ViewDisturbance& disturbance);

// The slot of a buoy named as the set-up screen names it ("upper left",
// "upper right", "lower left", "lower right", "check"); nothing for any other
// name. Case and the space or hyphen between the words do not matter.
std::optional<std::size_t> BuoySlotNamed(const QString& name);
