// Find Buoys alone on generated jump courses, as the vision benchmark runs
// it (on the contact frame, else on the last), without the jump finder:
// one line per course with each buoy's error (found less true, pixels), and
// the courses with all five within a pixel, with a wrong slot, and refused.
//
//   rampscope-buoy-bench [--courses N] [--first-seed S] [--keep DIR]
//
// Recordings already kept in DIR are measured again rather than made anew.
#include "support/coursetrials.h"
#include "vision/buoyfinder.h"
#include "vision/recordingframes.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_QUIET);
    int courses = 200;
    std::uint64_t firstSeed = 100000;
    QString keep;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--courses"))
            courses = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--first-seed"))
            firstSeed = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    QTemporaryDir scratch;
    const QString folder = keep.isEmpty() ? scratch.path() : keep;
    QDir().mkpath(folder);

    int measured = 0, within = 0, wrong = 0, refused = 0;
    for (int k = 0; k < courses; ++k) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(k);
        const auto trial = RecordTrial(seed, folder, QSize(1280, 720), 30, 6.0, true);
        auto frames = trial ? OpenRecordingFrames(trial->video) : std::unexpected(trial.error());
        if (!frames) {
            std::printf("%-8llu not measured: %s\n", static_cast<unsigned long long>(seed), qPrintable(frames.error()));
            continue;
        }
        ++measured;
        const char* frame = "contact";
        auto contact = (*frames)->frame(trial->truth.contactFrame, 0);
        auto buoys = contact ? FindBuoys(*contact) : std::unexpected(contact.error());
        if (!buoys) {
            frame = "last";
            auto last = (*frames)->frame((*frames)->frameCount() - 1, 0);
            buoys = last ? FindBuoys(*last) : std::unexpected(last.error());
        }
        if (!buoys) {
            ++refused;
            std::printf("%-8llu refused  %s\n", static_cast<unsigned long long>(seed), qPrintable(buoys.error()));
            continue;
        }
        const BuoyScore score = ScoreBuoys(*buoys, trial->truth);
        wrong += !score.slotsRight;
        within += score.slotsRight && score.worstPixels <= 1.0;
        std::printf("%-8llu %-7s  %-5s %6.2f px ", static_cast<unsigned long long>(seed), frame,
                    score.slotsRight ? "right" : "WRONG", score.worstPixels);
        const BuoyPlaces truth = TruthBuoyPixels(trial->truth);
        for (int b = 0; b < 5; ++b) {
            const QPointF error = (*buoys)[b].pixels() - truth[b].pixels();
            std::printf(" (%+.2f,%+.2f)", error.x(), error.y());
        }
        std::printf("  %.2f m balls\n", trial->course.site.buoyDiameterMetres);
    }
    std::printf("%d courses: all five within 1 px %d, a wrong slot %d, refused %d\n", measured, within, wrong, refused);
}
