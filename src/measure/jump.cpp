/*
 * Builds the Jump for a recorded video opened from disk, taking the skier and attempt from its
 * file name only when that name parses.
 */
#include "measure/jump.h"

#include "measure/measurementlog.h"

Jump JumpOfRecordedVideo(const QString& videoPath, double frameRate, int grid)
{
    Jump jump;
    jump.recordingPath = videoPath;
    jump.frameRate = frameRate;
    jump.grid = grid;
    if (const auto name = ParseRecordedVideoPath(videoPath)) {
        jump.skier = name->skier;
        jump.attempt = name->jump;
    }
    return jump;
}
