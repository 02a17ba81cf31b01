#pragma once

#include "grid/gridrecord.h"
#include "grid/picturepoint.h"
#include "vision/proposalsureness.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <expected>
#include <limits>
#include <vector>

class RecordingFrames;

// What the station proposes for one recorded jump.
struct JumpProposal {
    // The first frame on which the skis are on the water.
    std::int64_t contactFrame = 0;
    // When they met it, in frames from frame 0 (frame n is taken at n):
    // contactFrame is the first whole frame at or after it.
    double contactMoment = 0.0;
    // The first point of contact: where the ski tails met the water, on the
    // picture and through the grid on the water (survey metres).
    PicturePoint landing;
    QPointF landingSurvey;
    // How sure each of the two is; one not offered is not to be shown as a
    // proposal (the station says why instead).
    ProposalSureness sureness;
};

// Finds the jump in a recording of the course the grid was set up on. A
// quick look over every frame, small, finds the skier's flight: thrown from
// the ramp's top edge (the grid's jump point, which the camera need not
// see) and falling as anything thrown does. A close look at the frames
// around its end, at full size, finds the ski tails frame by frame; the
// thrown path down onto the water and the run along it after are fitted to
// them, which gives the moment of contact to a fraction of a frame and the
// point where the tails touched. How far from the camera that point lies
// (a pixel down the picture is half a metre on the water there) comes from
// the middle of the skis' band on the frames after contact, which is found
// more surely than their lower edge.
//
// The grid gives the water plane and, through it, the camera (see
// CourseGeometry): where a skier in the air shows on the picture. The
// survey X of the corner buoys tells which way the course runs from the
// jump point.
//
// Fails with one sentence for the operator when the grid describes no
// camera, the recording cannot be read, or no skier is seen leaving the
// ramp and coming down on the water.
//
// `sightings`, when given, receives the ski tails the close look found on
// each frame it used, for measuring the finder against a known course.
struct TailSighting {
    std::int64_t frame = 0;
    QPointF tails; // the rearmost point of the skis' lower edge, pixels as above
    // Down the picture, the middle of the skis' band at the tails on the
    // frames after contact; NaN on others.
    double bandMiddle = std::numeric_limits<double>::quiet_NaN();
};
std::expected<JumpProposal, QString> FindJump(RecordingFrames& frames, const GridRecord& grid,
                                              std::vector<TailSighting>* sightings = nullptr);
