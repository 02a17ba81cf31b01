#include "vision/skiband.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Brightness, then the two colour differences, as JPEG keeps them.
using Levels = std::array<float, 3>;

// A band weaker than this against the water is lost in its ripples.
constexpr float weakest = 8.0f;
// Rows of water taken above and below the band, their median against a
// drop of spray or a speck of glitter.
constexpr int waterRows = 3;

Levels levelsAt(const QImage& picture, int x, int y)
{
    const uchar* p = picture.constScanLine(y) + 3 * x; // B, G, R
    const float luma = 0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2];
    return {luma, 0.564f * (p[0] - luma), 0.713f * (p[2] - luma)};
}

// The water's levels beside the band: each the median of the rows taken,
// so a wake's white line or a drop of spray in a few of them does not move it.
Levels waterLevels(const std::array<Levels, 2 * waterRows>& rows)
{
    Levels m{};
    for (int k = 0; k < 3; ++k) {
        std::array<float, 2 * waterRows> level{};
        for (std::size_t r = 0; r < rows.size(); ++r)
            level[r] = rows[r][static_cast<std::size_t>(k)];
        std::sort(level.begin(), level.end());
        m[static_cast<std::size_t>(k)] = (level[waterRows - 1] + level[waterRows]) / 2.0f;
    }
    return m;
}

float dot(const Levels& a, const Levels& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

struct Column {
    double along; // picture x of its middle from the tail
    int top;      // picture row of excess[0]
    std::vector<Levels> excess;
};

} // namespace

std::vector<QPointF> SkiBandMiddles(const QImage& picture, QPoint origin, QPointF tail, QPointF from, QPointF to,
                                    double bandPixels)
{
    const int half = static_cast<int>(std::ceil(bandPixels / 2.0 + 2.0));
    const double dx = to.x() - tail.x();
    const double dy = to.y() - tail.y();
    if (!(std::fabs(dx) > 4.0) || picture.format() != QImage::Format_BGR888)
        return {};
    const int step = dx > 0.0 ? 1 : -1;
    const int first = static_cast<int>(std::floor(from.x()));
    const int columns = static_cast<int>(std::floor(std::fabs(to.x() - from.x())));
    if (columns < 3)
        return {};
    std::vector<Column> kept;
    Levels skis{};
    int skiRows = 0;
    for (int k = 0; k <= columns; ++k) {
        const int c = first + step * k;
        const double expected = tail.y() + dy * ((c + 0.5) - tail.x()) / dx;
        const int u = c - origin.x();
        const int v = static_cast<int>(std::floor(expected)) - origin.y();
        if (u < 0 || u >= picture.width() || v - half - waterRows < 0 || v + half + waterRows >= picture.height())
            continue;
        const auto at = [&](int row) { return levelsAt(picture, u, row); };
        // One level for above and below: a line of the wake just above the
        // skis would otherwise tilt the water across the band and draw its
        // middle towards the line.
        std::array<Levels, 2 * waterRows> beside{};
        for (int r = 0; r < waterRows; ++r) {
            beside[static_cast<std::size_t>(r)] = at(v - half - 1 - r);
            beside[static_cast<std::size_t>(waterRows + r)] = at(v + half + 1 + r);
        }
        const Levels water = waterLevels(beside);
        Column column{c + 0.5 - tail.x(), origin.y() + v - half, {}};
        for (int i = -half; i <= half; ++i) {
            const Levels here = at(v + i);
            Levels excess{};
            for (int n = 0; n < 3; ++n)
                excess[n] = here[n] - water[n];
            column.excess.push_back(excess);
            if (std::fabs(origin.y() + v + i + 0.5 - expected) <= bandPixels / 2.0) {
                for (int n = 0; n < 3; ++n)
                    skis[n] += excess[n];
                ++skiRows;
            }
        }
        kept.push_back(std::move(column));
    }
    if (kept.size() < 3 || skiRows == 0)
        return {};
    // What the skis look like against the water on this frame: brighter or
    // darker, or only of another colour. Brightness wherever it shows them
    // well: foam differs from the water in colour as well.
    for (float& level : skis)
        level /= static_cast<float>(skiRows);
    Levels way{};
    const float colourStep = std::hypot(skis[1], skis[2]);
    if (std::fabs(skis[0]) >= 2.0f * weakest || (std::fabs(skis[0]) >= weakest && std::fabs(skis[0]) >= colourStep)) {
        way = {skis[0] > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f};
    } else {
        if (colourStep < weakest)
            return {};
        way = {0.0f, skis[1] / colourStep, skis[2] / colourStep};
    }
    // Skis seen in brightness that also have a colour of their own: a row
    // joins their run only when its colour is half the skis' or more, so a
    // wake's white line touching them is not taken for a part of them.
    const bool hued = way[0] != 0.0f && colourStep >= weakest;
    const Levels hue{0.0f, skis[1] / std::max(colourStep, 1.0f), skis[2] / std::max(colourStep, 1.0f)};
    std::vector<QPointF> middles;
    for (const Column& column : kept) {
        const int rows = static_cast<int>(column.excess.size());
        std::vector<double> weight(static_cast<std::size_t>(rows));
        const auto skiLike = [&](int i) {
            const Levels& excess = column.excess[static_cast<std::size_t>(i)];
            return weight[static_cast<std::size_t>(i)] > 0.0 && (!hued || 2.0f * dot(excess, hue) >= colourStep);
        };
        // The strongest row of the skis' own colour: a wake's line brighter
        // than yellow skis is not them.
        int peak = -1;
        for (int i = 0; i < rows; ++i) {
            weight[static_cast<std::size_t>(i)] = dot(column.excess[static_cast<std::size_t>(i)], way);
            if (skiLike(i) && (peak < 0 || weight[static_cast<std::size_t>(i)] > weight[static_cast<std::size_t>(peak)]))
                peak = i;
        }
        if (peak <= 0 || peak == rows - 1 || weight[static_cast<std::size_t>(peak)] < weakest)
            continue;
        int runFrom = peak, runTo = peak;
        while (runFrom > 0 && skiLike(runFrom - 1))
            --runFrom;
        while (runTo + 1 < rows && skiLike(runTo + 1))
            ++runTo;
        double sum = 0.0, moment = 0.0;
        for (int i = runFrom; i <= runTo; ++i) {
            sum += weight[static_cast<std::size_t>(i)];
            moment += weight[static_cast<std::size_t>(i)] * (column.top + i + 0.5);
        }
        middles.emplace_back(column.along, moment / sum);
    }
    return middles;
}
