#pragma once

#include <opencv2/core.hpp>

#include <vector>

// A coloured mark on the water that may be a floating buoy.
struct BuoyMark {
    // Where it meets the water: the middle of its waterline, in picture
    // pixels with the first pixel's middle at (0.5, 0.5).
    cv::Point2d waterline;
    double radius = 0.0;       // half the ball's width, pixels
    double hueDegrees = 0.0;   // of its colour on the a*b* plane of CIELAB
    double darkness = 0.0;     // 100 less the CIELAB lightness of its colour
    double quality = 0.0;      // how much it looks like a ball, 0..1
};

// The marks on a BGR picture: compact patches of a saturated colour of any
// hue that stand out from the water around them, from 4 to about 48 pixels
// across. A mark's mirror image in the water below it is kept apart from it
// and left out.
std::vector<BuoyMark> FindBuoyMarks(const cv::Mat& bgr);
