#pragma once

#include "capture/lake/jumpday.h"

#include <QSize>
#include <QString>

#include <expected>
#include <vector>

// A generated day watched by the ramp trigger picture by picture, as a
// camera at `rate` frames a second would show it, and the recordings
// automatic capture would make of it: shared by the tests and the
// benchmark.
struct DayWatch {
    struct Recording {
        double firstSeconds = 0.0; // the day's time of the file's first frame (the pre-roll's)
        double endSeconds = 0.0;   // and of the end of its last frame
    };
    std::vector<Recording> recordings;
    std::vector<double> firings; // the day's times the trigger fired at, a recording started or not
    int jumps = 0;
    int caught = 0;      // jumps with take-off and contact inside one recording
    int falseStarts = 0; // recordings without a jump's take-off and contact
    long pictures = 0;
    double lookingSeconds = 0.0; // the trigger's time, pictures made smaller and grey included
};

// A recording starts with the picture after the firing and a tenth of a
// second for the hand-over to the screen, keeps the automatic minimum
// pre-roll before it and lasts `captureSeconds`; a firing while one runs
// starts nothing. Fails when the day's grid gives no trigger.
std::expected<DayWatch, QString> WatchDay(const JumpDay& day, QSize size, int rate, double captureSeconds);
