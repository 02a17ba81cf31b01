#include "vision/jumpfinderparts.h"

#include <opencv2/video/background_segm.hpp>

namespace jumpfinding {

namespace {

// A jump ramp's top edge stands 1.5 to 1.8 m above the water.
constexpr double rampHeight = 1.65;

// Something moving in the side view, in metres.
struct Blob {
    double zBottom = 0.0;
    double zTop = 0.0;
    double sTop = 0.0; // along the line under its highest part: a skier's head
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

} // namespace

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
    // The flight as seen so far says which frames the close look will read
    // at full size, and which part of them, so that the reading keeps that
    // part as it passes them rather than decode them again from their key
    // frame: looked for every 0.2 s, with a few frames either side and
    // two metres around for the flight still moving.
    const std::int64_t guessEvery = std::max<std::int64_t>(1, std::lround(0.2 * m_rate / m_every)) * m_every;
    const std::int64_t guessMargin = std::max<std::int64_t>(2, std::lround(0.1 * m_rate));
    for (std::int64_t n = 0; n < m_count; n += m_every) {
        if (n > 0 && n % guessEvery == 0) {
            const auto flight = findFlight();
            if (const auto look = flight ? closeLookOf(*flight) : std::nullopt) {
                const int around = std::max(16, static_cast<int>(std::ceil(2.0 * look->perMetre)));
                const QRect part = QRect(look->roi.x, look->roi.y, look->roi.width, look->roi.height)
                                       .adjusted(-around, -around, around, around)
                                       .intersected(QRect(QPoint(0, 0), m_size));
                m_frames.expectParts(look->from - guessMargin, look->last + guessMargin, part);
            }
        }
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

} // namespace jumpfinding
