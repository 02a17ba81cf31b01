#include "vision/ramptrigger.h"

#include "vision/coursegeometry.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/background_segm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The side view: from below the water line (a skier beside the jump line
// shows a little lower or higher) to above the highest head near the ramp.
constexpr double viewBottom = -1.0;
// Where the watch begins: the ramp's foot where the camera sees it; where
// it does not, the flight must come into the picture by this far.
constexpr double rampFoot = -7.0;
constexpr double latestEntry = 25.0;
constexpr double watchedLength = 10.0;
constexpr double finestCell = 0.07;  // metres: finer looks at noise
constexpr double coarsestCell = 0.13; // metres: a picture reduced no further than this
constexpr double standingMetres = 0.45; // moving things lower than this are not looked at
constexpr double bodyMetres = 1.0;      // a body's outline joined up and down over this
constexpr double lyingMetres = 0.8;     // level runs this long are not a skier's body
// How long the lake is watched before a skier is told from it.
constexpr double learningSeconds = 1.5;
constexpr int learningPictures = 40;
// A skier leaving the ramp: as fast as a jump and as tall as a skier, with
// the head well above the edge and the skis no lower than the lowest ramp.
constexpr double slowestJump = 16.5; // m/s; the boat tows at 14 to 16.5 and shows slower beyond the line
constexpr double fastestJump = 45.0;
constexpr double shortestSkier = 1.0; // metres from the lowest to the highest part seen moving
constexpr double tallestSkier = 3.4;
constexpr double longestSkier = 3.5; // along the course, skis and all
constexpr double lowestHead = 2.6;
constexpr double lowestSkis = 0.8;
constexpr double lowestClimb = 2.5;  // m/s upwards off the edge, the shortest jumps
constexpr double highestClimb = 11.0; // the longest
constexpr double lowestHeadAtEdge = 2.4;  // the lowest ramp and a crouching skier
constexpr double highestHeadAtEdge = 4.2; // the highest ramp and a tall one standing
constexpr double watchedSeconds = 0.4; // sightings a speed is measured over
constexpr double lostSeconds = 0.25;  // a track not seen for this long is let go
constexpr double quietSeconds = 1.5;  // after a firing: one skier, one firing
constexpr double lastFourSeconds = 0.2; // a skier's last four whole sightings: a picture or two may be missed
constexpr double feetAgainstHead = 3.0; // m/s: the feet's rate may part from the head's by this, beside the measuring's slack
constexpr double upperRamp = -3.0;      // metres before the edge: the skier's feet there are off the foot's spray

// The light's scale is told to half a percent, from a quarter to four times
// the usual; the lake as usually seen follows the scene over some seconds.
constexpr int ratioBins = 512;
constexpr double ratioRange = 2.0; // log2 of the largest scale
constexpr double usualPictures = 150.0;

constexpr std::int64_t microseconds = 1000000;
constexpr double gravity = 9.81;

// The highest a skier's helmet can be `s` metres past the top edge: off the
// highest ramp at the steepest climb and the slowest speed that still
// carries a jump there, two metres of skier standing on the skis.
double highestHead(double s)
{
    double highest = 0.0;
    for (double speed = 17.0; speed <= 30.0; speed += 0.5) {
        const double tau = std::max(0.0, s) / speed;
        for (double climb = 2.0; climb <= 10.5; climb += 0.5)
            highest = std::max(highest, 1.8 + climb * tau - gravity / 2.0 * tau * tau);
    }
    return highest + 2.0;
}

struct Sighting {
    double t = 0.0; // seconds
    double sLeft = 0.0, sRight = 0.0, sMiddle = 0.0;
    double zBottom = 0.0, zTop = 0.0;
    double area = 0.0; // square metres
};

struct Track {
    std::vector<Sighting> seen;
    bool fired = false;
};

// A least squares line through one measure of the sightings over time: its
// rate, its value at the last sighting and the root mean square of what it
// leaves.
struct Line {
    double rate = 0.0;
    double last = 0.0;
    double spread = 0.0;
};

Line fitLine(const std::vector<Sighting>& seen, double Sighting::*measure)
{
    const double n = double(seen.size());
    double mt = 0.0, mv = 0.0;
    for (const Sighting& x : seen) {
        mt += x.t / n;
        mv += x.*measure / n;
    }
    double tt = 0.0, tv = 0.0;
    for (const Sighting& x : seen) {
        tt += (x.t - mt) * (x.t - mt);
        tv += (x.t - mt) * (x.*measure - mv);
    }
    Line line;
    if (!(tt > 0.0))
        return line;
    line.rate = tv / tt;
    line.last = mv + line.rate * (seen.back().t - mt);
    double squares = 0.0;
    for (const Sighting& x : seen) {
        const double r = x.*measure - (mv + line.rate * (x.t - mt));
        squares += r * r;
    }
    line.spread = std::sqrt(squares / n);
    return line;
}

// The same, told by the median of the rates between every two sightings:
// a picture or two whose measure caught something else beside the figure
// (the spray at the ramp's foot under the skis, a ski lost against the
// water) does not turn the line.
Line robustLine(const std::vector<Sighting>& seen, double Sighting::*measure)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (std::size_t k = i + 1; k < seen.size(); ++k)
            if (seen[k].t > seen[i].t)
                values.push_back((seen[k].*measure - seen[i].*measure) / (seen[k].t - seen[i].t));
    Line line;
    if (values.empty())
        return line;
    const auto median = [](std::vector<double>& v) {
        std::ranges::nth_element(v, v.begin() + std::ptrdiff_t(v.size() / 2));
        return v[v.size() / 2];
    };
    line.rate = median(values);
    values.clear();
    for (const Sighting& x : seen)
        values.push_back(x.*measure - line.rate * (x.t - seen.back().t));
    line.last = median(values);
    double squares = 0.0;
    for (const Sighting& x : seen) {
        const double r = x.*measure - (line.last + line.rate * (x.t - seen.back().t));
        squares += r * r;
    }
    line.spread = std::sqrt(squares / double(seen.size()));
    return line;
}

} // namespace

struct RampTrigger::State {
    QSize pictureSize;
    int shift = 0;
    QRect watched;
    QRect reduced;
    double sFrom = 0.0;
    double viewTop = 5.0;
    std::vector<double> highestHeads; // highestHead() of each column's distance
    double cell = 0.1;
    cv::Mat mapX, mapY; // side view cell -> reduced picture pixel
    cv::Mat inside;     // 255 where the cell shows the picture
    int insideCount = 0;

    cv::Ptr<cv::BackgroundSubtractorMOG2> lake;
    cv::Mat usual; // the lake as usually seen, the light of the moment divided out
    cv::Mat usualBytes;
    std::array<int, 256> ratioBin{}; // a level's log2, in ratio bins
    int pictures = 0;
    double firstSeconds = 0.0;
    std::vector<Track> tracks;
    double lastFiring = -1e9;
    cv::Mat view, moving, labels, stats, centroids;
    cv::Mat level;
    cv::Mat lying, joining, upright, gathering;

    void startLearning()
    {
        lake = cv::createBackgroundSubtractorMOG2(90, 16.0, false);
        usual.release();
        pictures = 0;
        tracks.clear();
    }

    double s(double column) const { return sFrom + (column + 0.5) * cell; }
    double highestHeadAt(double metres) const
    {
        const auto column = std::lround((metres - sFrom) / cell - 0.5);
        return highestHeads[std::size_t(std::clamp<long>(column, 0, long(highestHeads.size()) - 1))];
    }
    double z(double row) const { return viewTop - (row + 0.5) * cell; }

    std::vector<Sighting> sightings(double t);
    bool looksThrown(std::vector<Sighting> seen) const;
    std::optional<RampFiring> follow(const std::vector<Sighting>& now, double t);
};

std::expected<RampTrigger, QString> RampTrigger::create(const GridRecord& grid, QSize pictureSize)
{
    const auto made = CourseGeometry::fromGrid(grid.coefficients, pictureSize);
    if (!made)
        return std::unexpected(QStringLiteral("The grid cannot be used to watch the ramp: %1").arg(made.error()));
    const CourseGeometry& geometry = *made;
    double cornerX = 0.0;
    for (const GridCorner& c : grid.corners)
        cornerX += c.surveyX / 4.0;
    const double sign = cornerX >= grid.jumpX ? 1.0 : -1.0;
    const auto pixel = [&](double s, double z) { return geometry.project(grid.jumpX + sign * s, grid.jumpY, z); };
    const auto onPicture = [&](double s) {
        for (double z : {0.0, 4.0}) {
            const auto p = pixel(s, z);
            if (!p || p->x() < 2.0 || p->y() < 2.0 || p->x() > pictureSize.width() - 2.0
                || p->y() > pictureSize.height() - 2.0)
                return false;
        }
        return true;
    };
    double sFrom = rampFoot;
    while (sFrom <= latestEntry && !onPicture(sFrom))
        sFrom += 0.25;
    if (sFrom > latestEntry)
        return std::unexpected(QStringLiteral("The flight from the ramp does not come into the picture within %1 m "
                                              "of the top edge: the camera cannot see a skier leave the ramp")
                                   .arg(latestEntry));
    double sTo = sFrom;
    while (sTo < sFrom + watchedLength && onPicture(sTo + 0.25))
        sTo += 0.25;

    auto state = std::make_unique<State>();
    State& m = *state;
    for (double s = sFrom; s <= sTo; s += 0.5)
        m.viewTop = std::max(m.viewTop, highestHead(s) + 0.3);
    const double depth = geometry.depth(grid.jumpX + sign * (sFrom + sTo) / 2.0, grid.jumpY, 2.0);
    const double metresPerPixel = depth / geometry.focalPixels();
    while (m.shift < 3 && metresPerPixel * (2 << m.shift) <= coarsestCell)
        ++m.shift;
    m.cell = std::max(finestCell, metresPerPixel * (1 << m.shift));
    m.sFrom = sFrom;
    m.pictureSize = pictureSize;
    const int cols = std::max(8, static_cast<int>(std::ceil((sTo - sFrom) / m.cell)));
    const int rows = std::max(8, static_cast<int>(std::ceil((m.viewTop - viewBottom) / m.cell)));
    for (int c = 0; c < cols; ++c)
        m.highestHeads.push_back(highestHead(m.s(c)));

    // The watched part: every pixel the side view reads, and a little room.
    const int step = 1 << m.shift;
    const int align = std::max(2, step);
    double left = pictureSize.width(), top = pictureSize.height(), right = 0.0, bottom = 0.0;
    std::vector<std::optional<QPointF>> at(static_cast<std::size_t>(rows) * cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto p = pixel(m.s(c), m.z(r));
            if (p && (p->x() < 0.5 || p->y() < 0.5 || p->x() > pictureSize.width() - 0.5
                      || p->y() > pictureSize.height() - 0.5))
                p.reset();
            at[static_cast<std::size_t>(r) * cols + c] = p;
            if (p) {
                left = std::min(left, p->x());
                right = std::max(right, p->x());
                top = std::min(top, p->y());
                bottom = std::max(bottom, p->y());
            }
        }
    const auto down = [align](double v) { return static_cast<int>(std::floor(v / align)) * align; };
    const auto up = [align](double v) { return static_cast<int>(std::ceil(v / align)) * align; };
    const int x0 = std::max(0, down(left - 2 * step));
    const int y0 = std::max(0, down(top - 2 * step));
    const int x1 = std::min(down(pictureSize.width()), up(right + 2 * step));
    const int y1 = std::min(down(pictureSize.height()), up(bottom + 2 * step));
    m.watched = QRect(x0, y0, x1 - x0, y1 - y0);
    m.reduced = QRect(x0 / step, y0 / step, (x1 - x0) / step, (y1 - y0) / step);

    m.mapX.create(rows, cols, CV_32F);
    m.mapY.create(rows, cols, CV_32F);
    m.inside = cv::Mat::zeros(rows, cols, CV_8U);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const auto& p = at[static_cast<std::size_t>(r) * cols + c];
            // Picture pixels (the first one's middle at 0.5) to the reduced
            // part's (its first one's middle at 0).
            m.mapX.at<float>(r, c) = p ? static_cast<float>(p->x() / step - 0.5 - m.reduced.x()) : -1.0f;
            m.mapY.at<float>(r, c) = p ? static_cast<float>(p->y() / step - 0.5 - m.reduced.y()) : -1.0f;
            if (p) {
                m.inside.at<std::uint8_t>(r, c) = 255;
                ++m.insideCount;
            }
        }
    m.lying = cv::getStructuringElement(
        cv::MORPH_RECT, {std::max(3, static_cast<int>(std::lround(lyingMetres / m.cell))), 1});
    m.joining = cv::getStructuringElement(
        cv::MORPH_RECT, {3, std::max(2, static_cast<int>(std::lround(bodyMetres / m.cell)))});
    m.upright = cv::getStructuringElement(
        cv::MORPH_RECT, {1, std::max(2, static_cast<int>(std::lround(standingMetres / m.cell)))});
    m.gathering = cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3});
    for (int v = 0; v < 256; ++v)
        m.ratioBin[std::size_t(v)] = static_cast<int>(std::lround(std::log2(v + 1.0) * ratioBins / (2.0 * ratioRange)));
    m.startLearning();
    return RampTrigger(std::move(state));
}

RampTrigger::RampTrigger(std::unique_ptr<State> state) : m(std::move(state)) {}
RampTrigger::RampTrigger(RampTrigger&&) noexcept = default;
RampTrigger& RampTrigger::operator=(RampTrigger&&) noexcept = default;
RampTrigger::~RampTrigger() = default;

QSize RampTrigger::pictureSize() const
{
    return m->pictureSize;
}

int RampTrigger::shift() const
{
    return m->shift;
}

QRect RampTrigger::watchedRect() const
{
    return m->watched;
}

QRect RampTrigger::reducedRect() const
{
    return m->reduced;
}

double RampTrigger::watchFromMetres() const
{
    return m->sFrom;
}

bool RampTrigger::learned() const
{
    return m->pictures >= learningPictures;
}

void RampTrigger::forget()
{
    m->startLearning();
}

std::optional<RampFiring> RampTrigger::look(const Picture& picture, std::int64_t timeUs)
{
    State& s = *m;
    if (!picture.bits || picture.width != s.reduced.width() || picture.height != s.reduced.height())
        return std::nullopt;
    const double t = double(timeUs) / microseconds;
    const cv::Mat colour(picture.height, picture.width, CV_8UC3, const_cast<std::uint8_t*>(picture.bits),
                         static_cast<std::size_t>(picture.bytesPerLine));
    cv::remap(colour, s.view, s.mapX, s.mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);

    // The light of the moment (a cloud, the camera's exposure and white
    // balance) scales every pixel alike: each colour is scaled back to the
    // lake as usually seen, by the middle of its pixels' ratios to it. A
    // boat or a skier filling a part of the view changes only their share,
    // not the middle, so the sky and the far shore stay as they were.
    if (s.usual.empty())
        s.view.convertTo(s.usual, CV_32FC3);
    s.usual.convertTo(s.usualBytes, CV_8UC3);
    std::array<std::array<int, ratioBins>, 3> ratios{};
    int counted = 0;
    for (int r = 0; r < s.view.rows; r += 2) {
        const std::uint8_t* v = s.view.ptr<std::uint8_t>(r);
        const std::uint8_t* u = s.usualBytes.ptr<std::uint8_t>(r);
        const std::uint8_t* in = s.inside.ptr<std::uint8_t>(r);
        for (int c = 0; c < s.view.cols; c += 2)
            if (in[c]) {
                ++counted;
                for (int k = 0; k < 3; ++k) {
                    const int bin = s.ratioBin[u[3 * c + k]] - s.ratioBin[v[3 * c + k]] + ratioBins / 2;
                    ++ratios[k][std::size_t(std::clamp(bin, 0, ratioBins - 1))];
                }
            }
    }
    cv::Scalar scale;
    for (int k = 0; k < 3; ++k) {
        int bin = 0;
        for (int seen = 0; bin < ratioBins - 1 && (seen += ratios[k][std::size_t(bin)]) < counted / 2;)
            ++bin;
        scale[k] = std::exp2(bin * 2.0 * ratioRange / ratioBins - ratioRange);
    }
    cv::multiply(s.view, scale, s.view);
    cv::accumulateWeighted(s.view, s.usual, 1.0 / usualPictures);

    s.lake->apply(s.view, s.moving);
    if (s.pictures == 0)
        s.firstSeconds = t;
    ++s.pictures;
    if (s.pictures < learningPictures || t - s.firstSeconds < learningSeconds)
        return std::nullopt;

    cv::bitwise_and(s.moving, s.inside, s.moving);
    // Long level runs go: the tow rope, the skis, the wake's lines, the
    // boat's hull. A body the colour of the water behind it shows by its
    // outline only (helmet, arms and legs): joined up and down. Then only
    // what stands half a metre tall is kept, and the parts of one skier, a
    // cell or two apart, join.
    cv::morphologyEx(s.moving, s.level, cv::MORPH_OPEN, s.lying);
    cv::subtract(s.moving, s.level, s.moving);
    cv::morphologyEx(s.moving, s.moving, cv::MORPH_CLOSE, s.joining);
    cv::morphologyEx(s.moving, s.moving, cv::MORPH_OPEN, s.upright);
    cv::morphologyEx(s.moving, s.moving, cv::MORPH_CLOSE, s.gathering);
    return s.follow(s.sightings(t), t);
}

std::vector<Sighting> RampTrigger::State::sightings(double t)
{
    std::vector<Sighting> found;
    const int count = cv::connectedComponentsWithStats(moving, labels, stats, centroids, 8, CV_32S);
    const int smallest = std::max(3, static_cast<int>(0.08 / (cell * cell)));
    for (int i = 1; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) < smallest)
            continue;
        const int left = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int top = stats.at<int>(i, cv::CC_STAT_TOP);
        const int width = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int height = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        Sighting seen;
        seen.t = t;
        seen.sLeft = s(left - 0.5);
        seen.sRight = s(left + width - 0.5);
        seen.sMiddle = s(centroids.at<double>(i, 0));
        seen.zTop = z(top - 0.5);
        seen.zBottom = z(top + height - 0.5);
        seen.area = stats.at<int>(i, cv::CC_STAT_AREA) * cell * cell;
        found.push_back(seen);
    }
    return found;
}

// Whether the sightings of one track, the last one now, show a skier who
// has left the ramp's top edge: past it, as fast as a jump and as tall as a
// skier, head and feet moving as one body thrown from the edge. A bird
// beating its wings, however near the camera, does not keep its shape.
bool RampTrigger::State::looksThrown(std::vector<Sighting> seen) const
{
    // A figure coming into the view at its edge shows only a part of itself,
    // and one running through the spray at the ramp's foot is joined to it
    // for a picture or two: only the sightings of the whole figure count.
    std::erase_if(seen, [](const Sighting& x) { return x.zTop - x.zBottom > tallestSkier; });
    // No skier's helmet is higher than the highest flight carries it, and
    // the view reaches above that: what is seen there is not a skier, or is
    // cut off by the view's top (the far shore and the sky, where the light
    // of a passing boat's picture changes).
    std::erase_if(seen, [this](const Sighting& x) { return x.zTop > highestHeadAt(x.sMiddle) + cell; });
    if (seen.empty())
        return false;
    std::vector<double> areas;
    for (const Sighting& x : seen)
        areas.push_back(x.area);
    std::ranges::nth_element(areas, areas.begin() + std::ptrdiff_t(areas.size() / 2));
    const double usual = areas[areas.size() / 2];
    std::erase_if(seen, [&](const Sighting& x) { return x.area < 0.5 * usual; });
    // A skier in flight is seen whole on picture after picture; pieces of
    // other things strung together by chance come and go.
    if (seen.size() >= 4 && seen.back().t - seen[seen.size() - 4].t > lastFourSeconds)
        return false;
    if (seen.size() < 3)
        return false;
    const Sighting& last = seen.back();
    for (std::size_t i = seen.size() - 3; i < seen.size(); ++i) {
        const double tall = seen[i].zTop - seen[i].zBottom;
        if (tall < shortestSkier || tall > tallestSkier || seen[i].sRight - seen[i].sLeft > longestSkier)
            return false;
    }
    if (last.sMiddle < 0.0 || last.zTop < lowestHead || last.zBottom < lowestSkis)
        return false;
    const Line along = fitLine(seen, &Sighting::sMiddle);
    if (along.rate < slowestJump || along.rate > fastestJump || along.spread > 0.35)
        return false;
    // Heights are followed from the upper ramp on, where the feet are the
    // skier's and not the spray at the ramp's foot.
    std::vector<Sighting> high = seen;
    std::erase_if(high, [](const Sighting& x) { return x.sMiddle < upperRamp; });
    const std::vector<Sighting>& climbing = high.size() >= 3 ? high : seen;
    const Line top = robustLine(climbing, &Sighting::zTop);
    const Line bottom = robustLine(climbing, &Sighting::zBottom);
    // Rates over a short while are known to a cell's step over it.
    const double span = last.t - climbing.front().t;
    const double slack = 1.0 + 2.0 * cell / std::max(span, 1e-3);
    // A skier's feet rise a little faster up the ramp than the head as the
    // body straightens, and the outline of the feet is lost against the
    // ramp's top edge for a few pictures: the head and the feet may part by
    // a few metres a second. A beating wing moves more against the body.
    if (std::fabs(top.rate - bottom.rate) > slack + feetAgainstHead)
        return false;
    // Up the ramp and off it the skier climbs; later falls as anything thrown.
    const double tau = last.sMiddle / along.rate;
    for (const Line& line : {top, bottom})
        if (line.rate < lowestClimb - gravity * tau - slack || line.rate > highestClimb - gravity * tau + slack)
            return false;
    // Followed back to the top edge, the head was a skier's height over it.
    const double headAtEdge = top.last - top.rate * tau - gravity / 2.0 * tau * tau;
    const double headSlack = 0.5 + tau * slack;
    return headAtEdge >= lowestHeadAtEdge - headSlack && headAtEdge <= highestHeadAtEdge + headSlack;
}

std::optional<RampFiring> RampTrigger::State::follow(const std::vector<Sighting>& now, double t)
{
    std::erase_if(tracks, [&](const Track& track) { return t - track.seen.back().t > lostSeconds; });
    // Each sighting goes on the track it continues best: where the track's
    // speed takes it, or for a track seen once, anywhere a jump's speed
    // could take it. The closest pairs are joined first, so a speck beside
    // a skier never takes the skier's track and leaves the skier to another.
    struct Pair {
        double miss;
        std::size_t sighting;
        std::size_t track;
    };
    // Where each track's speed over its last sightings takes it: two
    // sightings alone may be a fragment's and the body's.
    std::vector<Line> courses;
    for (const Track& track : tracks) {
        std::size_t from = track.seen.size() - 1;
        while (from > 0 && track.seen.back().t - track.seen[from - 1].t <= watchedSeconds)
            --from;
        courses.push_back(fitLine(std::vector<Sighting>(track.seen.begin() + std::ptrdiff_t(from), track.seen.end()),
                                  &Sighting::sMiddle));
    }
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Sighting& seen = now[i];
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            const Track& track = tracks[k];
            const Sighting& last = track.seen.back();
            const double dt = t - last.t;
            if (!(dt > 0.0) || seen.zTop < last.zBottom || seen.zBottom > last.zTop)
                continue;
            double miss;
            if (track.seen.size() >= 2) {
                const Line& fit = courses[k];
                miss = std::fabs(seen.sMiddle - (fit.last + fit.rate * dt));
                if (miss > 0.8 + 0.15 * std::fabs(fit.rate * dt))
                    continue;
            } else {
                const double moved = seen.sMiddle - last.sMiddle;
                if (moved < -1.0 || moved > fastestJump * dt + 0.5)
                    continue;
                miss = std::fabs(moved - 22.0 * dt);
            }
            // A figure keeps its height from one picture to the next; a
            // fragment of it or a speck beside it does not.
            miss += 0.5 * (std::fabs(seen.zTop - last.zTop) + std::fabs(seen.zBottom - last.zBottom));
            pairs.push_back({miss, i, k});
        }
    }
    std::ranges::sort(pairs, {}, &Pair::miss);
    std::vector<bool> sightingTaken(now.size(), false);
    std::vector<bool> trackTaken(tracks.size(), false);
    for (const Pair& pair : pairs) {
        if (sightingTaken[pair.sighting] || trackTaken[pair.track])
            continue;
        sightingTaken[pair.sighting] = trackTaken[pair.track] = true;
        auto& seenOn = tracks[pair.track].seen;
        seenOn.push_back(now[pair.sighting]);
        if (seenOn.size() > 12)
            seenOn.erase(seenOn.begin());
    }
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!sightingTaken[i])
            tracks.push_back({{now[i]}, false});

    if (t - lastFiring < quietSeconds)
        return std::nullopt;
    for (Track& track : tracks) {
        if (track.fired || track.seen.back().t != t || track.seen.size() < 3)
            continue;
        std::size_t from = track.seen.size();
        while (from > 0 && t - track.seen[from - 1].t <= watchedSeconds)
            --from;
        if (!looksThrown(std::vector<Sighting>(track.seen.begin() + std::ptrdiff_t(from), track.seen.end())))
            continue;
        const Sighting& last = track.seen.back();
        const Line fit = fitLine(std::vector<Sighting>(track.seen.begin() + std::ptrdiff_t(from), track.seen.end()),
                                 &Sighting::sMiddle);
        track.fired = true;
        lastFiring = t;
        RampFiring firing;
        firing.timeUs = std::llround(t * microseconds);
        firing.speed = fit.rate;
        firing.takeOffUs = std::llround((t - std::max(0.0, last.sMiddle) / fit.rate) * microseconds);
        return firing;
    }
    return std::nullopt;
}
