#include "grid/calibrationstate.h"

#include <gtest/gtest.h>

namespace {

TEST(CalibrationState, TheSplashSideFollowsTheGridSelected)
{
    // Grid 1 surveyed with X growing to the right of the picture, grid 2
    // with X growing to the left; whichever screen selects a grid (the
    // set-up screen handing over grid 1, or the measuring screen's grid
    // button) the splash indicator takes that grid's side.
    CalibrationState calibration;
    const auto survey = [](double upperLeftX, double upperRightX) {
        GridRecord grid;
        grid.corners[slotIndex(CornerSlot::UpperLeft)].surveyX = upperLeftX;
        grid.corners[slotIndex(CornerSlot::UpperRight)].surveyX = upperRightX;
        return grid;
    };
    calibration.grid(1) = survey(10, 60);
    calibration.grid(2) = survey(60, 10);
    for (const auto& [grid, side] : {std::pair{2, 1.0}, std::pair{1, -1.0}, std::pair{2, 1.0}}) {
        calibration.selectGrid(grid);
        EXPECT_EQ(calibration.surveyDirection, side) << "grid " << grid;
    }
}

} // namespace
