#include "vision/proposalsureness.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Tails found this far off the fitted touchdown are not the tails the fit
// follows: a drop of spray, a wake's line or the skier's mirror image. The
// close look finds the tails' lower edge to about half a pixel on a clean
// frame, JPEG's blocks included.
constexpr double agreePixels = 2.5;
// No edge is placed better than this on a picture, however well the frames
// that agree happen to line up.
constexpr double leastScatterPixels = 0.35;
// The frames around contact that pin it: this many either side.
constexpr int aroundFrames = 3;
// This many frames in a row around contact without tails on the fit leave
// the moment to a guess: the touch itself was not seen.
constexpr int hiddenRunFrames = 3;
// Thresholds on the spreads, from the vision bench's tuning courses (see
// the bench's offered / right / wrong table): above them the proposals
// offered are right less often than 95 in 100.
constexpr double contactSpreadFrames = 0.5;
constexpr double landingSpreadMetres = 0.15;
// The landing's distance from the camera comes from the skis' band on the
// frames after contact; on fewer it is the lower edge's alone.
constexpr int leastBandFrames = 3;

QString framesText(std::int64_t first, std::int64_t last)
{
    return first == last ? QStringLiteral("frame %1").arg(first)
                         : QStringLiteral("frames %1\u2013%2").arg(first).arg(last);
}

} // namespace

ProposalSureness JudgeTouchdown(const TouchdownEvidence& evidence)
{
    ProposalSureness sure;
    std::vector<const TailCheck*> agreeing;
    for (const TailCheck& c : evidence.tails)
        if (c.seen && std::hypot(c.seen->x() - c.fitted.x(), c.seen->y() - c.fitted.y()) <= agreePixels)
            agreeing.push_back(&c);

    // The longest run of frames around contact whose tails were missed or
    // lie off the fit, and what kept most of them: spray or a wake hiding
    // the tails, or something else taken for them.
    const auto contactFrame = static_cast<std::int64_t>(std::ceil(evidence.contactMoment - 1e-9));
    std::int64_t runFirst = 0, bestFirst = 0, bestLast = -1;
    bool inRun = false;
    int missed = 0, bestMissed = 0;
    for (std::int64_t n = std::max<std::int64_t>(0, contactFrame - aroundFrames); n <= contactFrame + aroundFrames; ++n) {
        const auto c = std::ranges::find(evidence.tails, n, &TailCheck::frame);
        if (std::ranges::find(agreeing, n, [](const TailCheck* a) { return a->frame; }) != agreeing.end()) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            inRun = true;
            runFirst = n;
            missed = 0;
        }
        missed += c == evidence.tails.end() || !c->seen;
        ++sure.hiddenFrames;
        if (n - runFirst > bestLast - bestFirst) {
            bestFirst = runFirst;
            bestLast = n;
            bestMissed = missed;
        }
    }
    int before = 0, after = 0;
    for (const TailCheck* c : agreeing)
        (c->frame < evidence.contactMoment ? before : after) += 1;
    sure.agreeingFrames = static_cast<int>(agreeing.size());

    // The touchdown's five numbers from the frames that agree, as the fit
    // weighs them (its sink and speed held within about 3 m/s of the
    // flight's): their spread is the scatter of those frames through the
    // inverse of the normal matrix.
    cv::Matx<double, 5, 5> normal = cv::Matx<double, 5, 5>::zeros();
    double squares = 0.0;
    for (const TailCheck* c : agreeing) {
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                normal(i, j) += c->slopes[i].x() * c->slopes[j].x() + c->slopes[i].y() * c->slopes[j].y();
        squares += std::pow(c->seen->x() - c->fitted.x(), 2) + std::pow(c->seen->y() - c->fitted.y(), 2);
    }
    normal(1, 1) += 1.0 / 9.0;
    normal(2, 2) += 1.0 / 9.0;
    for (int i = 0; i < 5; ++i)
        normal(i, i) += 1e-9;
    const int freedom = 2 * static_cast<int>(agreeing.size()) - 5;
    const double scatter = std::max(leastScatterPixels, freedom > 0 ? std::sqrt(squares / freedom) : 0.0);
    cv::Matx<double, 5, 5> covariance;
    if (freedom > 0 && cv::invert(normal, covariance, cv::DECOMP_CHOLESKY) != 0.0) {
        sure.contact.spread = scatter * std::sqrt(std::max(0.0, covariance(0, 0)));
        sure.landing.spread = scatter * std::sqrt(std::max(0.0, covariance(3, 3)));
    }

    Sureness& contact = sure.contact;
    if (bestLast - bestFirst + 1 >= hiddenRunFrames)
        contact.unsure = 2 * bestMissed >= bestLast - bestFirst + 1
            ? QStringLiteral("the skis are hidden by spray or a wake on %1").arg(framesText(bestFirst, bestLast))
            : QStringLiteral("the ski tails seen on %1 do not follow one touchdown").arg(framesText(bestFirst, bestLast));
    else if (before < 2 || after < 2)
        contact.unsure = QStringLiteral("the ski tails were seen on too few frames %1 the touch")
                             .arg(before < 2 ? QStringLiteral("before") : QStringLiteral("after"));
    else if (!(contact.spread <= contactSpreadFrames))
        contact.unsure = QStringLiteral("the moment the skis touch the water is not clear (within %1 frames)")
                             .arg(std::isfinite(contact.spread) ? contact.spread : 99.0, 0, 'f', 1);

    Sureness& landing = sure.landing;
    if (!contact.offered())
        landing.unsure = contact.unsure;
    else if (evidence.bandFrames < leastBandFrames)
        landing.unsure = QStringLiteral("the skis were seen on the water after the touch on too few frames");
    else if (!(landing.spread <= landingSpreadMetres))
        landing.unsure = QStringLiteral("the point of contact is not clear (within %1 m along the course)")
                             .arg(landing.spread, 0, 'f', 2);
    return sure;
}

QString NoProposalLine(const Sureness& sureness)
{
    return QStringLiteral("No proposal: %1.").arg(sureness.unsure);
}
