#pragma once

#include "grid/picturepoint.h"

#include <QString>

#include <cstdint>
#include <optional>

// One jump, as every record written for it names it: who jumped, which
// attempt, the recording it was filmed in, at what rate and on which grid.
// It is made once, when its recording is named on the capture screen or when
// a recorded file is opened for frame selection, and handed on from screen
// to screen; frame selection adds the frame the skis touched the water in
// and the landing the station proposes on it. No screen rebuilds it from
// its own boxes.
struct Jump {
    QString skier;
    QString attempt;       // as in the recording's name: "2"
    QString recordingPath; // the recorded video; empty for a picture from elsewhere
    double frameRate = 0;  // frames a second of the recording
    int grid = 1;          // the grid in use when the jump was named

    // Added by frame selection.
    std::optional<int64_t> contactFrame;
    std::optional<PicturePoint> proposedLanding;
    // Why the station proposes no landing point for this jump, as the end
    // of "No proposal: ..."; empty when it proposes one or found no jump.
    QString landingUnsure;
    // The view check's warning for the recording, as the operator read it
    // on the frame selection screen (the camera or a buoy moved since the
    // grid was set up); empty when it found nothing moved or could not tell.
    QString viewWarning;

    // The jump names its attempt (and its skier, empty only if the operator
    // recorded without a name): a recording the capture screen named, or a
    // file named as the capture screen names them. A video named otherwise
    // has no skier or attempt of its own.
    bool named() const { return !attempt.isEmpty(); }

    bool operator==(const Jump&) const = default;
};

// A recorded video opened from the disk: skier and attempt read from its
// name (skier + "jump" + attempt + ".avi"), nothing when it is named
// otherwise.
Jump JumpOfRecordedVideo(const QString& videoPath, double frameRate, int grid);
