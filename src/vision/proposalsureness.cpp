#include "vision/proposalsureness.h"

#include <opencv2/core.hpp>

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Tails found this far off the fitted touchdown are not the tails the fit
// follows: a drop of spray, a wake's line or the skier's mirror image. The
// close look finds the skis' lower edge to about half a pixel on a clean
// frame, JPEG's blocks included; their rearmost point, across the picture,
// only to within the blur of a frame's travel (a fast skier far off runs 20
// px a frame), of which half counts.
constexpr double agreePixels = 2.5;
constexpr double agreeTravel = 0.5;
// No edge is placed better than this on a picture, however well the frames
// that agree happen to line up; and each frame's edge may be off by about
// half a pixel the same way on every frame (the ski's rounded end, blur,
// JPEG's colour blocks), which no number of frames averages out.
constexpr double leastScatterPixels = 0.35;
constexpr double sameWayPixels = 0.5;
// The frames around contact that pin it: this many either side.
constexpr int aroundFrames = 3;
// This many of those frames without tails on the fit leave the moment to
// a guess: the touch itself was not seen. One is a drop of spray. On the
// vision bench's 200 tuning courses (seeds 100000-100199) two or more came
// on 20 courses with 6 of the 12 landings more than 0.3 m off and the one
// contact frame 2 off; fewer on 180 with the other 6 landings off.
constexpr int hiddenAroundFrames = 2;
// Thresholds on the spreads, chosen on the same tuning courses (1280 x 720
// MJPEG; the bench's offered / right / wrong table). There the moment's
// spread of every contact frame offered and right lay within 0.21 frames
// and the landing's within 0.46 m; the one touch spread over 0.7 frames
// came with a landing 1.6 m off. Half a frame and half a metre keep every
// proposal that was right on offer and leave out what the frames could not
// place; a landing whose edge is off by pixels the same way on every frame
// (thin skis far off) passes unseen.
constexpr double contactSpreadFrames = 0.5;
constexpr double landingSpreadMetres = 0.5;
// The landing's distance from the camera comes from the skis' band on the
// frames after contact; on fewer it is the lower edge's alone.
constexpr int leastBandFrames = 3;

// "frame 71", "frames 71\u201376", "frames 71\u201372 and 75".
QString framesText(const std::vector<std::int64_t>& frames)
{
    QStringList runs;
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1)
            ++j;
        runs << (i == j ? QString::number(frames[i]) : QStringLiteral("%1\u2013%2").arg(frames[i]).arg(frames[j]));
        i = j + 1;
    }
    const QString last = runs.takeLast();
    return (frames.size() == 1 ? QStringLiteral("frame ") : QStringLiteral("frames "))
        + (runs.isEmpty() ? last : runs.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

} // namespace

ProposalSureness JudgeTouchdown(const TouchdownEvidence& evidence)
{
    ProposalSureness sure;
    std::vector<const TailCheck*> agreeing;
    for (const TailCheck& c : evidence.tails)
        if (c.seen && std::fabs(c.seen->x() - c.fitted.x()) <= std::max(agreePixels, agreeTravel * std::fabs(c.slopes[0].x()))
            && std::fabs(c.seen->y() - c.fitted.y()) <= agreePixels)
            agreeing.push_back(&c);

    // The frames around contact whose tails were missed or lie off the
    // fit, and what kept most of them: spray or a wake hiding the tails, or
    // something else taken for them.
    const auto contactFrame = static_cast<std::int64_t>(std::ceil(evidence.contactMoment - 1e-9));
    std::vector<std::int64_t> hidden;
    int missed = 0;
    for (std::int64_t n = std::max<std::int64_t>(0, contactFrame - aroundFrames); n <= contactFrame + aroundFrames; ++n) {
        if (std::ranges::find(agreeing, n, [](const TailCheck* a) { return a->frame; }) != agreeing.end())
            continue;
        const auto c = std::ranges::find(evidence.tails, n, &TailCheck::frame);
        missed += c == evidence.tails.end() || !c->seen;
        hidden.push_back(n);
    }
    sure.hiddenFrames = static_cast<int>(hidden.size());
    sure.agreeingFrames = static_cast<int>(agreeing.size());

    // The touchdown's five numbers from the frames that agree, as the fit
    // weighs them (its sink and speed held within about 3 m/s of the
    // flight's): their spread is the inverse of the normal matrix, each
    // frame weighed by the scatter of the frames across and down the
    // picture.
    double acrossSquares = 0.0, downSquares = 0.0;
    cv::Matx22d onWater = cv::Matx22d::zeros(); // pixels a survey metre in X and Y makes, near the touch
    for (const TailCheck* c : agreeing) {
        acrossSquares += std::pow(c->seen->x() - c->fitted.x(), 2);
        downSquares += std::pow(c->seen->y() - c->fitted.y(), 2);
        const double part = 1.0 / static_cast<double>(agreeing.size());
        onWater += part * cv::Matx22d(c->slopes[3].x(), c->slopes[4].x(), c->slopes[3].y(), c->slopes[4].y());
    }
    const double share = static_cast<double>(agreeing.size()) - 2.5; // each direction's part of 5 numbers
    if (share > 0.0) {
        const double across = std::max(leastScatterPixels, std::sqrt(acrossSquares / share));
        const double down = std::max(leastScatterPixels, std::sqrt(downSquares / share));
        cv::Matx<double, 5, 5> normal = cv::Matx<double, 5, 5>::zeros();
        for (const TailCheck* c : agreeing)
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j)
                    normal(i, j) += c->slopes[i].x() * c->slopes[j].x() / (across * across)
                        + c->slopes[i].y() * c->slopes[j].y() / (down * down);
        normal(1, 1) += 1.0 / 9.0 / (down * down);
        normal(2, 2) += 1.0 / 9.0 / (down * down);
        for (int i = 0; i < 5; ++i)
            normal(i, i) += 1e-9;
        cv::Matx<double, 5, 5> covariance;
        cv::Matx22d footprint; // the water a pixel covers there, metres per pixel
        if (cv::invert(normal, covariance, cv::DECOMP_CHOLESKY) != 0.0 && cv::invert(onWater, footprint) != 0.0) {
            sure.contact.spread = std::sqrt(std::max(0.0, covariance(0, 0)));
            // Survey X and Y from the frames, and an edge off by the same
            // part of a pixel each way on every frame.
            const cv::Matx22d sameWay = sameWayPixels * sameWayPixels * footprint * footprint.t();
            sure.landing.spread = std::sqrt(std::max(0.0, covariance(3, 3)) + std::max(0.0, covariance(4, 4))
                                            + sameWay(0, 0) + sameWay(1, 1));
        }
    }

    Sureness& contact = sure.contact;
    if (sure.hiddenFrames >= hiddenAroundFrames)
        contact.unsure = 2 * missed >= sure.hiddenFrames
            ? QStringLiteral("the skis are hidden by spray or a wake on %1").arg(framesText(hidden))
            : QStringLiteral("the ski tails seen on %1 do not follow one touchdown").arg(framesText(hidden));
    else if (!(contact.spread <= contactSpreadFrames))
        contact.unsure = QStringLiteral("the moment the skis touch the water is not clear (within %1 frames)")
                             .arg(std::isfinite(contact.spread) ? contact.spread : 99.0, 0, 'f', 1);

    Sureness& landing = sure.landing;
    if (!contact.offered())
        landing.unsure = contact.unsure;
    else if (evidence.bandFrames < leastBandFrames)
        landing.unsure = QStringLiteral("the skis were seen on the water after the touch on too few frames");
    else if (!(landing.spread <= landingSpreadMetres))
        landing.unsure = QStringLiteral("the point of contact is not clear (within %1 m)")
                             .arg(landing.spread, 0, 'f', 2);
    return sure;
}

QString NoProposalLine(const Sureness& sureness)
{
    return QStringLiteral("No proposal: %1.").arg(sureness.unsure);
}
