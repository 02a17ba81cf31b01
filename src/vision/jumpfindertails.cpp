#include "vision/jumpfinderparts.h"

#include "vision/mirrorline.h"

#include <tuple>

namespace jumpfinding {

namespace {

// A ski this much brighter or darker than the water shows its edge in
// brightness.
constexpr double minimumBrightnessStep = 16.0;
// Calm water: the water line is looked for up to this far above the lowest
// of what moves (a skier 1.4 to 2.1 m tall, upside down), comparing this
// far up and down (the skier's legs and body against their image) with a
// correlation of at least this (a ripple-broken image gives 0.3 to 0.5, an
// unbroken one more). A skier's legs mirror its body too: a line is taken
// only with the figure reaching this far above it (a skier crouching on
// landing) and this far below it (the image of the skis, shins and knees),
// which no skier under 2.15 m from helmet to ski tips shows without an
// image.
constexpr double tallestSkierMetres = 2.2;
constexpr double mirrorReachMetres = 1.2;
constexpr double leastMirrorCorrelation = 0.3;
constexpr double skierAboveLineMetres = 1.2;
constexpr double imageBelowLineMetres = 0.95;

} // namespace

// The ski tails on a frame, looked for around where they are expected: the
// lowest of what moves there, over the columns the skis can take (from
// their tails to their tips, not the tow rope running off to the boat), then
// the rearmost pixel of the skis' lowest rows, faint ones included where
// they run into the figure, and the skis' lower edge where the difference
// from the water has fallen to half its height over them. Specks of a pixel
// or two do not count.
std::optional<QPointF> JumpAnalysis::tailsOn(const Figure& f, QPointF expected) const
{
    const double eu = expected.x() - m_roi.x;
    const double ev = expected.y() - m_roi.y;
    const double behind = m_forwards > 0 ? 0.8 : 2.2;
    const double ahead = m_forwards > 0 ? 2.2 : 0.8;
    const int from = std::max(0, static_cast<int>(std::floor(eu - behind * m_perMetre)));
    const int to = std::min(f.labels.cols - 1, static_cast<int>(std::ceil(eu + ahead * m_perMetre)));
    int top = std::max(0, static_cast<int>(std::floor(ev - 1.0 * m_perMetre)));
    const int bottom = std::min(f.labels.rows - 1, static_cast<int>(std::ceil(ev + 0.6 * m_perMetre)));
    if (from >= to || top >= bottom)
        return std::nullopt;
    const auto solid = [&](int y, int x) {
        const int label = f.labels.at<int>(y, x);
        return label > 0 && f.stats.at<int>(label, cv::CC_STAT_AREA) >= 4;
    };
    // A faint ski pixel counts when its row of them runs into the figure.
    const int step = m_forwards > 0 ? 1 : -1;
    const auto reachesSolid = [&](int y, int x) {
        for (int k = x; k >= from && k <= to && f.skis.at<uchar>(y, k); k += step)
            if (solid(y, k))
                return true;
        return false;
    };
    // The first row, going from `start` towards `end`, with something solid
    // between the columns; -1 when none has.
    const auto firstSolidRow = [&](int start, int end) {
        const int way = end >= start ? 1 : -1;
        for (int y = start; y != end + way; y += way)
            for (int x = from; x <= to; ++x)
                if (solid(y, x))
                    return y;
        return -1;
    };
    int lowest = firstSolidRow(bottom, top);
    if (lowest < 0)
        return std::nullopt;
    // On calm water the skier's mirror image moves with it below the water
    // line, and once the skis are down the two are one figure: the skis lie
    // above the line it is mirrored about, if there is one within a
    // skier's height above what was taken for them.
    double waterLine = f.difference.rows + 1.0;
    {
        const int reach = static_cast<int>(std::lround(mirrorReachMetres * m_perMetre));
        const cv::Mat columns = f.difference.colRange(from, to + 1);
        const QImage difference(columns.data, columns.cols, columns.rows, static_cast<qsizetype>(columns.step),
                                QImage::Format_Grayscale8);
        const auto line = MirrorLine(difference, 0.0,
                                     lowest + 0.5 - tallestSkierMetres * m_perMetre, lowest + 0.5, reach,
                                     leastMirrorCorrelation);
        // A skier above the line and its image reaching well below it: what
        // is mirrored about a line inside a skier is the skier alone.
        const int highestLooked
            = std::max(0, static_cast<int>(std::floor(lowest - 2.0 * tallestSkierMetres * m_perMetre)));
        const int figureTop = highestLooked < lowest ? firstSolidRow(highestLooked, lowest - 1) : -1;
        if (line && figureTop >= 0 && *line < lowest + 0.5 && *line - figureTop >= skierAboveLineMetres * m_perMetre
            && lowest + 0.5 - *line >= imageBelowLineMetres * m_perMetre) {
            waterLine = *line;
            const int highest = std::max(0, static_cast<int>(std::floor(waterLine - 0.6 * m_perMetre)));
            const int below = static_cast<int>(std::floor(waterLine - 0.5));
            lowest = below >= highest ? firstSolidRow(below, highest) : -1;
            if (lowest < 0)
                return std::nullopt;
            top = std::min(top, highest);
        }
    }
    const int skiRows = std::max(2, static_cast<int>(std::lround(0.15 * m_perMetre)));
    int tail = -1;
    int bottomAtTail = -1;
    for (int k = 0; k <= to - from && (tail < 0 || bottomAtTail < 0); ++k) {
        const int x = m_forwards > 0 ? from + k : to - k;
        for (int y = std::max(top, lowest - skiRows); y <= lowest && tail < 0; ++y)
            if (solid(y, x) || (f.skis.at<uchar>(y, x) && reachesSolid(y, x)))
                tail = x;
        if (bottomAtTail < 0 && solid(lowest, x))
            bottomAtTail = x;
    }
    const auto peakOf = [&](const cv::Mat& difference) {
        std::pair<double, int> peak{0.0, lowest};
        for (int y = std::max(0, lowest - skiRows); y <= lowest; ++y)
            if (difference.at<uchar>(y, bottomAtTail) >= peak.first)
                peak = {difference.at<uchar>(y, bottomAtTail), y};
        return peak;
    };
    // Brightness where the skis stand out in it; colour where they do not
    // (a dark ski on dark water).
    auto [peak, peakRow] = peakOf(f.brightnessDifference);
    const cv::Mat* edgeIn = &f.brightnessDifference;
    if (peak < minimumBrightnessStep) {
        std::tie(peak, peakRow) = peakOf(f.difference);
        edgeIn = &f.difference;
    }
    const auto differenceAt = [&](int y) { return double(edgeIn->at<uchar>(y, bottomAtTail)); };
    const double half = peak / 2.0;
    double edge = std::min(lowest + 1.0, waterLine);
    for (int y = peakRow; y + 1 < f.difference.rows && y <= lowest + 2 && y + 0.5 < waterLine; ++y) {
        const double here = differenceAt(y);
        const double below = differenceAt(y + 1);
        if (here >= half && below < half) {
            edge = std::min(waterLine, y + 0.5 + (here - half) / (here - below)); // between pixel middles
            break;
        }
    }
    return QPointF(m_roi.x + tail + (m_forwards > 0 ? 0.0 : 1.0), m_roi.y + edge);
}

} // namespace jumpfinding
