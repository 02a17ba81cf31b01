#include "vision/jumpfinderparts.h"

#include "vision/skiband.h"

#include <opencv2/core/matx.hpp>

#include <array>
#include <numbers>

namespace jumpfinding {

namespace {

// From the middle between the skis to the middle of either ski.
constexpr double halfStanceMetres = 0.11;
// A ski's rounded end reaches this far behind where its running surface
// first meets the water, and its middle stands this high above the water.
constexpr double halfSkiThicknessMetres = 0.045;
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

} // namespace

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

} // namespace jumpfinding
