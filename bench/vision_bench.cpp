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

#include "capture/lake/jumpcourse.h"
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
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Row {
    std::uint64_t seed = 0;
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
    double chainDistanceMetres = -1.0; // through the grid of the buoys found
    QString jumpFailure;
    double seconds = 0.0;
};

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
        .arg(c.jump.boat.trackY > s.jumpPoint.y ? QStringLiteral("near side") : QStringLiteral("far side"));
}

double percent(int part, int whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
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
    QStringList args = app.arguments().mid(1);
    // --reuse: recordings already kept in the --keep folder are measured
    // again rather than made anew.
    if (args.removeAll(QStringLiteral("--reuse")) > 0)
        reuse = true;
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
    }
    QTemporaryDir scratch;
    const QString folder = keep.isEmpty() ? scratch.path() : keep;
    QDir().mkpath(folder);

    std::printf("%d courses from seed %llu, %d x %d at %d fps, %.1f s\n", courses,
                static_cast<unsigned long long>(firstSeed), size.width(), size.height(), rate, seconds);
    std::printf("seed     buoys px  slots  contact  water m  along   across  nearer  dist m  chain m  cpu s  course\n");
    std::vector<Row> rows;
    for (int k = 0; k < courses; ++k) {
        Row row;
        row.seed = firstSeed + static_cast<std::uint64_t>(k);
        auto trial = RecordTrial(row.seed, folder, size, rate, seconds, reuse);
        if (!trial) {
            std::printf("%-8llu not recorded: %s\n", static_cast<unsigned long long>(row.seed),
                        qPrintable(trial.error()));
            continue;
        }
        row.what = describe(trial->course);

        {
            // On the contact frame, as the set-up is made in the documented
            // first jump; where the boat or the skier hides a buoy there, on
            // the recording's last frame, as an operator would choose.
            auto frames = OpenRecordingFrames(trial->video);
            auto contact = frames ? (*frames)->frame(trial->truth.contactFrame, 0) : std::unexpected(frames.error());
            auto buoys = contact ? FindBuoys(*contact) : std::unexpected(contact.error());
            row.buoysOnContact = buoys.has_value();
            if (!buoys && frames) {
                if (auto lastFrame = (*frames)->frame((*frames)->frameCount() - 1, 0))
                    buoys = FindBuoys(*lastFrame);
            }
            if (buoys) {
                const BuoyScore score = ScoreBuoys(*buoys, trial->truth);
                row.buoysFound = true;
                row.buoysRight = score.slotsRight;
                row.buoyPixels = score.worstPixels;
                if (const auto chainGrid = GridFromPixels(trial->truth, *buoys); chainGrid && frames) {
                    if (const auto chained = FindJump(**frames, *chainGrid))
                        row.chainDistanceMetres = ScoreJump(*chained, trial->truth).distanceMetres;
                }
            } else {
                row.buoyFailure = buoys.error();
            }
        }

        const auto grid = GridFromPixels(trial->truth, TruthBuoyPixels(trial->truth));
        const double started = processSeconds();
        auto frames = OpenRecordingFrames(trial->video);
        const auto proposal = frames && grid ? FindJump(**frames, *grid) : std::unexpected(QStringLiteral("no grid"));
        row.seconds = processSeconds() - started;
        if (proposal) {
            const JumpScore score = ScoreJump(*proposal, trial->truth);
            row.jumpFound = true;
            row.frameError = score.frameError;
            row.waterMetres = score.waterMetres;
            row.alongMetres = score.alongMetres;
            row.acrossMetres = score.acrossMetres;
            const double tx = trial->course.site.camera.x - trial->truth.landingSurvey.x;
            const double ty = trial->course.site.camera.y - trial->truth.landingSurvey.y;
            row.nearerMetres = (score.alongMetres * tx + score.acrossMetres * ty) / std::hypot(tx, ty);
            row.distanceMetres = score.distanceMetres;
        } else {
            row.jumpFailure = proposal.error();
        }
        if (keep.isEmpty())
            QFile::remove(trial->video);

        std::printf("%-8llu %-9s %-6s %-8s %-8s %-7s %-7s %-7s %-7s %-8s %-6.3f %s\n", static_cast<unsigned long long>(row.seed),
                    row.buoysFound ? qPrintable(QString::number(row.buoyPixels, 'f', 2)) : "none",
                    row.buoysFound ? (row.buoysRight ? "right" : "WRONG") : "-",
                    row.jumpFound ? qPrintable(QStringLiteral("%1").arg(row.frameError)) : "none",
                    row.jumpFound ? qPrintable(QString::number(row.waterMetres, 'f', 2)) : "-",
                    row.jumpFound ? qPrintable(QString::number(row.alongMetres, 'f', 2)) : "-",
                    row.jumpFound ? qPrintable(QString::number(row.acrossMetres, 'f', 2)) : "-",
                    row.jumpFound ? qPrintable(QString::number(row.nearerMetres, 'f', 2)) : "-",
                    row.jumpFound ? qPrintable(QString::number(row.distanceMetres, 'f', 2)) : "-",
                    row.chainDistanceMetres >= 0 ? qPrintable(QString::number(row.chainDistanceMetres, 'f', 2)) : "-",
                    row.seconds, qPrintable(row.what));
        std::fflush(stdout);
        rows.push_back(row);
    }

    const int n = static_cast<int>(rows.size());
    int buoysWithin = 0, buoysFound = 0, buoysOnContact = 0, wrongSlots = 0, exact = 0, withinOne = 0, found = 0, water = 0, distance = 0,
        chain = 0, chainTried = 0, quick = 0;
    double slowest = 0.0, total = 0.0;
    for (const Row& r : rows) {
        buoysFound += r.buoysFound;
        buoysOnContact += r.buoysOnContact;
        buoysWithin += r.buoysFound && r.buoysRight && r.buoyPixels <= 1.0;
        wrongSlots += r.buoysFound && !r.buoysRight;
        found += r.jumpFound;
        exact += r.jumpFound && r.frameError == 0;
        withinOne += r.jumpFound && std::abs(r.frameError) <= 1;
        water += r.jumpFound && r.waterMetres <= 0.3;
        distance += r.jumpFound && r.distanceMetres <= 0.3;
        chainTried += r.chainDistanceMetres >= 0;
        chain += r.chainDistanceMetres >= 0 && r.chainDistanceMetres <= 0.3;
        slowest = std::max(slowest, r.seconds);
        total += r.seconds;
        quick += r.seconds < 0.5;
    }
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
    std::printf("| analysis under 0.5 s of one core | %d | %.1f %% (mean %.3f s, slowest %.3f s) |\n", n,
                percent(quick, n), n ? total / n : 0.0, slowest);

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
    worst("worst buoys (pixels; 99 none found)",
          [](const Row& r) { return r.buoysFound ? r.buoyPixels + (r.buoysRight ? 0.0 : 50.0) : 99.0; }, 5);
    worst("worst contact frames (frames off; 99 none found)",
          [](const Row& r) { return r.jumpFound ? double(std::abs(r.frameError)) : 99.0; }, 5);
    worst("worst landings (metres on the water; 99 none found)",
          [](const Row& r) { return r.jumpFound ? r.waterMetres : 99.0; }, 5);
    return 0;
}
