/*
 * Finds the level about which a grey difference picture is most nearly mirrored. Each candidate
 * line, in half-row steps from `from` to `to`, pairs rows outward from it, up to `reach` pairs.
 * All the paired pixels are scored with one Pearson correlation, and the best score of `least` or
 * more wins.
 */
#include "vision/mirrorline.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// The rows below must vary by at least this share of the rows above's standard deviation; it is
// squared to compare variances.
constexpr double leastShare = 0.2;
// The rows below need a standard deviation of at least this many grey levels.
constexpr double noiseLevels = 1.5;

} // namespace

std::optional<double> MirrorLine(const QImage& difference, double firstRow, double from, double to, int reach,
                                 double least)
{
    const int rows = difference.height();
    const int cols = difference.width();
    if (reach < 3 || cols < 1 || difference.format() != QImage::Format_Grayscale8)
        return std::nullopt;
    std::optional<double> best;
    double bestCorrelation = least;
    // Lines in half rows, 2 (y - firstRow): odd through a row's middle (that
    // row pairs with itself and is left out), even between two rows.
    const int first = static_cast<int>(std::ceil(2.0 * (from - firstRow)));
    const int last = static_cast<int>(std::floor(2.0 * (to - firstRow)));
    for (int twice = first; twice <= last; ++twice) {
        const bool throughRow = twice % 2 != 0;
        // For example, twice 7 runs through row 3's middle and pairs rows 2 with 4, then 1 with 5;
        // twice 6 pairs rows 2 with 3 first.
        const int above = throughRow ? (twice - 1) / 2 - 1 : twice / 2 - 1;
        const int below = throughRow ? (twice - 1) / 2 + 1 : twice / 2;
        // Pairs stop at the picture's top or bottom. Lines with fewer than max(3, reach/2) pairs
        // are skipped.
        const int pairs = std::min({reach, above + 1, rows - below});
        if (pairs < std::max(3, reach / 2))
            continue;
        double sa = 0.0, sb = 0.0, saa = 0.0, sbb = 0.0, sab = 0.0;
        for (int k = 0; k < pairs; ++k) {
            const uchar* up = difference.constScanLine(above - k);
            const uchar* down = difference.constScanLine(below + k);
            for (int x = 0; x < cols; ++x) {
                const double u = up[x];
                const double v = down[x];
                sa += u;
                sb += v;
                saa += u * u;
                sbb += v * v;
                sab += u * v;
            }
        }
        const double n = double(pairs) * cols;
        const double varA = saa / n - (sa / n) * (sa / n);
        const double varB = sbb / n - (sb / n) * (sb / n);
        if (!(varA > 0.0) || varB < leastShare * leastShare * varA || varB < noiseLevels * noiseLevels)
            continue;
        const double correlation = (sab / n - (sa / n) * (sb / n)) / std::sqrt(varA * varB);
        // With >=, a later, lower line of equal score replaces an earlier one.
        if (correlation >= bestCorrelation) {
            bestCorrelation = correlation;
            best = firstRow + twice / 2.0;
        }
    }
    return best;
}
