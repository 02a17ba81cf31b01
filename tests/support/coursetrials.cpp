/*
 * Makes and scores synthetic jump-course trials for the tests. RecordTrial and RecordMovedTrial
 * generate a course from a seed and record its video, or reuse an existing file and compute the
 * truth from the course and the camera alone. SprayOverLanding runs ffmpeg to paint over the
 * landing area. TruthBuoyPixels and GridFromPixels turn truth or found buoy pixels into a solved
 * grid. ScoreBuoys and ScoreJump measure the found buoys and the proposed jump against that truth.
 */
#include "support/coursetrials.h"

#include "support/runprogram.h"

#include "capture/courserecording.h"
#include "grid/solvegrid.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

std::expected<CourseTrial, QString> RecordTrial(std::uint64_t seed, const QString& folder, QSize size, int rate,
                                                double seconds, bool reuse, CourseVariety variety,
                                                CourseCodec codec, double keyFrameSeconds)
{
    CourseTrial trial;
    trial.course = GenerateJumpCourse(seed, variety);
    // The file name holds only the family, the seed, the codec and the key-frame spacing; for
    // example seed 3, Wide, Mjpeg gives wide3.avi, and seed 3, H264, 2 s gives
    // course3-h264-2s.mp4. Any codec other than Mjpeg or H264 is named hevc.
    const QString family = variety == CourseVariety::Wide ? QStringLiteral("wide") : QStringLiteral("course");
    const QString name = codec == CourseCodec::Mjpeg
        ? QStringLiteral("%1%2.avi").arg(family).arg(seed)
        : QStringLiteral("%1%2-%3-%4s.mp4")
              .arg(family)
              .arg(seed)
              .arg(codec == CourseCodec::H264 ? QStringLiteral("h264") : QStringLiteral("hevc"))
              .arg(keyFrameSeconds);
    trial.video = QDir(folder).filePath(name);
    // An existing file is kept as it is; its truth is computed from the course and the camera
    // without reading the video.
    if (reuse && QFile::exists(trial.video)) {
        trial.truth = TruthOf(trial.course, PinholeCamera(trial.course.site.camera, size), rate);
        return trial;
    }
    auto truth = RecordCourse(trial.course, {trial.video, size, rate, seconds, codec, keyFrameSeconds});
    // A recording failure is passed on as its error text.
    if (!truth)
        return std::unexpected(truth.error());
    trial.truth = *truth;
    return trial;
}

// Like RecordTrial, but with the default variety, a name given by the caller and a view
// disturbance applied while recording.
std::expected<CourseTrial, QString> RecordMovedTrial(std::uint64_t seed, const QString& folder, const QString& name,
                                                     const ViewDisturbance& disturbance, QSize size, int rate,
                                                     double seconds, bool reuse)
{
    CourseTrial trial;
    trial.course = GenerateJumpCourse(seed);
    trial.video = QDir(folder).filePath(name);
    if (reuse && QFile::exists(trial.video)) {
        trial.truth = TruthOf(trial.course, PinholeCamera(trial.course.site.camera, size), rate);
        return trial;
    }
    auto truth = RecordCourse(trial.course, {trial.video, size, rate, seconds}, disturbance);
    if (!truth)
        return std::unexpected(truth.error());
    trial.truth = *truth;
    return trial;
}

// Returns nullopt on success, or else the reason the run failed.
std::optional<QString> SprayOverLanding(const CourseTrial& trial, QSize size, std::int64_t first, std::int64_t last,
                                        const QString& path)
{
    const QPointF at = trial.truth.landingPixel;
    const PinholeCamera camera(trial.course.site.camera, size);
    const LakePoint l = trial.course.jump.landing;
    const auto down = camera.project(l);
    const auto up = camera.project({l.x, l.y, l.z + 1.0});
    // One metre of height in pixels at the landing point, found by projecting the point and a
    // point 1 m above it; 20 is used if either projection fails.
    const double metrePixels = down && up ? down->y - up->y : 20.0;
    const auto whole = [](double v) { return QString::number(std::lround(v)); };
    // A white filled box 10 m wide and 1.3 m tall, starting 5 m left of and 0.9 m above the
    // landing pixel, drawn only on frames first through last. With 20 pixels per metre it is 200
    // by 26 pixels, placed at (x - 100, y - 18).
    const QString box = QStringLiteral("drawbox=x=%1:y=%2:w=%3:h=%4:color=white@0.9:t=fill:enable='between(n,%5,%6)'")
                            .arg(whole(at.x() - 5.0 * metrePixels), whole(at.y() - 0.9 * metrePixels),
                                 whole(10.0 * metrePixels), whole(1.3 * metrePixels))
                            .arg(first)
                            .arg(last);
    // Overwrites path and writes MJPEG at quality 3 with no audio.
    const ProgramRun ffmpeg = RunProgram(QStringLiteral("ffmpeg"),
                                         {"-hide_banner", "-loglevel", "error", "-y", "-i", trial.video, "-vf", box,
                                          "-c:v", "mjpeg", "-q:v", "3", "-an", path},
                                         120000);
    if (!ffmpeg.finished)
        return QStringLiteral("ffmpeg did not finish");
    // On a non-zero exit code, ffmpeg's error output becomes the returned text.
    if (ffmpeg.exitCode != 0)
        return QString::fromLocal8Bit(ffmpeg.err);
    return std::nullopt;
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
    // With no transform from the corners there is no grid, so an error is returned in its place.
    const auto solved = SolveCoefficients(grid.corners);
    if (!solved)
        return std::unexpected(QStringLiteral("the corners give no transform"));
    grid.coefficients = *solved;
    grid.jumpX = truth.jumpSurvey.x;
    grid.jumpY = truth.jumpSurvey.y;
    // The check buoy is slot 4 both in the pixels and in truth.buoySurvey.
    grid.checkScreenX = pixels[4].xTwips();
    grid.checkScreenY = pixels[4].yTwips();
    grid.checkSurveyX = truth.buoySurvey[4].x;
    grid.checkSurveyY = truth.buoySurvey[4].y;
    return grid;
}

// found is set true here; slotsRight becomes false if any found mark's nearest truth buoy is
// another slot, or is 8 pixels or more away.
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
        // The worst distance is measured to each mark's own slot, even when another buoy lies
        // nearer.
        score.worstPixels = std::max(score.worstPixels, std::hypot(own.x(), own.y()));
    }
    return score;
}

JumpScore ScoreJump(const JumpProposal& proposal, const CourseTruth& truth)
{
    JumpScore score;
    // Signed error in frames: positive means the proposal is later than the real contact.
    score.frameError = proposal.contactFrame - truth.contactFrame;
    const double dx = proposal.landingSurvey.x() - truth.landingSurvey.x;
    const double dy = proposal.landingSurvey.y() - truth.landingSurvey.y;
    score.waterMetres = std::hypot(dx, dy);
    // The along and across errors are the raw survey x and y differences.
    score.alongMetres = dx;
    score.acrossMetres = dy;
    const double proposed
        = std::hypot(proposal.landingSurvey.x() - truth.jumpSurvey.x, proposal.landingSurvey.y() - truth.jumpSurvey.y);
    const double real = std::hypot(truth.landingSurvey.x - truth.jumpSurvey.x, truth.landingSurvey.y - truth.jumpSurvey.y);
    // Compares distances from the jump, so an error that keeps the landing the same distance from
    // the jump does not count; a truth 30 m from the jump and a proposal 31 m away give 1.
    score.distanceMetres = std::fabs(proposed - real);
    return score;
}
