// The view check on generated jump courses: each course filmed as set up,
// with the camera turned (0.05 to 0.5 degrees about a random axis) and with
// one buoy drifted (0.5 to 3 m on the water), against the grid of the view
// as set up. One line per recording with what the check said and the true
// move's size, then the rates: unchanged on unmoved courses, warned on
// moved ones, the size estimated within 25 %, and the processor time per
// recording.
//
//   rampscope-viewcheck-bench [--courses N] [--first-seed S] [--keep DIR] [--reuse]
//
// With --reuse, recordings already kept in DIR are checked again rather
// than made anew.
#include "support/coursetrials.h"
#include "capture/lake/seededsequence.h"
#include "grid/transform.h"
#include "vision/recordingframes.h"
#include "vision/viewcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Reads the processor time used so far by every thread of this process, in seconds; the difference
// of two readings taken around the check gives the processor time it used, which is not the wall
// time.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Gives the short word printed in each recording's line; NotChecked prints as "unsure", and any
// value not listed in the switch prints as "?".
const char* stateName(ViewState state)
{
    switch (state) {
    case ViewState::Unchanged: return "unchanged";
    case ViewState::CameraMoved: return "camera";
    case ViewState::BuoyMoved: return "buoy";
    case ViewState::NotChecked: return "unsure";
    }
    return "?";
}

// Maps a picture pixel through the grid's coefficients to a point on the water and returns its
// straight-line distance from the grid's jump point; it is empty wherever screen_to_survey gives
// no point for that pixel.
std::optional<double> distanceAt(const GridRecord& grid, QPointF pixel)
{
    const PicturePoint p = PicturePoint::fromPixels(pixel);
    const auto water = screen_to_survey(grid.coefficients, p.xTwips(), p.yTwips());
    if (!water)
        return std::nullopt;
    return std::hypot(water->x - grid.jumpX, water->y - grid.jumpY);
}

// The true move of a turned camera: the largest shift of a buoy on the
// picture, and its largest effect on a distance at the landing zone in
// pixels of the grid's local scale (at the corners and their middle).
struct TrueMove {
    double pixels = 0.0;
    double effectPixels = 0.0;
};

// Projects each buoy through the camera as set up and as turned. The pixel shift is the largest
// over all buoys that both cameras see; the effect divides each zone point's change in distance by
// the distance's change per pixel there, so the change is counted in pixels of the grid's local
// scale.
TrueMove trueCameraMove(const JumpCourse& course, const JumpCourse& turned, const GridRecord& grid, QSize size)
{
    const PinholeCamera before(course.site.camera, size), after(turned.site.camera, size);
    TrueMove move;
    // The first four buoys form the zone, so the course must have at least four buoys.
    std::vector<LakePoint> zone(course.site.buoys.begin(), course.site.buoys.begin() + 4);
    LakePoint middle;
    // Each of the four corners adds a quarter of its position, so the middle is their mean.
    for (const LakePoint& p : zone)
        middle = middle + 0.25 * p;
    // Every buoy counts for the pixel shift, the fifth as well; the middle is appended only
    // afterwards, so it counts for the effect alone.
    for (const LakePoint& p : course.site.buoys) {
        const auto a = before.project(p), b = after.project(p);
        if (a && b)
            move.pixels = std::max(move.pixels, std::hypot(b->x - a->x, b->y - a->y));
    }
    zone.push_back(middle);
    for (const LakePoint& p : zone) {
        const auto a = before.project(p), b = after.project(p);
        if (!a || !b)
            continue;
        // Half a pixel is added to both projected points before the distances are taken.
        const QPointF at(a->x + 0.5, a->y + 0.5), to(b->x + 0.5, b->y + 0.5);
        const auto here = distanceAt(grid, at), there = distanceAt(grid, to);
        // One pixel right and one pixel down give the change of distance per pixel; for example, a
        // 0.06 m change from the move, with 0.03 m across and 0.04 m down, gives 0.06 / 0.05 = 1.2
        // px.
        const auto across = distanceAt(grid, at + QPointF(1, 0)), down = distanceAt(grid, at + QPointF(0, 1));
        // A zone point where any of the four mappings fails is skipped, so the effect stays 0 if
        // every one fails.
        if (here && there && across && down)
            move.effectPixels = std::max(move.effectPixels,
                                         std::fabs(*there - *here) / std::hypot(*across - *here, *down - *here));
    }
    return move;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_QUIET);
    int courses = 20;
    std::uint64_t firstSeed = 100000;
    QString keep;
    bool reuse = false;
    const QStringList args = app.arguments().mid(1);
    // A flag that takes a value is read only when another argument follows it; unknown arguments
    // are passed over without notice.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--courses") && hasValue)
            courses = args[++i].toInt();
        else if (args[i] == QLatin1String("--first-seed") && hasValue)
            firstSeed = args[++i].toULongLong();
        else if (args[i] == QLatin1String("--keep") && hasValue)
            keep = args[++i];
        else if (args[i] == QLatin1String("--reuse"))
            reuse = true;
    }
    QTemporaryDir scratch;
    // Without --keep the recordings go into a temporary folder that is removed when the program
    // ends.
    const QString folder = keep.isEmpty() ? scratch.path() : keep;
    QDir().mkpath(folder);
    const QSize size(1280, 720);
    // The names are indexed by buoy slot, both for the drifted buoy and for the buoy the check
    // names.
    const char* const buoyNames[] = {"upper left", "upper right", "lower left", "lower right", "check"};

    int still = 0, stillUnchanged = 0, stillUnsure = 0;
    int turns = 0, turnsToWarn = 0, turnsWarned = 0, turnsSized = 0;
    int drifts = 0, driftsWarned = 0, driftsSized = 0;
    double cpuTotal = 0.0, cpuWorst = 0.0;
    int checked = 0;
    for (int k = 0; k < courses; ++k) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(k);
        // A sequence seeded from the course seed, so the same seed always gives the same turn and
        // the same drift.
        SeededSequence random(seed ^ 0x71e3c4ull);
        // A turn of 0.05 to 0.5 degrees about a random axis.
        const double turnDegrees = random.between(0.05, 0.5);
        // A uniform angle with a uniform b in -1 to 1 gives the unit axis (sqrt(1-b²)cos a,
        // sqrt(1-b²)sin a, b), which is uniform over the sphere; for example, b = 0.6 and a = 0
        // put 0.8 of the turn into pan and 0.6 into roll.
        const double a = random.between(0.0, 2.0 * std::numbers::pi), b = random.between(-1.0, 1.0);
        ViewDisturbance turn;
        turn.panDegrees = turnDegrees * std::sqrt(1.0 - b * b) * std::cos(a);
        turn.tiltDegrees = turnDegrees * std::sqrt(1.0 - b * b) * std::sin(a);
        turn.rollDegrees = turnDegrees * b;
        // A drift of 0.5 to 3 m in any direction on the water.
        ViewDisturbance drift;
        // Truncating a draw below 5 gives slots 0 to 4, which matches the five buoy names.
        drift.driftedBuoy = static_cast<std::size_t>(random.between(0.0, 4.999));
        const double metres = random.between(0.5, 3.0), way = random.between(0.0, 2.0 * std::numbers::pi);
        drift.driftXMetres = metres * std::cos(way);
        drift.driftYMetres = metres * std::sin(way);

        // An empty disturbance stands for the unmoved course; the same turn and drift serve for
        // all three recordings of a seed.
        const ViewDisturbance cases[] = {ViewDisturbance{}, turn, drift};
        const char* const tags[] = {"still", "turned", "drifted"};
        for (int c = 0; c < 3; ++c) {
            const QString name = QStringLiteral("view%1-%2.avi").arg(seed).arg(QLatin1String(tags[c]));
            const auto trial = RecordMovedTrial(seed, folder, name, cases[c], size, 30, 6.0, reuse);
            // A recording that could not be made is reported and left out of every count and rate.
            if (!trial) {
                std::printf("%-8llu %-7s not made: %s\n", static_cast<unsigned long long>(seed), tags[c],
                            qPrintable(trial.error()));
                continue;
            }
            // The grid is built on the true buoy pixels of the view as set up, so any move shows
            // up against it; a course with no grid, or whose frames don't open, is skipped without
            // a line.
            const auto grid = GridFromPixels(trial->truth, TruthBuoyPixels(trial->truth));
            if (!grid)
                continue;
            // Only opening the recording and the check are timed, not making the recording or the
            // grid.
            const double started = processSeconds();
            auto frames = OpenRecordingFrames(trial->video);
            if (!frames)
                continue;
            const ViewCheck check = CheckRecordingView(**frames, *grid);
            const double cpu = processSeconds() - started;
            cpuTotal += cpu;
            cpuWorst = std::max(cpuWorst, cpu);
            ++checked;
            double truePixels = 0.0;
            QString truth;
            bool sized = false;
            if (c == 0) {
                ++still;
                stillUnchanged += check.state == ViewState::Unchanged;
                stillUnsure += check.state == ViewState::NotChecked;
            } else if (c == 1) {
                ++turns;
                const TrueMove move = trueCameraMove(trial->course, Disturbed(trial->course, turn), *grid, size);
                truePixels = move.pixels;
                // A turn counts as one to warn of only if it changes a landing-zone distance by
                // more than half a grid pixel; a warning on a smaller turn is not added to
                // turnsWarned.
                const bool toWarn = move.effectPixels > 0.5;
                turnsToWarn += toWarn;
                const bool warned = check.state == ViewState::CameraMoved;
                turnsWarned += toWarn && warned;
                // The estimate is within 25 % of the largest true buoy shift; for example, a true
                // 2.0 px accepts anything from 1.5 to 2.5 px.
                sized = warned && std::fabs(check.pixels - truePixels) <= 0.25 * truePixels;
                turnsSized += sized;
                truth = QStringLiteral("%1 deg, %2 px, effect %3 px").arg(turnDegrees, 0, 'f', 2).arg(truePixels, 0, 'f', 2)
                            .arg(move.effectPixels, 0, 'f', 2);
            } else {
                ++drifts;
                // The camera has not moved, so the one camera projects the buoy both before and
                // after its drift.
                const PinholeCamera camera(trial->course.site.camera, size);
                const std::size_t slot = *drift.driftedBuoy;
                const auto before = camera.project(trial->course.site.buoys[slot]);
                const auto after = camera.project(Disturbed(trial->course, drift).site.buoys[slot]);
                // If either projection fails, the true size is 0, and only an estimate of exactly
                // 0 px can then count as sized.
                truePixels = before && after ? std::hypot(after->x - before->x, after->y - before->y) : 0.0;
                const bool warned = check.state == ViewState::BuoyMoved && check.buoy == slot;
                // Saying the camera moved counts as a warning for a drift, but only naming the
                // drifted buoy can count towards the right size.
                driftsWarned += warned || check.state == ViewState::CameraMoved;
                sized = warned && std::fabs(check.pixels - truePixels) <= 0.25 * truePixels;
                driftsSized += sized;
                truth = QStringLiteral("%1 %2 m, %3 px").arg(QLatin1String(buoyNames[slot])).arg(metres, 0, 'f', 2)
                            .arg(truePixels, 0, 'f', 2);
            }
            // A buoy name is looked up only when the state is BuoyMoved; the unsure text is
            // appended after two spaces only when there is any.
            std::printf("%-8llu %-7s %-9s %6.2f px %5.2f m %s %-40s %.3f s%s%s\n",
                        static_cast<unsigned long long>(seed), tags[c], stateName(check.state), check.pixels,
                        check.metres,
                        check.state == ViewState::BuoyMoved ? buoyNames[check.buoy] : "-", qPrintable(truth), cpu,
                        check.unsure.isEmpty() ? "" : "  ", qPrintable(check.unsure));
            std::fflush(stdout);
        }
    }
    // Each rate is printed as 0 when its group is empty, so a division by zero never happens.
    std::printf("unmoved: %d, unchanged %d (%.1f %%), not checked %d\n", still, stillUnchanged,
                still ? 100.0 * stillUnchanged / still : 0.0, stillUnsure);
    // The warned rate is taken over the turns that were due a warning, not over all turns.
    std::printf("camera turned 0.05-0.5 deg: %d, %d change a distance by more than half a pixel, warned %d (%.1f %%), "
                "size within 25 %% %d\n",
                turns, turnsToWarn, turnsWarned, turnsToWarn ? 100.0 * turnsWarned / turnsToWarn : 0.0, turnsSized);
    std::printf("buoy drifted 0.5-3 m: %d, warned %d (%.1f %%), the right buoy and size within 25 %% %d\n", drifts,
                driftsWarned, drifts ? 100.0 * driftsWarned / drifts : 0.0, driftsSized);
    std::printf("processor time per recording: mean %.3f s, worst %.3f s (%d recordings, %dx%d)\n",
                checked ? cpuTotal / checked : 0.0, cpuWorst, checked, size.width(), size.height());
}
