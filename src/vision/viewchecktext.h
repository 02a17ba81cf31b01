#pragma once

#include "vision/viewcheck.h"

#include <QString>

// The view check in words, the same numbers wherever it is shown: the size
// in pixels to a tenth (a buoy's own move to the whole pixel), metres to a
// tenth (to a hundredth below 0.1 m, so a small move never reads 0.0).

// The buoy's name as the set-up screen gives it: "upper left", "upper
// right", "lower left", "lower right" or "check".
QString ViewCheckBuoyName(std::size_t slot);

// The headless tool's line: "view: unchanged", "view: camera moved D px
// (about M m at the landing zone)", "view: buoy moved: upper right D px" or
// "view: not checked (REASON)".
QString ViewCheckLine(const ViewCheck& check);

// What the frame selection and measurement screens show for grid `grid`
// (1 to 3): the warning, what to do, or the quiet note of a check that
// found nothing moved or could not tell.
QString ViewCheckScreenText(const ViewCheck& check, int grid);

// Whether the operator is warned: the camera or a buoy moved.
bool ViewCheckWarns(const ViewCheck& check);
