#include "vision/buoyfinder.h"

#include "vision/buoymarks.h"

#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using Candidate = BuoyMark;

// How far apart in CIELAB lightness the five balls of a course may look:
// one colour, lit by the same sun and sky, a little hazier far off and
// darker through a passing shadow; the skier's suit or a boat's hull of
// the buoys' hue is seldom as light.
constexpr double lightnessSpread = 15.0;

// How far a ball's half-width may miss the plane of its course's sizes:
// three quarters of a pixel of blur and compression, and a tenth of it for
// ripples that bend its outline.
constexpr double sizeSlack = 0.75;
// How far apart two pieces of one ball split by a glint may lie across the
// picture, in pixels, with 0.15 of the ball's half-width.
constexpr double plumbSlack = 0.75;
constexpr double sizeShare = 0.1;

cv::Mat asBgr(const QImage& frame, QImage& holder)
{
    holder = frame.format() == QImage::Format_BGR888 ? frame : frame.convertToFormat(QImage::Format_BGR888);
    return cv::Mat(holder.height(), holder.width(), CV_8UC3, const_cast<uchar*>(holder.constBits()),
                   static_cast<size_t>(holder.bytesPerLine()));
}

// Degrees between two hues, 0..180.
double hueDistance(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

// Where point p lies against the line from a to b: positive on its left.
double side(cv::Point2d a, cv::Point2d b, cv::Point2d p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Whether the five balls' sizes fit one flat water seen through one lens.
// Balls of one size show a width inversely proportional to their distance
// from the camera along its axis, and for points on one plane the inverse
// of that distance is an affine function of where they lie on the picture:
// the widths must fit a plane over the picture (zero at the horizon). Each
// may miss it by `sizeSlack` and `sizeShare` of its half-width.
bool sizesFitOneWater(const std::vector<Candidate>& marks, const std::array<int, 5>& chosen)
{
    cv::Mat a(5, 3, CV_64F), r(5, 1, CV_64F);
    for (int k = 0; k < 5; ++k) {
        const Candidate& m = marks[chosen[k]];
        a.at<double>(k, 0) = m.waterline.x;
        a.at<double>(k, 1) = m.waterline.y;
        a.at<double>(k, 2) = 1.0;
        r.at<double>(k, 0) = m.radius;
    }
    cv::Mat plane;
    if (!cv::solve(a, r, plane, cv::DECOMP_SVD))
        return false;
    const cv::Mat fitted = a * plane;
    for (int k = 0; k < 5; ++k) {
        const double miss = std::fabs(fitted.at<double>(k, 0) - r.at<double>(k, 0));
        if (miss > sizeSlack + sizeShare * r.at<double>(k, 0))
            return false;
    }
    return true;
}

// Five marks as a course lies: their hull is four corners, the fifth is
// well inside. Returns the slots upper left, upper right, lower left, lower
// right, check, or nothing.
// Five marks that can be one set of buoys: one colour (within 10 degrees
// of hue: shade and a mirror image's tint move a ball's colour by less),
// sizes as near and far buoys of one course have them (the far pair at most
// 1.6 times as far as the near one, as a camera framing the course from its
// shore sees them, with half a pixel of blur), each clear of the others.
bool alike(const std::vector<Candidate>& marks, const std::array<int, 5>& chosen)
{
    std::array<double, 5> hues{};
    double smallest = 1e9, biggest = 0.0;
    for (int k = 0; k < 5; ++k) {
        const Candidate& m = marks[chosen[k]];
        hues[k] = m.hueDegrees;
        smallest = std::min(smallest, m.radius);
        biggest = std::max(biggest, m.radius);
        for (int j = 0; j < k; ++j) {
            const Candidate& o = marks[chosen[j]];
            if (std::hypot(m.waterline.x - o.waterline.x, m.waterline.y - o.waterline.y) < 3.0 * std::max(m.radius, o.radius) + 2.0)
                return false;
        }
    }
    if ((biggest + 0.5) / (smallest + 0.5) > 1.6)
        return false;
    // Lit alike by the one sun and sky: their lightness differs little.
    double darkest = 0.0, lightest = 100.0;
    for (int k = 0; k < 5; ++k) {
        darkest = std::max(darkest, marks[chosen[k]].darkness);
        lightest = std::min(lightest, marks[chosen[k]].darkness);
    }
    if (darkest - lightest > lightnessSpread)
        return false;
    for (double a : hues)
        for (double b : hues)
            if (hueDistance(a, b) > 10.0)
                return false;
    return true;
}

std::optional<std::array<int, 5>> courseLayout(const std::vector<Candidate>& marks, const std::array<int, 5>& chosen)
{
    if (!alike(marks, chosen) || !sizesFitOneWater(marks, chosen))
        return std::nullopt;
    std::vector<cv::Point2f> points;
    for (int i : chosen)
        points.emplace_back(float(marks[i].waterline.x), float(marks[i].waterline.y));
    std::vector<int> hull;
    cv::convexHull(points, hull, false, false);
    if (hull.size() != 4)
        return std::nullopt;
    int inner = -1;
    for (int k = 0; k < 5; ++k)
        if (std::find(hull.begin(), hull.end(), k) == hull.end())
            inner = k;
    const auto at = [&](int k) { return marks[chosen[k]].waterline; };
    // The check buoy lies clearly inside, not on an edge.
    for (int e = 0; e < 4; ++e) {
        const cv::Point2d a = at(hull[e]);
        const cv::Point2d b = at(hull[(e + 1) % 4]);
        const double distance = std::fabs(side(a, b, at(inner))) / std::hypot(b.x - a.x, b.y - a.y);
        if (distance < 3.0)
            return std::nullopt;
    }
    // The near and far edges run across the picture; the side edges run
    // into it and span far less of its width.
    const auto across = [&](int e) { return std::fabs(at(hull[(e + 1) % 4]).x - at(hull[e]).x); };
    const double pairA = across(0) + across(2);
    const double pairB = across(1) + across(3);
    if (std::max(pairA, pairB) < 2.0 * std::min(pairA, pairB))
        return std::nullopt;
    const int first = pairA > pairB ? 0 : 1;
    std::array<cv::Point2d, 2> edgeA{at(hull[first]), at(hull[(first + 1) % 4])};
    std::array<int, 2> idsA{hull[first], hull[(first + 1) % 4]};
    std::array<int, 2> idsB{hull[(first + 2) % 4], hull[(first + 3) % 4]};
    std::array<cv::Point2d, 2> edgeB{at(idsB[0]), at(idsB[1])};
    // The far edge is the upper one: both its buoys above the near edge's
    // line, both of the near edge's below the far edge's line.
    const auto above = [&](const std::array<cv::Point2d, 2>& line, cv::Point2d p) {
        const cv::Point2d l = line[0].x < line[1].x ? line[0] : line[1];
        const cv::Point2d r = line[0].x < line[1].x ? line[1] : line[0];
        return side(l, r, p) < 0.0; // y grows downwards: left of the line is above it
    };
    bool aUpper = above(edgeB, edgeA[0]) && above(edgeB, edgeA[1]) && !above(edgeA, edgeB[0]) && !above(edgeA, edgeB[1]);
    bool bUpper = above(edgeA, edgeB[0]) && above(edgeA, edgeB[1]) && !above(edgeB, edgeA[0]) && !above(edgeB, edgeA[1]);
    if (aUpper == bUpper)
        return std::nullopt;
    const std::array<int, 2>& upper = aUpper ? idsA : idsB;
    const std::array<int, 2>& lower = aUpper ? idsB : idsA;
    const auto leftFirst = [&](const std::array<int, 2>& pair) {
        return at(pair[0]).x < at(pair[1]).x ? pair : std::array<int, 2>{pair[1], pair[0]};
    };
    const auto u = leftFirst(upper);
    const auto l = leftFirst(lower);
    // The far edge, farther from the camera, looks no wider than the near
    // one, and not much narrower: a mark far off the course's line is no
    // buoy of it.
    const double farWidth = std::hypot(at(u[1]).x - at(u[0]).x, at(u[1]).y - at(u[0]).y);
    const double nearWidth = std::hypot(at(l[1]).x - at(l[0]).x, at(l[1]).y - at(l[0]).y);
    if (farWidth > 1.1 * nearWidth || farWidth < 0.55 * nearWidth)
        return std::nullopt;
    // The near buoys are nearer the camera: no smaller than the far ones,
    // bar a pixel's blur on the smallest.
    const double farSize = marks[chosen[u[0]]].radius + marks[chosen[u[1]]].radius;
    const double nearSize = marks[chosen[l[0]]].radius + marks[chosen[l[1]]].radius;
    if (nearSize < 0.8 * farSize - 1.0)
        return std::nullopt;
    return std::array<int, 5>{chosen[u[0]], chosen[u[1]], chosen[l[0]], chosen[l[1]], chosen[inner]};
}

// How well five marks agree as one set of buoys: one colour, sizes as near
// and far buoys of one course have them.
double agreement(const std::vector<Candidate>& marks, const std::array<int, 5>& chosen)
{
    double quality = 0.0;
    double hueSpread = 0.0;
    double smallest = 1e9, biggest = 0.0;
    for (int i : chosen) {
        quality += marks[i].quality;
        for (int j : chosen)
            hueSpread = std::max(hueSpread, hueDistance(marks[i].hueDegrees, marks[j].hueDegrees));
        smallest = std::min(smallest, marks[i].radius);
        biggest = std::max(biggest, marks[i].radius);
    }
    return quality - hueSpread / 8.0 - 2.0 * std::log(biggest / std::max(smallest, 0.3));
}

// The buoys as the grid's own buoy pixels show them: the marks nearest
// those points give the course's colour and sizes, and marks of another
// colour or size are no buoys of it. Nothing when fewer than three of the
// points have a mark near them (the camera was moved, the buoys are hidden).
std::optional<std::vector<Candidate>> likeTheGrid(const std::vector<Candidate>& marks, const BuoyPlaces& grid)
{
    std::vector<const Candidate*> seen;
    for (const PicturePoint& point : grid) {
        const QPointF at = point.pixels();
        const Candidate* nearest = nullptr;
        double best = 1e9;
        for (const Candidate& m : marks) {
            const double d = std::hypot(m.waterline.x - at.x(), m.waterline.y - at.y());
            // A camera nudged on its stand moves the buoys a few pixels.
            if (d < std::max(12.0, 3.0 * m.radius) && d < best) {
                best = d;
                nearest = &m;
            }
        }
        if (nearest)
            seen.push_back(nearest);
    }
    if (seen.size() < 3)
        return std::nullopt;
    double x = 0.0, y = 0.0, smallest = 1e9, biggest = 0.0;
    for (const Candidate* m : seen) {
        x += std::cos(m->hueDegrees * std::numbers::pi / 180.0);
        y += std::sin(m->hueDegrees * std::numbers::pi / 180.0);
        smallest = std::min(smallest, m->radius);
        biggest = std::max(biggest, m->radius);
    }
    const double hue = std::atan2(y, x) * 180.0 / std::numbers::pi;
    std::vector<Candidate> alike;
    for (const Candidate& m : marks)
        if (hueDistance(m.hueDegrees, hue) <= 15.0 && m.radius >= 0.6 * smallest - 0.5
            && m.radius <= 1.6 * biggest + 0.5)
            alike.push_back(m);
    return alike;
}

std::expected<BuoyPlaces, QString> choose(std::vector<Candidate> marks)
{
    if (marks.size() < 5)
        return std::unexpected(QStringLiteral("Only %1 buoys were found on the picture; five are needed.")
                                   .arg(marks.size()));
    // The most buoy-like first; the choice is made among the first few. A
    // mark found twice (a buoy split by a glint across it) counts once, the
    // more buoy-like; two marks too close for two buoys that are no one
    // ball's pieces (not plumb: a skier's arm and leg) are neither.
    std::sort(marks.begin(), marks.end(), [](const Candidate& a, const Candidate& b) { return a.quality > b.quality; });
    std::vector<bool> unsure(marks.size(), false);
    for (std::size_t i = 0; i < marks.size(); ++i)
        for (std::size_t j = marks.size() - 1; j > i; --j)
            if (std::hypot(marks[i].waterline.x - marks[j].waterline.x, marks[i].waterline.y - marks[j].waterline.y)
                < marks[i].radius + marks[j].radius + 2.0) {
                if (std::fabs(marks[i].waterline.x - marks[j].waterline.x)
                    > plumbSlack + 0.15 * std::max(marks[i].radius, marks[j].radius))
                    unsure[i] = true;
                unsure.erase(unsure.begin() + static_cast<std::ptrdiff_t>(j));
                marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(j));
            }
    for (std::size_t i = marks.size(); i-- > 0;)
        if (unsure[i])
            marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(i));
    if (marks.size() < 5)
        return std::unexpected(QStringLiteral("Only %1 buoys were found on the picture; five are needed.")
                                   .arg(marks.size()));
    if (marks.size() > 14)
        marks.resize(14);
    const int n = static_cast<int>(marks.size());
    struct Choice {
        double score;
        std::array<int, 5> slots;
    };
    std::vector<Choice> choices;
    std::array<int, 5> pick{};
    for (pick[0] = 0; pick[0] < n; ++pick[0])
        for (pick[1] = pick[0] + 1; pick[1] < n; ++pick[1])
            for (pick[2] = pick[1] + 1; pick[2] < n; ++pick[2])
                for (pick[3] = pick[2] + 1; pick[3] < n; ++pick[3])
                    for (pick[4] = pick[3] + 1; pick[4] < n; ++pick[4])
                        if (const auto slots = courseLayout(marks, pick))
                            choices.push_back({agreement(marks, pick), *slots});
    if (choices.empty())
        return std::unexpected(
            QStringLiteral("The buoys found do not lie as a course does: four corners around a check buoy."));
    std::sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) { return a.score > b.score; });
    if (choices.size() > 1 && choices[0].score - choices[1].score < 1.0)
        return std::unexpected(QStringLiteral("More than one set of buoys fits the picture; place them by hand."));
    BuoyPlaces places;
    for (int k = 0; k < 5; ++k) {
        const cv::Point2d at = marks[choices[0].slots[k]].waterline;
        places[k] = PicturePoint::fromPixels(at.x, at.y);
    }
    return places;
}

} // namespace

std::expected<BuoyPlaces, QString> FindBuoys(const QImage& frame, const std::optional<BuoyPlaces>& gridBuoys)
{
    if (frame.isNull())
        return std::unexpected(QStringLiteral("There is no picture to find buoys on."));
    QImage holder;
    const std::vector<Candidate> marks = FindBuoyMarks(asBgr(frame, holder));
    if (gridBuoys) {
        if (auto alike = likeTheGrid(marks, *gridBuoys)) {
            if (auto found = choose(std::move(*alike)))
                return found;
        }
    }
    return choose(marks);
}
