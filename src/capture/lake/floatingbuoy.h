#pragma once

#include "capture/lake/pinholecamera.h"

#include <QRgb>

#include <functional>
#include <vector>

class QImage;

// One floating ball buoy of a course, as it lies on the water.
struct FloatingBuoy {
    LakePoint waterPoint;       // the middle of its waterline: z 0
    double diameterMetres = 0.35;
    double freeboard = 0.75;    // the share of its height above the water
    QRgb colour = qRgb(255, 120, 10);
};

// The light the ball is seen in: the sun (unit vector towards it), how grey
// the sky is (0 clear, 1 overcast) and the wind's ripples that break its
// mirror image (as the course's water: 0 a mirror, 1 a breeze).
struct BuoyDaylight {
    LakePoint sun{0.0, 0.0, 1.0};
    double overcast = 0.0;
    double rippleStrength = 0.5;
    double rippleHeadingDegrees = 0.0;
    double rippleLengthMetres = 2.5;
};

// A pixel the buoy or its mirror image covers: the colour it brings and how
// much of the pixel it takes.
struct BuoyPixel {
    int x = 0;
    int y = 0;
    QRgb colour = 0;
    float share = 0.0f;
    bool mirror = false; // of the mirror image on the water, not the ball
};

// The pixels a floating ball paints on the picture of `camera`: the ball
// above the water, lit by the sun and the sky, and below the waterline its
// mirror image in the water as bright as the water reflects at that angle,
// broken by the ripples. Every pixel is sampled 4 x 4 times, so a ball a few
// pixels across keeps its size and middle. `lit` turns a colour into the
// camera's (the day's tint and exposure).
std::vector<BuoyPixel> FloatingBuoyPixels(const PinholeCamera& camera, const FloatingBuoy& buoy,
                                          const BuoyDaylight& light, const std::function<QRgb(QRgb)>& lit);

// Lays the pixels over a Format_RGB32 picture.
void PaintBuoyPixels(const std::vector<BuoyPixel>& pixels, QImage& picture);

// What a buoy's pixels covered and became, so that its mirror image can be
// taken away again where something nearer (a boat, the skier) was painted
// over the ball afterwards: what hides a ball from the camera hides its
// mirror image too.
class PaintedBuoy {
public:
    PaintedBuoy(const std::vector<BuoyPixel>& pixels, QImage& picture);
    void hideMirrorIfBallHidden(QImage& picture) const;

private:
    struct Painted {
        int x, y;
        QRgb before, after;
        bool mirror, ball;
    };
    std::vector<Painted> m_pixels;
};
