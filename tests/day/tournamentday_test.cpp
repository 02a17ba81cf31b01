// The station through a tournament day: the whole program driven through
// its application object as the operator drives it, every box answered by a
// script, the real capture control filming the virtual lake. The first jump
// of a new station is measured after a restart; then one fault at a time,
// each ending with the operator told, nothing lost and no distance that was
// not measured.
#include "capture/ffmpegerror.h"
#include "measure/recording.h"
#include "setup_screen/grid_setup.h"
#include "support/runprogram.h"
#include "support/stationday.h"
#include "video/framedecoder.h"
#include "video/frameselection.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <cmath>

namespace {

using Answer = OperatorDialogs::Answer;

constexpr int contactFrame = 84; // 2.8 s at 30 frames a second

// The grid set-up screen's option for each buoy, in the order of
// LakeScene::buoys.
constexpr const char* buoyOptions[5] = {"upper_left_button", "upper_right_button", "lower_left_button",
                                        "lower_right_button", "optCheckBuoy"};

// Metres of jump distance a pixel is worth at a point of the frame: the
// most the true distance from the jump point changes for one pixel across
// or down.
double MetresPerPixel(QPointF pixel)
{
    const PinholeCamera camera(LakeScene::camera, frameSize);
    const auto distance = [&](double x, double y) {
        const LakePoint ray = camera.rayThrough(x, y);
        const LakePoint eye = camera.position();
        const LakePoint water = eye + (-eye.z / ray.z) * ray;
        return std::hypot(water.x - LakeScene::jumpX, water.y - LakeScene::jumpY);
    };
    const double here = distance(pixel.x(), pixel.y());
    return std::max(std::fabs(distance(pixel.x() + 1, pixel.y()) - here),
                    std::fabs(distance(pixel.x(), pixel.y() + 1) - here));
}

// Frames of a recorded file, as the station's decoder reads them; -1 when
// the file cannot be opened.
int64_t FramesInFile(const QString& path)
{
    const auto decoder = FrameDecoder::open(path, FrameDecoder::singleFrame());
    return decoder ? (*decoder)->frameCount() : -1;
}

class TournamentDay : public StationDay {
protected:
    // A take cut short, at the frame selection screen: its frame on show is
    // measured without a landing clicked. The frame is logged, Record Jump
    // says why nothing was recorded, and nothing was.
    void recordNothingOnCutTake(const QString& take, const QString& skier, const QByteArray& log,
                                const QByteArray& results)
    {
        const int64_t shown = app->frameSelection().player().position();
        click(measureDisplayedFrame(), "Record");
        EXPECT_EQ(dialogs.texts(), QStringList{NoLandingPointMessage()});
        dialogs.clear();
        EXPECT_EQ(FileBytes(logPath()), log + contactLine(skier, QStringLiteral("1"), shown, take));
        EXPECT_EQ(FileBytes(take + QStringLiteral(".info")), Line(take + QStringLiteral(", %1").arg(shown)));
        EXPECT_EQ(FileBytes(resultsPath()), results);
    }

    static QByteArray sessionLine(const QString& time)
    {
        return Line(QStringLiteral("07-03-2026    %1      Rampscope Measurement Session started  ").arg(time));
    }
};

// A new station's first day, as the README walks through it: the
// configuration, the camera panel, a jump recorded with Contact, its
// contact frame used to set up the grid from the documented survey, the grid
// saved; then the program started again and the next jump measured at the
// landing and recorded within half a pixel's worth of the true distance.
TEST_F(TournamentDay, ANewStationMeasuresItsFirstJumpAfterARestart)
{
    dialogs.type(videoDir);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    Config& configuration = app->configScreen();
    EXPECT_EQ(control<QLineEdit>(configuration, "SetupFilesPathName")->text(), videoDir);
    typeInto(control<QLineEdit>(configuration, "QXIOPathName"), exchangeDir);
    leaveConfiguration();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Do you want to reset all parameters to install values?"),
                           QStringLiteral("No Correct Save Video Directory has been set.  Please put in the path of "
                                          "the Save Video Directory here."),
                           QStringLiteral("Please Verify all Setup Parameters")}));
    dialogs.clear();

    // The camera panel: the virtual camera connected at 1280 x 720, 30 a
    // second; 640 x 480 chosen.
    MainForm& main = app->mainForm();
    ASSERT_TRUE(main.isVisible());
    click(main, "cmdShowConfig");
    EXPECT_EQ(control<QComboBox>(main, "Combo1")->currentText(), QStringLiteral("Rampscope Virtual Camera"));
    EXPECT_EQ(control<QPushButton>(main, "CmdConnect")->text(), QStringLiteral("Disconnect"));
    EXPECT_EQ(control<QLineEdit>(main, "EdtRate")->text(), QStringLiteral("30"));
    QComboBox* resolution = control<QComboBox>(main, "ResolutionCombo");
    EXPECT_EQ(resolution->currentText(), QStringLiteral("1280 x 720"));
    resolution->setCurrentIndex(resolution->findText(QStringLiteral("640 x 480")));

    // The first jump: three seconds, Contact at touch-down.
    PreviewForm& capture = goToCapture();
    QComboBox* length = capture.ui().captureTimeValue;
    length->setCurrentIndex(length->findText(QStringLiteral("3.0")));
    Q_EMIT length->activated(length->currentIndex());
    ASSERT_NO_FATAL_FAILURE(recordJump(capture, QStringLiteral("Ann Lee"), true));
    frmSetStart& frames = app->frameSelection();
    const QString firstJump = videoDir + QStringLiteral("/Ann Leejump1.avi");
    EXPECT_EQ(frames.player().fileName(), firstJump);
    EXPECT_NEAR(double(frames.player().position()), contactFrame, 9) << "Contact tapped at 2.8 s";
    // Three seconds chosen, three seconds recorded: the camera's first
    // picture after Start may come a frame late, never more.
    EXPECT_GE(FramesInFile(firstJump), 3 * 30 - 1);
    stepTo(contactFrame);
    dialogs.answer(Answer::Yes); // keep the capture
    click(frames, "btnGoToSetup");
    const QByteArray firstLine = contactLine(QStringLiteral("Ann Lee"), QStringLiteral("1"), contactFrame, firstJump);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Do you want to save this video capture?"),
                           QStringLiteral("One or more grids are not configured.  You may not use the Measure "
                                          "Screen until all listed grids are configured")}));
    dialogs.clear();

    // The grid on the contact frame: each buoy clicked where the camera
    // shows its middle, its survey typed from the README's table.
    Grid_Setup& setup = app->gridSetup();
    ASSERT_TRUE(setup.isVisible());
    auto* setupFrame = setup.findChild<PictureCanvas*>();
    EXPECT_EQ(setupFrame->picture().size(), frameSize);
    zoomToFourToOne(setup);
    for (int i = 0; i < 5; ++i) {
        const LakeScene::Buoy& buoy = LakeScene::buoys[i];
        click(setup, buoyOptions[i]);
        clickOnFrame(*setupFrame, OnFrame(buoy.x, buoy.y));
        typeInto(control<QLineEdit>(setup, surveyBoxes[i][0]), Number(buoy.x));
        typeInto(control<QLineEdit>(setup, surveyBoxes[i][1]), Number(buoy.y));
    }
    typeInto(control<QLineEdit>(setup, "jump_x"), QStringLiteral("30"));
    typeInto(control<QLineEdit>(setup, "jump_y"), QStringLiteral("45"));
    click(setup, "Load");
    EXPECT_EQ(control<QLabel>(setup, "lblGridView")->text(),
              QStringLiteral("Field of view 31.5 degrees, front ratio 83 %."));
    dialogs.chooseFile(QStringLiteral("lake.ipt")).type(QStringLiteral("Virtual lake")).answer(Answer::Yes);
    action(setup, "gridSave")->trigger();
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[0].initial, videoDir) << "saved beside the videos";
    EXPECT_EQ(dialogs.shown()[2].text, QStringLiteral("Save Grid 1"));
    EXPECT_TRUE(QFile::exists(gridFile));
    action(setup, "gridExit")->trigger();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.gridPictureName(1), QStringLiteral("SmallSmiley.jpg"));
    dialogs.clear();

    // Started again: the grid comes back ready, the camera at the size
    // chosen, the recording length kept.
    clock.set(QDateTime(QDate(2026, 7, 3), QTime(10, 0, 0)));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    leaveConfiguration();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Do you want to reset all parameters to install values?"),
                                            QStringLiteral("Please Verify all Setup Parameters")}));
    dialogs.clear();
    EXPECT_TRUE(app->calibration().allGridsReady);
    EXPECT_EQ(app->mainForm().gridPictureName(1), QStringLiteral("SmallSmiley.jpg"));
    EXPECT_EQ(control<QComboBox>(app->mainForm(), "ResolutionCombo")->currentText(), QStringLiteral("640 x 480"));

    PreviewForm& nextCapture = goToCapture();
    EXPECT_EQ(nextCapture.ui().captureTimeValue->currentText(), QStringLiteral("3.0"));
    ASSERT_NO_FATAL_FAILURE(recordJump(nextCapture, QStringLiteral("Bo Berg"), true));
    const QString secondJump = videoDir + QStringLiteral("/Bo Bergjump1.avi");
    stepTo(contactFrame);
    dialogs.answer(Answer::Yes);
    Measure& measure = measureDisplayedFrame();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to save this video capture?")});
    dialogs.clear();

    // Measured on the recording's contact frame, on the ski tails.
    const auto decoder = FrameDecoder::open(secondJump, FrameDecoder::singleFrame());
    ASSERT_TRUE(decoder.has_value());
    const auto decoded = (*decoder)->frame(contactFrame);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(measure.findChild<PictureCanvas*>()->picture().convertToFormat(QImage::Format_RGB32),
              decoded->convertToFormat(QImage::Format_RGB32))
        << "the frame measured on is the contact frame";
    const QByteArray results = FileBytes(resultsPath());
    measureLanding(measure);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    const QStringList recorded = LinesAddedTo(results, FileBytes(resultsPath()));
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_TRUE(recorded[0].startsWith(
        QStringLiteral("07-03-2026 10:00:00 Bo Berg  jump 1 -  39.6m  (IWSF) 130ft  (AWSA) (")))
        << recorded[0].toStdString();
    const QRegularExpressionMatch precise = QRegularExpression(QStringLiteral("\\( ([0-9.]+)\\)$")).match(recorded[0]);
    ASSERT_TRUE(precise.hasMatch()) << recorded[0].toStdString();
    const double metres = precise.captured(1).toDouble() - 2.1; // the allowance of a normal tournament
    const QPointF landing = OnFrame(LakeScene::landingX, LakeScene::landingY);
    EXPECT_LE(std::fabs(metres - LakeScene::landingDistanceMetres), MetresPerPixel(landing) / 2)
        << "measured " << metres << " m, a pixel is worth " << MetresPerPixel(landing) << " m";

    // Both jumps' contact frames in the day's log, after the session each
    // was recorded in.
    EXPECT_EQ(FileBytes(logPath()),
              sessionLine(QStringLiteral("09:00:00")) + firstLine + sessionLine(QStringLiteral("10:00:00"))
                  + contactLine(QStringLiteral("Bo Berg"), QStringLiteral("1"), contactFrame, secondJump));
    EXPECT_EQ(FileBytes(secondJump + QStringLiteral(".info")), Line(secondJump + QStringLiteral(", 84")));
}

// The camera pulled out in the middle of a take: the operator is told at
// once, every frame recorded goes to frame selection and, with the frame
// chosen, into the log; nothing is recorded without a landing clicked. The
// next take waits for Reconnect Camera, which brings the camera back once
// it is plugged in again.
TEST_F(TournamentDay, ACameraPulledMidTakeKeepsTheTakeUntilReconnected)
{
    ASSERT_NO_FATAL_FAILURE(startSetUpStation());
    const QByteArray log = FileBytes(logPath());
    const QByteArray results = FileBytes(resultsPath());
    PreviewForm& capture = goToCapture();
    ASSERT_NO_FATAL_FAILURE(startTake(capture, QStringLiteral("Cy Dunn")));
    QTest::qWait(1000);
    faults->pull();
    ASSERT_NO_FATAL_FAILURE(waitForFrameSelection());

    const QString take = videoDir + QStringLiteral("/Cy Dunnjump1.avi");
    const int64_t frames = FramesInFile(take);
    EXPECT_GE(frames, 20);
    EXPECT_EQ(app->frameSelection().lengthFrames(), frames);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The camera stopped sending pictures (%1). The recording was stopped; its %2 "
                                         "frames are kept in %3 and go to frame selection. Check the camera and its "
                                         "cable, then press Reconnect Camera before the next jump.")
                              .arg(CameraUnpluggedReason())
                              .arg(frames)
                              .arg(take)});
    dialogs.clear();
    recordNothingOnCutTake(take, QStringLiteral("Cy Dunn"), log, results);

    click(app->measure(), "btnNextJump");
    ASSERT_TRUE(capture.isVisible());
    QCoreApplication::processEvents();
    capture.ui().cmdReconnect->click(); // still unplugged
    faults->plugBackIn();
    capture.ui().cmdReconnect->click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("No camera is connected, so no jump can be recorded. Press Reconnect "
                                          "Camera, or connect a camera in the main screen's video configuration."),
                           QStringLiteral("Eror code: 102 ") + CameraUnpluggedReason()}));
    EXPECT_TRUE(app->capture().isConnected());
    EXPECT_EQ(capture.ui().lblCamera->text(),
              QStringLiteral("Rampscope Virtual Camera: a synthetic lake, not the shore camera."));
}

// The disk fills in the middle of a take: a child station whose files may
// not grow past 1.2 MB (the take does, the frame bitmap and the text files
// do not). The operator is told, the take keeps every whole frame and goes
// to frame selection, its last frame is logged as chosen, and nothing is
// recorded without a landing clicked.
TEST_F(TournamentDay, TheDiskFillsMidTake)
{
    const QString take = videoDir + QStringLiteral("/Flo Grayjump1.avi");
    if (!qEnvironmentVariableIsSet(childRootVariable)) {
        ASSERT_NO_FATAL_FAILURE(prepareSetUpStation());
        const ProgramRun child = RunProgram(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=TournamentDay.TheDiskFillsMidTake")}, 120000,
            {1'200'000, {QString::fromLatin1(childRootVariable) + QLatin1Char('=') + root}});
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
        // The station gone, the take still reads to its last whole frame.
        const int64_t frames = FramesInFile(take);
        EXPECT_GE(frames, 20);
        EXPECT_LT(frames, 3 * 30);
        EXPECT_EQ(FileBytes(take + QStringLiteral(".info")), Line(take + QStringLiteral(", %1").arg(frames - 1)));
        return;
    }

    ASSERT_NO_FATAL_FAILURE(startProgram());
    leaveConfiguration();
    dialogs.clear();
    const QByteArray log = FileBytes(logPath());
    const QByteArray results = FileBytes(resultsPath());
    ASSERT_NO_FATAL_FAILURE(startTake(goToCapture(), QStringLiteral("Flo Gray")));
    ASSERT_NO_FATAL_FAILURE(waitForFrameSelection());
    const CaptureStatistics taken = app->capture().statistics();
    const int64_t frames = FramesInFile(take);
    EXPECT_EQ(frames, taken.framesCaptured + taken.framesDropped);
    EXPECT_EQ(app->frameSelection().lengthFrames(), frames);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Warning: Recording stopped (%1); the %2 frames captured are kept in %3")
                              .arg(FfmpegErrorText(AVERROR(EFBIG)))
                              .arg(taken.framesCaptured)
                              .arg(take)});
    dialogs.clear();
    stepTo(frames - 1);
    recordNothingOnCutTake(take, QStringLiteral("Flo Gray"), log, results);
}

// The video directory gone between jumps (its disk pulled out): the next
// take is refused on entering the capture screen and at Start, with the
// reason, and nothing is written anywhere meanwhile. The operator does what
// the refusal says: another directory, where the next take is recorded and
// logged. Its Record Jump cannot reach the results file, which stayed in the
// directory that went: the operator is told where to name another, does,
// and the jump is measured again and recorded there. The first jump's files
// are as they were.
TEST_F(TournamentDay, AVideoDirectoryGoneBetweenJumps)
{
    ASSERT_NO_FATAL_FAILURE(startSetUpStation());
    ASSERT_NO_FATAL_FAILURE(recordJump(goToCapture(), QStringLiteral("Di Eck"), false));
    Measure& measure = measureDisplayedFrame();
    measureLanding(measure);
    const QByteArray log = FileBytes(logPath());
    const QByteArray results = FileBytes(resultsPath());
    ASSERT_TRUE(results.contains("Di Eck  jump 1 -  39.6m  (IWSF) 130ft  (AWSA)"));
    dialogs.clear();

    const QString unplugged = root + QStringLiteral("/unplugged");
    ASSERT_TRUE(QDir().rename(videoDir, unplugged));
    click(measure, "btnNextJump");
    PreviewForm& capture = app->captureScreen();
    ASSERT_TRUE(capture.isVisible());
    QCoreApplication::processEvents();
    capture.ui().cmdStartCapture->click();
    EXPECT_FALSE(capture.recording());
    const QString refusal = QStringLiteral("The video directory %1 does not exist, so no jump can be recorded. Create "
                                           "it, or choose another with \"Change Video File Directory\" on the main "
                                           "screen.")
                                .arg(videoDir);
    EXPECT_EQ(dialogs.texts(), (QStringList{refusal, refusal}));
    EXPECT_FALSE(QFileInfo::exists(videoDir)) << "nothing written where the directory was";
    dialogs.clear();

    const QString other = root + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    capture.ui().cmdGoSetup->click();
    dialogs.type(other);
    click(app->mainForm(), "btnChangeDirectory");
    ASSERT_NO_FATAL_FAILURE(recordJump(goToCapture(), QStringLiteral("Di Eck"), false));
    const QString secondTake = other + QStringLiteral("/Di Eckjump2.avi");
    EXPECT_EQ(app->frameSelection().player().fileName(), secondTake);
    const int64_t shown = 20;
    stepTo(shown);
    Measure& again = measureDisplayedFrame();
    measureLanding(again);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text,
              QStringLiteral("The jump was not recorded: the results file %1 could not be written (%2). Name a "
                             "results file in a folder that exists (\"Results file\" on the configuration screen), "
                             "then measure the jump again.")
                  .arg(resultsPath(), QStringLiteral("No such file or directory")));
    const QByteArray newLog = contactLine(QStringLiteral("Di Eck"), QStringLiteral("2"), shown, secondTake);
    EXPECT_EQ(FileBytes(other + QStringLiteral("/JumpMeasurementLog070326.txt")), newLog);
    dialogs.clear();

    // As told: a results file beside the new videos, and the jump measured
    // again from its recording.
    action(again, "Exit")->trigger();
    click(app->mainForm(), "cmdConfigure");
    const QString newResults = other + QStringLiteral("/JumpMeasurementResults070326.txt");
    typeInto(control<QLineEdit>(app->configScreen(), "ResultsPathName"), newResults);
    leaveConfiguration();
    click(app->mainForm(), "cmdGoTimer");
    dialogs.chooseFile(secondTake);
    click(app->frameSelection(), "Command6");
    EXPECT_EQ(app->frameSelection().player().position(), shown);
    measureLanding(measureDisplayedFrame());
    EXPECT_EQ(dialogs.texts().mid(1), QStringList{QStringLiteral("File already measured - start frame is %1").arg(shown)});
    const QStringList recorded = LinesAddedTo({}, FileBytes(newResults));
    ASSERT_EQ(recorded.size(), 2); // the new configuration, the jump
    EXPECT_TRUE(recorded[1].startsWith(QStringLiteral("07-03-2026 09:00:00 Di Eck  jump 2 -  39.6m  (IWSF) 130ft  (AWSA) ")))
        << recorded[1].toStdString();
    EXPECT_EQ(FileBytes(other + QStringLiteral("/JumpMeasurementLog070326.txt")), newLog) << "logged once";

    ASSERT_TRUE(QDir().rename(unplugged, videoDir));
    EXPECT_EQ(FileBytes(logPath()), log);
    EXPECT_EQ(FileBytes(resultsPath()), results);
}

// A second grid configured after the start: the jump's frame goes to the
// grid set-up screen with the operator told, the measurement screen stays
// closed from every way in, and the take is still kept and logged.
TEST_F(TournamentDay, AGridAddedAfterTheStartTakesNoDistance)
{
    ASSERT_NO_FATAL_FAILURE(startSetUpStation());
    const QByteArray log = FileBytes(logPath());
    click(app->mainForm(), "cmdConfigure");
    click(app->configScreen(), "Opt2grid");
    leaveConfiguration();
    EXPECT_EQ(app->mainForm().gridPictureName(2), QStringLiteral("SmallCaution.jpg"));
    const QByteArray results = FileBytes(resultsPath());
    dialogs.clear();

    ASSERT_NO_FATAL_FAILURE(recordJump(goToCapture(), QStringLiteral("Gus Hahn"), false));
    const QString take = videoDir + QStringLiteral("/Gus Hahnjump1.avi");
    const int64_t shown = app->frameSelection().player().position();
    click(app->frameSelection(), "cmdMarkStart");
    const QString notConfigured = QStringLiteral("One or more grids are not configured.  You may not use the Measure "
                                                 "Screen until all listed grids are configured");
    EXPECT_EQ(dialogs.texts(), QStringList{notConfigured});
    EXPECT_TRUE(app->gridSetup().isVisible());
    EXPECT_FALSE(app->measure().isVisible());
    dialogs.clear();

    dialogs.answer(Answer::Yes);
    action(app->gridSetup(), "gridExit")->trigger();
    click(app->mainForm(), "ccmdGoToMeasure");
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Do you want to leave the grid setup with all configured grids not setup?"),
                           QStringLiteral("At least one measurement grid that you have specified has not been set "
                                          "up.  All grids specified must be set up correctly before you can use the "
                                          "measurement screen")}));
    EXPECT_TRUE(app->gridSetup().isVisible());
    EXPECT_FALSE(app->measure().isVisible());
    EXPECT_EQ(FileBytes(logPath()), log + contactLine(QStringLiteral("Gus Hahn"), QStringLiteral("1"), shown, take));
    EXPECT_EQ(FileBytes(resultsPath()), results);
}

// Another file opened while a fresh take waits for its contact frame: the
// operator is told the take waits, and once it is opened again and its
// frame chosen it is logged and measured as any take. Each jump gets one
// log line and one result line.
TEST_F(TournamentDay, AnotherFileOpenedBeforeAFreshTakeIsSettled)
{
    ASSERT_NO_FATAL_FAILURE(startSetUpStation());
    const QByteArray log = FileBytes(logPath());
    const QByteArray results = FileBytes(resultsPath());
    ASSERT_NO_FATAL_FAILURE(recordJump(goToCapture(), QStringLiteral("Ed Falk"), false));
    const QString first = videoDir + QStringLiteral("/Ed Falkjump1.avi");
    stepTo(10);
    Measure& measure = measureDisplayedFrame();
    measureLanding(measure);
    click(measure, "btnNextJump");
    ASSERT_NO_FATAL_FAILURE(recordJump(app->captureScreen(), QStringLiteral("Ed Falk"), false));
    const QString second = videoDir + QStringLiteral("/Ed Falkjump2.avi");
    frmSetStart& frames = app->frameSelection();
    EXPECT_EQ(frames.player().fileName(), second);
    stepTo(20);
    dialogs.clear();

    dialogs.chooseFile(first);
    click(frames, "Command6");
    EXPECT_EQ(frames.player().fileName(), first);
    EXPECT_EQ(dialogs.texts().mid(1), (QStringList{FreshRecordingWaitsMessage(second),
                                                   QStringLiteral("File already measured - start frame is 10")}));
    dialogs.clear();
    dialogs.chooseFile(second);
    click(frames, "Command6");
    stepTo(20);
    measureLanding(measureDisplayedFrame());
    EXPECT_EQ(dialogs.texts().mid(1), QStringList{});

    EXPECT_EQ(FileBytes(logPath()), log + contactLine(QStringLiteral("Ed Falk"), QStringLiteral("1"), 10, first)
                                        + contactLine(QStringLiteral("Ed Falk"), QStringLiteral("2"), 20, second));
    EXPECT_EQ(FileBytes(second + QStringLiteral(".info")), Line(second + QStringLiteral(", 20")));
    const QStringList recorded = LinesAddedTo(results, FileBytes(resultsPath()));
    ASSERT_EQ(recorded.size(), 2) << recorded.join(QLatin1Char('\n')).toStdString();
    for (int jump : {1, 2})
        EXPECT_TRUE(recorded[jump - 1].startsWith(
            QStringLiteral("07-03-2026 09:00:00 Ed Falk  jump %1 -  39.6m  (IWSF) 130ft  (AWSA) ").arg(jump)))
            << recorded[jump - 1].toStdString();
}

} // namespace
