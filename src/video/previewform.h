#pragma once

#include "settings/screenmode.h"
#include "capture/attempts.h"
#include "capture/automaticcapture.h"
#include "capture/preflight.h"
#include "video/capturehandover.h"
#include "video/previewformui.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

class CaptureDevice;
class CapturePanel;
class Clock;
class OperatorDialogs;
class SettingsStore;
class TriggerWatch;
struct ConfigState;

// The capture screen, "Rampscope 2005 Capture Screen": the camera's live
// picture; the jump's file named after the skier and the jump number, never
// over an existing file; a recording of the chosen length with "Contact" to
// mark the moment the skis touch the water; then the frame selection screen
// takes the recording over.
class PreviewForm final : public QMainWindow {
    Q_OBJECT

public:
    struct Environment {
        CaptureDevice& device;
        CapturePanel& panel; // SetCaptureValues, the frame rate box, the statistics
        SettingsStore& settings;
        ConfigState& config; // videoDirectory
        OperatorDialogs& dialogs;
        QString skierListPath; // SkierNames.txt
        // The scoring system's skier name, or the operator's message.
        std::function<std::expected<QString, QString>()> readScoringName;
        // How the video directory looks on the disk (tests hand in a full
        // or missing one).
        std::function<VideoFolder(const QString& directory)> probeFolder = ProbeVideoFolder;
        // The ramp trigger for the selected grid on the camera's pictures of
        // `pictureSize`, or why there can be none (automatic capture).
        std::function<std::expected<std::shared_ptr<TriggerWatch>, QString>(QSize pictureSize)> watchRamp;
        // Today, for the attempts already taken in today's results and log
        // (the system's clock when none is given).
        const Clock* clock = nullptr;
        // The grid the measurement screen uses: the camera view filmed.
        std::function<int()> gridInUse;
    };

    // The screen's load: the recording length from "captureTime", the skier
    // from the first line of the skier list.
    explicit PreviewForm(Environment environment, QWidget* parent = nullptr);
    ~PreviewForm() override;

    const PreviewFormUi& ui() const { return m_ui; }
    double captureSeconds() const { return m_captureSeconds; }
    bool recording() const;

    // Shown for the next jump. From the main screen (Setup) or the frame
    // selection screen (Timer), the first paint moves the jump number past
    // recordings already on disk.
    void open(ScreenMode reason);

    // The frame selection screen corrected the skier's name of the last
    // recording: the next jump goes on under it, at its next attempt.
    void takeCorrectedName(const QString& skierName);

    // The skier and the pass number the next recording is named after.
    QString skierName() const;
    QString passNumber() const;
    // The skier list's first name, as the main screen imported it.
    void setSkierName(const QString& name);
    // btnGetName is offered exactly while the scoring link is on.
    void offerScoringName(bool offered);

    // One tick of Timer40, as its timeout runs it.
    void countdownTick();

    // Automatic capture follows the configuration (automaticCapture): armed
    // while the screen is shown with a camera connected, off otherwise.
    void applyAutomaticMode();
    // The pre-roll the operator chose (automatic capture keeps at least its
    // own minimum while armed).
    void setChosenPrerollSeconds(int seconds);
    AutomaticCapture::State automaticState() const { return m_automatic.state(); }

Q_SIGNALS:
    // A recording has ended and is handed over.
    void recordingFinished(const Recording& recording);
    // Start was pressed; the recording's file is named next.
    void recordingStarting();
    // The recording's file is named: the jump it holds, for the
    // measurement screen.
    void jumpNamed(const Jump& jump);
    // The skier name the scoring system gave, for the measurement screen.
    void scoringNameRead(const QString& skierName);
    // The skier name or the pass number changed (the picture save names
    // the capture screen's skier and pass).
    void namingChanged(const QString& skierName, const QString& passNumber);
    // cmdGoToTimer: the frame selection screen without a recording.
    void frameSelectionRequested();
    // cmdGoSetup.
    void mainScreenRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wire();
    void firstPaint();
    void pickLength(int index);
    void skierNameEdited(const QString& text);
    void openSkierPicker();
    void readScoringName();
    // Start Recording by the operator (the focus goes to Contact) or by the
    // ramp trigger (the focus stays where the operator is typing).
    void startRecording(bool byOperator = true);
    void contact();
    void endByTime();
    void showFrameCounts();
    void stopRecording();
    void setRecordingButtons(bool recording);
    int64_t framesSoFar() const;
    PreflightVerdict preflight() const;
    // On entering the screen, from whichever screen: what would stop the
    // next recording, told before the skier is on the ramp.
    void checkOnEntry();
    void cameraStopped(const QString& reason);
    void reconnectCamera();
    void showCameraNotice();
    bool startAutomatically();
    void showAutomaticState();
    // The skier's name is still the box's default (or empty): automatic
    // capture records nobody under it.
    bool skierNameMissing() const;
    AttemptRecords attemptRecords() const;

    Environment m_env;
    PreviewFormUi m_ui;
    AutomaticCapture m_automatic;
    QString m_automaticProblem; // why automatic capture cannot watch, while it is chosen
    QTimer m_timer; // Timer40
    double m_captureSeconds = 5;
    double m_secondsLeft = 5; // captime
    ScreenMode m_openedFor = ScreenMode::none;
    QString m_captureFilePath;
    Jump m_jump; // the jump being (or last) recorded, named at Start
    bool m_nameWasChanged = false;
    bool m_firstPaintDone = false;
    bool m_contactTapped = false;
    int64_t m_startFrameHint = 0;
    QString m_cameraStopReason; // why the camera last stopped, until it is connected again
};
