// The water line found where a skier meets its mirror image on calm water,
// and only there.
#include "vision/mirrorline.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// How strongly a skier differs from the water, standing on a line at
// picture y `water` (a whole number: between two rows; a half: through a
// row's middle) in a 60 x 120 picture: skis along the line, legs, body and
// head above them, each in its columns; below the line its image at
// `image` of its strength, every other pair of rows left out and shifted a
// pixel where ripples break it. Sensor noise of 2 levels all over.
QImage skierOver(double water, double image, bool broken)
{
    QImage picture(60, 120, QImage::Format_Grayscale8);
    picture.fill(0);
    const auto at = [&](int y, int x) -> uchar& { return picture.scanLine(y)[x]; };
    const auto paint = [&](double fromAbove, double toAbove, int left, int right, int strength) {
        for (int y = 0; y < picture.height(); ++y) {
            const double middle = y + 0.5;
            const double above = water - middle;
            const int k = static_cast<int>(std::floor(std::fabs(above)));
            if (std::fabs(above) >= fromAbove && std::fabs(above) < toAbove) {
                double weight = above > 0 ? 1.0 : image;
                int shift = 0;
                if (above < 0 && broken) {
                    if ((k / 2) % 2 == 1)
                        weight = 0.0;
                    shift = (k / 4) % 2 == 0 ? 1 : -1;
                }
                for (int x = left; x < right; ++x)
                    at(y, std::clamp(x + shift, 0, picture.width() - 1)) = static_cast<uchar>(std::lround(strength * weight));
            }
        }
    };
    paint(0.0, 2.0, 5, 55, 60);   // skis
    paint(2.0, 12.0, 24, 30, 40);  // legs
    paint(12.0, 24.0, 20, 32, 50); // body
    paint(24.0, 28.0, 23, 29, 45); // head
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 2.0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            at(y, x) = static_cast<uchar>(std::min(255L, at(y, x) + std::lround(std::fabs(noise(random)))));
    return picture;
}

struct MirrorCase {
    const char* name;
    double water;
    double image;   // of the skier's strength; 0 none
    bool broken;
    double from, to; // where the line is looked for, picture y
    bool found;
};

TEST(MirrorLine, FoundWhereTheSkierMeetsItsImage)
{
    const MirrorCase cases[] = {
        {"between two rows", 60.0, 0.5, false, 40.0, 80.0, true},
        {"through a row's middle", 60.5, 0.5, false, 40.0, 80.0, true},
        {"a faint image", 70.0, 0.25, false, 50.0, 90.0, true},
        {"broken by ripples", 60.0, 0.5, true, 40.0, 80.0, true},
        {"no image: nothing below the skis", 60.0, 0.0, false, 60.5, 80.0, false},
        {"the water line outside the rows looked at", 60.0, 0.5, false, 70.0, 90.0, false},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = skierOver(c.water, c.image, c.broken);
        // The picture's first row at y 100, as a look at part of a frame.
        const auto line = MirrorLine(picture, 100.0, 100.0 + c.from, 100.0 + c.to, 30, 0.3);
        ASSERT_EQ(line.has_value(), c.found);
        if (line) {
            EXPECT_NEAR(*line, 100.0 + c.water, 0.5);
        }
    }
}

} // namespace
