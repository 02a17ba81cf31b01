#pragma once

#include <optional>

class QImage;

// Calm water mirrors what stands on it: a skier and its mirror image meet
// at the water line, the image the skier upside down below it. Given how
// strongly each pixel differs from the water (`difference`, Format_Grayscale8, its
// first row at picture y `firstRow`, each row a pixel high), the line about
// which the `reach` rows above and below are most nearly mirrored, pixel by
// pixel, among the lines from `from` to `to` (picture y): through a row's
// middle or between two rows. Nothing when no line there mirrors them with
// a correlation of `least` or more, or the rows below vary less than a
// fifth as much as those above (a mirror takes 35 to 65 % of the light,
// ripples break it up) or hardly more than a sensor's noise.
std::optional<double> MirrorLine(const QImage& difference, double firstRow, double from, double to, int reach,
                                 double least);
