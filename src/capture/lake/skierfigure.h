#pragma once

#include "capture/lake/pinholecamera.h"

#include <QRgb>

#include <functional>
#include <vector>

class LakeCanvas;
struct CourseSite;
struct SkierJump;

// The skier of a pass at one moment as it is painted: round-ended limbs
// and the helmet, in survey metres, from the skis up (the order they are
// painted in, nearest last).
struct SkierLimb {
    LakePoint from;
    LakePoint to;
    double radiusMetres = 0.0;
    QRgb colour = 0;
};
struct SkierFigure {
    std::vector<SkierLimb> limbs;
    LakePoint head;
    double headRadiusMetres = 0.0;
    QRgb helmet = 0;
    LakePoint hands; // where the tow rope's handle is
};

SkierFigure SkierFigureAt(const CourseSite& site, const SkierJump& jump, double seconds);

// The skier's mirror image on the water: each point as far below the
// surface as it stands above it, seen through the water's `mirror` (its
// share of the light). Ripples break it into pieces that shift and fade
// from frame to frame, and a breeze all but wipes it out. `lit` gives a
// colour as the day's light shows it.
void PaintSkierMirror(LakeCanvas& canvas, const PinholeCamera& camera, const SkierFigure& figure, double mirror,
                      double rippleStrength, double seconds, const std::function<QRgb(QRgb)>& lit);
