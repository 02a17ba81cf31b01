#include "vision/jumpfinder.h"

#include "vision/coursegeometry.h"
#include "vision/mirrorline.h"
#include "vision/recordingframes.h"
#include "vision/skiband.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/background_segm.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

namespace {

constexpr double gravity = 9.81;
// From the middle between the skis to the middle of either ski.
constexpr double halfStanceMetres = 0.11;
// A ski's rounded end reaches this far behind where its running surface
// first meets the water, and its middle stands this high above the water.
constexpr double halfSkiThicknessMetres = 0.045;
// A ski this much brighter or darker than the water shows its edge in
// brightness.
constexpr double minimumBrightnessStep = 16.0;
// The tails are fitted from a little before the touch to this long after.
constexpr double tailsSeconds = 0.4;
// Skis planing on the water ride with their tips this much up. They touch
// down tail first with the tips some degrees higher, which come down
// within about a tenth of a second. Assumed, not measured: footage shows
// touchdowns from 2 to 20 degrees and tips settling in 0.03 to 0.3 s; these
// only place the band the skis are looked for in from 0.13 s after
// contact, which a steep touchdown with slow tips leaves a few pixels off.
constexpr double ridingPitchDegrees = 1.5;
constexpr double touchdownPitchDegrees = 8.5;
constexpr double flatteningSeconds = 0.08;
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
// A jump ramp's top edge stands 1.5 to 1.8 m above the water.
constexpr double rampHeight = 1.65;

// The course seen from the side: s metres along the jump line from the jump
// point in the skier's direction, at a height z above the water. A skier
// near the line shows in this view as a figure standing on its ground line;
// one flying shows as high as it is (a skier some metres beside the line
// a little higher or lower, by the same amount all the way).
struct JumpLine {
    double jumpX = 0.0;
    double jumpY = 0.0;
    double sign = 1.0;     // +1: the skier runs towards +X
    double farS = 80.0;    // beyond the farthest corner buoy

    double x(double s) const { return jumpX + sign * s; }
};

class SideView {
public:
    SideView(const CourseGeometry& geometry, const JumpLine& line, double sFrom, double sTo, double zFrom, double zTo,
             double cellMetres, int shift)
        : m_geometry(geometry)
        , m_line(line)
        , m_sFrom(sFrom)
        , m_zTo(zTo)
        , m_cell(cellMetres)
    {
        const int cols = std::max(8, static_cast<int>(std::ceil((sTo - sFrom) / cellMetres)));
        const int rows = std::max(8, static_cast<int>(std::ceil((zTo - zFrom) / cellMetres)));
        m_mapX.create(rows, cols, CV_32F);
        m_mapY.create(rows, cols, CV_32F);
        const double scale = 1.0 / (1 << shift);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const auto at = pixel(s(c), z(r));
                // Picture pixels (middle of the first at 0.5) to the reduced
                // picture's (middle of the first at 0).
                m_mapX.at<float>(r, c) = at ? static_cast<float>(at->x() * scale - 0.5) : -1e6f;
                m_mapY.at<float>(r, c) = at ? static_cast<float>(at->y() * scale - 0.5) : -1e6f;
            }
    }

    cv::Mat sample(const cv::Mat& picture) const
    {
        cv::Mat view;
        cv::remap(picture, view, m_mapX, m_mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        return view;
    }

    double s(double col) const { return m_sFrom + (col + 0.5) * m_cell; }
    double z(double row) const { return m_zTo - (row + 0.5) * m_cell; }

    // The picture pixel the view shows at (s, z).
    std::optional<QPointF> pixel(double s, double z) const
    {
        return m_geometry.project(m_line.x(s), m_line.jumpY, z);
    }

private:
    const CourseGeometry& m_geometry;
    JumpLine m_line;
    double m_sFrom;
    double m_zTo;
    double m_cell;
    cv::Mat m_mapX;
    cv::Mat m_mapY;
};

// Something moving in the side view, in metres.
struct Blob {
    double zBottom = 0.0;
    double zTop = 0.0;
    double sTop = 0.0; // along the line under its highest part: a skier's head
};

// The skier's head: nothing is above it, whatever the water, the wake or
// the spray below merge with.
struct TrackPoint {
    std::int64_t frame = 0;
    double s = 0.0;
    double z = 0.0;
};

std::vector<Blob> blobsOf(const cv::Mat& mask, const SideView& view)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    std::vector<Blob> blobs;
    for (int i = 1; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) < 2)
            continue;
        const int left = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int top = stats.at<int>(i, cv::CC_STAT_TOP);
        const int width = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int bottom = top + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1;
        double sum = 0.0;
        int n = 0;
        for (int c = left; c < left + width; ++c)
            if (labels.at<int>(top, c) == i) {
                sum += c;
                ++n;
            }
        Blob b;
        b.zTop = view.z(top - 0.5);
        b.zBottom = view.z(bottom + 0.5);
        b.sTop = view.s(sum / std::max(n, 1));
        blobs.push_back(b);
    }
    return blobs;
}

// Least squares polynomial of degree 1 or 2 through (t, y), in powers of
// (t - origin).
std::vector<double> polyfit(const std::vector<double>& t, const std::vector<double>& y, int degree, double origin)
{
    const int n = static_cast<int>(t.size());
    cv::Mat a(n, degree + 1, CV_64F), b(n, 1, CV_64F), c;
    for (int i = 0; i < n; ++i) {
        double p = 1.0;
        for (int d = 0; d <= degree; ++d) {
            a.at<double>(i, d) = p;
            p *= t[i] - origin;
        }
        b.at<double>(i, 0) = y[i];
    }
    cv::solve(a, b, c, cv::DECOMP_SVD);
    std::vector<double> coefficients(degree + 1);
    for (int d = 0; d <= degree; ++d)
        coefficients[d] = c.at<double>(d, 0);
    return coefficients;
}

// The skier's head in the side view, thrown from the ramp's top edge: at
// the take-off moment it is over the jump point (s 0) at the ramp's height
// and a skier's above it, then runs on at one speed and falls as anything
// thrown does. Times in seconds from frame 0.
struct Flight {
    double takeOff = 0.0;
    double speed = 0.0; // m/s along the line
    double height = 0.0; // of the head at take-off
    double climb = 0.0;  // m/s upwards at take-off
    double touchdown = 0.0; // the skis on the water, roughly

    double s(double t) const { return speed * (t - takeOff); }
    double z(double t) const
    {
        const double tau = t - takeOff;
        return height + climb * tau - gravity / 2.0 * tau * tau;
    }
    // Where the head is: in the air on the thrown path, then on along the
    // water at the height it came down to.
    TrackPoint head(double t, std::int64_t frame) const
    {
        return {frame, s(t), z(std::min(t, touchdown))};
    }
};

// A top of something moving, where a skier's head may be.
struct Top {
    double s = 0.0;
    double z = 0.0;
};

// Frames whose nearest top agrees with the flight, from take-off until the
// head would be below a landed skier's; `visible` counts the frames the
// flight is on the picture for.
int agreeing(const Flight& f, const std::vector<std::vector<Top>>& tops, double rate, std::int64_t every,
             const SideView& view, QSize size, std::vector<std::pair<std::int64_t, Top>>* kept, int* visible = nullptr)
{
    int count = 0;
    if (visible)
        *visible = 0;
    const auto takeOff = static_cast<std::int64_t>(std::ceil(f.takeOff * rate));
    const std::int64_t first = std::max<std::int64_t>(0, (takeOff + every - 1) / every * every);
    for (std::int64_t n = first; n < static_cast<std::int64_t>(tops.size()); n += every) {
        const double t = n / rate;
        if (t > f.takeOff + 3.5 || f.z(t) < f.height - rampHeight - 0.6)
            break;
        const double ps = f.s(t);
        const double pz = f.z(t);
        if (visible) {
            const auto at = view.pixel(ps, pz);
            *visible += at && at->x() > 0.0 && at->x() < size.width() && at->y() > 0.0 && at->y() < size.height();
        }
        for (const Top& top : tops[static_cast<std::size_t>(n)])
            if (std::fabs(top.s - ps) < 0.7 && std::fabs(top.z - pz) < 0.45) {
                ++count;
                if (kept)
                    kept->push_back({n, top});
                break;
            }
    }
    return count;
}

// The flight through two tops some frames apart, as the same head: nothing
// when no skier thrown from the ramp could pass through both.
std::optional<Flight> flightThrough(std::int64_t n1, const Top& a, std::int64_t n2, const Top& b, double rate)
{
    const double t1 = n1 / rate;
    const double t2 = n2 / rate;
    Flight f;
    f.speed = (b.s - a.s) / (t2 - t1);
    if (f.speed < 10.0 || f.speed > 36.0)
        return std::nullopt;
    f.takeOff = t1 - a.s / f.speed;
    const double tau1 = t1 - f.takeOff;
    const double tau2 = t2 - f.takeOff;
    const double lifted1 = a.z + gravity / 2.0 * tau1 * tau1;
    const double lifted2 = b.z + gravity / 2.0 * tau2 * tau2;
    f.climb = (lifted2 - lifted1) / (tau2 - tau1);
    f.height = lifted1 - f.climb * tau1;
    if (f.climb < 0.5 || f.climb > 14.0 || f.height < 2.0 || f.height > 4.8)
        return std::nullopt;
    return f;
}

// The flight's least squares through the tops that agree with it, gravity
// held: speed and take-off from s, height and climb from z.
Flight refined(const Flight& f, const std::vector<std::pair<std::int64_t, Top>>& kept, double rate)
{
    if (kept.size() < 4)
        return f;
    std::vector<double> t, along, lifted;
    for (const auto& [n, top] : kept) {
        t.push_back(n / rate);
        along.push_back(top.s);
    }
    const auto line = polyfit(t, along, 1, 0.0);
    Flight r = f;
    if (!(line[1] > 1.0))
        return f;
    r.speed = line[1];
    r.takeOff = -line[0] / line[1];
    std::vector<double> tau;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        tau.push_back(t[i] - r.takeOff);
        lifted.push_back(kept[i].second.z + gravity / 2.0 * tau.back() * tau.back());
    }
    const auto rise = polyfit(tau, lifted, 1, 0.0);
    r.height = rise[0];
    r.climb = rise[1];
    return r;
}

cv::Mat wrap(QImage& picture)
{
    return cv::Mat(picture.height(), picture.width(), CV_8UC3, picture.bits(), static_cast<size_t>(picture.bytesPerLine()));
}

// The middle of two to four pictures, pixel by pixel and channel by
// channel (of an even count the mean of the middle two), and how far they
// spread, channel by channel.
void middleOf(const std::vector<cv::Mat>& p, cv::Mat& middle, cv::Mat& range)
{
    cv::Mat lowest, highest;
    if (p.size() == 4) {
        cv::Mat lo1, hi1, lo2, hi2, a, b;
        cv::min(p[0], p[1], lo1);
        cv::max(p[0], p[1], hi1);
        cv::min(p[2], p[3], lo2);
        cv::max(p[2], p[3], hi2);
        // Of four, the middle two are the greater of the two smaller and
        // the smaller of the two greater.
        cv::max(lo1, lo2, a);
        cv::min(hi1, hi2, b);
        cv::addWeighted(a, 0.5, b, 0.5, 0.0, middle);
        cv::min(lo1, lo2, lowest);
        cv::max(hi1, hi2, highest);
    } else if (p.size() == 3) {
        cv::Mat lo, hi, a;
        cv::min(p[0], p[1], lo);
        cv::max(p[0], p[1], hi);
        cv::min(hi, p[2], a);
        cv::max(lo, a, middle);
        cv::min(lo, p[2], lowest);
        cv::max(hi, p[2], highest);
    } else {
        lowest = p[0].clone();
        highest = p[0].clone();
        cv::Mat sum;
        p[0].convertTo(sum, CV_32FC3);
        for (std::size_t k = 1; k < p.size(); ++k) {
            cv::min(lowest, p[k], lowest);
            cv::max(highest, p[k], highest);
            cv::accumulate(p[k], sum);
        }
        sum.convertTo(middle, CV_8UC3, 1.0 / static_cast<double>(p.size()));
    }
    cv::subtract(highest, lowest, range);
}

// Pixel by pixel, the largest of some channels of a picture.
cv::Mat largestOf(const cv::Mat& picture, std::initializer_list<int> channels)
{
    std::vector<cv::Mat> planes;
    cv::split(picture, planes);
    cv::Mat largest = planes[static_cast<std::size_t>(*channels.begin())].clone();
    for (int c : channels)
        cv::max(largest, planes[static_cast<std::size_t>(c)], largest);
    return largest;
}

const QString noJump = QStringLiteral("No skier was seen leaving the ramp and coming down on the water.");

// What the close look keeps of a frame: what moves and is coloured (the
// skier, the parts of one figure a pixel or two apart joined), the same
// grown along its rows into faint pixels (where the skis run), and how far
// each pixel is from the water (not at all where the water only whitened).
struct Figure {
    std::int64_t frame = 0;
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat skis;
    cv::Mat difference;
    // In brightness alone: JPEG keeps the colours at half resolution, so
    // an edge in colour is smeared by a pixel and only brightness places it.
    cv::Mat brightnessDifference;
    // The frame itself.
    cv::Mat picture;
};

// The landing as the tails make it: down onto the water on their thrown
// path at the moment of contact, then on along the line from the jump point
// through the point of contact, slowing down.
struct Landing {
    double moment = 0.0; // seconds from frame 0
    double sink = 0.0;   // m/s downwards at the touch
    double speed = 0.0;  // m/s along the water
    double x = 0.0;      // survey metres of the first point of contact
    double y = 0.0;
    // How far the run on the water turns off the line from the jump point
    // through the point of contact, metres across per metre along: a skier
    // leaves the ramp left or right of its middle.
    double turn = 0.0;
};

// How coloured a picture is, pixel by pixel: its largest channel less its
// smallest.
cv::Mat colourfulness(const cv::Mat& picture)
{
    std::vector<cv::Mat> colour;
    cv::split(picture, colour);
    cv::Mat hi, lo, spread;
    cv::max(colour[0], colour[1], hi);
    cv::max(hi, colour[2], hi);
    cv::min(colour[0], colour[1], lo);
    cv::min(lo, colour[2], lo);
    cv::subtract(hi, lo, spread);
    return spread;
}

// One recording's jump, found in three steps: the quick look finds the
// flight, the close look the ski tails around its end, the fit the landing.
class JumpAnalysis {
public:
    JumpAnalysis(RecordingFrames& frames, const CourseGeometry& geometry, const JumpLine& line)
        : m_frames(frames)
        , m_geometry(geometry)
        , m_line(line)
        , m_size(frames.frameSize())
        , m_count(frames.frameCount())
        , m_rate(frames.framesPerSecond())
    {
    }

    std::expected<JumpProposal, QString> run(std::vector<TailSighting>* sightings)
    {
        if (m_count < 10 || !(m_rate > 0.0))
            return std::unexpected(noJump);
        if (auto looked = lookQuickly(); !looked)
            return std::unexpected(looked.error());
        const auto flight = findFlight();
        if (!flight)
            return std::unexpected(noJump);
        if (auto looked = lookClosely(*flight); !looked)
            return std::unexpected(looked.error());
        return fitLanding(*flight, sightings);
    }

private:
    std::expected<void, QString> lookQuickly();
    std::optional<Flight> findFlight() const;
    std::expected<void, QString> lookClosely(const Flight& flight);
    std::optional<QPointF> tailsOn(const Figure& f, QPointF expected) const;
    std::optional<QPointF> tailsAt(const Landing& l, double t) const;
    std::optional<QPointF> skisAt(const Landing& l, double t, double ahead, double towardsCamera, double lift) const;
    std::vector<std::pair<double, double>> refitAcross(Landing& landing) const;
    std::expected<JumpProposal, QString> fitLanding(const Flight& flight, std::vector<TailSighting>* sightings) const;
    TouchdownEvidence evidenceOf(const Landing& landing, const std::vector<std::pair<double, QPointF>>& seen,
                                 std::int64_t lastTails) const;

    // The last frame `seconds` after the flight's touchdown, and 8 frames
    // after it at least.
    std::int64_t lastFrameOnWater(const Flight& flight, double seconds) const
    {
        return static_cast<std::int64_t>(std::ceil(flight.touchdown * m_rate))
            + std::max<std::int64_t>(8, std::lround(seconds * m_rate));
    }

    RecordingFrames& m_frames;
    const CourseGeometry& m_geometry;
    JumpLine m_line;
    QSize m_size;
    std::int64_t m_count;
    double m_rate;

    // The quick look.
    std::int64_t m_every = 1;
    std::optional<SideView> m_view;
    std::vector<std::vector<Top>> m_tops; // by frame

    // The close look.
    double m_perMetre = 0.0; // picture pixels a metre across at the landing
    double m_forwards = 1.0; // -1 when the skier runs leftwards on the picture
    cv::Rect m_roi;
    std::vector<Figure> m_figures;
};

// Every other frame (at 30 a second), small, seen from the side: the tops of
// what moves against MOG2's model of the course. A flight of a second or two
// leaves enough of them.
std::expected<void, QString> JumpAnalysis::lookQuickly()
{
    m_every = std::max<std::int64_t>(1, std::lround(m_rate / 15.0));
    int shift = 0;
    while (shift < 3 && (m_size.width() >> (shift + 1)) >= 300)
        ++shift;
    const double middleDepth = m_geometry.depth(m_line.x(m_line.farS / 2.0), m_line.jumpY);
    if (!(middleDepth > 0.0))
        return std::unexpected(noJump);
    const double cell = middleDepth / (m_geometry.focalPixels() / (1 << shift));
    m_view.emplace(m_geometry, m_line, -10.0, m_line.farS, -2.5, 10.0, cell, shift);
    auto model = cv::createBackgroundSubtractorMOG2(90, 12.0, false);
    const cv::Mat upright = cv::getStructuringElement(cv::MORPH_RECT, {1, 2});
    const cv::Mat gathering = cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5});
    m_tops.assign(static_cast<std::size_t>(m_count), {});
    for (std::int64_t n = 0; n < m_count; n += m_every) {
        auto picture = m_frames.frame(n, shift);
        if (!picture)
            return std::unexpected(picture.error());
        // In colour: a blue suit on blue water is as bright as the water.
        cv::Mat moving;
        model->apply(m_view->sample(wrap(*picture)), moving);
        // Lines a cell thin that lie along the water go: the tow rope, the
        // skis, the edges of the wake. Then the parts of one skier, a cell
        // or two apart, make one figure.
        cv::morphologyEx(moving, moving, cv::MORPH_OPEN, upright);
        cv::morphologyEx(moving, moving, cv::MORPH_CLOSE, gathering);
        for (const Blob& b : blobsOf(moving, *m_view))
            if (b.zTop - b.zBottom >= 0.4 && b.zTop >= 1.0)
                m_tops[static_cast<std::size_t>(n)].push_back({b.sTop, b.zTop});
    }
    return {};
}

// The flight: through the same head on two frames some way apart, the one
// most frames agree with. Through the ramp's top edge (which the camera need
// not see) and falling as anything thrown, so two heads decide it.
std::optional<Flight> JumpAnalysis::findFlight() const
{
    std::optional<Flight> best;
    int bestCount = 0;
    const auto framesFor = [&](double seconds) {
        return std::max<std::int64_t>(1, std::lround(seconds * m_rate / m_every)) * m_every;
    };
    const std::int64_t steps[] = {framesFor(0.2), framesFor(0.3)};
    for (std::int64_t n1 = 0; n1 < m_count; n1 += m_every)
        for (const Top& a : m_tops[static_cast<std::size_t>(n1)]) {
            if (a.z < 1.5 || a.s < -1.5)
                continue;
            for (std::int64_t step : steps) {
                const std::int64_t n2 = n1 + step;
                if (n2 >= m_count)
                    continue;
                for (const Top& b : m_tops[static_cast<std::size_t>(n2)]) {
                    const double along = (b.s - a.s) / (step / m_rate);
                    if (along < 10.0 || along > 36.0)
                        continue;
                    const auto f = flightThrough(n1, a, n2, b, m_rate);
                    if (!f)
                        continue;
                    const int agree = agreeing(*f, m_tops, m_rate, m_every, *m_view, m_size, nullptr);
                    if (agree > bestCount) {
                        bestCount = agree;
                        best = f;
                    }
                }
            }
        }
    if (!best)
        return std::nullopt;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::pair<std::int64_t, Top>> kept;
        agreeing(*best, m_tops, m_rate, m_every, *m_view, m_size, &kept);
        best = refined(*best, kept, m_rate);
    }
    Flight flight = *best;
    // Roughly down: the head as far below its take-off height as a ramp is
    // high.
    const double apex = flight.takeOff + flight.climb / gravity;
    flight.touchdown
        = flight.takeOff + (flight.climb + std::sqrt(flight.climb * flight.climb + 2.0 * gravity * rampHeight)) / gravity;
    int visible = 0;
    const int agree = agreeing(flight, m_tops, m_rate, m_every, *m_view, m_size, nullptr, &visible);
    if (agree < 5 || agree < 0.5 * visible || flight.touchdown - apex < 0.2
        || std::ceil(flight.touchdown * m_rate) >= m_count)
        return std::nullopt;
    return flight;
}

// The frames around the touchdown at full size, each against the same place
// a few frames before: the skier was more than its length further back
// then, while the water and the wake's lines look much the same. (Frames
// after it would hold the spray where the skis came down.)
std::expected<void, QString> JumpAnalysis::lookClosely(const Flight& flight)
{
    const SideView& view = *m_view;
    const auto touchdownFrame = static_cast<std::int64_t>(std::ceil(flight.touchdown * m_rate));
    const TrackPoint touchdown = flight.head(flight.touchdown, touchdownFrame);
    const auto headAt = [&](std::int64_t n) {
        const TrackPoint p = flight.head(n / m_rate, n);
        return view.pixel(p.s, p.z);
    };
    const auto firstAt = view.pixel(0.0, flight.height);
    const auto lastAt = view.pixel(touchdown.s, touchdown.z);
    m_forwards = firstAt && lastAt && lastAt->x() < firstAt->x() ? -1.0 : 1.0;
    m_perMetre = m_geometry.focalPixels() / m_geometry.depth(m_line.x(touchdown.s), m_line.jumpY);
    const std::int64_t first = std::max<std::int64_t>(0, touchdownFrame - 8);
    // On the water for 0.5 s: the skis' band on those frames places the
    // point of contact across the course (the tails are fitted over the
    // first 0.4 s, see tailsSeconds).
    const std::int64_t last = std::min<std::int64_t>(m_count - 1, lastFrameOnWater(flight, 0.5));
    cv::Rect2d area;
    bool areaSet = false;
    for (std::int64_t n = first; n <= last; ++n) {
        const auto at = headAt(n);
        if (!at)
            continue;
        // From the head: the skis reach back behind it and down below it.
        const double back = m_forwards > 0 ? 2.6 : 2.0;
        const cv::Rect2d around(at->x() - back * m_perMetre, at->y() - 0.6 * m_perMetre, 4.6 * m_perMetre,
                                3.4 * m_perMetre);
        area = areaSet ? (area | around) : around;
        areaSet = true;
    }
    if (!areaSet)
        return std::unexpected(noJump);
    m_roi = cv::Rect(cvFloor(area.x) - 6, cvFloor(area.y) - 6, cvCeil(area.width) + 12, cvCeil(area.height) + 12)
        & cv::Rect(0, 0, m_size.width(), m_size.height());
    if (m_roi.width < 8 || m_roi.height < 8)
        return std::unexpected(noJump);

    const std::int64_t apart = std::max<std::int64_t>(3, static_cast<std::int64_t>(std::ceil(0.15 * m_rate)));
    const std::int64_t from = std::max<std::int64_t>(0, first - 3 * apart);
    // Each also as brightness and colour apart (YCrCb): a wake's white lines
    // drift over the water and change its brightness, hardly its colour,
    // while a ski as dim as the water shows in colour alone.
    std::vector<cv::Mat> crops, colours;
    for (std::int64_t n = from; n <= last; ++n) {
        auto picture = m_frames.frame(n, 0);
        if (!picture)
            return std::unexpected(picture.error());
        crops.push_back(wrap(*picture)(m_roi).clone());
        colours.emplace_back();
        cv::cvtColor(crops.back(), colours.back(), cv::COLOR_BGR2YCrCb);
    }
    const cv::Mat joining = cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3});
    const cv::Mat sideways = cv::getStructuringElement(cv::MORPH_RECT, {3, 1});
    const int reach = std::max(3, static_cast<int>(std::lround(1.2 * m_perMetre)));
    m_figures.clear();
    for (std::int64_t n = first; n <= last; ++n) {
        std::vector<cv::Mat> around, aroundColours;
        for (std::int64_t k : {n - 3 * apart, n - 2 * apart, n - apart})
            if (k >= from) {
                around.push_back(crops[static_cast<std::size_t>(k - from)]);
                aroundColours.push_back(colours[static_cast<std::size_t>(k - from)]);
            }
        if (around.size() < 2)
            continue;
        const cv::Mat& now = crops[static_cast<std::size_t>(n - from)];
        cv::Mat water, range, waterColour, colourRange, difference, colourDifference;
        middleOf(around, water, range);
        middleOf(aroundColours, waterColour, colourRange);
        cv::absdiff(now, water, difference);
        cv::absdiff(colours[static_cast<std::size_t>(n - from)], waterColour, colourDifference);
        Figure f;
        f.frame = n;
        f.picture = now;
        f.difference = largestOf(difference, {0, 1, 2});
        cv::Mat most, sure, faint, mostColour, sureColour, faintColour;
        f.difference.convertTo(most, CV_16S);
        const cv::Mat spread = largestOf(range, {0, 1, 2});
        spread.convertTo(sure, CV_16S, 2.0, 14.0);
        // Half as sure: dark skis on dark water show hardly more than the
        // ripples do. Taken only where they join what is sure.
        spread.convertTo(faint, CV_16S, 1.0, 7.0);
        largestOf(colourDifference, {1, 2}).convertTo(mostColour, CV_16S);
        const cv::Mat colourSpread = largestOf(colourRange, {1, 2});
        colourSpread.convertTo(sureColour, CV_16S, 2.0, 8.0);
        colourSpread.convertTo(faintColour, CV_16S, 1.0, 4.0);
        // Foam and spray, the wake's lines and the rope are water gone
        // whiter; the skier's suit and skis are colours of their own.
        cv::Mat grey, waterGrey;
        cv::cvtColor(now, grey, cv::COLOR_BGR2GRAY);
        cv::cvtColor(water, waterGrey, cv::COLOR_BGR2GRAY);
        const cv::Mat whitening = (colourfulness(now) <= colourfulness(water) + 12) & (grey >= waterGrey + 12);
        cv::absdiff(grey, waterGrey, f.brightnessDifference);
        // Nor are they a ski's edge: the lower edge of a ski as bright as the
        // water would otherwise be read on a wake's line just beside it.
        f.brightnessDifference.setTo(0, whitening);
        f.difference.setTo(0, whitening);
        cv::Mat skier = ((most > sure) | (mostColour > sureColour)) & ~whitening;
        cv::morphologyEx(skier, skier, cv::MORPH_CLOSE, joining);
        // The figure grown along its rows into the faint pixels it touches,
        // as far as a ski reaches from the boots.
        const cv::Mat reachable = ((most > faint) | (mostColour > faintColour)) & ~whitening;
        f.skis = skier.clone();
        for (int i = 0; i < reach; ++i) {
            cv::Mat grown;
            cv::dilate(f.skis, grown, sideways);
            grown &= reachable;
            grown |= f.skis;
            if (cv::countNonZero(grown != f.skis) == 0)
                break;
            f.skis = grown;
        }
        cv::Mat centroids;
        cv::connectedComponentsWithStats(skier, f.labels, f.stats, centroids, 8, CV_32S);
        m_figures.push_back(std::move(f));
    }
    return {};
}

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

std::optional<QPointF> JumpAnalysis::tailsAt(const Landing& l, double t) const
{
    // What the picture shows lowest is the tail of the ski nearer the
    // camera; the first point of contact is the middle between both tails,
    // half a stance further away, and a little ahead of the rearmost point
    // of the skis' rounded ends.
    return skisAt(l, t, -halfSkiThicknessMetres, halfStanceMetres, 0.0);
}

// A point of the skis at a time: `ahead` metres forwards of the middle
// between the tails, `towardsCamera` metres from there towards the camera
// on the water and `lift` metres up.
std::optional<QPointF> JumpAnalysis::skisAt(const Landing& l, double t, double ahead, double towardsCamera,
                                            double lift) const
{
    constexpr double slowing = 1.5; // seconds for the speed to fall by e on the water
    double ex = l.x - m_line.jumpX;
    double ey = l.y - m_line.jumpY;
    const double length = std::hypot(ex, ey);
    if (!(length > 1.0))
        return std::nullopt;
    ex /= length;
    ey /= length;
    if (t > l.moment) {
        const double across = l.turn;
        const double rx = ex - across * ey;
        const double ry = ey + across * ex;
        ex = rx;
        ey = ry;
    }
    const double since = t - l.moment;
    double along = ahead;
    double height = lift;
    if (since < 0.0) {
        along += l.speed * since;
        height += -l.sink * since - gravity / 2.0 * since * since;
    } else {
        along += l.speed * slowing * (1.0 - std::exp(-since / slowing));
    }
    double x = l.x + along * ex;
    double y = l.y + along * ey;
    const auto camera = m_geometry.cameraPosition();
    const double towardsX = camera[0] - x;
    const double towardsY = camera[1] - y;
    const double away = std::hypot(towardsX, towardsY);
    if (away > std::fabs(towardsCamera)) {
        x += towardsCamera * towardsX / away;
        y += towardsCamera * towardsY / away;
    }
    return m_geometry.project(x, y, height);
}

// The point of contact placed across the course once more, from the middle
// of the skis' band on the frames after contact: there the skis ride on the
// water, so the band's height on the picture tells how far from the camera
// they are, and its middle is found more surely than an edge. The run on
// the water need not follow the line from the jump point (a skier leaves
// the ramp left or right of its middle), so its turn is fitted too. Returns
// the band's middle at the tails, frame by frame (seconds, picture y).
std::vector<std::pair<double, double>> JumpAnalysis::refitAcross(Landing& landing) const
{
    // The skis are looked at from where the foam of their track under the
    // tails ends to short of the boots, from when their tips have nearly
    // come down onto the water.
    const double nearest = 0.35, farthest = 0.8; // metres ahead of the tails
    const double settled = 0.13;                 // seconds after contact
    const double middleLift = halfSkiThicknessMetres;
    std::vector<std::pair<double, double>> seen; // seconds, band middle at the tails
    for (const Figure& f : m_figures) {
        const double t = f.frame / m_rate;
        if (t < landing.moment + settled)
            continue;
        const auto tail = skisAt(landing, t, 0.0, 0.0, middleLift);
        // Tips still coming down read as a band too far off on the first
        // frames, and would turn the run towards the camera.
        const double flattening = std::exp(-(t - landing.moment) / flatteningSeconds);
        const double pitch = std::tan(
            (ridingPitchDegrees + (touchdownPitchDegrees - ridingPitchDegrees) * flattening) * std::numbers::pi / 180.0);
        const auto from = skisAt(landing, t, nearest, 0.0, middleLift + nearest * pitch);
        const auto to = skisAt(landing, t, farthest, 0.0, middleLift + farthest * pitch);
        const auto lower = skisAt(landing, t, 0.0, halfStanceMetres, 0.0);
        const auto upper = skisAt(landing, t, 0.0, -halfStanceMetres, 2.0 * middleLift);
        if (!tail || !from || !to || !lower || !upper || !(std::fabs(to->x() - tail->x()) > 4.0))
            continue;
        const double slope = (to->y() - tail->y()) / (to->x() - tail->x());
        const QImage picture(f.picture.data, f.picture.cols, f.picture.rows, static_cast<qsizetype>(f.picture.step),
                             QImage::Format_BGR888);
        const auto middles
            = SkiBandMiddles(picture, QPoint(m_roi.x, m_roi.y), *tail, *from, *to, lower->y() - upper->y());
        if (middles.size() < 3)
            continue;
        // Each column's middle carried along the skis' line to the tails;
        // their median, so a column crossed by a drop of spray or a wake's
        // line does not move it.
        std::vector<double> atTails;
        for (const QPointF& m : middles)
            atTails.push_back(m.y() - slope * m.x());
        std::nth_element(atTails.begin(), atTails.begin() + atTails.size() / 2, atTails.end());
        seen.push_back({t, atTails[atTails.size() / 2]});
    }
    if (seen.size() < 3)
        return seen;
    // The point of contact's distance from the camera and the run's turn,
    // by Gauss-Newton; a turn of 0.2 counts as a pixel off. Held any closer
    // to none, the turn of a short jump from the ramp's side is cut short
    // and the point of contact goes with it.
    const double delta = 0.01;
    const double turnScale = 0.2;
    for (int step = 0; step < 5; ++step) {
        cv::Matx22d normal = cv::Matx22d::zeros();
        cv::Vec2d gradient(0.0, 0.0);
        for (const auto& [t, observed] : seen) {
            const auto now = skisAt(landing, t, 0.0, 0.0, middleLift);
            Landing across = landing;
            across.y += delta;
            Landing turned = landing;
            turned.turn += delta;
            const auto a = skisAt(across, t, 0.0, 0.0, middleLift);
            const auto b = skisAt(turned, t, 0.0, 0.0, middleLift);
            if (!now || !a || !b)
                continue;
            const cv::Vec2d d((a->y() - now->y()) / delta, (b->y() - now->y()) / delta);
            const double rv = observed - now->y();
            const double weight = 1.0 / (1.0 + rv * rv);
            normal += weight * d * d.t();
            gradient += weight * rv * d;
        }
        normal(1, 1) += 1.0 / (turnScale * turnScale);
        gradient[1] -= landing.turn / (turnScale * turnScale);
        cv::Vec2d change;
        if (!cv::solve(normal, gradient, change, cv::DECOMP_SVD))
            return seen;
        landing.y += change[0];
        landing.turn += change[1];
    }
    return seen;
}

// The landing fitted to the tails of the close look by Gauss-Newton over its
// five numbers, the tails found again where the fit expects them, three
// times. Each frame's tails weigh less the further they lie off (a frame
// where the skis were lost in glitter or spray); the speeds are held near
// the flight's.
std::expected<JumpProposal, QString> JumpAnalysis::fitLanding(const Flight& flight,
                                                              std::vector<TailSighting>* sightings) const
{
    const SideView& view = *m_view;
    const TrackPoint touchdown = flight.head(flight.touchdown, 0);
    Landing landing;
    landing.moment = flight.touchdown;
    landing.sink = gravity * (flight.touchdown - flight.takeOff) - flight.climb;
    landing.speed = flight.speed;
    // The tails are about a ski's length behind the head and a skier's
    // height below it.
    landing.x = m_line.x(touchdown.s - 1.1);
    landing.y = m_line.jumpY;
    const Landing prior = landing;
    const auto parameters = [](Landing& l) { return std::array<double*, 5>{&l.moment, &l.sink, &l.speed, &l.x, &l.y}; };
    const std::array<double, 5> delta{0.5 / m_rate, 0.05, 0.05, 0.01, 0.01};

    // The tails as far as the run on the water stays near the thrown path:
    // later frames would only weigh the run, where the skis' lower edge is
    // found a little low, against the touch.
    const std::int64_t lastTails = lastFrameOnWater(flight, tailsSeconds);
    std::vector<std::pair<double, QPointF>> seen; // seconds, tails
    for (int round = 0; round < 3; ++round) {
        seen.clear();
        for (const Figure& f : m_figures) {
            const double t = f.frame / m_rate;
            if (f.frame > lastTails)
                continue;
            std::optional<QPointF> expected;
            if (round == 0) {
                const TrackPoint head = flight.head(t, f.frame);
                expected = view.pixel(head.s - 1.1, head.z - 1.8);
            } else {
                expected = tailsAt(landing, t);
            }
            if (!expected)
                continue;
            if (const auto tails = tailsOn(f, *expected))
                seen.push_back({t, *tails});
        }
        if (seen.size() < 5)
            return std::unexpected(noJump);
        for (int step = 0; step < 10; ++step) {
            cv::Mat normal = cv::Mat::zeros(5, 5, CV_64F);
            cv::Mat gradient = cv::Mat::zeros(5, 1, CV_64F);
            const auto add = [&](const std::array<double, 5>& row, double residual, double weight) {
                for (int i = 0; i < 5; ++i) {
                    gradient.at<double>(i) += weight * row[i] * residual;
                    for (int j = 0; j < 5; ++j)
                        normal.at<double>(i, j) += weight * row[i] * row[j];
                }
            };
            for (const auto& [t, observed] : seen) {
                const auto now = tailsAt(landing, t);
                if (!now)
                    continue;
                std::array<double, 5> du{}, dv{};
                for (int i = 0; i < 5; ++i) {
                    Landing moved = landing;
                    *parameters(moved)[i] += delta[i];
                    const auto then = tailsAt(moved, t);
                    if (!then)
                        continue;
                    du[i] = (then->x() - now->x()) / delta[i];
                    dv[i] = (then->y() - now->y()) / delta[i];
                }
                const double ru = observed.x() - now->x();
                const double rv = observed.y() - now->y();
                // Cauchy: tails missed by many pixels hardly count.
                const double off = std::hypot(ru, rv) / 2.0;
                const double weight = 1.0 / (1.0 + off * off);
                add(du, ru, weight);
                add(dv, rv, weight);
            }
            // 3 m/s off the flight's speeds counts as a pixel off.
            add({0, 1.0 / 3.0, 0, 0, 0}, (prior.sink - landing.sink) / 3.0, 1.0);
            add({0, 0, 1.0 / 3.0, 0, 0}, (prior.speed - landing.speed) / 3.0, 1.0);
            for (int i = 0; i < 5; ++i)
                normal.at<double>(i, i) *= 1.001;
            cv::Mat change;
            if (!cv::solve(normal, gradient, change, cv::DECOMP_SVD))
                break;
            const auto p = parameters(landing);
            for (int i = 0; i < 5; ++i)
                *p[i] += change.at<double>(i);
        }
    }

    const auto bands = refitAcross(landing);
    int before = 0, after = 0;
    for (const auto& [t, p] : seen) {
        (t < landing.moment ? before : after) += 1;
        if (sightings) {
            sightings->push_back({std::llround(t * m_rate), p});
            for (const auto& [when, middle] : bands)
                if (when == t)
                    sightings->back().bandMiddle = middle;
        }
    }
    const auto landingPixel = m_geometry.project(landing.x, landing.y);
    if (before < 2 || after < 2 || !landingPixel || !(landing.sink > 0.0))
        return std::unexpected(noJump);
    const auto survey = m_geometry.toWater(*landingPixel);
    if (!survey)
        return std::unexpected(noJump);
    JumpProposal proposal;
    proposal.contactMoment = landing.moment * m_rate;
    proposal.contactFrame = static_cast<std::int64_t>(std::ceil(proposal.contactMoment - 1e-9));
    proposal.landing = PicturePoint::fromPixels(*landingPixel);
    proposal.landingSurvey = *survey;
    TouchdownEvidence evidence = evidenceOf(landing, seen, lastTails);
    evidence.bandFrames = static_cast<int>(bands.size());
    proposal.sureness = JudgeTouchdown(evidence);
    return proposal;
}

// What the proposal's sureness is judged on: every frame the tails were
// looked for on, where they were seen and where the fit puts them.
TouchdownEvidence JumpAnalysis::evidenceOf(const Landing& landing, const std::vector<std::pair<double, QPointF>>& seen,
                                           std::int64_t lastTails) const
{
    TouchdownEvidence evidence;
    evidence.contactMoment = landing.moment * m_rate;
    const std::array<double, 5> step{0.05 / m_rate, 0.05, 0.05, 0.01, 0.01};
    const std::array<double, 5> unit{1.0 / m_rate, 1.0, 1.0, 1.0, 1.0}; // the moment in frames
    for (const Figure& f : m_figures) {
        const double t = f.frame / m_rate;
        const auto fitted = tailsAt(landing, t);
        if (f.frame > lastTails || !fitted)
            continue;
        TailCheck check;
        check.frame = f.frame;
        check.fitted = *fitted;
        for (const auto& [when, tails] : seen)
            if (when == t)
                check.seen = tails;
        for (std::size_t i = 0; i < step.size(); ++i) {
            Landing moved = landing;
            std::array<double*, 5>{&moved.moment, &moved.sink, &moved.speed, &moved.x, &moved.y}[i][0] += step[i];
            if (const auto then = tailsAt(moved, t))
                check.slopes[i] = (*then - *fitted) * (unit[i] / step[i]);
        }
        evidence.tails.push_back(check);
    }
    return evidence;
}

} // namespace

std::expected<JumpProposal, QString> FindJump(RecordingFrames& frames, const GridRecord& grid,
                                              std::vector<TailSighting>* sightings)
{
    // The analysis runs on its caller's thread alone: its budget is one core,
    // and the player's decoder and the recorder need the others.
    static const bool oneThread = (cv::setNumThreads(0), true);
    (void)oneThread;
    const auto geometry = CourseGeometry::fromGrid(grid.coefficients, frames.frameSize());
    if (!geometry)
        return std::unexpected(geometry.error());
    // Which way the course runs from the jump point, and how far: from the
    // corner buoys' survey.
    JumpLine line;
    line.jumpX = grid.jumpX;
    line.jumpY = grid.jumpY;
    double cornerX = 0.0;
    for (const GridCorner& c : grid.corners)
        cornerX += c.surveyX / 4.0;
    line.sign = cornerX >= grid.jumpX ? 1.0 : -1.0;
    double farthest = 0.0;
    for (const GridCorner& c : grid.corners)
        farthest = std::max(farthest, line.sign * (c.surveyX - grid.jumpX));
    line.farS = farthest + 8.0;
    JumpAnalysis analysis(frames, *geometry, line);
    return analysis.run(sightings);
}
