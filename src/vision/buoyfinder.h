#pragma once

#include "grid/picturepoint.h"

#include <QString>

#include <array>
#include <expected>
#include <optional>

class QImage;

// The five buoys of a course on a frame, in the set-up screen's slots: upper
// left, upper right, lower left, lower right (the corners), then the check
// buoy; each where the buoy meets the water, stored as a click on that
// point would.
using BuoyPlaces = std::array<PicturePoint, 5>;

// Finds the course's buoys on a frame: floating balls of one saturated
// colour (any hue that stands out from the water) and size, 4 to 40 pixels
// across, four of them around the fifth. Each buoy's point is where it
// meets the water, the middle of its waterline straight under the ball's
// middle, as the buoy was surveyed: not the middle of the ball seen above
// the water, nor of its mirror image below. The slots follow from the
// layout on the picture, never from a colour: the far edge of the four is
// the upper one, the inner buoy the check buoy.
//
// `gridBuoys`, the buoy pixels of a grid already set up for this camera,
// tell the finder what this course's buoys look like: marks of another
// colour or size than those at the grid's points are left out. They never
// choose a slot.
//
// Fails with one sentence for the operator when fewer than five such marks
// are found, when no five of them lie as a course does, or when two
// different choices would fit about as well (a wrong slot is worse than
// none).
std::expected<BuoyPlaces, QString> FindBuoys(const QImage& frame,
                                             const std::optional<BuoyPlaces>& gridBuoys = std::nullopt);
