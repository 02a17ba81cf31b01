#pragma once

#include <QString>

// The lake command's usage line as it refuses what it cannot film.
inline const QString lakeUsage = QStringLiteral(
    "rampscope-cli: usage: rampscope-cli lake [--day [--no-skier] | --wide] --seed N [--cameras K] [--size WxH] [--rate R] [--seconds S] "
    "[--codec mjpeg|h264|hevc [--keyframe-seconds S]] [--camera-turn PAN,TILT,ROLL] [--buoy-drift NAME,DX,DY] "
    "OUT.avi|OUT.mp4\n");
