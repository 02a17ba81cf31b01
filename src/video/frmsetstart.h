#pragma once

#include "video/capturehandover.h"
#include "video/refusedrecordings.h"
#include "video/replayloop.h"
#include "vision/jumpfinder.h"
#include "vision/viewcheck.h"
#include "widgets/heldkeys.h"

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class BackgroundJumpFinder;
class BackgroundViewCheck;
class Clock;
class FrameIndex;
class FramePlayer;
struct AviFileInfo;
class OperatorDialogs;
struct CalibrationState;
struct ConfigState;
struct FrmSetStartUi;

// The frame selection screen ("Rampscope 2005 Frame Selection"): plays a
// recorded jump so the operator can mark the start of the run, replay the
// seconds before it and before the end of the run, step to the frame in
// which the skis first touch the water and accept it. The accepted frame is
// written as currentcapture.bmp for the measurement or grid set-up screen; a
// fresh recording is kept or removed by the video-save mode and, when kept,
// entered in the measurement log with its .info companion.
//
// The screen is opened for one of three reasons, each its own call; what the
// operator chooses goes out as signals.
//
// Each file put into the player is looked at in the background on the
// selected grid (when it is set up): the first contact the station finds is
// proposed, and the player goes there unless the operator has moved it
// already. Accepting the proposed frame hands its landing point on as a
// proposal too.
class frmSetStart final : public QMainWindow {
    Q_OBJECT

public:
    struct Environment {
        ConfigState& config;
        CalibrationState& calibration; // allGridsReady
        OperatorDialogs& dialogs;
        const Clock& clock;
        QString applicationDirectory;  // where currentcapture.bmp is written
        std::function<bool()> barefootTiming; // the main screen's cb15
        // Free bytes of the volume holding a path; nothing when unknown.
        std::function<std::optional<uint64_t>(const QString& path)> freeBytes;
    };

    explicit frmSetStart(Environment environment, QWidget* parent = nullptr);
    ~frmSetStart() override;

    // A recording the capture screen has just finished: into the player at
    // its "Contact" frame, fresh until its contact frame is accepted (then
    // kept and logged, or not, by the video-save mode). The skier's name is
    // offered for correction first when the capture screen had to change it.
    void openFreshRecording(const Recording& recording);
    // A recorded video chosen in the video log viewer, to pick its contact
    // frame again.
    void openLoggedVideo(const QString& path);
    // Opened without a file: the operator opens one with Command6.
    void openWithoutRecording();

    // A recording the operator chose not to keep stays until its jump is
    // recorded or the next capture starts, so a wrong frame can still be
    // chosen again: then it goes. Those still waiting go with the screen,
    // as the program ends; one left by a crash goes at the next start
    // (RefusedRecordings in the data folder).
    void jumpRecorded(const QString& videoPath);
    void captureStarting();

    // The destinations that exist in this build; a missing one hides its
    // button rather than leaving the operator on a hidden screen.
    void setCaptureScreenAvailable(bool available);
    void setLogViewerAvailable(bool available);

    FramePlayer& player();
    int64_t markedFrame() const { return m_markedFrame; }
    bool startMarked() const { return m_startMarked; }
    bool startTaken() const { return m_startTaken; }
    const ReplayLoopState& replayLoop() const { return m_loop; }
    int64_t endOffsetFrames() const { return m_endOffsetFrames; }
    double frameRate() const { return m_frameRate; }
    int64_t lengthFrames() const { return m_lengthFrames; }
    // The file in the player is a recording handed over whose contact frame
    // has not been accepted yet.
    bool holdsFreshCapture() const;

    // One tick of the replay timer (Timer1), as its timeout runs it.
    void runReplayTick();

    // The station's proposal for the file in the player, once it has one,
    // with how sure it is: what it is unsure of is only named on the screen.
    const std::optional<JumpProposal>& proposal() const { return m_proposal; }
    // The view check of the file in the player, once it has answered.
    const std::optional<ViewCheck>& viewCheck() const { return m_viewCheck; }

Q_SIGNALS:
    // A frame was accepted and written as currentcapture.bmp: the picture
    // as written, for measuring or for grid set-up.
    void frameToMeasureChosen(const QImage& frame, const Jump& jump);
    void frameForGridSetupChosen(const QImage& frame);
    // The skier-name fix renamed the fresh recording: the capture screen
    // goes on with this name.
    void skierNameFixed(const QString& skierName);
    void captureScreenRequested();
    void mainScreenRequested();
    void logViewerRequested();
    // The background search has left its answer in the mailbox.
    void proposalWaiting(QPrivateSignal);
    // The view check has left its answer in its mailbox.
    void viewCheckWaiting(QPrivateSignal);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The window's close button leaves the screen the way its exit does,
    // so the operator is never left without a screen.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    // Shows the screen, or refreshes it as its paint would when it is shown
    // already.
    void enter();
    void refresh();
    void showDiskSpace();
    void fixSkierName(Recording& recording);
    bool putFileIntoPlayer(const QString& path, std::shared_ptr<const FrameIndex> index = nullptr);
    // The file's details into lstFileInfo (emptied when they could not be
    // read); the frame index they were counted with, for the player.
    std::shared_ptr<const FrameIndex> listFileInfo(const QString& path, const AviFileInfo* info);
    // A file already measured: the operator is told which frame was taken
    // (with `message` before the number) and the player goes there.
    void showMeasuredFrame(const QString& path, const QString& message);
    void showBeforeEndControls(bool shown);
    void enableStepButtons();
    void restorePlayerSize();
    void setDisplaySize(int size);

    void openFile();
    void stepBack();
    void stepForward();
    void showPosition();
    void goToTypedFrame();
    void holdSecondsBox(bool beforeStart);
    void playBeforeStart();
    void playBeforeEnd();
    void playToEndPauseContinue();
    void pollArrowKeys();
    void acceptDisplayedFrame(bool forGridSetup);
    void settleFreshCapture(const Jump& jump);
    // The jump in the player: the fresh recording's as the capture screen
    // named it, or the opened file's.
    Jump jumpInPlayer(const QString& videoPath) const;
    // The player closed, and what described its file cleared.
    void closePlayer();
    // Tells the operator of each waiting recording other than the one now
    // put into the player, once.
    void tellWaitingRecordings(const QString& nowShown);
    void removeRecording(const QString& videoPath);
    void recordCapture(const Jump& jump);
    void leave(bool toCapture);
    // Starts looking for the jump in the file now in the player, calling
    // off any search for another; the player goes to the proposal when it
    // comes only if `mayMove` and the operator has not moved it meanwhile.
    void proposeContactFrame(bool mayMove);
    void takeProposal();
    // The instruction names the proposed frame while the player is on it
    // as the proposal put it there, and what it said before once it leaves.
    void followProposedFrame();
    void proposalArrived(uint64_t search, const std::expected<JumpProposal, QString>& answer);
    // Checks the view of the file now in the player against the selected
    // grid in the background, calling off any check of another; the answer
    // is shown under the proposal and a warning entered in the measurement
    // log.
    void checkView();
    void stopViewCheck();
    void takeViewCheck();
    void viewCheckArrived(uint64_t check, const ViewCheck& answer);
    void showKeyDown(int keyCode);
    void showKeyUp(int keyCode);

    // The seconds boxes, held in range first.
    double beforeStartSeconds();
    double beforeEndSeconds();
    bool barefoot() const;

    Environment m_env;
    std::unique_ptr<FrmSetStartUi> m_ui;

    int64_t m_markedFrame = 0;
    bool m_startMarked = false;
    bool m_startTaken = false;
    ReplayLoopState m_loop;
    double m_frameRate = 0;
    int64_t m_lengthFrames = 0;
    int64_t m_endOffsetFrames = 0;
    bool m_setupRequested = false;
    // A logged video is on screen, to pick its contact frame again: the run
    // has no start or end to replay.
    bool m_viewing = false;
    // Recordings handed over whose contact frame has not been accepted yet,
    // the latest last. Looking at other files leaves them waiting; the
    // operator is told once for each.
    std::vector<Recording> m_unsettled;
    // The jump of the file last put into the player.
    Jump m_jump;
    QStringList m_toldWaiting;
    // Recordings the operator chose not to keep, removed once their jump is
    // recorded or the next capture starts; noted in the data folder's list
    // too, so a crash does not leave them.
    QStringList m_notKept;
    RefusedRecordings m_refused;
    HeldKeys m_heldKeys; // left and right arrows, read by Timer2

    // The proposal for the file in the player (m_proposalVideo), and the
    // search that is to bring it: an answer of an earlier search is dropped.
    std::optional<JumpProposal> m_proposal;
    QString m_proposalVideo;
    uint64_t m_proposalSearch = 0;
    bool m_proposalMayMove = false;
    bool m_movedSinceOpening = false;
    QString m_instructionBeforeProposal;
    // Where the search's thread leaves its answer for the screen's thread.
    struct ProposalMailbox {
        std::mutex mutex;
        std::optional<std::pair<uint64_t, std::expected<JumpProposal, QString>>> answer;
    };
    ProposalMailbox m_mailbox;
    // The view check of the file in the player (m_viewCheckVideo) on grid
    // m_viewCheckGrid, and the check that is to bring it.
    std::optional<ViewCheck> m_viewCheck;
    QString m_viewCheckVideo;
    int m_viewCheckGrid = 1;
    uint64_t m_viewCheckNumber = 0;
    struct ViewCheckMailbox {
        std::mutex mutex;
        std::optional<std::pair<uint64_t, ViewCheck>> answer;
    };
    ViewCheckMailbox m_viewMailbox;
    std::unique_ptr<BackgroundViewCheck> m_viewChecker; // answers into its mailbox
    std::unique_ptr<BackgroundJumpFinder> m_finder; // last: its thread answers into the mailbox
};
