// The measurement screen's recording: Record Jump, the status options and
// verify mode, the picture save and the Results window. Every record of a
// recorded jump names the jump's skier and attempt (see holdJumpIdentity).
#include "measure/measure.h"

#include "common/clock.h"
#include "common/numbertext.h"
#include "common/operatordialogs.h"
#include "common/val.h"
#include "measure/jumpnotes.h"
#include "measure/measureui.h"
#include "measure/picturesave.h"
#include "measure/recording.h"
#include "measure/resultswindow.h"
#include "measure/viewwarninglog.h"
#include "settings/configstate.h"
#include "widgets/magnifier.h"
#include "widgets/picturecanvas.h"

#include <QLabel>
#include <QLineEdit>

// ---------------------------------------------------------------------------
// Recording

void Measure::record()
{
    gatherState();
    m_state.barefootIndicatorVisible = !m_ui->barefoot_indicator->isHidden();
    const bool linkOn = m_env.scoringLinkOn && m_env.scoringLinkOn();
    const ExchangeDirectory scoring = exchange();
    const RecordingContext context{m_env.calibration, m_env.config, linkOn, scoring, m_env.dialogs,
                                   m_env.clock};
    const RecordingOutcome outcome = RecordJump(m_state, context);
    if (outcome.recorded)
        dropProposal();
    // The result line stays as always; the log says the jump was measured
    // while the station warned that the view had moved.
    if (outcome.recorded && m_jump && !m_jump->viewWarning.isEmpty()) {
        const QString line = MeasuredUnderViewWarningLine(m_env.clock.now(), *m_jump);
        if (auto appended = AppendMeasurementLogLine(m_env.config, line); !appended)
            m_env.dialogs.message(QStringLiteral("The jump was recorded, but the view warning was not entered in "
                                                 "the measurement log %1 (%2).")
                                      .arg(appended.error().path, appended.error().reason),
                                  {}, OperatorDialogs::Icon::Warning);
    }
    showState();
    if (outcome.recorded && outcome.offerFrozenPictureSave)
        offerFrozenPictureSave();
    if (outcome.recorded)
        Q_EMIT jumpRecorded(m_jump ? m_jump->recordingPath : QString());
}

void Measure::offerFrozenPictureSave()
{
    const QString proposed = PicturePath(m_env.config, m_state.Skier_name, m_state.Jump_no);
    const auto name = m_env.dialogs.input(QStringLiteral("Save the frozen picture as:"),
                                          QStringLiteral("Frozen Picture"), proposed);
    if (!name || name->trimmed().isEmpty())
        return;
    if (auto written = WriteBitmap(displayedImage(), *name); !written)
        m_env.dialogs.message(QStringLiteral("The frozen picture was not saved as %1 (%2).")
                                  .arg(written.error().path, written.error().reason),
                              {}, OperatorDialogs::Icon::Critical);
}

void Measure::clickStatusOption(StatusOption option)
{
    gatherState();
    if (option == StatusOption::M_Reride || option == StatusOption::O_reride
        || option == StatusOption::Make_comment)
        WriteNoteLine(m_state, option, m_env.config, m_env.dialogs, m_env.clock);
    else
        ClickStatusOption(m_state, option);
    showState();
}

void Measure::toggleVerify()
{
    gatherState();
    ToggleVerifyMode(m_state);
    showState();
}

void Measure::skierNameEdited(const QString& text)
{
    if (m_showingState)
        return;
    gatherState();
    SkierNameChanged(m_state, text);
    showState();
}

// ---------------------------------------------------------------------------
// Picture save and results

QImage Measure::displayedImage()
{
    // The magnifier floats over the picture while the pointer is there; it
    // is no part of the jump's picture.
    m_ui->magnifier->hide();
    return m_ui->canvas->composedImage();
}

void Measure::savePicture()
{
    gatherState();
    PictureOwner owner;
    if (m_jump && m_jump->named()) {
        owner = PictureOwnerOfJump(*m_jump);
    } else {
        // No recorded jump's picture: the capture screen's skier and pass
        // name it, or without one this screen's skier and the next jump.
        const CaptureTexts capture
            = m_captureTexts.value_or(CaptureTexts{m_state.Skier_name, NumberDigits(Val(m_state.Jump_no) + 1)});
        owner = PictureOwnerOfCaptureScreen(capture.skierName, capture.jumpText);
    }
    const PictureSaveRequest request{m_state.Skier_name, m_state.Jump_no, m_state.distance, owner};
    (void)SavePicture(displayedImage(), request, m_env.config, m_env.dialogs, m_env.clock);
}

void Measure::showResults()
{
    if (!m_results)
        m_results = new Results(m_env.dialogs, this);
    m_results->showResultsFile(m_env.config.resultsFilePath);
}
