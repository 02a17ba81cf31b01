/*
 * Checks that QuarterTurnsOf reads the clockwise rotation from a track header matrix, giving 0 for
 * mirrored, non-quarter, all-zero and null matrices. Also checks that TurnedClockwise turns a
 * picture by quarter turns and keeps its pixel format.
 */
#include "video/displayrotation.h"

#include <gtest/gtest.h>


namespace {

struct TurnCase {
    const char* name;
    // The upper left of the matrix as a track header stores it (16.16).
    int32_t a, b, c, d;
    int quarterTurnsClockwise; // as a video player turns the picture
};

TEST(DisplayRotation, QuarterTurnsThatShowThePictureUpright)
{
    constexpr int32_t one = 0x10000;
    constexpr int32_t half = 46341; // about one over the square root of 2
    const TurnCase cases[] = {
        {"as stored", one, 0, 0, one, 0},
        {"phone held upright, stored lying down", 0, one, -one, 0, 1},
        {"held the other way", 0, -one, one, 0, 3},
        {"upside down", -one, 0, 0, -one, 2},
        {"mirrored, shown as stored", -one, 0, 0, one, 0},
        {"not a quarter turn", half, half, -half, half, 0},
        {"no matrix at all", 0, 0, 0, 0, 0},
    };
    for (const TurnCase& c : cases) {
        // The nine values lie row by row, so a, b, c and d fill the upper left two-by-two block.
        const int32_t matrix[9] = {c.a, c.b, 0, c.c, c.d, 0, 0, 0, 1 << 30};
        EXPECT_EQ(QuarterTurnsOf(matrix), c.quarterTurnsClockwise) << c.name;
    }
    EXPECT_EQ(QuarterTurnsOf(static_cast<const int32_t*>(nullptr)), 0);
}

TEST(DisplayRotation, TurningClockwiseBringsTheLeftEdgeToTheTop)
{
    QImage picture(2, 1, QImage::Format_BGR888);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    // A red pixel sits left of a blue one; one quarter turn clockwise makes the picture 1 x 2 with
    // red on top.
    const QImage turned = TurnedClockwise(picture, 1);
    ASSERT_EQ(turned.size(), QSize(1, 2));
    EXPECT_EQ(turned.format(), QImage::Format_BGR888);
    EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(0, 1), qRgb(0, 0, 255));
    // A half turn reverses the row, so blue moves to the left.
    EXPECT_EQ(TurnedClockwise(picture, 2).pixel(0, 0), qRgb(0, 0, 255));
}

} // namespace
