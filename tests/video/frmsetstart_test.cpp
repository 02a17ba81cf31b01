// The frame selection screen driven as the operator drives it: the real
// widget on the offscreen platform with a real recorded video, every box
// answered by a script, files compared byte for byte and the accepted frame
// read back from the bitmap.
#include "settings/configstate.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "measure/measurementlog.h"
#include "measure/viewwarninglog.h"
#include "support/coursetrials.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"
#include "support/steadylayout.h"
#include "testvideos.h"
#include "video/avifile.h"
#include "video/frameplayer.h"
#include "video/frameselection.h"
#include "video/frmsetstart.h"
#include "video/frmsetstartui.h"
#include "vision/viewchecktext.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Answer = OperatorDialogs::Answer;
using Icon = OperatorDialogs::Icon;

// One fixed moment feeds the screen's clock and the expected log lines, so ContactFrameLine and
// ViewWarningLogLine can be compared byte for byte with what the screen wrote.
const QDateTime moment(QDate(2026, 12, 7), QTime(14, 3, 11));

// Builds a real frmSetStart whose Environment refers to this fixture's members. The barefoot and
// free-space callbacks capture this, so a test can change barefoot or freeBytes after the screen
// exists and the screen sees the new value the next time it asks. The disk space test does this
// between hide and show. screen is declared last, so it is destroyed before the configuration,
// calibration, dialogs and clock it refers to.
class FrameSelectionScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_videos.isValid() && m_application.isValid());
        config.videoDirectory = m_videos.path();
        // logPath() joins this name to the video directory, so every test that reads the log reads
        // this file.
        config.logFileName = QStringLiteral("JumpMeasurementLog120726.txt");
        // Save keeps each fresh recording without a question, so only tests that set another mode
        // see the save question.
        config.videoSaveMode = QStringLiteral("Save");
        // With every grid ready, accepting a frame goes to measuring.
        // GridsNotReadyOrSetUpRequestedGoToGridSetUp clears this flag to send it to grid set-up
        // instead.
        calibration.allGridsReady = true;
        // The screen is made here rather than in the constructor, so
        // ARefusedRecordingIsNotedAndGoesWhenTheProgramEnds can call SetUp again for a fresh
        // screen after resetting the old one.
        screen = std::make_unique<frmSetStart>(frmSetStart::Environment{
            config, calibration, dialogs, clock, m_application.path(),
            [this] { return barefoot; }, [this](const QString&) { return freeBytes; }});
    }

    // Any scripted answer left over means a dialog the test expected never came up, so it fails
    // the test.
    void TearDown() override { EXPECT_TRUE(dialogs.allAnswersUsed()) << "answers left unused"; }

    // A copy of the 60-frame numbered video (30 fps) in the video directory.
    QString recordedVideo(const QString& name)
    {
        // QFile::copy does not overwrite an existing file. Each test, and each pass of a looping
        // test, therefore copies to a name not used before in that directory.
        const QString source = TestVideos::Path(TestVideos::Kind::Mjpeg);
        const QString path = m_videos.filePath(name);
        EXPECT_TRUE(QFile::copy(source, path)) << path.toStdString();
        return path;
    }

    // The capture screen hands over a fresh recording, the jump named as
    // its file is.
    void handOverCapture(const QString& path, double rate = 30.0, int64_t length = 60, int64_t hint = 0)
    {
        // The jump's skier and number come from the file name, so the name given to recordedVideo
        // decides what is logged.
        capture.jump = JumpOfRecordedVideo(path, rate, 1);
        capture.lengthFrames = length;
        capture.startFrameHint = hint;
        // The hint becomes the player's first position. A hint of 12 shows frame 12 and marks it,
        // as the takeover test checks.
        screen->openFreshRecording(capture);
    }

    // Course 40 recorded long enough to show the landing settle, with
    // grid 1 set up on its buoys; seconds the recording's length.
    std::optional<CourseTrial> courseOnItsGrid(QSize size, double& seconds)
    {
        // The recording runs from the contact time plus 1.2 s, rounded up to a tenth. For example,
        // a contact at 2.34 s gives 3.54 s, which is 35.4 tenths, rounded up to 36, so 3.6 s.
        // Callers turn this into llround(30 × seconds) frames.
        seconds = std::ceil((GenerateJumpCourse(40).jump.contactSeconds + 1.2) * 10.0) / 10.0;
        auto trial = RecordTrial(40, m_application.path(), size, 30, seconds);
        EXPECT_TRUE(trial.has_value()) << qPrintable(trial.error());
        if (!trial)
            return std::nullopt;
        // Grid 1 is built from the buoys' true pixels, so it matches the camera exactly. Only the
        // recorded picture can then decide the proposal or view check.
        const auto grid = GridFromPixels(trial->truth, TruthBuoyPixels(trial->truth));
        EXPECT_TRUE(grid.has_value());
        if (!grid)
            return std::nullopt;
        calibration.grid(1) = *grid;
        calibration.setReady(1, true);
        calibration.selectGrid(1);
        // Moves the recorded trial out of the result instead of copying it.
        return *std::move(trial);
    }

    // Looks a child widget up by object name and type. A miss or a wrong type records a failure
    // naming the widget but still returns null.
    template <typename Widget = QWidget>
    Widget* control(const char* name)
    {
        auto* widget = screen->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A real left mouse click on the button, so it goes through the same path as the operator's
    // click.
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    // Reads back the bitmap the screen writes when a frame is accepted. -2 stands for no readable
    // bitmap, so a test expecting a frame number fails when nothing was written.
    int numberInAcceptedFrame()
    {
        const QImage frame(m_application.filePath(QStringLiteral("currentcapture.bmp")));
        if (frame.isNull())
            return -2;
        return NumberedVideo::ReadNumber(frame);
    }

    // The measurement log lives in the video directory.
    QString logPath() const { return m_videos.filePath(config.logFileName); }

    QTemporaryDir m_videos;
    QTemporaryDir m_application;

public:
    ConfigState config;
    CalibrationState calibration;
    Recording capture;
    ScriptedDialogs dialogs;
    FixedClock clock{moment};
    bool barefoot = false;
    std::optional<uint64_t> freeBytes = 5'000'000'000u;
    std::unique_ptr<frmSetStart> screen;
};

// Gives the layout test its own suite name while it reuses this fixture.
class FrameSelectionLayout : public FrameSelectionScreen {};

TEST_F(FrameSelectionScreen, ControlsCarryTheirCaptions)
{
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Rampscope 2005 Frame Selection"));
    const std::pair<const char*, const char*> captions[] = {
        {"Command1", "<"},
        {"Command4", ">"},
        {"Command5", "Play before start -->"},
        {"Command7", "Play before end -->"},
        {"cmdPlayAndPause", "Play to end, pause, continue"},
        {"cmdMarkStart", "Use displayed frame to measure jump"},
        {"btnGoToSetup", "Use displayed frame to set up Grid"},
        {"cmdViewLog", "View Log File"},
        {"cmdGoToCapture", "Go To Record Next Jump Pass"},
        {"cmdGoToSetup", "Go Back To Main Screen"},
    };
    // Each button is looked up by name, and its caption is compared with the caption beside it.
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(control<QPushButton>(name)->text(), QString::fromLatin1(caption)) << name;
    EXPECT_EQ(control<QCheckBox>("cbFullScreen")->text(),
              QStringLiteral("Play using Full Screen, ESC returns Click Mouse to repeat Play"));
    // Default seconds before the start, seconds before the end, and the two loop counts, as the
    // form opens.
    EXPECT_EQ(control<QLineEdit>("Text4")->text(), QStringLiteral("2"));
    EXPECT_EQ(control<QLineEdit>("Text7")->text(), QStringLiteral("5"));
    EXPECT_EQ(control<QLineEdit>("txtStartLoop")->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QLineEdit>("txtEndLoop")->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QLabel>("Label5")->text(),
              QStringLiteral("Select Start Position using direction buttons and/or slider"));
    // The 100 ms interval of Timer2 is checked as it stands.
    EXPECT_EQ(control<QTimer>("Timer2")->interval(), 100);
    EXPECT_NE(control<FramePlayer>("MediaPlayer1"), nullptr);
}

TEST_F(FrameSelectionScreen, DiskSpaceIsShownInWholeMegabytesWithTheLowWarning)
{
    // Free space is shown in whole megabytes of 1,000,000 bytes, rounded down. 199,999,999 bytes
    // shows as 199 MB, which is below 200 MB, so the low-space note Label11 appears.
    freeBytes = 199'999'999u;
    screen->openWithoutRecording();
    EXPECT_EQ(control<QLabel>("lblDiskSpace")->text(), QStringLiteral("199 MB"));
    EXPECT_TRUE(control<QLabel>("Label11")->isVisible());
    EXPECT_TRUE(control<QLabel>("Label10")->text().startsWith(QStringLiteral("Disk Space Available ")));

    // Hiding and showing again makes the screen ask for free space anew. Exactly 200,000,000 bytes
    // shows 200 MB, and the note goes, so 200 MB is no longer low.
    screen->hide();
    freeBytes = 200'000'000u;
    screen->show();
    EXPECT_EQ(control<QLabel>("lblDiskSpace")->text(), QStringLiteral("200 MB"));
    EXPECT_FALSE(control<QLabel>("Label11")->isVisible());
}

TEST_F(FrameSelectionScreen, AFreshCaptureIsTakenOverAtTheTappedStart)
{
    const QString video = recordedVideo(QStringLiteral("Annjump2.avi"));
    handOverCapture(video, 30.0, 60, 12);
    EXPECT_TRUE(screen->holdsFreshCapture());
    EXPECT_EQ(control<QLineEdit>("Text6")->text(), video);
    // The details describe the recording, not the file looked at before.
    ASSERT_EQ(control<QListWidget>("lstFileInfo")->count(), 17);
    EXPECT_EQ(control<QListWidget>("lstFileInfo")->item(0)->text(), QStringLiteral("Filename: ") + video);
    EXPECT_EQ(control<QListWidget>("lstFileInfo")->item(4)->text(), QStringLiteral("Length: 60 frames"));
    EXPECT_EQ(screen->player().fileName(), video);
    EXPECT_EQ(screen->player().position(), 12);
    EXPECT_EQ(NumberedVideo::ReadNumber(screen->player().currentPicture()), 12);
    EXPECT_EQ(screen->markedFrame(), 12);
    // The end of the run lies 599 frames after the marked start at 30 fps when not barefoot.
    EXPECT_EQ(screen->endOffsetFrames(), 599);
    // The before-end replay controls stay hidden until a start has been taken with the
    // before-start replay.
    EXPECT_FALSE(control<QPushButton>("Command7")->isVisible());
    EXPECT_FALSE(control<QCheckBox>("cbPlayAfter")->isVisible());
    EXPECT_TRUE(control<QPushButton>("cmdMarkStart")->isVisible());
    // Label9 is the barefoot note, hidden while the barefoot callback returns false.
    EXPECT_FALSE(control<QLabel>("Label9")->isVisible());
}

TEST_F(FrameSelectionScreen, BarefootTimingShowsItsLabelAndEndsFifteenSecondsOn)
{
    barefoot = true;
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 30.0, 60);
    EXPECT_TRUE(control<QLabel>("Label9")->isVisible());
    // Barefoot timing ends 15 s on, and 15 s at 30 fps is 450 frames.
    EXPECT_EQ(screen->endOffsetFrames(), 450);
}

TEST_F(FrameSelectionScreen, StepsShowTheFrameAndStopAtOne)
{
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 30.0, 60, 2);
    // From frame 2, one step back reaches frame 1, and the frame box Text9 follows the player.
    click("Command1");
    EXPECT_EQ(screen->player().position(), 1);
    EXPECT_EQ(control<QLineEdit>("Text9")->text(), QStringLiteral("1"));
    click("Command1"); // not below frame 1
    EXPECT_EQ(screen->player().position(), 1);
    // Three steps forward from frame 1 reach frame 4, and the picture's own number confirms the
    // decoded frame.
    for (int i = 0; i < 3; ++i)
        click("Command4");
    EXPECT_EQ(control<QLineEdit>("Text9")->text(), QStringLiteral("4"));
    EXPECT_EQ(NumberedVideo::ReadNumber(screen->player().currentPicture()), 4);

    // Keypad 4 and 6 on the player step like the buttons.
    QTest::keyClick(&screen->player(), Qt::Key_6, Qt::KeypadModifier);
    EXPECT_EQ(screen->player().position(), 5);
    QTest::keyClick(&screen->player(), Qt::Key_4, Qt::KeypadModifier);
    QTest::keyClick(&screen->player(), Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(screen->player().position(), 3);
    // Text2 keeps the value 100 throughout the keypad steps.
    EXPECT_EQ(control<QLineEdit>("Text2")->text(), QStringLiteral("100"));
}

TEST_F(FrameSelectionScreen, AHeldArrowKeyStepsEveryPoll)
{
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 30.0, 60, 10);
    // The key is pressed and never released until the position has moved at least two frames from
    // 10, so repeated steps come from polling while the key is held, not from one press.
    QTest::keyPress(control<QLineEdit>("Text9"), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(screen->player().position() >= 12, 3000);
    QTest::keyRelease(control<QLineEdit>("Text9"), Qt::Key_Right);
    // The first wait lets any step already under way finish. The second then shows that no step
    // comes after the release.
    QTest::qWait(250);
    const int64_t stopped = screen->player().position();
    QTest::qWait(250);
    EXPECT_EQ(screen->player().position(), stopped);

    // A disabled step button stops its arrow.
    control<QPushButton>("Command1")->setEnabled(false);
    // 350 ms would span several polls, yet the position stays put, because the left arrow only
    // steps while Command1 is enabled.
    QTest::keyPress(control<QLineEdit>("Text9"), Qt::Key_Left);
    QTest::qWait(350);
    QTest::keyRelease(control<QLineEdit>("Text9"), Qt::Key_Left);
    EXPECT_EQ(screen->player().position(), stopped);
}

TEST_F(FrameSelectionScreen, AcceptingRecordsTheCaptureAndHandsTheFrameToMeasuring)
{
    const QString video = recordedVideo(QStringLiteral("Annjump2.avi"));
    handOverCapture(video, 30.0, 60, 20);
    // Two steps from the handed-over frame 20 make 22 the frame accepted.
    click("Command4");
    click("Command4");
    QSignalSpy measure(screen.get(), &frmSetStart::frameToMeasureChosen);
    click("cmdMarkStart");

    // The frame is checked three ways: the bitmap on disk, the frame the screen marks, and the
    // image carried by frameToMeasureChosen.
    EXPECT_EQ(numberInAcceptedFrame(), 22);
    EXPECT_EQ(screen->markedFrame(), 22);
    ASSERT_EQ(measure.count(), 1);
    EXPECT_EQ(NumberedVideo::ReadNumber(measure.at(0).at(0).value<QImage>()), 22) << "the frame as written";
    // Accepting leaves the screen: it hides, closes the player and lets go of the fresh capture.
    // No dialog appears, because the save mode is Save.
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(screen->player().isOpen());
    EXPECT_FALSE(screen->holdsFreshCapture());
    EXPECT_TRUE(dialogs.shown().empty());
    // The log line names skier Ann and jump 2, taken from the file name Annjump2.avi, and ends
    // with CRLF. The companion .info file holds the path, a comma and the frame number.
    const QString line = ContactFrameLine(moment, {QStringLiteral("Ann"), QStringLiteral("2")}, 22, video);
    EXPECT_EQ(FileBytes(logPath()), (line + QStringLiteral("\r\n")).toLatin1());
    EXPECT_EQ(FileBytes(video + QStringLiteral(".info")), (video + QStringLiteral(", 22\r\n")).toLatin1());
    EXPECT_TRUE(QFile::exists(video));
}

// A generated jump on a grid set up on its buoys: the player goes to the
// proposed first contact unless the operator moved it first, and accepting
// the proposed frame hands its landing point on, any other frame none.
TEST_F(FrameSelectionScreen, ProposalGoesToTheContactFrameUnlessTheOperatorMoved)
{
    double seconds = 0.0;
    const auto trial = courseOnItsGrid(QSize(960, 540), seconds);
    ASSERT_TRUE(trial.has_value());
    // Both passes use the same generated recording copied under a different name, so one copy does
    // not meet the other.
    for (const bool stepFirst : {false, true}) {
        SCOPED_TRACE(stepFirst ? "stepped first" : "left alone");
        const QString video = m_videos.filePath(QStringLiteral("Annjump%1.avi").arg(stepFirst ? 2 : 1));
        ASSERT_TRUE(QFile::copy(trial->video, video));
        // The length in frames is the recording's seconds at 30 fps, rounded to the nearest frame.
        handOverCapture(video, 30.0, std::llround(30.0 * seconds), 10);
        QLabel* label = control<QLabel>("lblProposal");
        // While the search runs, the proposal line says so.
        EXPECT_EQ(label->text(), QStringLiteral("Looking for the first contact in this recording..."));
        if (stepFirst)
            control<QPushButton>("Command4")->click(); // no events run before the proposal can come
        // The proposal is computed from the recording while the event loop runs, and this test
        // allows it up to 60 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->proposal().has_value(); }, 60000));
        const JumpProposal proposal = *screen->proposal();
        EXPECT_EQ(proposal.contactFrame, trial->truth.contactFrame);
        // Stepped once from the hint 10, the player stays on 11. Left alone, it moves to the
        // proposed contact frame.
        EXPECT_EQ(screen->player().position(), stepFirst ? 11 : proposal.contactFrame);
        // The instruction names the proposal when the player is on it.
        EXPECT_EQ(control<QLabel>("Label5")->text().startsWith(QStringLiteral("The player is on the proposed first contact frame")), !stepFirst);
        EXPECT_EQ(label->text(),
                  stepFirst ? QStringLiteral("Proposed first contact: frame %1, found in the picture. The player "
                                             "stays where it is; step there to check it.")
                                  .arg(proposal.contactFrame)
                            : QStringLiteral("Proposed first contact: frame %1, found in the picture. Check it, step "
                                             "if needed and accept it as usual.")
                                  .arg(proposal.contactFrame));
        QSignalSpy measure(screen.get(), &frmSetStart::frameToMeasureChosen);
        click("cmdMarkStart");
        ASSERT_EQ(measure.count(), 1);
        // Only the pass that accepts the proposed frame carries its landing point on in the Jump.
        EXPECT_EQ(measure.at(0).at(1).value<Jump>().proposedLanding, stepFirst ? std::nullopt : std::optional(proposal.landing));
    }
}

// The camera turned after grid 1 was set up on a generated course: the
// screen warns before the frame is accepted, enters the warning in the
// measurement log with the recording's name, and the jump accepted carries
// it on to the measurement screen.
TEST_F(FrameSelectionScreen, AMovedViewIsWarnedLoggedAndHandedOn)
{
    // The same length rule as courseOnItsGrid, with course 21 recorded through a camera panned by
    // 0.4 degrees.
    const double seconds = std::ceil((GenerateJumpCourse(21).jump.contactSeconds + 1.2) * 10.0) / 10.0;
    ViewDisturbance turn;
    turn.panDegrees = 0.4;
    const auto trial = RecordMovedTrial(21, m_application.path(), QStringLiteral("turned.avi"), turn, QSize(1280, 720),
                                        30, seconds);
    ASSERT_TRUE(trial.has_value()) << qPrintable(trial.error());
    // The grid is set up on the unmoved buoy pixels, so the recorded picture no longer matches it.
    calibration.grid(1) = GridFromPixels(trial->truth, TruthBuoyPixels(trial->truth)).value();
    calibration.setReady(1, true);
    calibration.selectGrid(1);
    const QString video = m_videos.filePath(QStringLiteral("Annjump3.avi"));
    ASSERT_TRUE(QFile::copy(trial->video, video));
    handOverCapture(video, 30.0, std::llround(30.0 * seconds), 10);
    QLabel* label = control<QLabel>("lblViewCheck");
    // While the check runs, the label names the grid being checked.
    EXPECT_EQ(label->text(), QStringLiteral("Checking the view against grid 1..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->viewCheck().has_value(); }, 60000));
    // The check must end in CameraMoved before the warning text is examined.
    ASSERT_EQ(screen->viewCheck()->state, ViewState::CameraMoved);
    // Panned to the right, the course goes left on the picture.
    const QRegularExpression warning(QStringLiteral(
        "^The camera has moved since grid 1 was set up: the buoys are [0-9]+\\.[0-9] px further left on the picture "
        "\\(about [0-9.]+ m at the landing zone\\)\\. Set grid 1 up again before measuring\\.$"));
    EXPECT_TRUE(warning.match(label->text()).hasMatch()) << label->text().toStdString();
    EXPECT_FALSE(label->isHidden());
    const Jump named = JumpOfRecordedVideo(video, 30.0, 1);
    // The warning is logged during the check, before any frame is accepted, under the Jump named
    // from the file.
    EXPECT_EQ(FileBytes(logPath()), (ViewWarningLogLine(moment, named, label->text()) + QStringLiteral("\r\n")).toLatin1());

    QSignalSpy measure(screen.get(), &frmSetStart::frameToMeasureChosen);
    click("cmdMarkStart");
    ASSERT_EQ(measure.count(), 1);
    // The accepted Jump carries the label's exact text as its view warning.
    EXPECT_EQ(measure.at(0).at(1).value<Jump>().viewWarning, label->text());
}

// Spray hides the touch: the station proposes nothing, says why and leaves
// the player and the instruction where they were; the frame the operator
// accepts carries the reason for the measurement screen, and no landing.
TEST_F(FrameSelectionScreen, UnsureProposalSaysWhyAndMovesNothing)
{
    const QSize size(960, 540);
    double seconds = 0.0;
    const auto trial = courseOnItsGrid(size, seconds);
    ASSERT_TRUE(trial.has_value());
    const QString video = m_videos.filePath(QStringLiteral("Annjump1.avi"));
    // Spray covers the frames from two before the true contact to three after it. An empty result
    // means the altered video was written.
    const auto failed = SprayOverLanding(*trial, size, trial->truth.contactFrame - 2, trial->truth.contactFrame + 3, video);
    ASSERT_FALSE(failed.has_value()) << qPrintable(*failed);
    handOverCapture(video, 30.0, std::llround(30.0 * seconds), 10);
    // The instruction is kept from before the proposal arrives, to show that an unsure proposal
    // leaves it unchanged.
    const QString instruction = control<QLabel>("Label5")->text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->proposal().has_value(); }, 60000));
    const ProposalSureness sure = screen->proposal()->sureness;
    // The contact is not offered, and its unsure reason fills the proposal line.
    ASSERT_FALSE(sure.contact.offered());
    EXPECT_EQ(control<QLabel>("lblProposal")->text(), QStringLiteral("No proposal: %1.").arg(sure.contact.unsure));
    EXPECT_TRUE(sure.contact.unsure.startsWith(QStringLiteral("the ")));
    // The player stays on the hint frame 10.
    EXPECT_EQ(screen->player().position(), 10);
    EXPECT_EQ(control<QLabel>("Label5")->text(), instruction);
    // Accepting the frame the finder found changes nothing either.
    screen->player().setPosition(screen->proposal()->contactFrame);
    QSignalSpy measure(screen.get(), &frmSetStart::frameToMeasureChosen);
    click("cmdMarkStart");
    ASSERT_EQ(measure.count(), 1);
    const Jump jump = measure.at(0).at(1).value<Jump>();
    EXPECT_EQ(jump.proposedLanding, std::nullopt);
    // The landing's unsure reason is passed on in the Jump for the measurement screen.
    EXPECT_EQ(jump.landingUnsure, sure.landing.unsure);
    EXPECT_FALSE(jump.landingUnsure.isEmpty());
}

// Opened again without a recording, the screen shows no file's details.
TEST_F(FrameSelectionScreen, TheDetailsListDescribesOnlyTheFileInThePlayer)
{
    // Command6 opens the file picked by the scripted open dialog. Accepting its frame then leaves
    // the screen.
    dialogs.chooseFile(recordedVideo(QStringLiteral("Bobjump1.avi")));
    click("Command6");
    ASSERT_GT(control<QListWidget>("lstFileInfo")->count(), 0);
    click("cmdMarkStart");
    screen->openWithoutRecording();
    // Opening without a recording clears the details of the file looked at before.
    EXPECT_EQ(control<QListWidget>("lstFileInfo")->count(), 0);
}

TEST_F(FrameSelectionScreen, AFreshCaptureAcceptedAfterGoingAwayAndBackIsStillLogged)
{
    const QString video = recordedVideo(QStringLiteral("Annjump5.avi"));
    handOverCapture(video, 30.0, 60, 12);
    // Going away and coming back without a recording clears the file box Text6. The fresh capture
    // is still held, so accepting writes frame 12 to the companion and a line to the log.
    screen->hide();
    screen->openWithoutRecording();
    EXPECT_TRUE(control<QLineEdit>("Text6")->text().isEmpty());
    click("cmdMarkStart");
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(FileBytes(video + QStringLiteral(".info")), (video + QStringLiteral(", 12\r\n")).toLatin1());
    EXPECT_TRUE(FileBytes(logPath()).contains("Contact Frame:  12"));
}

// One save setting, the answer to the save question if it is asked, and what happens to the
// recording.
struct SaveModeCase {
    const char* mode;
    std::optional<Answer> answer; // the question's answer, when asked
    // Whether the companion file and the log line are written, and whether the video survives once
    // its wait ends.
    bool kept;
    bool nextCapture; // what ends the wait of a recording not kept: the next capture, or its jump recorded
};

class FrameSelectionSaveModes : public FrameSelectionScreen,
                                public ::testing::WithParamInterface<SaveModeCase> {};

// Each case accepts frame 5 of a fresh recording. It then ends the recording's wait either by the
// next capture starting or by its own jump being recorded.
TEST_P(FrameSelectionSaveModes, TheVideoIsKeptAndLoggedOrRemoved)
{
    const SaveModeCase& c = GetParam();
    config.videoSaveMode = QString::fromLatin1(c.mode);
    const QString video = recordedVideo(QStringLiteral("Annjump3.avi"));
    handOverCapture(video, 30.0, 60, 5);
    if (c.answer)
        dialogs.answer(*c.answer);
    click("cmdMarkStart");

    if (c.answer) {
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Do you want to save this video capture?"));
        EXPECT_EQ(dialogs.shown()[0].title, OperatorDialogs::applicationTitle());
        EXPECT_EQ(dialogs.shown()[0].buttons, OperatorDialogs::Buttons::YesNo);
    } else {
        EXPECT_TRUE(dialogs.shown().empty());
    }
    // Right after accepting, the video exists in every case.
    EXPECT_TRUE(QFile::exists(video)) << "kept while its frame can still be chosen again";
    EXPECT_EQ(QFile::exists(video + QStringLiteral(".info")), c.kept);
    EXPECT_EQ(QFile::exists(logPath()), c.kept);
    EXPECT_EQ(numberInAcceptedFrame(), 5) << "the frame is measured either way";

    // A jump recorded for a different file leaves this recording waiting.
    screen->jumpRecorded(recordedVideo(QStringLiteral("Bobjump1.avi"))); // another jump's
    EXPECT_TRUE(QFile::exists(video));
    if (c.nextCapture)
        screen->captureStarting();
    else
        screen->jumpRecorded(video);
    // Only a recording that was not kept is removed when its wait ends.
    EXPECT_EQ(QFile::exists(video), c.kept);
}

// Ask is tested with both answers, Save and NoSave are never asked, and NoSave is run twice to
// cover both endings of the wait.
INSTANTIATE_TEST_SUITE_P(Modes, FrameSelectionSaveModes,
                         ::testing::Values(SaveModeCase{"Ask", Answer::Yes, true, true},
                                           SaveModeCase{"Ask", Answer::No, false, false},
                                           SaveModeCase{"", Answer::No, false, true},
                                           SaveModeCase{"Save", {}, true, false},
                                           SaveModeCase{"NoSave", {}, false, false},
                                           SaveModeCase{"NoSave", {}, false, true}));

TEST_F(FrameSelectionScreen, AVideoNotNamedAsRecordedIsNeitherLoggedNorGivenACompanion)
{
    // A name without skier and jump parts gets a warning. Nothing is logged and no companion is
    // written, yet the frame is still written and handed to measuring.
    const QString video = recordedVideo(QStringLiteral("practice.avi"));
    handOverCapture(video, 30.0, 60, 3);
    QSignalSpy measure(screen.get(), &frmSetStart::frameToMeasureChosen);
    dialogs.answer(Answer::Ok);
    click("cmdMarkStart");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Warning, this is not a  standard ZPT file so it will not be "
                                                      "saved in the Log for future reference"));
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Warning);
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_FALSE(QFile::exists(video + QStringLiteral(".info")));
    EXPECT_EQ(numberInAcceptedFrame(), 3);
    EXPECT_EQ(measure.count(), 1) << "measuring goes on";
}

TEST_F(FrameSelectionScreen, ALogThatCannotBeWrittenStillLeavesTheContactFrameBesideTheVideo)
{
    // A folder where the day's log should be: no line can go in.
    ASSERT_TRUE(QDir().mkpath(logPath()));
    const QString video = recordedVideo(QStringLiteral("Annjump4.avi"));
    handOverCapture(video, 30.0, 60, 9);
    dialogs.answer(Answer::Ok);
    // The log failure is reported, but the companion still gets frame 9, and the bitmap is
    // written.
    click("cmdMarkStart");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("The contact frame was not entered in the measurement log "));
    EXPECT_EQ(FileBytes(video + QStringLiteral(".info")), (video + QStringLiteral(", 9\r\n")).toLatin1());
    EXPECT_EQ(numberInAcceptedFrame(), 9);
}

TEST_F(FrameSelectionScreen, GridsNotReadyOrSetUpRequestedGoToGridSetUp)
{
    handOverCapture(recordedVideo(QStringLiteral("Annjump4.avi")), 30.0, 60, 7);
    QSignalSpy setup(screen.get(), &frmSetStart::frameForGridSetupChosen);
    QSignalSpy measure(screen.get(), &frmSetStart::frameToMeasureChosen);
    const QString notConfigured = QStringLiteral("One or more grids are not configured.  You may not use the "
                                                 "Measure Screen until all listed grids are configured");
    // Set-up asked for: the grid set-up screen with its usual warning,
    // every grid ready or not.
    click("btnGoToSetup");
    EXPECT_EQ(setup.count(), 1);
    EXPECT_EQ(measure.count(), 0);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, notConfigured);
    EXPECT_EQ(numberInAcceptedFrame(), 7);

    // Once the grids are not all ready, accepting warns and goes to grid set-up instead of
    // measuring, so the set-up signal reaches 2.
    calibration.allGridsReady = false;
    handOverCapture(recordedVideo(QStringLiteral("Annjump5.avi")), 30.0, 60, 9);
    // dialogs.clear() empties the record of shown dialogs, so the next checks see only this
    // accept.
    dialogs.clear();
    dialogs.answer(Answer::Ok);
    click("cmdMarkStart");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, notConfigured);
    EXPECT_EQ(dialogs.shown()[0].icon, Icon::Warning);
    EXPECT_EQ(setup.count(), 2);
    EXPECT_EQ(measure.count(), 0);
}

TEST_F(FrameSelectionScreen, AFrameThatCannotBeWrittenKeepsTheOperatorHere)
{
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 30.0, 60, 4);
    // The application directory is gone: currentcapture.bmp cannot be written.
    QDir(m_application.path()).removeRecursively();
    QSignalSpy measure(screen.get(), &frmSetStart::frameToMeasureChosen);
    dialogs.answer(Answer::Ok);
    // The failed write stops everything after it. The screen stays open with the player and the
    // fresh capture, no signal is sent and no log is written.
    click("cmdMarkStart");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("The picture could not be written to the file:")));
    EXPECT_EQ(measure.count(), 0);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->player().isOpen());
    EXPECT_TRUE(screen->holdsFreshCapture());
    EXPECT_FALSE(QFile::exists(logPath())) << "nothing is logged for a frame that was not taken";
}

TEST_F(FrameSelectionScreen, ADamagedFrameIsRefusedAndThePictureBeforeItStays)
{
    const QString video = recordedVideo(QStringLiteral("Annjump2.avi"));
    // Frame 10 of the copy is damaged, so stepping forward from 9 must fail.
    ASSERT_TRUE(TestVideos::DamageFrame(video, 10));
    handOverCapture(video, 30.0, 60, 9);
    ASSERT_EQ(screen->player().position(), 9);
    dialogs.answer(Answer::Ok);
    // The refused step reports the damaged frame and leaves frame 9 in the player and on screen.
    click("Command4");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Frame 10 of this recording is damaged"));
    EXPECT_EQ(screen->player().position(), 9);
    EXPECT_EQ(NumberedVideo::ReadNumber(screen->player().currentPicture()), 9);
    // Jumping straight past the damaged frame to 11 still decodes.
    screen->player().setPosition(11); // the slider past it
    EXPECT_EQ(NumberedVideo::ReadNumber(screen->player().currentPicture()), 11);
}

TEST_F(FrameSelectionScreen, OpeningAFileListsItsInformationAndWarnsWhenMeasured)
{
    screen->openWithoutRecording();
    const QString video = recordedVideo(QStringLiteral("Bobjump1.avi"));
    // A companion saying frame 137 makes the file count as already measured.
    ASSERT_TRUE(WriteInfoCompanion(video, 137));
    // The scripted open dialog picks the file, and the warning that follows is answered with Ok.
    dialogs.chooseFile(video).answer(Answer::Ok);
    click("Command6");

    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::OpenFile);
    // The open dialog starts in the video directory.
    EXPECT_EQ(dialogs.shown()[0].initial, config.videoDirectory);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("File already measured - start frame is 137"));
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Start Already Measured Warning"));
    EXPECT_EQ(control<QLineEdit>("Text6")->text(), video);
    // Rate and length are read from the file: 30 fps and 60 frames.
    EXPECT_EQ(screen->frameRate(), 30.0);
    EXPECT_EQ(screen->lengthFrames(), 60);
    QStringList listed;
    for (int i = 0; i < control<QListWidget>("lstFileInfo")->count(); ++i)
        listed << control<QListWidget>("lstFileInfo")->item(i)->text();
    ASSERT_EQ(listed.size(), 17);
    EXPECT_EQ(listed[0], QStringLiteral("Filename: ") + video);
    EXPECT_EQ(listed[4], QStringLiteral("Length: 60 frames"));
    EXPECT_EQ(listed[5], QStringLiteral("Rate: 30fps"));
    EXPECT_EQ(screen->player().fileName(), video);
    EXPECT_FALSE(screen->holdsFreshCapture());

    // Accepting a frame of an opened file records nothing.
    click("cmdMarkStart");
    // For a file opened this way, accepting writes no log line and leaves the companion's 137 as
    // it was.
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_EQ(FileBytes(video + QStringLiteral(".info")), (video + QStringLiteral(", 137\r\n")).toLatin1());
}

TEST_F(FrameSelectionScreen, AFileOpenedAfterAFreshCaptureIsNeverDeleted)
{
    // NoSave would remove an unkept fresh recording, yet accepting a frame of another file deletes
    // neither file.
    config.videoSaveMode = QStringLiteral("NoSave");
    const QString fresh = recordedVideo(QStringLiteral("Annjump3.avi"));
    handOverCapture(fresh, 30.0, 60, 5);
    const QString older = recordedVideo(QStringLiteral("Bobjump1.avi"));
    dialogs.chooseFile(older);
    click("Command6");
    click("cmdMarkStart");
    EXPECT_TRUE(QFile::exists(older));
    EXPECT_TRUE(QFile::exists(fresh)) << "the recording is left as it was";
    EXPECT_FALSE(QFile::exists(logPath()));
    // The accepted bitmap shows frame 0, the opened file's first frame, since it has no companion
    // to move the player to.
    EXPECT_EQ(numberInAcceptedFrame(), 0);
}

// Looking at another file before the fresh recording's contact frame is
// chosen leaves the recording waiting: opened again, its frame is logged and
// kept beside it as if nothing had come between.
TEST_F(FrameSelectionScreen, AFreshRecordingWaitsWhileAnotherFileIsLookedAt)
{
    // Each pass uses its own jump number, 7 or 8, so the fresh file and the other file are new
    // each time.
    for (const bool fromTheLog : {false, true}) {
        const QString jump = fromTheLog ? QStringLiteral("7") : QStringLiteral("8");
        const QString fresh = recordedVideo(QStringLiteral("Annjump") + jump + QStringLiteral(".avi"));
        const QString other = recordedVideo(QStringLiteral("Bobjump") + jump + QStringLiteral(".avi"));
        handOverCapture(fresh, 30.0, 60, 12);
        dialogs.clear();
        // The other file comes either from the log view or from the open button, and both must
        // give the same message about the waiting recording.
        if (fromTheLog) {
            screen->openLoggedVideo(other);
        } else {
            dialogs.chooseFile(other);
            click("Command6");
        }
        EXPECT_EQ(dialogs.texts().last(), FreshRecordingWaitsMessage(fresh)) << fromTheLog;
        click("cmdMarkStart");
        // FileBytesOrEmpty tolerates a log that does not exist yet. The fresh file's name must not
        // appear in it after the other file is accepted.
        EXPECT_FALSE(FileBytesOrEmpty(logPath()).contains(fresh.toLatin1())) << "the other file is not the jump";

        // Reopening the fresh recording and accepting frame 14 logs it as jump Ann 7 or Ann 8.
        // endsWith allows an earlier pass's line to come before it.
        screen->openWithoutRecording();
        dialogs.chooseFile(fresh);
        click("Command6");
        screen->player().setPosition(14);
        click("cmdMarkStart");
        const QString line = ContactFrameLine(moment, {QStringLiteral("Ann"), jump}, 14, fresh) + QStringLiteral("\r\n");
        EXPECT_TRUE(FileBytesOrEmpty(logPath()).endsWith(line.toLatin1())) << fromTheLog;
        EXPECT_EQ(FileBytesOrEmpty(fresh + QStringLiteral(".info")), (fresh + QStringLiteral(", 14\r\n")).toLatin1());
    }
}

TEST_F(FrameSelectionScreen, ANonAviFileIsRefusedAndTheFileOnScreenStays)
{
    const QString video = recordedVideo(QStringLiteral("Annjump2.avi"));
    handOverCapture(video, 30.0, 60, 8);
    // A file named .avi that holds text, not a video.
    const QString text = m_videos.filePath(QStringLiteral("notes.avi"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are not the frames you are looking for");
    f.close();
    // The script picks the text file, acknowledges the refusal, then gives the answer for the next
    // open dialog.
    dialogs.chooseFile(text).answer(Answer::Ok).chooseFile(QString());
    click("Command6");
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("Not a valid avi file"));
    EXPECT_EQ(dialogs.shown()[1].icon, Icon::Warning);
    // After the refusal, the recording already on screen stays at frame 8.
    EXPECT_EQ(control<QLineEdit>("Text6")->text(), video);
    EXPECT_EQ(screen->player().position(), 8);

    click("Command6"); // cancelled: nothing changes
    EXPECT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(screen->player().fileName(), video);
}

TEST_F(FrameSelectionScreen, PlayBeforeStartReplaysTheSecondsBeforeThePosition)
{
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 30.0, 60, 40);
    // Seconds before the start are held between 1 and 5, so 0 becomes 1.
    control<QLineEdit>("Text4")->setText(QStringLiteral("0"));
    click("Command5");
    EXPECT_EQ(control<QLineEdit>("Text4")->text(), QStringLiteral("1")) << "held within 1 to 5";
    // The replay timer runs 1 s × 1000 + 300 = 1300 ms. At 30 fps the selection runs from 40 − 30
    // = 10 to the position 40.
    EXPECT_EQ(control<QLineEdit>("Text5")->text(), QStringLiteral("1300"));
    EXPECT_EQ(control<QTimer>("Timer1")->interval(), 1300);
    EXPECT_TRUE(control<QTimer>("Timer1")->isActive());
    EXPECT_EQ(screen->player().selectionStart(), 10);
    EXPECT_EQ(screen->player().selectionEnd(), 40);
    EXPECT_TRUE(screen->replayLoop().startLoopActive);
    EXPECT_TRUE(screen->startTaken());
    EXPECT_TRUE(control<QPushButton>("Command7")->isVisible()) << "the way to the end of the run opens";

    // A second press while the loop runs is ignored.
    screen->player().setPosition(50);
    click("Command5");
    EXPECT_EQ(screen->player().selectionEnd(), 40);

    // One tick of the replay timer ends the before-start loop and stops Timer1.
    screen->runReplayTick();
    EXPECT_FALSE(screen->replayLoop().startLoopActive);
    EXPECT_FALSE(control<QTimer>("Timer1")->isActive());
}

TEST_F(FrameSelectionScreen, FullScreenReplaysReturnToTheScreenWhenTheLoopEnds)
{
    // Played at 2 fps.
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 2.0, 60, 10);
    // The player's size in the screen: the room the window gives it, never
    // below the form's 385 x 361.
    const QSize inScreen = screen->player().size();
    EXPECT_GE(inScreen.width(), 385);
    EXPECT_GE(inScreen.height(), 361);
    control<QCheckBox>("cbFullScreen")->setChecked(true);
    // With full screen checked, the player becomes a window of its own for the replay.
    click("Command5");
    EXPECT_EQ(screen->player().displaySize(), PlayerDisplaySize::fullScreen);
    EXPECT_TRUE(screen->player().isWindow());
    // The loop's end tick puts the player back in the form at its earlier size.
    screen->runReplayTick();
    EXPECT_EQ(screen->player().displaySize(), PlayerDisplaySize::normal);
    EXPECT_FALSE(screen->player().isWindow());
    EXPECT_EQ(screen->player().size(), inScreen);

    // The before-end replay also goes full screen. Its end tick leaves the player in the
    // afterEndLoop display size, back in the form.
    click("Command7");
    EXPECT_EQ(screen->player().displaySize(), PlayerDisplaySize::fullScreen);
    screen->runReplayTick();
    EXPECT_EQ(screen->player().displaySize(), PlayerDisplaySize::afterEndLoop);
    EXPECT_FALSE(screen->player().isWindow());
    EXPECT_EQ(screen->player().size(), inScreen);
}

// A logged video is viewed to pick its contact frame again: the replay
// before a start does not open the way to the end of a run, and the
// instruction to pick the first contact is for it alone.
TEST_F(FrameSelectionScreen, TheEndOfTheRunIsForRecordingsNotForViewing)
{
    // A video opened from the log is viewed, not recorded. The before-end replay button stays
    // hidden and disabled after the before-start replay.
    screen->openLoggedVideo(recordedVideo(QStringLiteral("Annjump6.avi")));
    click("Command5");
    EXPECT_FALSE(control<QPushButton>("Command7")->isVisible());
    EXPECT_FALSE(control<QPushButton>("Command7")->isEnabled());
    EXPECT_EQ(control<QLabel>("Label5")->text(), QString::fromLatin1(selectContactInstruction));

    // Recorded at 2 frames per second, the run ends 40 frames after its start.
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 2.0, 60, 10);
    click("Command5");
    screen->runReplayTick();
    click("Command7");
    EXPECT_TRUE(screen->replayLoop().endLoopActive);
    EXPECT_EQ(control<QLabel>("Label5")->text(), QString::fromLatin1(selectStartInstruction));
}

TEST_F(FrameSelectionScreen, PlayBeforeEndRefusesARunBeyondTheFile)
{
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 30.0, 60, 10);
    click("Command5");
    screen->runReplayTick();
    dialogs.answer(Answer::Ok);
    // At 30 fps the run would end at frame 609, the start 10 plus the 599-frame offset, beyond the
    // file's 60 frames. The warning names both numbers.
    click("Command7");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, FileTooShortMessage(60, 609, false));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Captured File too short Warning"));
    // The start stays marked and no end loop starts, so the operator can still choose another
    // frame.
    EXPECT_TRUE(screen->startMarked());
    EXPECT_FALSE(screen->replayLoop().endLoopActive);
    EXPECT_TRUE(control<QPushButton>("cmdMarkStart")->isVisible()) << "another frame can still be chosen";
}

TEST_F(FrameSelectionScreen, PlayToEndPausesContinuesAndComesBackToTheEnd)
{
    // Recorded at 2 frames per second, the run ends 40 frames after its start.
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 2.0, 60, 10);
    click("Command5");
    screen->runReplayTick();
    // The run ends at frame 50. Five seconds before it at 2 fps is 10 frames, so the selection
    // runs from 40 to 50, and the timer gives 5 s × 1000 + 300 = 5300 ms.
    click("cmdPlayAndPause");
    EXPECT_TRUE(screen->replayLoop().endLoopActive);
    EXPECT_EQ(screen->player().selectionStart(), 40); // 50 - 5 s x 2
    EXPECT_EQ(screen->player().selectionEnd(), 50);
    EXPECT_EQ(control<QTimer>("Timer1")->interval(), 5300);
    // Accepting a frame is hidden while the end replay runs.
    EXPECT_FALSE(control<QPushButton>("cmdMarkStart")->isVisible()) << "no accepting during the replay";

    // The next tick unchecks the play-after box and plays on from 50 to 54, 4 frames at 2 fps,
    // with an interval of 2100 ms.
    screen->runReplayTick();
    EXPECT_FALSE(control<QCheckBox>("cbPlayAfter")->isChecked());
    EXPECT_EQ(screen->player().selectionStart(), 50);
    EXPECT_EQ(screen->player().selectionEnd(), 54);
    EXPECT_EQ(control<QTimer>("Timer1")->interval(), 2100);

    // The last tick ends the loop, restores the 40 to 50 selection and brings the accept button
    // back.
    screen->runReplayTick();
    EXPECT_FALSE(screen->replayLoop().endLoopActive);
    EXPECT_EQ(screen->player().selectionStart(), 40);
    EXPECT_EQ(screen->player().selectionEnd(), 50);
    EXPECT_TRUE(control<QPushButton>("cmdMarkStart")->isVisible());
}

TEST_F(FrameSelectionScreen, AReplayPlaysToTheEndFrame)
{
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 30.0, 60, 15);
    control<QLineEdit>("Text4")->setText(QStringLiteral("0.2")); // held at 1 s: frames 0..15
    click("Command5");
    // The replay has really played, so the player, the frame box and the decoded picture must all
    // end on the position it started from.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->player().isPlaying(), 5000);
    EXPECT_EQ(screen->player().position(), 15);
    EXPECT_EQ(control<QLineEdit>("Text9")->text(), QStringLiteral("15"));
    EXPECT_EQ(NumberedVideo::ReadNumber(screen->player().currentPicture()), 15);
}

// The frame a message or the operator names is the frame shown: the one
// already measured when a measured file is opened or viewed, the one typed
// beside the step buttons.
TEST_F(FrameSelectionScreen, TheFrameNamedIsTheFrameShown)
{
    enum class Way { Opened, Viewed, Typed };
    for (const Way way : {Way::Opened, Way::Viewed, Way::Typed}) {
        // Each way gets its own file, numbered 10, 11 or 12, and a companion naming frame 37.
        const QString video = recordedVideo(QStringLiteral("Annjump%1.avi").arg(int(way) + 10));
        ASSERT_TRUE(WriteInfoCompanion(video, 37));
        dialogs.clear();
        if (way == Way::Viewed) {
            screen->openLoggedVideo(video);
        } else {
            screen->openWithoutRecording();
            dialogs.chooseFile(video);
            click("Command6");
        }
        if (way == Way::Typed) {
            // Selecting the box's text and typing 25 then Enter replaces the frame number and
            // moves the player there.
            control<QLineEdit>("Text9")->selectAll();
            QTest::keyClicks(control<QLineEdit>("Text9"), QStringLiteral("25\r"));
        }
        const int expected = way == Way::Typed ? 25 : 37;
        EXPECT_EQ(screen->player().position(), expected) << int(way);
        EXPECT_EQ(NumberedVideo::ReadNumber(screen->player().currentPicture()), expected) << int(way);
        EXPECT_EQ(control<QLineEdit>("Text9")->text(), QString::number(expected));
    }
}

TEST_F(FrameSelectionScreen, ViewingALoggedFileWarnsOnceThatItWasMeasured)
{
    const QString fileToView = recordedVideo(QStringLiteral("Annjump6.avi"));
    // A companion with 57 makes the logged file count as measured.
    ASSERT_TRUE(WriteInfoCompanion(fileToView, 57));
    dialogs.answer(Answer::Ok);
    screen->openLoggedVideo(fileToView);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // When viewing, the message speaks of the contact frame, and the instruction asks for the
    // first contact.
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("File already measured - contact frame is 57"));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Start Already Measured Warning"));
    EXPECT_EQ(control<QLabel>("Label5")->text(),
              QStringLiteral("Select First Contact by using direction buttons and/or slider"));
    EXPECT_FALSE(control<QPushButton>("Command7")->isEnabled());
    EXPECT_EQ(screen->frameRate(), 30.0);
    EXPECT_EQ(screen->lengthFrames(), 60);
    EXPECT_EQ(screen->player().fileName(), fileToView);

    // Shown again without leaving: the file is not taken over twice.
    screen->hide();
    screen->show();
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// Asked whether to keep the recording, the operator still sees the frame
// just chosen and its number. A recording not kept is noted in the data
// folder's list as it is refused, so a crash cannot leave it, and goes when
// the program ends with its jump still unrecorded; one kept is never listed.
TEST_F(FrameSelectionScreen, ARefusedRecordingIsNotedAndGoesWhenTheProgramEnds)
{
    // The list of refused recordings in the application directory.
    const QString list = m_application.filePath(QStringLiteral("RefusedRecordings.txt"));
    QString seen; // the frame in the player and the frame box as the question comes up
    // Each answer gets a freshly built screen and its own file name, Annjump plus the answer's
    // value.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SetUp(); // a fresh screen for each ending
        config.videoSaveMode = QStringLiteral("Ask");
        const QString video = recordedVideo(QStringLiteral("Annjump%1.avi").arg(int(answer)));
        handOverCapture(video, 30.0, 60, 20);
        // One step from the hint 20 makes frame 21 the one being accepted.
        click("Command4");
        // The hook runs as the save question appears and records the decoded picture and the frame
        // box. "21 21" means both still show the chosen frame.
        dialogs.whenMessageShown = [&] { seen = QString::number(NumberedVideo::ReadNumber(screen->player().currentPicture())) + " " + control<QLineEdit>("Text9")->text(); };
        dialogs.answer(answer);
        click("cmdMarkStart");
        EXPECT_EQ(seen, QStringLiteral("21 21"));
        // Only a refused recording is listed, at the moment it is refused.
        EXPECT_EQ(QFile::exists(list), answer == Answer::No);
        // Destroying the screen removes a refused recording and the list, and leaves a kept one.
        screen.reset(); // the program ends
        EXPECT_EQ(QFile::exists(video), answer == Answer::Yes);
        EXPECT_FALSE(QFile::exists(list));
    }
    dialogs.whenMessageShown = nullptr; // before `seen` goes
}

TEST_F(FrameSelectionScreen, TheSkierNameFixRenamesTheFreshRecording)
{
    const QString recorded = recordedVideo(QStringLiteral("XAnnjump1.avi"));
    // A changed name makes the screen ask for the skier's name, and the script types Ann.
    capture.nameWasChanged = true;
    dialogs.type(QStringLiteral("Ann"));
    QSignalSpy fixed(screen.get(), &frmSetStart::skierNameFixed);
    handOverCapture(recorded, 30.0, 60, 6);

    // XAnnjump1.avi is renamed to Annjump1.avi. The player reopens the renamed file at frame 6,
    // and skierNameFixed carries the name.
    const QString renamed = m_videos.filePath(QStringLiteral("Annjump1.avi"));
    EXPECT_EQ(control<QLineEdit>("Text6")->text(), renamed);
    ASSERT_EQ(fixed.count(), 1);
    EXPECT_EQ(fixed.at(0).at(0).toString(), QStringLiteral("Ann"));
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_FALSE(QFile::exists(recorded));
    EXPECT_EQ(screen->player().fileName(), renamed);
    EXPECT_EQ(screen->player().position(), 6);
}

// The name typed in the fix names the recording's file: one that would move
// it out of the video directory is asked again.
TEST_F(FrameSelectionScreen, TheSkierNameFixKeepsTheRecordingInTheVideoDirectory)
{
    capture.nameWasChanged = true;
    // The first typed name contains a parent-directory part and is refused, so the script needs a
    // second name.
    dialogs.type(QStringLiteral("../x")).type(QStringLiteral("Ann"));
    handOverCapture(recordedVideo(QStringLiteral("XAnnjump1.avi")), 30.0, 60, 6);
    // value(1) gives the second dialog's text, or an empty string if there was none.
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Sorry, you cannot use \"..\" in this box: its text becomes part of a file name, where \"/\", \"\\\", \"..\" and control characters are not allowed. Please try again "));
    EXPECT_TRUE(QFile::exists(m_videos.filePath(QStringLiteral("Annjump1.avi"))));
}

// The picture never shrinks and no button moves under the pointer whatever
// comes and goes: the proposal line, the before-end replay controls, the
// accept button, the barefoot and disk space notes and the key test.
TEST_F(FrameSelectionLayout, ThePictureAndEveryButtonKeepTheirPlace)
{
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Both status lines get long texts, so each takes its fullest height while places are
    // compared.
    control<QLabel>("lblProposal")->setText(QStringLiteral("Proposed first contact: frame 137, found in the picture. The player stays where it is; step there to check it."));
    control<QLabel>("lblViewCheck")->setText(QStringLiteral("The camera has moved since grid 1 was set up: the buoys are 3.2 px lower on the picture (about 0.3 m at the landing zone). Set grid 1 up again before measuring."));
    // Each inner list holds widgets that come and go together. The last one is the whole
    // before-end replay row.
    const QList<QList<QWidget*>> optional = {{control("lblProposal")}, {control("lblViewCheck")}, {control("cmdMarkStart")}, {control("Label9")}, {control("Label11")}, {control("Label8")},
        {control("Command7"), control("Text7"), control("Label2"), control("txtEndLoop"), control("Label6"), control("cbPlayAfter"), control("cmdPlayAndPause")}};
    const QList<QWidget*> kept = ShownButtonsBut<QAbstractButton>(*screen, optional) << control("MediaPlayer1");
    ASSERT_GT(kept.size(), 8);
    // Places are compared at 1920 by 1080 and at 1366 by 768.
    ExpectPlacesKept(*screen, optional, kept, {QSize(1920, 1080), QSize(1366, 768)});
}

TEST_F(FrameSelectionScreen, LeavingHandsBackAndStopsAnyReplay)
{
    handOverCapture(recordedVideo(QStringLiteral("Annjump2.avi")), 30.0, 60, 40);
    // A before-start replay is left running when the operator leaves.
    click("Command5");
    QSignalSpy main(screen.get(), &frmSetStart::mainScreenRequested);
    // Leaving asks for the main screen, hides the form, stops Timer1 and ends the replay loop.
    click("cmdGoToSetup");
    EXPECT_EQ(main.count(), 1);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(control<QTimer>("Timer1")->isActive());
    EXPECT_FALSE(screen->replayLoop().startLoopActive) << "the play buttons work when the screen is back";

    // Opened again without a recording, the file box is empty.
    screen->openWithoutRecording();
    EXPECT_EQ(control<QLineEdit>("Text6")->text(), QString());
}

TEST_F(FrameSelectionScreen, LeavingDuringTheEndReplayGivesTheAcceptButtonBack)
{
    // Recorded at 2 frames per second, the run ends 40 frames after its start.
    handOverCapture(recordedVideo(QStringLiteral("Annjump3.avi")), 2.0, 60, 10);
    click("Command5");
    screen->runReplayTick();
    click("Command7");
    ASSERT_TRUE(control<QPushButton>("cmdMarkStart")->isHidden());
    // Leaving during that replay and coming back brings the accept button back.
    click("cmdGoToSetup");
    screen->openWithoutRecording();
    EXPECT_TRUE(control<QPushButton>("cmdMarkStart")->isVisible());
}

TEST_F(FrameSelectionScreen, AcceptingWithoutAVideoSaysSo)
{
    // With no video on screen, accepting only shows the message. No frame is handed on and the
    // screen stays open.
    screen->openWithoutRecording();
    dialogs.answer(Answer::Ok);
    QSignalSpy measure(screen.get(), &frmSetStart::frameToMeasureChosen);
    click("cmdMarkStart");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("There is no video on screen. Open a recorded jump before choosing a frame."));
    EXPECT_EQ(measure.count(), 0);
    EXPECT_TRUE(screen->isVisible());
}

} // namespace
