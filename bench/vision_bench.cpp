// The proposals measured on generated jump courses: each seed's course is
// filmed into an AVI through the station's recorder, then the buoys are
// found on its contact frame, and the contact frame and landing point in
// the recording through a grid set up on the true buoy positions (and,
// where the buoys were found, on those). Prints one line per course and a
// table of hit rates, worst cases and analysis time (processor time of this
// process, so of one core: the analysis runs on one thread).
//
//   rampscope-vision-bench [--courses N] [--first-seed S] [--size WxH]
//                          [--rate R] [--seconds S] [--keep FOLDER [--reuse]]
//                          [--tails [--frames]] [--wide]
//                          [--codec mjpeg|h264|hevc [--keyframe-seconds S]]
//
// --wide measures the courses of the wide variety (see CourseVariety) and
// gives the table for all of them, then for the cameras framing the landing
// zone alone and for those framing the ramp too.
//
// --tails adds, per course, where the finder's error on the water comes
// from: the tails it saw on each frame against the near ski's true lower
// edge at its tail, that edge against where the finder's landing model
// puts it for the true landing, and the skis' band's middle on the frames
// after contact against the truth's; --frames shows them frame by frame.

#include "capture/lake/jumpcourse.h"
#include "capture/lake/jumpmotion.h"
#include "support/coursetrials.h"
#include "vision/buoyfinder.h"
#include "vision/jumpfinder.h"
#include "vision/recordingframes.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <numbers>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Reads the processor time used so far by every thread of this process, in seconds, for the timing
// of each analysis.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One course's outcome; the defaults read as "nothing found". buoysRight starts true, so a wrong
// slot is counted only where buoys were found.
struct Row {
    std::uint64_t seed = 0;
    CourseFraming framing = CourseFraming::LandingZone;
    QString what; // the course in a few words
    bool buoysFound = false;
    bool buoysOnContact = false;
    bool buoysRight = true;
    double buoyPixels = 0.0;
    QString buoyFailure;
    bool jumpFound = false;
    std::int64_t frameError = 0;
    double waterMetres = 0.0;
    double alongMetres = 0.0;
    double acrossMetres = 0.0;
    double nearerMetres = 0.0; // of the landing error, towards the camera
    double distanceMetres = 0.0;
    // A value of -1 means no distance was scored through the grid of the found buoys; the table
    // counts only rows with 0 or more as tried.
    double chainDistanceMetres = -1.0; // through the grid of the buoys found
    QString jumpFailure;
    ProposalSureness sureness; // of the jump found
    int bandFrames = 0;
    // Processor time of opening the recording and finding the jump through the true grid.
    double seconds = 0.0;
    double decodedPerFrame = 0.0; // pictures the analysis decoded per frame of the recording
};

// The line is built from the course and its site; the part about the mirror, shutter, pitch and
// skis is added only when the site's mirror is above 0, and the camera's distance is the
// horizontal one to the true landing.
QString describe(const JumpCourse& c)
{
    const CourseSite& s = c.site;
    return QStringLiteral("%1 m jump, camera %2 m up %3 m off, fov %4, sun %5 deg%6, glare %7, ripple %8, noise %9, q%10, "
                          "boat %11")
        .arg(c.jumpMetres(), 0, 'f', 1)
        .arg(s.camera.height, 0, 'f', 1)
        .arg(std::hypot(s.camera.x - c.jump.landing.x, s.camera.y - c.jump.landing.y), 0, 'f', 0)
        .arg(s.camera.horizontalFieldOfViewDegrees, 0, 'f', 0)
        .arg(s.sunElevationDegrees, 0, 'f', 0)
        .arg(s.overcast > 0.5 ? QStringLiteral(" overcast") : QString())
        .arg(s.glare, 0, 'f', 2)
        .arg(s.rippleStrength, 0, 'f', 2)
        .arg(s.noiseLevels, 0, 'f', 1)
        .arg(s.jpegQuantiser)
        .arg(c.jump.boat.trackY > s.jumpPoint.y ? QStringLiteral("near side") : QStringLiteral("far side"))
        + (s.framing == CourseFraming::WithRamp ? QStringLiteral(", ramp in frame") : QString())
        + (s.mirror > 0.0 ? QStringLiteral(", mirror %1, shutter 1/%2 s, pitch %3 deg settling %4 s, skier x%5 skis %6 m")
                                .arg(s.mirror, 0, 'f', 2)
                                .arg(s.shutterSeconds > 0.0 ? 1.0 / s.shutterSeconds : 0.0, 0, 'f', 0)
                                .arg(c.jump.landingPitchDegrees, 0, 'f', 1)
                                .arg(c.jump.settlingSeconds, 0, 'f', 2)
                                .arg(c.jump.skierScale, 0, 'f', 2)
                                .arg(c.jump.skiLengthMetres, 0, 'f', 2)
                          : QString());
}

// The frames around the landing seen against the generator's truth, in
// picture pixels down the picture (towards the camera on the water).
struct TailBreakdown {
    int before = 0, after = 0;      // frames seen before and after contact
    double seenBias = 0.0;          // mean of seen minus the true edge, after contact
    double seenSpread = 0.0;        // their standard deviation
    double seenBiasBefore = 0.0;    // the same before contact
    double modelOffset = 0.0;       // true edge minus the model's, after contact
    double landingPixels = 0.0;     // proposed minus true landing, down the picture
    double momentFrames = 0.0;      // proposed minus true contact moment
    double metresPerPixel = 0.0;    // on the water at the landing, down the picture
    double skiPixels = 0.0;         // a ski's thickness on the picture there
    int bands = 0;                  // frames with the skis' band's middle
    double bandBias = 0.0;          // its mean less the true one
    double bandSpread = 0.0;
};

// For each sighting, takes the generator's pose at that frame's time, finds the near ski's tail
// and its lower edge on the picture, and finds where the model puts that edge. It sums the
// seen-minus-edge offsets separately before and after contact, along with the band offsets, and
// then turns the sums into means and spreads.
TailBreakdown breakDown(const CourseTrial& trial, const JumpProposal& proposal,
                        const std::vector<TailSighting>& sightings, QSize size, int rate, bool verbose)
{
    const JumpCourse& c = trial.course;
    const PinholeCamera camera(c.site.camera, size);
    const LakePoint eye = camera.position();
    // Lengths in the lake's units, which the metres-per-pixel step below treats as metres.
    constexpr double halfStance = 0.11, skiThickness = 0.09;
    TailBreakdown b;
    double sum2 = 0.0, bandSum2 = 0.0;
    for (const TailSighting& s : sightings) {
        // The sighting's time in seconds; for example, frame 45 at 30 fps is 1.5 s.
        const double t = double(s.frame) / rate;
        const JumpPose pose = JumpPoseAt(c.site, c.jump, t);
        // The heading turned a quarter turn in the horizontal plane: (x, y) becomes (-y, x).
        const LakePoint across{-pose.ahead.y, pose.ahead.x, 0.0};
        const LakePoint up{0.0, 0.0, 1.0};
        const double pitch = pose.pitchDegrees * std::numbers::pi / 180.0;
        // Up tilted by the pitch, which makes it perpendicular to the ski direction used for the
        // printed tip when the heading is a horizontal unit vector.
        const LakePoint skiUp = (-std::sin(pitch)) * pose.ahead + std::cos(pitch) * up;
        // The ski nearer the camera shows lowest.
        const LakePoint a = pose.tails + halfStance * across;
        const LakePoint d = pose.tails + (-halfStance) * across;
        // The tail whose horizontal distance to the camera is shorter is the near one.
        const LakePoint nearTail = std::hypot(a.x - eye.x, a.y - eye.y) < std::hypot(d.x - eye.x, d.y - eye.y) ? a : d;
        const auto centre = camera.project(nearTail + (skiThickness / 2.0) * skiUp);
        if (!centre)
            continue;
        // The ski's half thickness on the picture is focal pixels times 0.045 over depth, and
        // never less than 0.6 px; for example, 1000 px at a depth of 30 gives 1.5 px.
        const double radius = std::max(0.6, camera.focalPixels() * skiThickness / 2.0 / centre->depth);
        const double edge = centre->y + radius + 0.5;
        const double toX = eye.x - pose.tails.x, toY = eye.y - pose.tails.y, away = std::hypot(toX, toY);
        // The model's point lies halfStance from the tails, horizontally towards the camera and at
        // the tails' height, with no ski thickness added.
        const auto model = camera.project({pose.tails.x + halfStance * toX / away, pose.tails.y + halfStance * toY / away,
                                           pose.tails.z});
        // A sighting is left out of every sum when either its centre or its model point fails to
        // project.
        if (!model)
            continue;
        const double seen = s.tails.y() - edge;
        // Band offsets are taken from every remaining sighting, before contact as well as after,
        // unlike the seen bias, which is split in two.
        const auto band = camera.project({pose.tails.x, pose.tails.y, pose.tails.z + skiThickness / 2.0});
        if (band && !std::isnan(s.bandMiddle)) {
            const double off = s.bandMiddle - (band->y + 0.5);
            ++b.bands;
            b.bandBias += off;
            bandSum2 += off * off;
        }
        if (verbose) {
            const LakePoint ski = std::cos(pitch) * pose.ahead + std::sin(pitch) * up;
            const auto tip = camera.project(nearTail + (skiThickness / 2.0) * skiUp + 1.0 * ski);
            if (tip)
                std::printf("   near ski centre %.2f %.2f to %.2f %.2f (1 m), radius %.2f, pitch %.1f\n", centre->x + 0.5,
                            centre->y + 0.5, tip->x + 0.5, tip->y + 0.5, radius, pose.pitchDegrees);
        }
        if (verbose)
            std::printf("   frame %lld %s x %.1f seen %.2f edge %.2f model %.2f band %.2f true band %.2f off %+.2f\n",
                        static_cast<long long>(s.frame), pose.landed ? "on" : "air", s.tails.x(), s.tails.y(), edge, model->y + 0.5,
                        s.bandMiddle, band ? band->y + 0.5 : -1.0, band ? s.bandMiddle - band->y - 0.5 : 0.0);
        if (pose.landed) {
            ++b.after;
            b.seenBias += seen;
            sum2 += seen * seen;
            b.modelOffset += edge - (model->y + 0.5);
            // A ski's thickness is kept from the last landed frame only.
            b.skiPixels = 2.0 * radius;
        } else {
            ++b.before;
            b.seenBiasBefore += seen;
        }
    }
    if (b.after > 0) {
        b.seenBias /= b.after;
        b.modelOffset /= b.after;
        // The spread is the square root of the mean square less the squared mean, floored at 0
        // against rounding; for example, 1, 2 and 3 give sqrt(14/3 - 4), about 0.82.
        b.seenSpread = std::sqrt(std::max(0.0, sum2 / b.after - b.seenBias * b.seenBias));
    }
    if (b.before > 0)
        b.seenBiasBefore /= b.before;
    if (b.bands > 0) {
        b.bandBias /= b.bands;
        b.bandSpread = std::sqrt(std::max(0.0, bandSum2 / b.bands - b.bandBias * b.bandBias));
    }
    // Positive when the proposed landing is lower on the picture than the true one.
    b.landingPixels = proposal.landing.pixels().y() - trial.truth.landingPixel.y();
    // The true moment is counted in frames; for example, 2.05 s at 30 fps is 61.5 frames.
    b.momentFrames = proposal.contactMoment - c.jump.contactSeconds * rate;
    const LakePoint l = c.jump.landing;
    const double toX = eye.x - l.x, toY = eye.y - l.y, away = std::hypot(toX, toY);
    const auto at = camera.project(l);
    // A point 0.1 m from the landing towards the camera, on the water; the metres per pixel are
    // 0.1 over its rise on the picture, with a tiny floor on the rise so the division stays
    // finite. The value stays 0 if either point fails to project.
    const auto nearer = camera.project({l.x + 0.1 * toX / away, l.y + 0.1 * toY / away, 0.0});
    if (at && nearer)
        b.metresPerPixel = 0.1 / std::max(1e-9, nearer->y - at->y);
    return b;
}

double percent(int part, int whole)
{
    // Empty groups print as 0 %.
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

// Why a proposal was not offered, in a word or two.
QString unsureKind(const Row& r, const Sureness& s)
{
    // A course with no jump is given this reason in both the contact row and the landing row.
    if (!r.jumpFound)
        return QStringLiteral("no jump found");
    const std::pair<const char*, const char*> kinds[] = {
        {"the skis are hidden", "tails hidden"}, {"the ski tails seen on", "tails off the fit"},
        {"the moment", "touch not sharp"},
        {"the skis were seen on the water", "few bands"}, {"the point of contact", "point not sharp"}};
    // Matches the start of the unsure text against each prefix in turn; text that matches none is
    // returned as it is.
    for (const auto& [start, kind] : kinds)
        if (s.unsure.startsWith(QLatin1String(start)))
            return QLatin1String(kind);
    return s.unsure;
}

// Of the proposals, how many the station offered and how many of those were
// right (contact within 1 frame, landing within 0.3 m on the water), and why
// the others were withheld.
void offeredTable(const std::vector<Row>& rows)
{
    std::printf("\n| proposal | courses | offered | right | wrong | right of offered (goal 95 %%) | not offered: why |\n"
                "|---|---|---|---|---|---|---|\n");
    // The contact row comes first, then the landing row, both counted over the same courses.
    for (const bool contact : {true, false}) {
        int offered = 0, right = 0;
        std::map<QString, int> why;
        for (const Row& r : rows) {
            const Sureness& s = contact ? r.sureness.contact : r.sureness.landing;
            if (!r.jumpFound || !s.offered()) {
                ++why[unsureKind(r, s)];
                continue;
            }
            ++offered;
            // A right contact is at most 1 frame off; a right landing is at most 0.3 m off on the
            // water.
            right += contact ? std::abs(r.frameError) <= 1 : r.waterMetres <= 0.3;
        }
        QStringList reasons;
        // The map keeps the reasons in sorted text order, so they print in that order.
        for (const auto& [kind, count] : why)
            reasons << QStringLiteral("%1 %2").arg(kind).arg(count);
        const int n = static_cast<int>(rows.size());
        // Offered is a share of all courses, while right is a share of the offered ones.
        std::printf("| %s | %d | %d (%.1f %%, goal 80 %%) | %d | %d | %.1f %% | %s |\n",
                    contact ? "contact frame" : "landing point", n, offered, percent(offered, n), right, offered - right,
                    percent(right, offered), qPrintable(reasons.join(QStringLiteral(", "))));
    }
}

// The table of hit rates over some of the courses.
void printTable(const char* title, const std::vector<Row>& rows, const QString& codecText)
{
    const int n = static_cast<int>(rows.size());
    int buoysWithin = 0, buoysFound = 0, buoysOnContact = 0, wrongSlots = 0, exact = 0, withinOne = 0, found = 0, water = 0, distance = 0,
        chain = 0, chainTried = 0, quick = 0;
    double slowest = 0.0, total = 0.0, decodedMost = 0.0, decodedTotal = 0.0;
    for (const Row& r : rows) {
        buoysFound += r.buoysFound;
        buoysOnContact += r.buoysOnContact;
        // Counts only courses whose buoys were found with right slots and a worst error of at most
        // 1 px.
        buoysWithin += r.buoysFound && r.buoysRight && r.buoyPixels <= 1.0;
        wrongSlots += r.buoysFound && !r.buoysRight;
        found += r.jumpFound;
        exact += r.jumpFound && r.frameError == 0;
        withinOne += r.jumpFound && std::abs(r.frameError) <= 1;
        water += r.jumpFound && r.waterMetres <= 0.3;
        distance += r.jumpFound && r.distanceMetres <= 0.3;
        // The distance through the grid of the found buoys gets its own denominator: only the
        // courses where it was scored.
        chainTried += r.chainDistanceMetres >= 0;
        chain += r.chainDistanceMetres >= 0 && r.chainDistanceMetres <= 0.3;
        slowest = std::max(slowest, r.seconds);
        total += r.seconds;
        quick += r.seconds < 0.5;
        decodedMost = std::max(decodedMost, r.decodedPerFrame);
        decodedTotal += r.decodedPerFrame;
    }
    // For the standard variety the title is null, and the table prints without a heading.
    if (title)
        std::printf("\n%s:\n", title);
    std::printf("\n| goal | courses | hit rate |\n|---|---|---|\n");
    std::printf("| buoys: all five within 1 px, right slots (goal 95 %%) | %d | %.1f %% |\n", n, percent(buoysWithin, n));
    std::printf("| buoys: found on the contact frame | %d | %.1f %% |\n", n, percent(buoysOnContact, n));
    std::printf("| buoys: found on the contact frame or the last | %d | %.1f %% |\n", n, percent(buoysFound, n));
    std::printf("| buoys: a wrong slot (goal never) | %d | %d courses |\n", n, wrongSlots);
    std::printf("| contact frame within 1 frame (goal 95 %%) | %d | %.1f %% |\n", n, percent(withinOne, n));
    std::printf("| contact frame exact (goal 80 %%) | %d | %.1f %% |\n", n, percent(exact, n));
    std::printf("| landing within 0.3 m on the water (goal 90 %%) | %d | %.1f %% |\n", n, percent(water, n));
    std::printf("| jump distance within 0.3 m | %d | %.1f %% |\n", n, percent(distance, n));
    std::printf("| jump distance within 0.3 m, grid on the buoys found | %d | %.1f %% |\n", chainTried,
                percent(chain, chainTried));
    std::printf("| analysis under 0.5 s of one core, %s | %d | %.1f %% (mean %.3f s, slowest %.3f s) |\n",
                qPrintable(codecText), n, percent(quick, n), n ? total / n : 0.0, slowest);
    std::printf("| pictures the analysis decoded per frame, %s | %d | mean %.2f, most %.2f |\n", qPrintable(codecText),
                n, n ? decodedTotal / n : 0.0, decodedMost);
    offeredTable(rows);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_QUIET);
    int courses = 200;
    std::uint64_t firstSeed = 100000;
    QSize size(1280, 720);
    int rate = 30;
    double seconds = 6.0;
    QString keep;
    bool reuse = false;
    CourseCodec codec = CourseCodec::Mjpeg;
    QString codecName = QStringLiteral("mjpeg");
    double keyFrameSeconds = 2.0;
    QStringList args = app.arguments().mid(1);
    // The flags that take no value are removed first, so the arguments left over read as name and
    // value pairs.
    const bool tails = args.removeAll(QStringLiteral("--tails")) > 0;
    const bool frameByFrame = args.removeAll(QStringLiteral("--frames")) > 0;
    const CourseVariety variety
        = args.removeAll(QStringLiteral("--wide")) > 0 ? CourseVariety::Wide : CourseVariety::Standard;
    // --reuse: recordings already kept in the --keep folder are measured
    // again rather than made anew.
    if (args.removeAll(QStringLiteral("--reuse")) > 0)
        reuse = true;
    // Every remaining argument is read as a name followed by its value; an unrecognised name skips
    // its value along with it, and a lone last argument is ignored.
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        if (name == QLatin1String("--courses"))
            courses = value.toInt();
        else if (name == QLatin1String("--first-seed"))
            firstSeed = value.toULongLong();
        else if (name == QLatin1String("--size"))
            size = QSize(value.section(QLatin1Char('x'), 0, 0).toInt(), value.section(QLatin1Char('x'), 1, 1).toInt());
        else if (name == QLatin1String("--rate"))
            rate = value.toInt();
        else if (name == QLatin1String("--seconds"))
            seconds = value.toDouble();
        else if (name == QLatin1String("--keep"))
            keep = value;
        else if (name == QLatin1String("--codec")) {
            codecName = value;
            // Any codec other than h264 or hevc records as MJPEG, but the name as typed is still
            // what is printed for non-MJPEG codecs.
            codec = value == QLatin1String("h264") ? CourseCodec::H264
                : value == QLatin1String("hevc")   ? CourseCodec::Hevc
                                                   : CourseCodec::Mjpeg;
        } else if (name == QLatin1String("--keyframe-seconds"))
            keyFrameSeconds = value.toDouble();
    }
    QTemporaryDir scratch;
    const QString folder = keep.isEmpty() ? scratch.path() : keep;
    QDir().mkpath(folder);

    // The key frame interval is shown only for the codecs that have one.
    const QString codecText = codec == CourseCodec::Mjpeg
        ? QStringLiteral("mjpeg")
        : QStringLiteral("%1, a key frame every %2 s").arg(codecName).arg(keyFrameSeconds);
    std::printf("%d %scourses from seed %llu, %d x %d at %d fps, %.1f s, %s\n", courses,
                variety == CourseVariety::Wide ? "wide " : "", static_cast<unsigned long long>(firstSeed),
                size.width(), size.height(), rate, seconds, qPrintable(codecText));
    std::printf("seed     buoys px  slots  contact  water m  along   across  nearer  dist m  chain m  cpu s  "
                "offered  sd fr  sd m   hid agr band  course\n");
    std::vector<Row> rows;
    for (int k = 0; k < courses; ++k) {
        Row row;
        row.seed = firstSeed + static_cast<std::uint64_t>(k);
        auto trial = RecordTrial(row.seed, folder, size, rate, seconds, reuse, variety, codec, keyFrameSeconds);
        // A course that could not be recorded is printed and kept out of rows, so every rate is
        // taken over recorded courses only.
        if (!trial) {
            std::printf("%-8llu not recorded: %s\n", static_cast<unsigned long long>(row.seed),
                        qPrintable(trial.error()));
            continue;
        }
        row.what = describe(trial->course);
        row.framing = trial->course.site.framing;

        {
            // On the contact frame, as the set-up is made in the documented
            // first jump; where the boat or the skier hides a buoy there, on
            // the recording's last frame, as an operator would choose.
            auto frames = OpenRecordingFrames(trial->video);
            // Each failure is passed on through std::unexpected, so buoys ends up holding the
            // first error's text.
            auto contact = frames ? (*frames)->frame(trial->truth.contactFrame, 0) : std::unexpected(frames.error());
            auto buoys = contact ? FindBuoys(*contact) : std::unexpected(contact.error());
            row.buoysOnContact = buoys.has_value();
            // The last frame is tried only when the recording opened and nothing was found on the
            // contact frame; buoysFound then covers either frame.
            if (!buoys && frames) {
                if (auto lastFrame = (*frames)->frame((*frames)->frameCount() - 1, 0))
                    buoys = FindBuoys(*lastFrame);
            }
            if (buoys) {
                const BuoyScore score = ScoreBuoys(*buoys, trial->truth);
                row.buoysFound = true;
                row.buoysRight = score.slotsRight;
                row.buoyPixels = score.worstPixels;
                // Finding the jump again through the grid of the found buoys is not included in
                // the timed seconds.
                if (const auto chainGrid = GridFromPixels(trial->truth, *buoys); chainGrid && frames) {
                    if (const auto chained = FindJump(**frames, *chainGrid))
                        row.chainDistanceMetres = ScoreJump(*chained, trial->truth).distanceMetres;
                }
            } else {
                row.buoyFailure = buoys.error();
            }
        }

        const auto grid = GridFromPixels(trial->truth, TruthBuoyPixels(trial->truth));
        // The clock starts after the grid is built, so opening the recording and FindJump are all
        // that is timed.
        const double started = processSeconds();
        auto frames = OpenRecordingFrames(trial->video);
        std::vector<TailSighting> sightings;
        const auto proposal = frames && grid ? FindJump(**frames, *grid, &sightings)
                                             : std::unexpected(QStringLiteral("no grid"));
        row.seconds = processSeconds() - started;
        // For example, 270 pictures decoded over 180 frames gives 1.5.
        if (frames && (*frames)->frameCount() > 0)
            row.decodedPerFrame = double((*frames)->picturesDecoded()) / double((*frames)->frameCount());
        if (tails && proposal) {
            const TailBreakdown b = breakDown(*trial, *proposal, sightings, size, rate, frameByFrame);
            std::printf("tails %-8llu frames %2d+%-2d seen-edge %+.2f px (sd %.2f, before %+.2f) edge-model %+.2f px  "
                        "landing %+.2f px  moment %+.2f fr  %.2f m/px  ski %.1f px  band %d %+.2f (sd %.2f) skis %06x\n",
                        static_cast<unsigned long long>(row.seed), b.before, b.after, b.seenBias, b.seenSpread,
                        b.seenBiasBefore, b.modelOffset, b.landingPixels, b.momentFrames, b.metresPerPixel, b.skiPixels, b.bands, b.bandBias, b.bandSpread,
                        static_cast<unsigned>(trial->course.jump.look.skis & 0xffffff));
        }
        if (proposal) {
            const JumpScore score = ScoreJump(*proposal, trial->truth);
            row.jumpFound = true;
            row.frameError = score.frameError;
            row.waterMetres = score.waterMetres;
            row.alongMetres = score.alongMetres;
            row.acrossMetres = score.acrossMetres;
            // The error's along and across parts are projected onto the unit vector from the true
            // landing to the camera; for example, a camera lying straight along +y makes nearer
            // equal the across part.
            const double tx = trial->course.site.camera.x - trial->truth.landingSurvey.x;
            const double ty = trial->course.site.camera.y - trial->truth.landingSurvey.y;
            row.nearerMetres = (score.alongMetres * tx + score.acrossMetres * ty) / std::hypot(tx, ty);
            row.distanceMetres = score.distanceMetres;
            row.sureness = proposal->sureness;
            // Counts the sightings that have a band middle, meaning one that is not NaN.
            row.bandFrames = static_cast<int>(std::ranges::count_if(sightings, [](const TailSighting& s) {
                return !std::isnan(s.bandMiddle);
            }));
        } else {
            row.jumpFailure = proposal.error();
        }
        // Without --keep each recording is deleted as soon as it has been measured.
        if (keep.isEmpty())
            QFile::remove(trial->video);

        const ProposalSureness& sure = row.sureness;
        std::printf("%-8llu %-9s %-6s %-8s %-8s %-7s %-7s %-7s %-7s %-8s %-6.3f %-8s %-6.2f %-6.3f %-3d %-3d %-4d  %s\n",
                    static_cast<unsigned long long>(row.seed),
                    row.buoysFound ? qPrintable(QString::number(row.buoyPixels, 'f', 2)) : "none",
                    row.buoysFound ? (row.buoysRight ? "right" : "WRONG") : "-",
                    row.jumpFound ? qPrintable(QStringLiteral("%1").arg(row.frameError)) : "none",
                    row.jumpFound ? qPrintable(QString::number(row.waterMetres, 'f', 3)) : "-",
                    row.jumpFound ? qPrintable(QString::number(row.alongMetres, 'f', 2)) : "-",
                    row.jumpFound ? qPrintable(QString::number(row.acrossMetres, 'f', 2)) : "-",
                    row.jumpFound ? qPrintable(QString::number(row.nearerMetres, 'f', 2)) : "-",
                    row.jumpFound ? qPrintable(QString::number(row.distanceMetres, 'f', 2)) : "-",
                    row.chainDistanceMetres >= 0 ? qPrintable(QString::number(row.chainDistanceMetres, 'f', 2)) : "-",
                    row.seconds,
                    row.jumpFound ? (sure.contact.offered() ? (sure.landing.offered() ? "c+ l+" : "c+ l-") : "c- l-") : "-",
                    sure.contact.spread, sure.landing.spread, sure.hiddenFrames, sure.agreeingFrames, row.bandFrames,
                    qPrintable(row.what));
        std::fflush(stdout);
        rows.push_back(row);
    }

    if (variety == CourseVariety::Wide) {
        std::vector<Row> zone, ramp;
        for (const Row& r : rows)
            (r.framing == CourseFraming::WithRamp ? ramp : zone).push_back(r);
        printTable("all courses", rows, codecText);
        printTable("the landing zone alone in frame", zone, codecText);
        printTable("the ramp in frame too", ramp, codecText);
    } else {
        printTable(nullptr, rows, codecText);
    }

    // Sorts pointers to the rows by the key, largest first, and prints the first count of them;
    // std::sort leaves the order of equal keys unspecified.
    const auto worst = [&](const char* title, auto key, int count) {
        std::vector<const Row*> order;
        for (const Row& r : rows)
            order.push_back(&r);
        std::sort(order.begin(), order.end(), [&](const Row* a, const Row* b) { return key(*a) > key(*b); });
        std::printf("\n%s\n", title);
        for (int i = 0; i < count && i < static_cast<int>(order.size()); ++i) {
            const Row& r = *order[i];
            std::printf("  seed %llu (%.3f): %s%s%s\n", static_cast<unsigned long long>(r.seed), key(r),
                        qPrintable(r.what), r.buoyFailure.isEmpty() ? "" : qPrintable(QStringLiteral("; buoys: ") + r.buoyFailure),
                        r.jumpFailure.isEmpty() ? "" : qPrintable(QStringLiteral("; jump: ") + r.jumpFailure));
        }
    };
    // A wrong slot adds 50, so it ranks above any right-slotted course under 50 px; a course with
    // no buoys found scores 99.
    worst("worst buoys (pixels; 99 none found)",
          [](const Row& r) { return r.buoysFound ? r.buoyPixels + (r.buoysRight ? 0.0 : 50.0) : 99.0; }, 5);
    worst("worst contact frames (frames off; 99 none found)",
          [](const Row& r) { return r.jumpFound ? double(std::abs(r.frameError)) : 99.0; }, 5);
    worst("worst landings (metres on the water; 99 none found)",
          [](const Row& r) { return r.jumpFound ? r.waterMetres : 99.0; }, 5);
    // Returns 0 whatever the rates were.
    return 0;
}
