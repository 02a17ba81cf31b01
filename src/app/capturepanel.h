#pragma once

#include "app/capturepanelui.h"
#include "capture/capturedevice.h"

#include <QWidget>

#include <optional>

class OperatorDialogs;
class SettingsStore;

// The capture device panel of the main screen: the camera, its formats,
// frame rate, time limit, compression, sound, preview, captures from the
// panel itself and the figures of the last recording. Every device operation
// goes to the capture control; the chosen indices go to the settings.
class CapturePanel final : public QWidget {
    Q_OBJECT

public:
    CapturePanel(CaptureDevice& device, SettingsStore& settings, OperatorDialogs& dialogs, QWidget* parent = nullptr);

    const CapturePanelUi& ui() const { return m_ui; }

    // Start-up: the device list, the sound devices and the preview caption
    // from the control; the camera the station records with is selected,
    // found by its name and device node (by the stored "device" index when
    // only that is stored).
    void fillFromDevice();
    // Start-up: the stored "framerate", or the control's rate when none is
    // stored, through the box's change step.
    void showStoredFrameRate();
    // Start-up: the stored "compression" entry.
    void selectStoredCompression();
    // CmdConnect: connects the chosen device, or disconnects the connected one.
    void connectOrDisconnect();
    // Start-up: connects the camera the station records with. When it is
    // missing the operator is told its name and no other is connected; one
    // of its name at another node is connected only when the operator says
    // it is the station's.
    void connectStoredCamera();
    // The capture screen's Reconnect Camera: the camera the station records
    // with, found again by name and device node (after a re-plug it may sit
    // elsewhere in the list), connected afresh with its preview; one of its
    // name at another node only when the operator confirms it. False, with
    // the operator told, when it is missing, declined or refuses.
    bool reconnect();
    // The preview switched on (its button then offers "Preview Off"), as
    // the capture screen is shown.
    void switchPreviewOn();
    // Pushes the panel's values into the control before a recording.
    void setCaptureValues();
    // Selects the attribute entry of the control's current sound format.
    void initAudioSettings();
    // The figures of the last recording into the statistics labels.
    void showStatistics() { refreshStatistics(); }
    // The frame rate as typed in EdtRate.
    QString frameRateText() const;

Q_SIGNALS:
    // lblConfig of the main screen follows the frame rate.
    void configuredForChanged(const QString& text);
    // The capture screen is to be shown (preview on) or hidden (preview off).
    void captureScreenWanted(bool show);

private:
    void wire();
    void afterConnect();
    // The cameras of grids 2 and 3: the lists filled from the device, the
    // stored choices handed to it (a missing one told by its grid), and an
    // operator's choice stored.
    void fillGridCameras();
    void applyGridCameras();
    void chooseGridCamera(int grid, int item);
    void onDisconnect();
    void refreshStatistics();
    void frameRateChanged(const QString& text);
    void togglePreview();
    void captureFromPanel();
    void chooseCaptureFile();
    void pickEffect(int index);
    void deviceChanged(CaptureDevice::Category category, CaptureDevice::Change change, int index,
                       const QString& name);
    void enableAudioConfig();
    void enableVideoCompressionConfig();
    bool connectCamera(int index);
    // Where the station's stored camera is now, selected in the list: found
    // at its node, or at another node when the operator confirms it is the
    // station's. Nothing, with the operator told, when it is missing.
    std::optional<int> findStationCamera();
    void cameraStopped(const QString& reason);
    void showStatus(const QString& text);
    // Fills a format box from the control and selects the stored entry.
    void fillFormatBox(QComboBox* box, QLabel* label, const QStringList& names, int current, const char* key);
    bool report(const CaptureResult& result, const QString& prefix = QStringLiteral("Eror code: "));

    CaptureDevice& m_device;
    SettingsStore& m_settings;
    OperatorDialogs& m_dialogs;
    CapturePanelUi m_ui;
    FrameCaptureOptions m_frameOptions;
    bool m_filling = false;
};
