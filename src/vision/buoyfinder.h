#pragma once

#include "grid/picturepoint.h"

#include <QString>

#include <array>
#include <expected>

class QImage;

// The five buoys of a course on a frame, in the set-up screen's slots: upper
// left, upper right, lower left, lower right (the corners), then the check
// buoy; each the middle of its mark, stored as a click on that point would.
using BuoyPlaces = std::array<PicturePoint, 5>;

// Finds the course's buoys on a frame: small round warm-coloured (orange,
// red or yellow) marks, five of one colour and size, four of them around
// the fifth. The slots follow from that layout on the picture, never from
// a colour: the far edge of the four is the upper one, the inner buoy the
// check buoy. The middles are found to a fraction of a pixel, weighing
// every pixel by how much of the buoy's colour it holds against the water
// around it.
//
// Fails with one sentence for the operator when fewer than five such marks
// are found, when no five of them lie as a course does, or when two
// different choices would fit about as well (a wrong slot is worse than
// none).
std::expected<BuoyPlaces, QString> FindBuoys(const QImage& frame);
