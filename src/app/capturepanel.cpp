/*
 * Keeps a panel of capture controls in step with one CaptureDevice, stores the operator's choices
 * in SettingsStore, and shows each failed device call through OperatorDialogs. wire links every
 * control and device signal once; fillFromDevice fills the device lists; connecting runs
 * afterConnect to load the formats, and disconnecting runs onDisconnect to grey them out again.
 * The shared m_filling flag is set, through QScopedValueRollback, while the code itself changes a
 * list, so the change handlers skip device calls and settings writes. The station's camera is
 * stored by name and node path. FindChosenCamera matches it against the present devices, and a
 * match at another node is used only after the operator agrees.
 */
#include "app/capturepanel.h"

#include "settings/settingsstore.h"
#include "app/startup.h"
#include "capture/audioformats.h"
#include "capture/storedcamera.h"
#include "common/operatordialogs.h"
#include "common/val.h"
#include "video/filedialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <cmath>

namespace {

// Sole entry of the camera list when no camera is present; deviceChanged checks for it so the
// first camera to arrive takes its place.
const QString noDevices = QStringLiteral("No Capture Devices");

// A key never written gives the default "-1", which each caller's range check treats as no stored
// choice.
int StoredIndex(const SettingsStore& settings, const char* key)
{
    return int(Val(settings.ReadSetting(QLatin1String(key), QStringLiteral("-1"))));
}

// Under the default rounding mode, std::nearbyint sends halves to the even neighbour: 24.5 gives
// 24 and 25.5 gives 26.
int RoundedHalfEven(double value)
{
    return int(std::nearbyint(value));
}

// Both parts come from the settings, so an empty name means no station camera was ever connected.
CameraChoice StoredCamera(const SettingsStore& settings)
{
    return {settings.ReadSetting(QLatin1String(cameraNameKey)), settings.ReadSetting(QLatin1String(cameraPathKey))};
}

} // namespace

// onDisconnect runs after wire so the controls that need a connection start greyed out.
CapturePanel::CapturePanel(CaptureDevice& device, SettingsStore& settings, OperatorDialogs& dialogs,
                           QWidget* parent)
    : QWidget(parent), m_device(device), m_settings(settings), m_dialogs(dialogs), m_ui(BuildCapturePanel(this))
{
    setObjectName(QStringLiteral("capturePanelControls"));
    wire();
    onDisconnect();
}

// Each handler that changes the device returns early while m_filling is set, so lists the code
// fills itself never push values back.
void CapturePanel::wire()
{
    connect(m_ui.CmdConnect, &QPushButton::clicked, this, &CapturePanel::connectOrDisconnect);
    connect(m_ui.CmdPreview, &QPushButton::clicked, this, &CapturePanel::togglePreview);
    // activated fires only on a user's pick, so refilling the grid lists does not call
    // chooseGridCamera.
    connect(m_ui.Grid2Camera, &QComboBox::activated, this, [this](int item) { chooseGridCamera(2, item); });
    connect(m_ui.Grid3Camera, &QComboBox::activated, this, [this](int item) { chooseGridCamera(3, item); });
    // One template serves the resolution, colour format and input lists: set applies the pick,
    // current reads back what the device kept, and key names the stored setting.
    auto pickFormat = [this](QComboBox* box, CaptureResult (CaptureDevice::*set)(int),
                             int (CaptureDevice::*current)() const, const char* key) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, set, current, key](int index) {
            if (m_filling || index < 0)
                return;
            // The index is stored only once the device has accepted it.
            if (report((m_device.*set)(index))) {
                m_settings.WriteSetting(QLatin1String(key), QString::number(index));
                return;
            }
            // The camera went back to what it had: so does the list.
            QScopedValueRollback filling(m_filling, true);
            // The rollback keeps this reset from calling set again with the old index.
            box->setCurrentIndex((m_device.*current)());
        });
    };
    pickFormat(m_ui.ResolutionCombo, &CaptureDevice::setResolutionIndex, &CaptureDevice::resolutionIndex,
               "videoresolution");
    pickFormat(m_ui.ColorFormatCombo, &CaptureDevice::setColourFormatIndex, &CaptureDevice::colourFormatIndex,
               "ColorFormat");
    pickFormat(m_ui.VideoInput, &CaptureDevice::setInputIndex, &CaptureDevice::inputIndex, "VideoInput");
    connect(m_ui.Channel, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Entry 0 is the lowest channel, so with a minimum of 2 the entry at index 3 tunes channel
        // 5.
        if (!m_filling && index >= 0)
            report(m_device.setChannel(m_device.channelMinimum() + index), QStringLiteral("Error code: "));
    });
    // The device's own dialog can change any of these values, so the lists are read back
    // afterwards without applying them again.
    connect(m_ui.VideoConfig, &QPushButton::clicked, this, [this] {
        if (!report(m_device.showVideoDialog()))
            return;
        QScopedValueRollback filling(m_filling, true);
        m_ui.ResolutionCombo->setCurrentIndex(m_device.resolutionIndex());
        m_ui.ColorFormatCombo->setCurrentIndex(m_device.colourFormatIndex());
        if (m_device.hasTuner())
            m_ui.Channel->setCurrentIndex(m_device.channel() - m_device.channelMinimum());
        m_ui.VideoInput->setCurrentIndex(m_device.inputIndex());
    });
    // The settings dialog button follows each new compressor, since only some of them offer one.
    connect(m_ui.CompressionCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        report(m_device.setVideoCompressor(index));
        enableVideoCompressionConfig();
        m_settings.WriteSetting(QStringLiteral("compression"), QString::number(index));
    });
    // The audio compressor pick is sent to the device but not stored.
    connect(m_ui.AudioCompr, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling && index >= 0)
            report(m_device.setAudioCompressor(index));
    });
    connect(m_ui.EdtRate, &QLineEdit::textChanged, this, &CapturePanel::frameRateChanged);
    // Entry 0 is "None", so it gives device index -1, which enableAudioConfig reads as no sound
    // input.
    connect(m_ui.AudioDevice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        m_device.setAudioDeviceIndex(index - 1);
        enableAudioConfig();
        initAudioSettings();
    });
    // The pick reaches the device at once, so the refresh that follows
    // finds it there instead of undoing it.
    connect(m_ui.ComboAttrib, &QComboBox::activated, this, [this](int index) {
        m_device.setAudioFormat(AudioFormatOfEntry(m_ui.ComboAttrib->itemText(index), index));
        initAudioSettings();
    });
    connect(m_ui.Effect, &QComboBox::currentIndexChanged, this, &CapturePanel::pickEffect);
    connect(m_ui.Check1, &QCheckBox::toggled, this, [this](bool on) { m_device.setListen(on); });
    // The button text also records the mode and stream state that captureFromPanel reads.
    connect(m_ui.CaptureType, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_ui.CmdCap->setText(index == 0 ? QStringLiteral("Capture Frame") : QStringLiteral("Capture Stream"));
    });
    connect(m_ui.CmdCap, &QPushButton::clicked, this, &CapturePanel::captureFromPanel);
    connect(m_ui.CmdCapFN, &QPushButton::clicked, this, &CapturePanel::chooseCaptureFile);
    // A stream that ended by itself puts the button back to its start text so the next click
    // starts a new one.
    connect(&m_device, &CaptureDevice::statusChanged, this, [this](int code, const QString& text) {
        if (code == CaptureDevice::streamEndedStatus) {
            m_ui.CmdCap->setText(QStringLiteral("Capture Stream"));
            refreshStatistics();
        } else if (code == CaptureDevice::statisticsStatus)
            refreshStatistics();
        showStatus(text);
    });
    connect(&m_device, &CaptureDevice::deviceChanged, this, &CapturePanel::deviceChanged);
    connect(&m_device, &CaptureDevice::cameraStopped, this, &CapturePanel::cameraStopped);
}

// Returns true on success; on failure it shows the code in upper-case hex after the prefix, so
// code 255 reads "FF".
bool CapturePanel::report(const CaptureResult& result, const QString& prefix)
{
    if (result)
        return true;
    m_dialogs.message(prefix + QString::number(result.error().code, 16).toUpper() + QLatin1Char(' ')
                          + result.error().description,
                      QStringLiteral("Error"), OperatorDialogs::Icon::Critical);
    return false;
}

// Rebuilds every device list from what the device reports now, with m_filling set throughout so no
// handler writes the settings back.
void CapturePanel::fillFromDevice()
{
    QScopedValueRollback filling(m_filling, true);
    m_ui.CmdPreview->setText(m_device.preview() ? QStringLiteral("Preview Off") : QStringLiteral("Preview On"));
    m_ui.Combo1->clear();
    const QStringList devices = m_device.videoDevices();
    // An empty camera list still gets the placeholder entry, so the list is never blank.
    m_ui.Combo1->addItems(devices.isEmpty() ? QStringList{noDevices} : devices);
    const CameraChoice chosen = StoredCamera(m_settings);
    int index = StoredIndex(m_settings, "device");
    // A stored camera name outranks the stored index: the index is used only when no camera was
    // ever chosen.
    if (!chosen.name.isEmpty()) {
        // A camera of its name at another node is not selected before the
        // operator has said it is the station's.
        const std::optional<CameraMatch> found = FindChosenCamera(devices, m_device.videoDevicePaths(), chosen);
        index = found && found->sameNode ? found->index : 0;
    }
    // A stored index outside the list, such as -1 or one left from a camera that has gone, falls
    // back to the first entry.
    index = index >= 0 && index < m_ui.Combo1->count() ? index : 0;
    m_ui.Combo1->setCurrentIndex(index);
    // The device is not told about the placeholder entry.
    if (!devices.isEmpty())
        m_device.setVideoDeviceIndex(index);
    fillGridCameras();
    m_ui.AudioDevice->clear();
    m_ui.AudioDevice->addItem(QStringLiteral("None"));
    m_ui.AudioDevice->addItems(m_device.audioDevices());
    // The device's -1 for no input maps to entry 0, "None"; the clamp also covers an index past
    // the end of the list.
    m_ui.AudioDevice->setCurrentIndex(std::clamp(m_device.audioDeviceIndex() + 1, 0, m_ui.AudioDevice->count() - 1));
    m_ui.CompressionCombo->clear();
    m_ui.CompressionCombo->addItems(m_device.videoCompressors());
    m_ui.AudioCompr->clear();
    m_ui.AudioCompr->addItems(m_device.audioCompressors());
    m_ui.Effect->clear();
    m_ui.Effect->addItem(QStringLiteral("none"));
    m_ui.Effect->addItems(m_device.effects());
    m_ui.EdtLimit->setText(QString::number(m_device.timeLimit()));
    enableAudioConfig();
    enableVideoCompressionConfig();
    // Entry 0 is "none", so the list is enabled only when the device offers at least one effect.
    m_ui.Effect->setEnabled(m_ui.Effect->count() > 1);
}

// A stored rate below 1, which includes a missing key, falls back to the device's own rate.
void CapturePanel::showStoredFrameRate()
{
    const QString stored = m_settings.ReadSetting(QStringLiteral("framerate"), QStringLiteral("0"));
    const QString text = Val(stored) < 1 ? QString::number(m_device.frameRate()) : stored;
    if (m_ui.EdtRate->text() == text)
        frameRateChanged(text); // the box's change step runs even when the text is already there
    else
        m_ui.EdtRate->setText(text);
}

void CapturePanel::selectStoredCompression()
{
    const int stored = StoredIndex(m_settings, "compression");
    const int index = stored >= 0 && stored < m_ui.CompressionCombo->count() ? stored : 0;
    // setCurrentIndex emits nothing when the index does not change, so the compressor is applied
    // here directly.
    if (m_ui.CompressionCombo->currentIndex() == index) {
        report(m_device.setVideoCompressor(index));
        enableVideoCompressionConfig();
    } else
        m_ui.CompressionCombo->setCurrentIndex(index);
}

// The raw text is stored, but the device gets the rounded number, so "29.97" is kept as written
// and sets 30.
void CapturePanel::frameRateChanged(const QString& text)
{
    m_settings.WriteSetting(QStringLiteral("framerate"), text);
    m_device.setFrameRate(RoundedHalfEven(Val(text)));
    // Below 5 frames per second the caption stays as it was.
    if (const QString caption = ConfiguredForText(text, QString()); !caption.isEmpty())
        Q_EMIT configuredForChanged(caption);
}

// One button does both jobs, chosen by the device's connection state.
void CapturePanel::connectOrDisconnect()
{
    if (m_device.isConnected()) {
        m_device.disconnectDevice();
        onDisconnect();
        return;
    }
    if (m_device.videoDevices().isEmpty()) {
        m_dialogs.message(QStringLiteral("No MCI capture devices are installed on this system"));
        return;
    }
    connectCamera(m_ui.Combo1->currentIndex());
}

// Returns false and stores nothing when the connection fails.
bool CapturePanel::connectCamera(int index)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CaptureResult connected = m_device.connectDevice(index);
    // The cursor is restored before report so an error box does not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!report(connected))
        return false;
    // The camera chosen is the station's from now on, known by name and node.
    m_settings.WriteSetting(QStringLiteral("device"), QString::number(index));
    // QStringList::value gives an empty string for an index out of range instead of failing.
    m_settings.WriteSetting(QLatin1String(cameraNameKey), m_device.videoDevices().value(index));
    m_settings.WriteSetting(QLatin1String(cameraPathKey), m_device.videoDevicePaths().value(index));
    m_ui.CmdPreview->setEnabled(true);
    afterConnect();
    return true;
}

// Returns the list index of the station's camera, having selected it in the list, or nothing if it
// is missing or the operator declines a match at another node.
std::optional<int> CapturePanel::findStationCamera()
{
    const CameraChoice chosen = StoredCamera(m_settings);
    const std::optional<CameraMatch> found
        = FindChosenCamera(m_device.videoDevices(), m_device.videoDevicePaths(), chosen);
    if (!found) {
        m_dialogs.message(MissingCameraMessage(chosen), QStringLiteral("Camera Missing"),
                          OperatorDialogs::Icon::Warning);
        return std::nullopt;
    }
    // Another camera of the same model would film another view through
    // this station's grid: the operator, who can see where it points, says.
    if (!found->sameNode
        && m_dialogs.message(CameraAtAnotherNodeQuestion(chosen, m_device.videoDevicePaths().value(found->index)),
                             cameraAtAnotherNodeTitle, OperatorDialogs::Icon::Question,
                             OperatorDialogs::Buttons::YesNo, OperatorDialogs::Answer::No)
            != OperatorDialogs::Answer::Yes)
        return std::nullopt;
    // The rollback stops the list change from reaching any handler; the caller does the connect.
    QScopedValueRollback filling(m_filling, true);
    m_ui.Combo1->setCurrentIndex(found->index);
    return found->index;
}

// Does nothing when already connected; without a stored camera it connects whatever the list
// shows.
void CapturePanel::connectStoredCamera()
{
    if (m_device.isConnected())
        return;
    if (StoredCamera(m_settings).name.isEmpty()) {
        connectOrDisconnect();
        return;
    }
    if (const std::optional<int> index = findStationCamera())
        connectCamera(*index);
}

// Refuses while recording, so a running stream is never cut off by a reconnect.
bool CapturePanel::reconnect()
{
    if (m_device.isRecording())
        return false;
    if (m_device.isConnected()) {
        m_device.disconnectDevice();
        onDisconnect();
    }
    const QStringList devices = m_device.videoDevices();
    if (devices.isEmpty()) {
        m_dialogs.message(QStringLiteral("No MCI capture devices are installed on this system"));
        return false;
    }
    // With no stored camera, the camera shown in the list is used.
    int index = m_ui.Combo1->currentIndex();
    if (!StoredCamera(m_settings).name.isEmpty()) {
        const std::optional<int> found = findStationCamera();
        if (!found)
            return false;
        index = *found;
    }
    // The preview comes back with the camera, as it was before it stopped.
    m_ui.CmdPreview->setText(QStringLiteral("Preview Off"));
    // connectCamera runs afterConnect, which turns the preview on because of the button text set
    // above.
    return connectCamera(index);
}

// The device is no longer connected, so the controls are greyed out and a stream button goes back
// to its start text.
void CapturePanel::cameraStopped(const QString& reason)
{
    onDisconnect();
    m_ui.CmdCap->setText(m_ui.CaptureType->currentIndex() == 0 ? QStringLiteral("Capture Frame")
                                                                : QStringLiteral("Capture Stream"));
    refreshStatistics();
    showStatus(QStringLiteral("The camera stopped sending pictures (") + reason + QLatin1Char(')'));
}

void CapturePanel::showStatus(const QString& text)
{
    // Hidden at start-up until there is something to read.
    m_ui.LblStatus->setText(text);
    m_ui.LblStatus->setVisible(!text.isEmpty());
}

// Fills one format list with the device's current choice shown, then lets a stored choice take
// over.
void CapturePanel::fillFormatBox(QComboBox* box, QLabel* label, const QStringList& names, int current,
                                 const char* key)
{
    {
        // The inner block ends the rollback before the stored choice is applied, so that change
        // goes through the pickFormat handler.
        QScopedValueRollback filling(m_filling, true);
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(current);
    }
    box->setEnabled(!names.isEmpty());
    label->setEnabled(!names.isEmpty());
    // A stored choice the device still offers replaces its current one.
    const int stored = StoredIndex(m_settings, key);
    // Outside m_filling, this change runs the pickFormat handler: the device gets the stored
    // index, and if it refuses, the list returns to current.
    if (stored >= 0 && stored < names.size() && stored != current)
        box->setCurrentIndex(stored);
}

// Runs only after a successful connect, since every value here is read from the connected device.
void CapturePanel::afterConnect()
{
    fillFormatBox(m_ui.ResolutionCombo, m_ui.ResolLabel, m_device.resolutions(), m_device.resolutionIndex(),
                  "VideoResolution");
    fillFormatBox(m_ui.ColorFormatCombo, m_ui.ColorLabel, m_device.colourFormats(), m_device.colourFormatIndex(),
                  "ColorFormat");
    fillFormatBox(m_ui.VideoInput, m_ui.InputLabel, m_device.inputs(), m_device.inputIndex(), "VideoInput");
    const bool tuner = m_device.hasTuner();
    {
        QScopedValueRollback filling(m_filling, true);
        m_ui.Channel->clear();
        if (tuner) {
            // One entry per channel from minimum to maximum, so entry i is channel minimum plus i.
            for (int channel = m_device.channelMinimum(); channel <= m_device.channelMaximum(); ++channel)
                m_ui.Channel->addItem(QString::number(channel));
            m_ui.Channel->setCurrentIndex(m_device.channel() - m_device.channelMinimum());
        }
    }
    m_ui.Channel->setEnabled(tuner);
    m_ui.ChannelLabel->setEnabled(tuner);
    m_ui.EdtRate->setText(QString::number(m_device.frameRate()));
    m_ui.EdtLimit->setText(QString::number(m_device.timeLimit()));
    applyGridCameras();
    m_ui.CmdConnect->setText(QStringLiteral("Disconnect"));
    m_ui.VideoConfig->setEnabled(m_device.hasVideoDialog());
    m_ui.CmdPreview->setEnabled(true);
    // The button reading "Preview Off" means the preview was on before, so it is switched on again
    // and the capture screen is asked for.
    if (m_ui.CmdPreview->text() == QLatin1String("Preview Off") && report(m_device.setPreview(true)))
        Q_EMIT captureScreenWanted(true);
    // Index 1 is stream mode, the only mode that uses the audio and compression settings.
    if (m_ui.CaptureType->currentIndex() == 1) {
        enableAudioConfig();
        enableVideoCompressionConfig();
    }
}

// The preview button is disabled too, so it cannot act without a camera.
void CapturePanel::onDisconnect()
{
    m_ui.CmdConnect->setText(QStringLiteral("Connect"));
    for (QWidget* control : {static_cast<QWidget*>(m_ui.CmdPreview), static_cast<QWidget*>(m_ui.ResolutionCombo),
                             static_cast<QWidget*>(m_ui.ResolLabel), static_cast<QWidget*>(m_ui.ColorFormatCombo),
                             static_cast<QWidget*>(m_ui.ColorLabel), static_cast<QWidget*>(m_ui.VideoInput),
                             static_cast<QWidget*>(m_ui.InputLabel), static_cast<QWidget*>(m_ui.Channel),
                             static_cast<QWidget*>(m_ui.ChannelLabel), static_cast<QWidget*>(m_ui.VideoConfig)})
        control->setEnabled(false);
}

// The device's audio index is -1 when "None" is chosen, which turns every sound control off.
void CapturePanel::enableAudioConfig()
{
    const bool sound = m_device.audioDeviceIndex() >= 0;
    m_ui.AudioConfig->setEnabled(false); // no sound device here has a dialog of its own
    // An empty compressor list leaves the choice disabled even when a sound input is present.
    m_ui.AudioCompr->setEnabled(sound && m_ui.AudioCompr->count() > 0);
    m_ui.AudioCompLabel->setEnabled(m_ui.AudioCompr->isEnabled());
    m_ui.ComboAttrib->setEnabled(sound);
    m_ui.AttribLabel->setEnabled(sound);
    m_ui.Check1->setEnabled(sound && m_device.canListen());
}

void CapturePanel::enableVideoCompressionConfig()
{
    m_ui.ComprConfig->setEnabled(m_device.videoCompressorHasDialog());
}

// Selects the list entry matching the device's audio format, ignoring case.
void CapturePanel::initAudioSettings()
{
    const QString text = AudioFormatText(m_device.audioFormat());
    for (int i = 0; i < m_ui.ComboAttrib->count(); ++i)
        if (m_ui.ComboAttrib->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            m_ui.ComboAttrib->setCurrentIndex(i);
            return;
        }
    // A format not yet listed is added at the end, so the list keeps any format the device
    // reports.
    m_ui.ComboAttrib->addItem(text);
    m_ui.ComboAttrib->setCurrentIndex(m_ui.ComboAttrib->count() - 1);
}

// Entry 0 is "none" and removes any effect; other entries are added by name and then applied.
void CapturePanel::pickEffect(int index)
{
    if (m_filling || index < 0)
        return;
    if (index == 0) {
        m_device.removeEffect();
        return;
    }
    const QString name = m_ui.Effect->itemText(index);
    const int effect = m_device.addEffect(name, QStringLiteral("Video Effect 1"));
    if (effect < 0) {
        m_dialogs.message(QStringLiteral("Cannot find ") + name + QStringLiteral(" effect"));
        // This runs outside m_filling, so it calls pickEffect again with index 0 and the device
        // effect is removed.
        m_ui.Effect->setCurrentIndex(0);
        return;
    }
    report(m_device.setEffect(effect));
}

// The capture screen is asked for before the preview starts, and released only after it stops.
void CapturePanel::togglePreview()
{
    if (m_device.preview()) {
        report(m_device.setPreview(false));
        m_ui.CmdPreview->setText(QStringLiteral("Preview On"));
        Q_EMIT captureScreenWanted(false);
        return;
    }
    // The screen is asked for even if the preview then fails, and the button text stays "Preview
    // On" in that case.
    Q_EMIT captureScreenWanted(true);
    if (report(m_device.setPreview(true)))
        m_ui.CmdPreview->setText(QStringLiteral("Preview Off"));
}

// Only starts a preview that is off on a connected device; it never stops one.
void CapturePanel::switchPreviewOn()
{
    if (m_device.preview() || !m_device.isConnected())
        return;
    if (report(m_device.setPreview(true)))
        m_ui.CmdPreview->setText(QStringLiteral("Preview Off"));
}

// In frame mode the values are gathered into m_frameOptions for captureFrame; in stream mode they
// go to the device at once.
void CapturePanel::setCaptureValues()
{
    if (m_ui.CaptureType->currentIndex() == 0) {
        m_frameOptions.progressive = m_ui.ChkProg->isChecked();
        m_frameOptions.autoIncrement = m_ui.ChkAutoInc->isChecked();
        m_frameOptions.quality = int(Val(m_ui.EdtLum->text()));
        m_frameOptions.caption = m_ui.EdtCaption->text();
        m_frameOptions.captionLeft = int(Val(m_ui.EdtCapLeft->text()));
        m_frameOptions.captionTop = int(Val(m_ui.EdtCapTop->text()));
        m_frameOptions.fileName = m_ui.EdtFile->text();
        return;
    }
    // Same rounding as frameRateChanged, so the edited text and the device agree.
    m_device.setFrameRate(RoundedHalfEven(Val(m_ui.EdtRate->text())));
    m_device.setTimeLimit(int(Val(m_ui.EdtLimit->text())));
    // The audio format is applied only when a sound input, not "None", is chosen.
    if (m_ui.AudioDevice->currentIndex() > 0) {
        const int entry = m_ui.ComboAttrib->currentIndex();
        m_device.setAudioFormat(AudioFormatOfEntry(m_ui.ComboAttrib->itemText(entry), entry));
    }
}

// In stream mode the button text decides between starting and stopping.
void CapturePanel::captureFromPanel()
{
    if (m_ui.CaptureType->currentIndex() == 0) {
        setCaptureValues();
        report(m_device.captureFrame(m_frameOptions));
        return;
    }
    if (m_ui.CmdCap->text() == QLatin1String("Capture Stream")) {
        setCaptureValues();
        // The button changes to "End Capture" only once the stream has started.
        if (report(m_device.startStream(m_ui.EdtFile->text())))
            m_ui.CmdCap->setText(QStringLiteral("End Capture"));
        return;
    }
    // Stopping is not checked through report; the statistics are read right after.
    m_device.stopStream();
    refreshStatistics();
    m_ui.CmdCap->setText(QStringLiteral("Capture Stream"));
}

void CapturePanel::refreshStatistics()
{
    const CaptureStatistics s = m_device.statistics();
    m_ui.LblFrames->setText(QString::number(s.framesCaptured));
    m_ui.LblFrmDrop->setText(QString::number(s.framesDropped));
    m_ui.LblSamples->setText(QString::number(s.samples));
    m_ui.LblTime->setText(QString::number(s.timeMs));
}

// The setting of the file dialog comes from the capture mode.
void CapturePanel::chooseCaptureFile()
{
    // A recording is offered the video files, a single picture the pictures.
    const auto kind = m_ui.CaptureType->currentIndex() == 1 ? FileDialogKind::Avi : FileDialogKind::Pictures;
    m_ui.EdtFile->setText(ShowSaveFileDialog(m_dialogs, m_ui.EdtFile->text(), int(kind)));
}

// Keeps the camera or sound list in step with a device that was plugged in or removed; index is
// the device's own index, before the list offset.
void CapturePanel::deviceChanged(CaptureDevice::Category category, CaptureDevice::Change change, int index,
                                 const QString& name)
{
    const bool video = category == CaptureDevice::Category::Video;
    QComboBox* list = video ? m_ui.Combo1 : m_ui.AudioDevice;
    const int offset = video ? 0 : 1; // the sound list starts with "None"
    const QString none = video ? noDevices : QString();
    // The whole update runs with m_filling set, so list changes do not call the device setters.
    QScopedValueRollback filling(m_filling, true);
    if (change == CaptureDevice::Change::Added) {
        // The first camera replacing the placeholder takes its entry and becomes the device's
        // choice.
        if (video && list->count() > 0 && list->itemText(0) == none && index == 0) {
            list->setItemText(0, name);
            list->setCurrentIndex(0);
            m_device.setVideoDeviceIndex(0);
        } else if (const std::optional<CameraMatch> station = video && !m_device.isConnected()
                       ? FindChosenCamera(m_device.videoDevices(), m_device.videoDevicePaths(), StoredCamera(m_settings))
                       : std::nullopt;
                   station && station->index == index) {
            // The station's own camera is back: it is the one to reconnect.
            // One of its name at another node is taken for it only when the
            // operator says so; Reconnect then finds it there.
            list->insertItem(index, name);
            // The stored path moves to the node where the camera came back, so later searches find
            // it there as the same node.
            const CameraChoice chosen = StoredCamera(m_settings);
            const QString at = m_device.videoDevicePaths().value(index);
            if (station->sameNode
                || m_dialogs.message(CameraAtAnotherNodeQuestion(chosen, at), cameraAtAnotherNodeTitle,
                                     OperatorDialogs::Icon::Question, OperatorDialogs::Buttons::YesNo,
                                     OperatorDialogs::Answer::No)
                    == OperatorDialogs::Answer::Yes) {
                m_settings.WriteSetting(QLatin1String(cameraPathKey), at);
                list->setCurrentIndex(index);
                m_device.setVideoDeviceIndex(index);
            }
        } else {
            // For sound, device 0 goes to list entry 1, after "None".
            list->insertItem(index + offset, name);
            const int current = video ? m_device.videoDeviceIndex() : m_device.audioDeviceIndex();
            // The operator is asked only while disconnected and only about a device other than the
            // current one.
            if (current != index && !m_device.isConnected()
                && m_dialogs.message(name + QStringLiteral(" is plugged into your computer. Do you want to use it?"),
                                     {}, OperatorDialogs::Icon::Question, OperatorDialogs::Buttons::YesNo)
                       == OperatorDialogs::Answer::Yes) {
                if (video) {
                    m_device.setVideoDeviceIndex(index);
                    list->setCurrentIndex(index);
                } else {
                    m_device.setAudioDeviceIndex(index);
                    list->setCurrentIndex(index + offset);
                }
            }
        }
    } else {
        // A removed sound device at index 2 is list entry 3.
        list->removeItem(index + offset);
        if (video && m_device.videoDevices().isEmpty())
            list->addItem(noDevices);
    }
    // A removed sound device leaves the device's index at -1, which selects entry 0, "None".
    if (!video) {
        // The list follows the input the recording will use: "None" when
        // the chosen one has gone.
        list->setCurrentIndex(m_device.audioDeviceIndex() + offset);
        enableAudioConfig();
    } else {
        fillGridCameras();
    }
    // A button still reading "Disconnect" while the device is disconnected means the camera was
    // removed, so the controls are greyed out.
    if (m_ui.CmdConnect->text() == QLatin1String("Disconnect") && !m_device.isConnected())
        onDisconnect();
}

// Returns the rate as typed, unrounded.
QString CapturePanel::frameRateText() const
{
    return m_ui.EdtRate->text();
}
