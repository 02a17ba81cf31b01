// The frame selection screen's view check: every file put into the player
// is checked against the selected grid in the background, beside the search
// for the jump, and the operator told before any distance is read from it
// when the camera or a buoy has moved since the grid was set up.
#include "video/frmsetstart.h"

#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "measure/viewwarninglog.h"
#include "video/frameplayer.h"
#include "video/frmsetstartui.h"
#include "vision/backgroundviewcheck.h"
#include "vision/viewchecktext.h"

#include <QLabel>

#include <utility>

namespace {

// A warning stands out; the quiet note of a check that found nothing does
// not.
void showCheck(QLabel& label, const QString& text, bool warning)
{
    label.setText(text);
    label.setStyleSheet(warning ? QStringLiteral("color: rgb(190, 0, 0); font-weight: bold")
                                : QStringLiteral("color: rgb(90, 90, 90)"));
    label.show();
}

} // namespace

void frmSetStart::checkView()
{
    stopViewCheck();
    m_viewCheck.reset();
    m_viewCheckVideo = m_ui->MediaPlayer1->isOpen() ? m_ui->MediaPlayer1->fileName() : QString();
    m_ui->lblViewCheck->hide();
    const CalibrationState& calibration = m_env.calibration;
    // Without a grid there is no view to compare with.
    if (m_viewCheckVideo.isEmpty() || !calibration.isReady(calibration.currentGrid))
        return;
    m_viewCheckGrid = calibration.currentGrid;
    showCheck(*m_ui->lblViewCheck, QStringLiteral("Checking the view against grid %1...").arg(m_viewCheckGrid),
              false);
    const uint64_t number = m_viewCheckNumber;
    m_viewChecker = std::make_unique<BackgroundViewCheck>(
        m_viewCheckVideo, calibration.grid(calibration.currentGrid), [this, number](ViewCheck answer) {
            // Back to the screen's thread through the mailbox; the screen
            // calls the check off before it goes, so it is still there.
            {
                std::lock_guard lock(m_viewMailbox.mutex);
                m_viewMailbox.answer.emplace(number, std::move(answer));
            }
            Q_EMIT viewCheckWaiting(QPrivateSignal());
        });
}

void frmSetStart::stopViewCheck()
{
    if (!m_viewChecker)
        return;
    m_viewChecker.reset();
    ++m_viewCheckNumber;
    // A check called off says nothing; the file is checked again when it is
    // put into the player again.
    if (!m_viewCheck)
        m_ui->lblViewCheck->hide();
}

void frmSetStart::takeViewCheck()
{
    std::optional<std::pair<uint64_t, ViewCheck>> answer;
    {
        std::lock_guard lock(m_viewMailbox.mutex);
        answer = std::exchange(m_viewMailbox.answer, std::nullopt);
    }
    if (answer)
        viewCheckArrived(answer->first, answer->second);
}

void frmSetStart::viewCheckArrived(uint64_t check, const ViewCheck& answer)
{
    if (check != m_viewCheckNumber || m_ui->MediaPlayer1->fileName() != m_viewCheckVideo)
        return;
    m_viewChecker.reset();
    ++m_viewCheckNumber;
    m_viewCheck = answer;
    const bool warns = ViewCheckWarns(answer);
    QString text = ViewCheckScreenText(answer, m_viewCheckGrid);
    if (warns) {
        Jump jump = jumpInPlayer(m_viewCheckVideo);
        const QString line = ViewWarningLogLine(m_env.clock.now(), jump, text);
        // The operator is warned on the screen either way; a log that cannot
        // be written is said there rather than in a box of its own.
        if (auto appended = AppendMeasurementLogLine(m_env.config, line); !appended)
            text += QStringLiteral(" (Not entered in the measurement log %1: %2.)")
                        .arg(appended.error().path, appended.error().reason);
    }
    showCheck(*m_ui->lblViewCheck, text, warns);
}
