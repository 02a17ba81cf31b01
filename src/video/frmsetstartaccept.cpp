// The frame selection screen's accepted frame: the jump handed on with its
// contact frame, and the fresh recordings kept and logged, or removed, by the
// video-save mode.
#include "video/frmsetstart.h"

#include "common/operatordialogs.h"
#include "common/paths.h"
#include "grid/calibrationstate.h"
#include "measure/measurementlog.h"
#include "settings/configstate.h"
#include "video/frameextract.h"
#include "video/frameplayer.h"
#include "video/frameselection.h"
#include "video/frmsetstartui.h"
#include "vision/viewchecktext.h"

#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

QString notConfiguredMessage()
{
    return QStringLiteral("One or more grids are not configured.  You may not use the Measure Screen until all "
                          "listed grids are configured");
}

const QString& recordingPathOf(const Recording& recording)
{
    return recording.jump.recordingPath;
}

} // namespace

// ---------------------------------------------------------------------------
// Accepting the displayed frame

void frmSetStart::acceptDisplayedFrame(bool forGridSetup)
{
    if (forGridSetup)
        m_setupRequested = true;
    FramePlayer& player = *m_ui->MediaPlayer1;
    if (!player.isOpen()) {
        m_env.dialogs.message(QStringLiteral("There is no video on screen. Open a recorded jump before choosing "
                                             "a frame."),
                              {}, OperatorDialogs::Icon::Warning);
        m_setupRequested = false;
        return;
    }
    player.stop();
    m_ui->Timer1->stop();
    m_loop = {};
    m_startMarked = true;
    m_markedFrame = player.position();
    m_startTaken = true;

    // Measuring on an earlier frame's picture would give a wrong distance:
    // when the frame cannot be written the operator stays here.
    const QString videoPath = player.fileName();
    if (auto written = ExtractFrameToBitmap(videoPath, m_markedFrame, m_env.applicationDirectory); !written) {
        ShowVideoError(m_env.dialogs, written.error());
        m_setupRequested = false;
        return;
    }
    // The next screen gets the picture as it was written.
    const QString bitmapPath = JoinPath(m_env.applicationDirectory, currentCaptureFileName);
    const QImage frame(bitmapPath);
    if (frame.isNull()) {
        m_env.dialogs.message(QStringLiteral("The chosen frame %1 cannot be read back; choose the frame again.")
                                  .arg(bitmapPath),
                              {}, OperatorDialogs::Icon::Warning);
        m_setupRequested = false;
        return;
    }
    Jump jump = jumpInPlayer(videoPath);
    jump.contactFrame = m_markedFrame;
    if (m_proposal && m_proposalVideo == videoPath) {
        // Withheld, it says why on any frame; offered, it stands on the
        // frame it was found on.
        if (!m_proposal->sureness.landing.offered())
            jump.landingUnsure = m_proposal->sureness.landing.unsure;
        else if (m_proposal->contactFrame == m_markedFrame)
            jump.proposedLanding = m_proposal->landing;
    }

    // The recording the frame came from, also when the operator went away
    // and back (the path box is cleared then, the player is not) or opened it
    // again after looking at other files. Asked whether to keep it, the
    // operator still sees the frame chosen.
    const auto waiting = std::ranges::find(m_unsettled, videoPath, recordingPathOf);
    if (waiting != m_unsettled.end()) {
        m_unsettled.erase(waiting);
        settleFreshCapture(jump);
    }
    closePlayer();
    proposeContactFrame(false);

    const bool toGridSetup = !m_env.calibration.allGridsReady || m_setupRequested;
    if (toGridSetup)
        m_env.dialogs.message(notConfiguredMessage(), {}, OperatorDialogs::Icon::Warning);
    hide();
    if (toGridSetup)
        Q_EMIT frameForGridSetupChosen(frame);
    else
        Q_EMIT frameToMeasureChosen(frame, jump);
}

Jump frmSetStart::jumpInPlayer(const QString& videoPath) const
{
    // A fresh recording waiting for its contact frame is the jump the capture
    // screen named; any other file is the one opened, named by its file name.
    const auto waiting = std::ranges::find(m_unsettled, videoPath, recordingPathOf);
    Jump jump = waiting != m_unsettled.end() ? waiting->jump
        : m_jump.recordingPath == videoPath  ? m_jump
                                             : JumpOfRecordedVideo(videoPath, m_frameRate, m_env.calibration.currentGrid);
    // Measured on, the jump carries the warning the operator was given.
    if (m_viewCheck && m_viewCheckVideo == videoPath && ViewCheckWarns(*m_viewCheck))
        jump.viewWarning = ViewCheckScreenText(*m_viewCheck, m_viewCheckGrid);
    return jump;
}

void frmSetStart::closePlayer()
{
    // The details listed and the frame number belong to the file shown.
    m_ui->MediaPlayer1->setFileName(QString());
    m_ui->lstFileInfo->clear();
    showPosition();
}

void frmSetStart::settleFreshCapture(const Jump& jump)
{
    const QString& videoPath = jump.recordingPath;
    const QString& mode = m_env.config.videoSaveMode;
    bool keep = mode == QLatin1String("Save");
    if (mode != QLatin1String("Save") && mode != QLatin1String("NoSave")) {
        keep = m_env.dialogs.message(QStringLiteral("Do you want to save this video capture?"), {},
                                     OperatorDialogs::Icon::None, OperatorDialogs::Buttons::YesNo)
            == OperatorDialogs::Answer::Yes;
    }
    if (keep) {
        recordCapture(jump);
    } else if (!m_notKept.contains(videoPath)) {
        m_notKept << videoPath; // goes once its jump is done
        if (auto marked = m_refused.mark(videoPath); !marked)
            m_env.dialogs.message(RefusalNotNotedMessage(marked.error()), {}, OperatorDialogs::Icon::Warning);
    }
}

bool frmSetStart::holdsFreshCapture() const
{
    const QString shown = m_ui->MediaPlayer1->fileName();
    return !shown.isEmpty() && std::ranges::find(m_unsettled, shown, recordingPathOf) != m_unsettled.end();
}

void frmSetStart::tellWaitingRecordings(const QString& nowShown)
{
    for (const Recording& recording : m_unsettled) {
        const QString& path = recording.jump.recordingPath;
        if (path == nowShown || m_toldWaiting.contains(path))
            continue;
        m_toldWaiting << path;
        m_env.dialogs.message(FreshRecordingWaitsMessage(path), {}, OperatorDialogs::Icon::Information);
    }
}

void frmSetStart::jumpRecorded(const QString& videoPath)
{
    if (m_notKept.removeAll(videoPath) > 0)
        removeRecording(videoPath);
}

void frmSetStart::captureStarting()
{
    const QStringList notKept = std::exchange(m_notKept, {});
    for (const QString& path : notKept)
        removeRecording(path);
}

void frmSetStart::removeRecording(const QString& videoPath)
{
    // The file goes, even when it was made read-only; one the player still
    // shows is closed first.
    if (m_ui->MediaPlayer1->fileName() == videoPath)
        closePlayer();
    if (auto removed = m_refused.remove(videoPath); !removed)
        m_env.dialogs.message(RecordingNotDeletedMessage(removed.error()), {}, OperatorDialogs::Icon::Warning);
}

void frmSetStart::recordCapture(const Jump& jump)
{
    // A log held open elsewhere loses the line, not the contact frame kept
    // beside the video.
    if (WriteContactFrameLine(m_env.config, jump, m_env.dialogs, m_env.clock) == ContactFrameEntry::NotAJumpRecording)
        return;
    if (auto written = WriteInfoCompanion(jump.recordingPath, jump.contactFrame.value_or(0)); !written)
        m_env.dialogs.message(QStringLiteral("The contact frame was not written beside the video in %1 (%2).").arg(written.error().path, written.error().reason), {},
                              OperatorDialogs::Icon::Critical);
}
