/*
 * Maps the calibration's 1-based grid numbers onto its three-entry tables through one clamp, and
 * copies a stored grid into the live state when that grid is selected. It keeps allGridsReady in
 * step with the per-grid flags: setReady can only clear it, updateAllGridsReady can only set it,
 * and gridCountChanged recomputes it either way.
 */
#include "grid/calibrationstate.h"

#include <algorithm>

namespace {
// Turns a grid number into an array index: 1 gives 0 and 3 gives 2, while 0 clamps to 0 and 5
// clamps to 2.
std::size_t indexOf(int n)
{
    return static_cast<std::size_t>(std::clamp(n, 1, CalibrationState::maxGrids) - 1);
}
} // namespace

GridRecord& CalibrationState::grid(int n)
{
    return grids[indexOf(n)];
}

const GridRecord& CalibrationState::grid(int n) const
{
    return grids[indexOf(n)];
}

bool CalibrationState::isReady(int n) const
{
    return gridReady[indexOf(n)];
}

void CalibrationState::setReady(int n, bool ready)
{
    gridReady[indexOf(n)] = ready;
    if (!ready)
        allGridsReady = false;
}

void CalibrationState::selectGrid(int n)
{
    const GridRecord& record = grid(n);
    currentGrid = std::clamp(n, 1, maxGrids);
    liveCorners = record.corners;
    coefficients = record.coefficients;
    jumpX = record.jumpX;
    jumpY = record.jumpY;
    checkScreenX = record.checkScreenX;
    checkScreenY = record.checkScreenY;
    checkSurveyX = record.checkSurveyX;
    checkSurveyY = record.checkSurveyY;
    // The direction is read from the stored record's corners, not from liveCorners, and equal
    // survey X values give -1.
    surveyDirection = record.corners[slotIndex(CornerSlot::UpperRight)].surveyX
            < record.corners[slotIndex(CornerSlot::UpperLeft)].surveyX
        ? 1.0
        : -1.0;
}

// A gridCount outside 1..3 matches none of the cases and leaves the flag as it was.
void CalibrationState::updateAllGridsReady(int gridCount)
{
    const bool ready = (gridCount == 3 && gridReady[0] && gridReady[1] && gridReady[2])
        || (gridCount == 2 && gridReady[0] && gridReady[1]) || (gridCount == 1 && gridReady[0]);
    if (ready)
        allGridsReady = true;
}

void CalibrationState::gridCountChanged(int gridCount)
{
    const int configured = std::clamp(gridCount, 1, maxGrids);
    allGridsReady = std::all_of(gridReady.begin(), gridReady.begin() + configured, [](bool ready) { return ready; });
}
