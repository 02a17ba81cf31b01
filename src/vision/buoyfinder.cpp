#include "vision/buoyfinder.h"

#include <QImage>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// A warm mark that may be a buoy.
struct Candidate {
    cv::Point2d centre; // picture pixels, the first pixel's middle at (0.5, 0.5)
    double radius = 0.0;
    double hue = 0.0;     // of its mean colour, OpenCV degrees / 2, red at 0
    double quality = 0.0; // how round and full it is, 0..1
    double elongation = 1.0; // of its colour's spread: 1 for a disc, about 2 for a half one
};

cv::Mat asBgr(const QImage& frame, QImage& holder)
{
    holder = frame.format() == QImage::Format_BGR888 ? frame : frame.convertToFormat(QImage::Format_BGR888);
    return cv::Mat(holder.height(), holder.width(), CV_8UC3, const_cast<uchar*>(holder.constBits()),
                   static_cast<size_t>(holder.bytesPerLine()));
}

// Hue of a colour on OpenCV's half-degree circle, 0..180.
double hueOf(const cv::Vec3d& bgr)
{
    cv::Mat3f one(1, 1, cv::Vec3f(static_cast<float>(bgr[0] / 255.0), static_cast<float>(bgr[1] / 255.0),
                                  static_cast<float>(bgr[2] / 255.0)));
    cv::Mat3f hsv;
    cv::cvtColor(one, hsv, cv::COLOR_BGR2HSV);
    return hsv(0, 0)[0] / 2.0;
}

double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 180.0 - d);
}

// The middle of a mark to a fraction of a pixel: each pixel near it weighs
// by how far its colour has gone from the water's towards the mark's, so an
// edge pixel counts by how much of it the mark covers. Pixels holding less
// than a fifth of the colour (a faint mirror image on the water, the glow of
// compression) do not count.
std::optional<Candidate> refine(const cv::Mat& bgr, const cv::Mat& mask, cv::Rect box, cv::Point2d start)
{
    const int reach = std::max(box.width, box.height) + 3;
    const cv::Rect window = cv::Rect(cvRound(start.x) - reach, cvRound(start.y) - reach, 2 * reach + 1, 2 * reach + 1)
        & cv::Rect(0, 0, bgr.cols, bgr.rows);
    if (window.width < 5 || window.height < 5)
        return std::nullopt;
    const cv::Mat patch = bgr(window);
    cv::Mat ring(patch.size(), CV_8U, cv::Scalar(255));
    ring(cv::Rect(1, 1, patch.cols - 2, patch.rows - 2)).setTo(0);
    // The water: the middle value of the window's edge, channel by channel.
    std::vector<cv::Vec3b> edge;
    for (int y = 0; y < patch.rows; ++y)
        for (int x = 0; x < patch.cols; ++x)
            if (ring.at<uchar>(y, x))
                edge.push_back(patch.at<cv::Vec3b>(y, x));
    cv::Vec3d water;
    for (int c = 0; c < 3; ++c) {
        std::vector<uchar> values;
        values.reserve(edge.size());
        for (const cv::Vec3b& p : edge)
            values.push_back(p[c]);
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        water[c] = values[values.size() / 2];
    }
    const cv::Scalar markMean = cv::mean(patch, mask(window));
    const cv::Vec3d mark(markMean[0], markMean[1], markMean[2]);
    const cv::Vec3d towards = mark - water;
    const double span = towards.dot(towards);
    if (span < 40.0 * 40.0)
        return std::nullopt;

    cv::Mat offWater, share;
    patch.convertTo(offWater, CV_32FC3);
    cv::subtract(offWater, cv::Scalar(water[0], water[1], water[2]), offWater);
    cv::transform(offWater, share,
                  cv::Matx13f(float(towards[0] / span), float(towards[1] / span), float(towards[2] / span)));
    // A pixel off the line from the water's colour to the mark's is
    // something else: foam of a wake behind the buoy, a boat beside it.
    // Its distance from that line: |d|^2 - share^2 |towards|^2.
    cv::Mat squared, apart;
    cv::multiply(offWater, offWater, squared);
    cv::transform(squared, apart, cv::Matx13f(1.0f, 1.0f, 1.0f));
    cv::Mat along;
    cv::multiply(share, share, along, span);
    apart -= along;
    const double tolerance = std::max(12.0, 0.3 * std::sqrt(span));
    // A fifth of the colour counts nothing, nine tenths count whole.
    share = (share - 0.2f) / 0.7f;
    cv::threshold(share, share, 1.0, 1.0, cv::THRESH_TRUNC);
    cv::threshold(share, share, 0.0, 0.0, cv::THRESH_TOZERO);
    share.setTo(0.0f, apart > tolerance * tolerance);

    cv::Point2d centre(start.x - window.x, start.y - window.y);
    const double radius = 0.5 * std::max(box.width, box.height) + 2.0;
    cv::Moments m;
    for (int round = 0; round < 3; ++round) {
        cv::Mat near(patch.size(), CV_8U, cv::Scalar(0));
        cv::circle(near, cv::Point(cvRound(centre.x), cvRound(centre.y)), cvRound(radius), cv::Scalar(255), cv::FILLED);
        cv::Mat counted;
        share.copyTo(counted);
        counted.setTo(0, near == 0);
        m = cv::moments(counted);
        if (!(m.m00 > 0.5))
            return std::nullopt;
        centre = {m.m10 / m.m00, m.m01 / m.m00};
    }
    Candidate c;
    c.centre = {centre.x + window.x + 0.5, centre.y + window.y + 0.5};
    c.radius = std::sqrt(m.m00 / std::numbers::pi);
    c.hue = hueOf(mark);
    // The spread of the colour along its longest and shortest ways.
    const double a = m.mu20 / m.m00, b = m.mu02 / m.m00, d = m.mu11 / m.m00;
    const double root = std::sqrt((a - b) * (a - b) + 4.0 * d * d);
    const double longest = (a + b + root) / 2.0;
    const double shortest = (a + b - root) / 2.0;
    c.elongation = shortest > 1e-9 ? std::sqrt(longest / shortest) : 1e9;
    return c;
}

std::vector<Candidate> candidates(const cv::Mat& bgr)
{
    cv::Mat hsv;
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    // Warm and clearly coloured: orange, red and yellow, not the blue-grey
    // water, the green shore or a pale sky.
    cv::Mat warm, reds;
    cv::inRange(hsv, cv::Scalar(0, 90, 70), cv::Scalar(35, 255, 255), warm);
    cv::inRange(hsv, cv::Scalar(165, 90, 70), cv::Scalar(180, 255, 255), reds);
    warm |= reds;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(warm, labels, stats, centroids, 8, CV_32S);
    const int largest = std::max(12, bgr.cols / 25);
    std::vector<Candidate> found;
    for (int i = 1; i < count; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area < 2 || w > largest || h > largest)
            continue;
        const double aspect = double(std::max(w, h)) / std::min(w, h);
        const double fill = double(area) / (w * h);
        if (aspect > 1.6 || fill < 0.45)
            continue;
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP), w, h);
        const auto refined = refine(bgr, labels == i, box, {centroids.at<double>(i, 0), centroids.at<double>(i, 1)});
        if (!refined)
            continue;
        Candidate c = *refined;
        // Buoys are round: a stroke of a skier's suit or a buoy half hidden
        // behind the boat is not, and a buoy in part hidden would be placed
        // off its middle.
        if (c.elongation > 1.3)
            continue;
        c.quality = std::min(1.0, fill / 0.75) * (1.0 / aspect);
        found.push_back(c);
    }
    return found;
}

// Where point p lies against the line from a to b: positive on its left.
double side(cv::Point2d a, cv::Point2d b, cv::Point2d p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Five marks as a course lies: their hull is four corners, the fifth is
// well inside. Returns the slots upper left, upper right, lower left, lower
// right, check, or nothing.
// Five marks that can be one set of buoys: one colour, sizes as near and
// far buoys of one course have them, each clear of the others.
bool alike(const std::vector<Candidate>& marks, const std::array<int, 5>& chosen)
{
    std::array<double, 5> hues{};
    double smallest = 1e9, biggest = 0.0;
    for (int k = 0; k < 5; ++k) {
        const Candidate& m = marks[chosen[k]];
        hues[k] = m.hue;
        smallest = std::min(smallest, m.radius);
        biggest = std::max(biggest, m.radius);
        for (int j = 0; j < k; ++j) {
            const Candidate& o = marks[chosen[j]];
            if (std::hypot(m.centre.x - o.centre.x, m.centre.y - o.centre.y) < 3.0 * std::max(m.radius, o.radius) + 2.0)
                return false;
        }
    }
    if ((biggest + 0.5) / (smallest + 0.5) > 2.0)
        return false;
    for (double a : hues)
        for (double b : hues)
            if (hueDistance(a, b) > 7.0)
                return false;
    return true;
}

std::optional<std::array<int, 5>> courseLayout(const std::vector<Candidate>& marks, const std::array<int, 5>& chosen)
{
    if (!alike(marks, chosen))
        return std::nullopt;
    std::vector<cv::Point2f> points;
    for (int i : chosen)
        points.emplace_back(float(marks[i].centre.x), float(marks[i].centre.y));
    std::vector<int> hull;
    cv::convexHull(points, hull, false, false);
    if (hull.size() != 4)
        return std::nullopt;
    int inner = -1;
    for (int k = 0; k < 5; ++k)
        if (std::find(hull.begin(), hull.end(), k) == hull.end())
            inner = k;
    const auto at = [&](int k) { return marks[chosen[k]].centre; };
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
            hueSpread = std::max(hueSpread, hueDistance(marks[i].hue, marks[j].hue));
        smallest = std::min(smallest, marks[i].radius);
        biggest = std::max(biggest, marks[i].radius);
    }
    return quality - hueSpread / 4.0 - 2.0 * std::log(biggest / std::max(smallest, 0.3));
}

} // namespace

std::expected<BuoyPlaces, QString> FindBuoys(const QImage& frame)
{
    if (frame.isNull())
        return std::unexpected(QStringLiteral("There is no picture to find buoys on."));
    QImage holder;
    const cv::Mat bgr = asBgr(frame, holder);
    std::vector<Candidate> marks = candidates(bgr);
    if (marks.size() < 5)
        return std::unexpected(QStringLiteral("Only %1 buoys were found on the picture; five are needed.")
                                   .arg(marks.size()));
    // The most buoy-like first; the choice is made among the first few. A
    // mark found twice (a buoy split by a glint) counts once.
    std::sort(marks.begin(), marks.end(), [](const Candidate& a, const Candidate& b) { return a.quality > b.quality; });
    for (std::size_t i = 0; i < marks.size(); ++i)
        for (std::size_t j = marks.size() - 1; j > i; --j)
            if (std::hypot(marks[i].centre.x - marks[j].centre.x, marks[i].centre.y - marks[j].centre.y)
                < marks[i].radius + marks[j].radius + 2.0)
                marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(j));
    if (marks.size() < 5)
        return std::unexpected(QStringLiteral("Only %1 buoys were found on the picture; five are needed.")
                                   .arg(marks.size()));
    if (marks.size() > 12)
        marks.resize(12);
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
    for (int k = 0; k < 5; ++k)
        places[k] = PicturePoint::fromPixels(marks[choices[0].slots[k]].centre.x, marks[choices[0].slots[k]].centre.y);
    return places;
}
