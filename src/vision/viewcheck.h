#pragma once

#include "grid/gridrecord.h"
#include "vision/buoyfinder.h"

#include <QPointF>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class RecordingFrames;

// Whether the view a recording shows is still the view its grid was set up
// on. A grid is true only while the camera and the buoys stay where they
// were: a bumped stand or a settling tripod moves every buoy on the picture
// alike, wind dragging an anchored buoy moves that one alone.
enum class ViewState {
    Unchanged,   // every buoy where the grid has it, within the noise of finding it
    CameraMoved, // the picture moved enough to change a distance at the landing zone
    BuoyMoved,   // four buoys where the grid has them, one not
    NotChecked,  // the buoys were not found surely enough to tell
};

struct ViewCheck {
    ViewState state = ViewState::NotChecked;
    // CameraMoved: the largest shift of a buoy on the picture, and the mean
    // shift of the five (x to the right, y down), pixels. BuoyMoved: how far
    // that buoy is from the grid's point, pixels.
    double pixels = 0.0;
    QPointF meanShift;
    // CameraMoved: about how much the move changes a distance measured at
    // the landing zone, metres (the largest over the zone the buoys frame).
    double metres = 0.0;
    // BuoyMoved: the buoy's slot as the set-up screen orders them (upper
    // left, upper right, lower left, lower right, check buoy).
    std::size_t buoy = 0;
    // NotChecked: why, a few words for the operator.
    QString unsure;
};

// The grid's buoys as points on the picture, in the set-up screen's order;
// a grid without a check buoy has four.
std::vector<PicturePoint> GridBuoyPoints(const GridRecord& grid);

// Decides from the buoys found on several frames of one recording (each
// frame's five in the set-up screen's slots; frames on which the finder
// refused left out). A buoy counts where most of its sightings agree; the
// move of the camera is fitted to the buoys that agree with one another as
// a turn and zoom of the camera (a homography from the grid's buoy pixels
// to the found ones). The move is a warning when it changes a distance at
// the landing zone by more than half the grid's local metres per pixel
// there and is larger than the finding's noise; a buoy alone is moved when
// the other four fit one view and it lies well off it.
//
// Says NotChecked, with the reason, rather than guess: too few frames with
// the buoys found, a buoy seen in different places on different frames, or
// buoys that fit neither the grid's view nor any one move of it.
ViewCheck CheckView(const GridRecord& grid, QSize pictureSize, std::span<const BuoyPlaces> found);

// The check on a recording: Find Buoys on a few frames spread over it,
// told what the grid's buoys look like, then CheckView. A frame that cannot
// be read is left out like one on which no buoys were found.
ViewCheck CheckRecordingView(RecordingFrames& frames, const GridRecord& grid);
