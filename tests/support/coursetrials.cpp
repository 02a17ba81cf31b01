#include "support/coursetrials.h"

#include "capture/courserecording.h"
#include "grid/solvegrid.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

std::expected<CourseTrial, QString> RecordTrial(std::uint64_t seed, const QString& folder, QSize size, int rate,
                                                double seconds, bool reuse, CourseVariety variety)
{
    CourseTrial trial;
    trial.course = GenerateJumpCourse(seed, variety);
    const QString name = variety == CourseVariety::Wide ? QStringLiteral("wide%1.avi") : QStringLiteral("course%1.avi");
    trial.video = QDir(folder).filePath(name.arg(seed));
    if (reuse && QFile::exists(trial.video)) {
        trial.truth = TruthOf(trial.course, PinholeCamera(trial.course.site.camera, size), rate);
        return trial;
    }
    auto truth = RecordCourse(trial.course, {trial.video, size, rate, seconds});
    if (!truth)
        return std::unexpected(truth.error());
    trial.truth = *truth;
    return trial;
}

BuoyPlaces TruthBuoyPixels(const CourseTruth& truth)
{
    BuoyPlaces places;
    for (std::size_t i = 0; i < places.size(); ++i)
        places[i] = PicturePoint::fromPixels(truth.buoyPixels[i]);
    return places;
}

std::expected<GridRecord, QString> GridFromPixels(const CourseTruth& truth, const BuoyPlaces& pixels)
{
    // Slots UL, UR, LL, LR here; the grid keeps UpperRight, LowerRight,
    // UpperLeft, LowerLeft.
    const CornerSlot slots[] = {CornerSlot::UpperLeft, CornerSlot::UpperRight, CornerSlot::LowerLeft,
                                CornerSlot::LowerRight};
    GridRecord grid;
    for (int k = 0; k < 4; ++k)
        grid.corners[slotIndex(slots[k])] = {pixels[k].xTwips(), pixels[k].yTwips(), truth.buoySurvey[k].x,
                                             truth.buoySurvey[k].y};
    const auto solved = SolveCoefficients(grid.corners);
    if (!solved)
        return std::unexpected(QStringLiteral("the corners give no transform"));
    grid.coefficients = *solved;
    grid.jumpX = truth.jumpSurvey.x;
    grid.jumpY = truth.jumpSurvey.y;
    grid.checkScreenX = pixels[4].xTwips();
    grid.checkScreenY = pixels[4].yTwips();
    grid.checkSurveyX = truth.buoySurvey[4].x;
    grid.checkSurveyY = truth.buoySurvey[4].y;
    return grid;
}

BuoyScore ScoreBuoys(const BuoyPlaces& found, const CourseTruth& truth)
{
    BuoyScore score;
    score.found = true;
    for (std::size_t k = 0; k < found.size(); ++k) {
        std::size_t nearest = 0;
        double nearestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < truth.buoyPixels.size(); ++j) {
            const QPointF d = found[k].pixels() - truth.buoyPixels[j];
            const double distance = std::hypot(d.x(), d.y());
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = j;
            }
        }
        // A mark taken for a buoy, or a buoy put in another's slot. (One
        // half hidden by the boat lies a few pixels off its own.)
        score.slotsRight = score.slotsRight && nearest == k && nearestDistance < 8.0;
        const QPointF own = found[k].pixels() - truth.buoyPixels[k];
        score.worstPixels = std::max(score.worstPixels, std::hypot(own.x(), own.y()));
    }
    return score;
}

JumpScore ScoreJump(const JumpProposal& proposal, const CourseTruth& truth)
{
    JumpScore score;
    score.frameError = proposal.contactFrame - truth.contactFrame;
    const double dx = proposal.landingSurvey.x() - truth.landingSurvey.x;
    const double dy = proposal.landingSurvey.y() - truth.landingSurvey.y;
    score.waterMetres = std::hypot(dx, dy);
    score.alongMetres = dx;
    score.acrossMetres = dy;
    const double proposed
        = std::hypot(proposal.landingSurvey.x() - truth.jumpSurvey.x, proposal.landingSurvey.y() - truth.jumpSurvey.y);
    const double real = std::hypot(truth.landingSurvey.x - truth.jumpSurvey.x, truth.landingSurvey.y - truth.jumpSurvey.y);
    score.distanceMetres = std::fabs(proposed - real);
    return score;
}
