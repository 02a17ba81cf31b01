#include "vision/jumpfinder.h"

#include "vision/jumpfinderparts.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>

std::expected<JumpProposal, QString> FindJump(RecordingFrames& frames, const GridRecord& grid,
                                              std::vector<TailSighting>* sightings)
{
    // The analysis runs on its caller's thread alone: its budget is one core,
    // and the player's decoder and the recorder need the others.
    static const bool oneThread = (cv::setNumThreads(0), true);
    (void)oneThread;
    const auto geometry = CourseGeometry::fromGrid(grid.coefficients, frames.frameSize());
    if (!geometry)
        return std::unexpected(geometry.error());
    // Which way the course runs from the jump point, and how far: from the
    // corner buoys' survey.
    jumpfinding::JumpLine line;
    line.jumpX = grid.jumpX;
    line.jumpY = grid.jumpY;
    double cornerX = 0.0;
    for (const GridCorner& c : grid.corners)
        cornerX += c.surveyX / 4.0;
    line.sign = cornerX >= grid.jumpX ? 1.0 : -1.0;
    double farthest = 0.0;
    for (const GridCorner& c : grid.corners)
        farthest = std::max(farthest, line.sign * (c.surveyX - grid.jumpX));
    line.farS = farthest + 8.0;
    jumpfinding::JumpAnalysis analysis(frames, *geometry, line);
    return analysis.run(sightings);
}
