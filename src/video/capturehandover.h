#pragma once

#include "grid/picturepoint.h"

#include <QString>

#include <cstdint>
#include <optional>

// A recording the capture screen has just finished, as it hands it to the
// frame selection screen.
struct Recording {
    QString filePath;          // the recorded file
    double frameRate = 0;      // as the capture device recorded it
    int64_t lengthFrames = 0;  // frames of the file, the dropped ones included
    int64_t startFrameHint = 0; // the frame tapped as "Contact"; used when above 0
    bool nameWasChanged = false; // the skier's name got "X" prefixes to keep an existing file
    QString skierName;         // the capture screen's skier name when the recording ended
    QString passNumber;        // the capture screen's next pass number
};

// Where a frame handed to the measurement screen came from.
struct FrameOrigin {
    QString videoPath; // the recorded video
    int64_t frame = 0; // the accepted frame, 0-based
    // The first point of contact the station found on this very frame;
    // nothing when the accepted frame is not the proposed one or nothing was
    // found. Only a proposal: the operator still confirms or replaces it.
    std::optional<PicturePoint> proposedLanding{};
};
