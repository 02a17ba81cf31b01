#pragma once

#include "measure/jump.h"

#include <cstdint>

// A recording the capture screen has just finished, as it hands it to the
// frame selection screen.
struct Recording {
    Jump jump;                   // named at Start: skier, attempt, the file, its rate, the grid
    int64_t lengthFrames = 0;    // frames of the file, the dropped ones included
    int64_t startFrameHint = 0;  // the frame tapped as "Contact"; used when above 0
    bool nameWasChanged = false; // the skier's name got "X" prefixes to keep an existing file
};
