// Developer tool: pictures of a jump measured with the station's proposals,
// for the manual and for checking the layout by eye.
//
//   proposal_screenshot --screenshot FOLDER [--seed N]
//
// It films generated course N (7 unless told) at 1280 x 720, sets up grid 1
// on its true buoys, hands the recording to the frame selection screen as a
// fresh recording, waits for the proposal and saves the window as
// FOLDER/frame-selection-proposal.png; then accepts the proposed frame and
// saves the measurement screen with the proposed landing mark as
// FOLDER/measure-proposal.png. Everything else goes to a temporary folder;
// run it on Qt's offscreen platform or under xvfb-run (see the README,
// scripts/manual-pictures).
#include "settings/configstate.h"
#include "capture/lake/jumpcourse.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "measure/measure.h"
#include "support/coursetrials.h"
#include "support/neutralpaths.h"
#include "support/printingdialogs.h"
#include "video/frmsetstart.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--screenshot"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: proposal_screenshot --screenshot FOLDER [--seed N]\n");
        return 2;
    }
    const QDir out(args.at(at + 1));
    const qsizetype seedAt = args.indexOf(QStringLiteral("--seed"));
    const std::uint64_t seed = seedAt >= 0 && seedAt + 1 < args.size() ? args.at(seedAt + 1).toULongLong() : 7;

    QTemporaryDir folder;
    const double seconds = std::ceil((GenerateJumpCourse(seed).jump.contactSeconds + 1.5) * 10.0) / 10.0;
    const auto trial = RecordTrial(seed, folder.path(), QSize(1280, 720), 30, seconds);
    if (!trial) {
        std::fprintf(stderr, "%s\n", qPrintable(trial.error()));
        return 1;
    }
    const QString video = folder.filePath(QStringLiteral("Annjump2.avi"));
    QFile::rename(trial->video, video);
    auto grid = GridFromPixels(trial->truth, TruthBuoyPixels(trial->truth));
    if (!grid) {
        std::fprintf(stderr, "%s\n", qPrintable(grid.error()));
        return 1;
    }
    grid->description = QStringLiteral("Grid 1 - shore tower, normal tournament");

    ConfigState config;
    config.videoDirectory = folder.path();
    config.logFileName = QStringLiteral("JumpMeasurementLog120826.txt");
    config.resultsFilePath = folder.filePath(QStringLiteral("JumpMeasurementResults120826.txt"));
    config.capturesDirectory = folder.path() + QLatin1Char('/');
    config.exchangeDirectory = folder.filePath(QStringLiteral("qxio"));
    config.videoSaveMode = QStringLiteral("Save");
    config.gridCount = 1;
    CalibrationState calibration;
    calibration.grid(1) = *grid;
    calibration.setReady(1, true);
    calibration.allGridsReady = true;
    calibration.selectGrid(1);
    PrintingDialogs dialogs;
    FixedClock clock(QDateTime(QDate(2026, 12, 8), QTime(10, 41, 5)));

    frmSetStart frames({config, calibration, dialogs, clock, folder.path(), [] { return false; },
                        [](const QString&) { return std::optional<uint64_t>(123'456'789'012u); }});
    frames.setCaptureScreenAvailable(false);
    const Recording recording{JumpOfRecordedVideo(video, 30.0, 1), std::llround(30.0 * seconds), 0, false};
    frames.openFreshRecording(recording);
    frames.resize(1366, 768); // a laptop's screen
    if (!QTest::qWaitForWindowExposed(&frames))
        std::fprintf(stderr, "the window was not shown\n");
    if (!QTest::qWaitFor([&] { return frames.proposal().has_value(); }, 60000)) {
        std::fprintf(stderr, "no proposal came\n");
        return 1;
    }
    QTest::qWait(200);
    const QString framesPicture = out.filePath(QStringLiteral("frame-selection-proposal.png"));
    if (!GrabWithNeutralPaths(frames, folder.path()).save(framesPicture))
        return 1;
    std::printf("%s: proposed frame %lld, true contact frame %lld\n", qPrintable(framesPicture),
                static_cast<long long>(frames.proposal()->contactFrame),
                static_cast<long long>(trial->truth.contactFrame));

    Measure measure(Measure::Environment{config, calibration, dialogs, clock, [] { return false; }});
    measure.setCaptureScreenAvailable(false);
    QObject::connect(&frames, &frmSetStart::frameToMeasureChosen, &measure,
                     [&measure](const QImage& frame, const Jump& jump) { measure.openFrameToMeasure(frame, jump); });
    QTest::mouseClick(frames.findChild<QPushButton*>(QStringLiteral("cmdMarkStart")), Qt::LeftButton);
    measure.setSkierName(QStringLiteral("Ann"));
    if (!QTest::qWaitForWindowExposed(&measure))
        std::fprintf(stderr, "the window was not shown\n");
    QTest::qWait(300);
    const QString measurePicture = out.filePath(QStringLiteral("measure-proposal.png"));
    if (!GrabWithNeutralPaths(measure, folder.path()).save(measurePicture))
        return 1;
    std::printf("%s\n", qPrintable(measurePicture));
    return 0;
}
