// The capture device panel against a scripted capture control: the texts,
// keys and device values each control leads to.
#include "app/capturepanel.h"
#include "app/rampscope.h"
#include "settings/settingsstore.h"
#include "capture/stationcapture.h"
#include "capture/storedcamera.h"
#include "common/clock.h"
#include "support/scriptedcapture.h"
#include "support/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary settings file, scripted dialogs and a scripted capture device,
// all wired into one panel. The order of the members matters, because members are built in
// declaration order: the settings path comes from dir, and the panel is built from the three
// members before it.
struct PanelFixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    ScriptedCapture device;
    CapturePanel panel{device, settings, dialogs};
    // Starts at a value the panel never sends, so a case can tell that no configuredForChanged was
    // emitted at all (the 4 fps case).
    QString configuredFor = QStringLiteral("unchanged");

    PanelFixture()
    {
        // Keeps only the last caption emitted.
        QObject::connect(&panel, &CapturePanel::configuredForChanged,
                         [this](const QString& text) { configuredFor = text; });
    }
    const CapturePanelUi& ui() const { return panel.ui(); }
};

TEST(CapturePanel, FrameRateSetsTheDeviceTheKeyAndTheRateClass)
{
    // Each case gives the typed text, the whole rate the device receives and the caption expected.
    // Fractions are rounded half to even, so 24.5 reaches the device as 24 (L) and 25.5 as 26 (R).
    const struct {
        const char* text;
        int deviceRate;
        const char* caption;
    } cases[] = {
        {"30", 30, "Currently Configured for R"},
        {"20", 20, "Currently Configured for L"},
        {"10", 10, "Currently Configured for Normal/C"},
        {"4", 4, "unchanged"},
        {"24.5", 24, "Currently Configured for L"}, // half to even
        {"25.5", 26, "Currently Configured for R"},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case, so a caption or stored key from one case cannot satisfy
        // the next.
        PanelFixture f;
        f.ui().EdtRate->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(f.device.rate, c.deviceRate) << c.text;
        EXPECT_EQ(f.configuredFor, QString::fromLatin1(c.caption)) << c.text;
        // The stored key keeps the text as typed ("24.5"), not the rounded rate.
        EXPECT_EQ(f.settings.ReadSetting(QStringLiteral("framerate")), QString::fromLatin1(c.text));
    }
}

TEST(CapturePanel, SoundFormatsBetweenTheListAndTheDevice)
{
    PanelFixture f;
    f.panel.fillFromDevice();
    // Choosing sound input 1 selects the list entry that matches the device's current format.
    f.ui().AudioDevice->setCurrentIndex(1);
    // The device's 22 050 Hz, 16-bit mono is entry 6.
    EXPECT_EQ(f.ui().ComboAttrib->currentText(), QStringLiteral("22.050 Khz, 16 Bit, Mono"));
    f.ui().CaptureType->setCurrentIndex(1);
    f.ui().ComboAttrib->setCurrentIndex(13);
    // Entry 13 reaches the device only through setCaptureValues; AudioFormat reads as rate,
    // channels, bits.
    f.panel.setCaptureValues();
    EXPECT_EQ(f.device.format, (AudioFormat{44100, 2, 8}));
    // A format the list lacks is added and selected.
    f.device.format = {8000, 2, 16};
    f.panel.initAudioSettings();
    // Seventeen entries: the sixteen built-in ones plus the device's own format.
    EXPECT_EQ(f.ui().ComboAttrib->count(), 17);
    EXPECT_EQ(f.ui().ComboAttrib->currentText(), QStringLiteral("8.000 Khz, 16 bit, Stereo"));
    // Listen only where the device can play its input.
    EXPECT_TRUE(f.ui().Check1->isEnabled());
    // The panel asks about listening again only when the input changes, so the box switches away
    // and back to make it read the new value.
    f.device.listenOffered = false;
    f.ui().AudioDevice->setCurrentIndex(0);
    f.ui().AudioDevice->setCurrentIndex(1);
    EXPECT_FALSE(f.ui().Check1->isEnabled());
}

TEST(CapturePanel, ConnectTakesTheStoredChoicesTheDeviceStillOffers)
{
    // A stored resolution is used only when the device still offers it. With nothing stored, "-1"
    // or "7", the device's current index 1 stays and the stored text is left as it was; "2" is
    // applied and written back.
    const struct {
        const char* storedResolution;
        int resolution;
        bool keyWritten;
    } cases[] = {
        {nullptr, 1, false}, // nothing stored: the device's current
        {"-1", 1, false},
        {"2", 2, true},
        {"7", 1, false}, // no longer offered
    };
    for (const auto& c : cases) {
        PanelFixture f;
        if (c.storedResolution)
            f.settings.WriteSetting(QStringLiteral("VideoResolution"), QString::fromLatin1(c.storedResolution));
        // Stored device 1 is the camera that connect is expected to open.
        f.settings.WriteSetting(QStringLiteral("device"), QStringLiteral("1"));
        f.panel.fillFromDevice();
        f.panel.connectOrDisconnect();
        EXPECT_TRUE(f.device.connected);
        EXPECT_EQ(f.device.device, 1);
        EXPECT_EQ(f.device.resolution, c.resolution) << c.storedResolution;
        EXPECT_EQ(f.ui().ResolutionCombo->currentIndex(), c.resolution);
        EXPECT_EQ(f.ui().CmdConnect->text(), QStringLiteral("Disconnect"));
        EXPECT_TRUE(f.ui().CmdPreview->isEnabled());
        // The scripted device has no tuner, so the channel box stays off.
        EXPECT_FALSE(f.ui().Channel->isEnabled()); // no tuner
        EXPECT_EQ(f.ui().EdtRate->text(), QStringLiteral("25"));
        // The key is written as VideoResolution and read as videoresolution, so the expectation
        // relies on the store matching keys regardless of case. With nothing stored, the expected
        // value is a null string.
        EXPECT_EQ(f.settings.ReadSetting(QStringLiteral("videoresolution")),
                  c.keyWritten ? QString::number(c.resolution) : QString::fromLatin1(c.storedResolution));
        // The second call disconnects, and the resolution box is disabled again.
        f.panel.connectOrDisconnect();
        EXPECT_EQ(f.ui().CmdConnect->text(), QStringLiteral("Connect"));
        EXPECT_FALSE(f.ui().ResolutionCombo->isEnabled());
    }
}

TEST(CapturePanel, FailuresAndMissingEffectsAreTold)
{
    PanelFixture f;
    f.panel.fillFromDevice();
    // The failure is set only for the connect and cleared afterwards, so the effect change that
    // follows fails for its own reason. The code shows as its hexadecimal digits: 0x104 reads
    // "104".
    f.device.failure = CaptureFailure{0x104, QStringLiteral("The camera has no tuner")};
    f.panel.connectOrDisconnect();
    f.device.failure.reset();
    f.ui().Effect->setCurrentIndex(1);
    // Mirror is not found, so the box goes back to entry 0, and a second dialog says why.
    EXPECT_EQ(f.ui().Effect->currentIndex(), 0);
    ASSERT_EQ(f.dialogs.shown().size(), 2u);
    EXPECT_EQ(f.dialogs.shown()[0].text, QStringLiteral("Eror code: 104 The camera has no tuner"));
    EXPECT_EQ(f.dialogs.shown()[0].title, QStringLiteral("Error"));
    EXPECT_EQ(f.dialogs.shown()[1].text, QStringLiteral("Cannot find Mirror effect"));
    // The failed connect leaves the button on Connect.
    EXPECT_EQ(f.ui().CmdConnect->text(), QStringLiteral("Connect"));
}

TEST(CapturePanel, StreamCaptureFromThePanelShowsItsFigures)
{
    PanelFixture f;
    f.panel.fillFromDevice();
    f.panel.connectOrDisconnect();
    // Capture type 1 records a stream; the limit typed here reaches the device as 6.
    f.ui().CaptureType->setCurrentIndex(1);
    f.ui().EdtLimit->setText(QStringLiteral("6"));
    f.ui().CmdCap->click();
    EXPECT_EQ(f.device.streamFile, QStringLiteral("testvid.avi"));
    EXPECT_EQ(f.device.limit, 6);
    EXPECT_EQ(f.ui().CmdCap->text(), QStringLiteral("End Capture"));
    // The recording ended by itself (time limit).
    Q_EMIT f.device.statusChanged(CaptureDevice::streamEndedStatus, QStringLiteral("Recording ended"));
    EXPECT_EQ(f.ui().CmdCap->text(), QStringLiteral("Capture Stream"));
    EXPECT_EQ(f.ui().LblFrames->text(), QStringLiteral("180"));
    EXPECT_EQ(f.ui().LblFrmDrop->text(), QStringLiteral("2"));
    EXPECT_EQ(f.ui().LblTime->text(), QStringLiteral("6000"));
    EXPECT_EQ(f.ui().LblStatus->text(), QStringLiteral("Recording ended"));
}

TEST(CapturePanel, CamerasPluggedInAndPulledOut)
{
    PanelFixture f;
    f.device.devices.clear();
    f.panel.fillFromDevice();
    // With no cameras, the list holds a single placeholder entry.
    EXPECT_EQ(f.ui().Combo1->itemText(0), QStringLiteral("No Capture Devices"));
    // The first camera takes the place of "No Capture Devices" without a question.
    f.device.devices = {QStringLiteral("Cam A")};
    f.device.announce(CaptureDevice::Category::Video, CaptureDevice::Change::Added, 0, QStringLiteral("Cam A"));
    // The placeholder is replaced, not added to, and no dialog is involved.
    EXPECT_EQ(f.ui().Combo1->count(), 1);
    EXPECT_EQ(f.ui().Combo1->currentText(), QStringLiteral("Cam A"));
    // A second is offered.
    f.dialogs.answer(OperatorDialogs::Answer::Yes);
    f.device.devices.append(QStringLiteral("Cam B"));
    f.device.announce(CaptureDevice::Category::Video, CaptureDevice::Change::Added, 1, QStringLiteral("Cam B"));
    EXPECT_EQ(f.dialogs.texts().value(0), QStringLiteral("Cam B is plugged into your computer. Do you want to use it?"));
    EXPECT_EQ(f.device.device, 1);
    // The connected one is pulled out: the panel goes back to "Connect".
    f.panel.connectOrDisconnect();
    // The scripted device drops the connection itself before it reports the removal, as a pulled
    // camera would.
    f.device.connected = false;
    f.device.devices.removeLast();
    f.device.announce(CaptureDevice::Category::Video, CaptureDevice::Change::Removed, 1, QStringLiteral("Cam B"));
    EXPECT_EQ(f.ui().Combo1->count(), 1);
    EXPECT_EQ(f.ui().CmdConnect->text(), QStringLiteral("Connect"));
    // After the removal, Preview is off until a new connect.
    EXPECT_FALSE(f.ui().CmdPreview->isEnabled());
}

// A picked entry reaches the device and stays picked: the sixteen by their
// place in the list, one added for a device's own format by its text.
TEST(CapturePanel, APickedSoundFormatTakes)
{
    PanelFixture f;
    f.panel.fillFromDevice();
    f.ui().AudioDevice->setCurrentIndex(1);
    f.device.format = {8000, 2, 16};
    f.panel.initAudioSettings(); // added as entry 16
    const struct {
        int entry;
        AudioFormat format;
    } cases[] = {{13, {44100, 2, 8}}, {16, {8000, 2, 16}}, {6, {22050, 1, 16}}};
    for (const auto& c : cases) {
        f.ui().ComboAttrib->setCurrentIndex(c.entry);
        // setCurrentIndex alone never emits activated (Qt emits it only for user choices), so the
        // signal is raised by hand.
        Q_EMIT f.ui().ComboAttrib->activated(c.entry);
        EXPECT_EQ(f.device.format, c.format) << c.entry;
        EXPECT_EQ(f.ui().ComboAttrib->currentIndex(), c.entry);
    }
}

// A format the camera refuses leaves the list on the one the camera kept,
// and the choice unstored.
TEST(CapturePanel, ARefusedFormatLeavesTheListAsTheCameraIs)
{
    // A pointer to member lets the same steps run on the resolution and colour format boxes, each
    // with its settings key.
    const struct {
        QComboBox* CapturePanelUi::*box;
        const char* key;
    } cases[] = {{&CapturePanelUi::ResolutionCombo, "videoresolution"}, {&CapturePanelUi::ColorFormatCombo, "ColorFormat"}};
    for (const auto& c : cases) {
        PanelFixture f;
        f.panel.fillFromDevice();
        f.panel.connectOrDisconnect();
        QComboBox* box = f.ui().*c.box;
        // Picks any index other than the current one. The refused change must put the box back on
        // the kept index, store nothing and show exactly one error.
        const int kept = box->currentIndex();
        f.device.failure = CaptureFailure{0x102, QStringLiteral("the camera refuses it")};
        box->setCurrentIndex(kept == 0 ? 1 : 0);
        EXPECT_EQ(box->currentIndex(), kept) << c.key;
        EXPECT_EQ(f.settings.ReadSetting(QLatin1String(c.key)), QString()) << c.key;
        EXPECT_EQ(f.dialogs.texts(), QStringList{QStringLiteral("Eror code: 102 the camera refuses it")});
    }
}

TEST(CapturePanel, StatusIsShownAndIdleOptionsSayWhy)
{
    PanelFixture f;
    // The status label is hidden first, so the test proves that a status message shows it again.
    // isVisibleTo checks against the panel, which is never shown.
    f.ui().LblStatus->hide(); // as the start-up leaves it
    Q_EMIT f.device.statusChanged(0, QStringLiteral("Picture saved to shot.jpg"));
    EXPECT_TRUE(f.ui().LblStatus->isVisibleTo(&f.panel));
    // Each of these controls must be disabled and carry a tooltip; a failure names the control by
    // its objectName.
    for (QWidget* idle : {static_cast<QWidget*>(f.ui().EdtChrom), static_cast<QWidget*>(f.ui().ChkAutoSave),
                          static_cast<QWidget*>(f.ui().EdtInterval), static_cast<QWidget*>(f.ui().EdtPass)}) {
        EXPECT_FALSE(idle->isEnabled()) << qPrintable(idle->objectName());
        EXPECT_FALSE(idle->toolTip().isEmpty()) << qPrintable(idle->objectName());
    }
}

// The station's camera is known by name and node: found where it is now,
// never replaced by another when it is missing, taken back when it returns.
TEST(CapturePanel, TheStationsCameraIsFoundByNameAndNeverReplaced)
{
    const QString virtualCamera = QStringLiteral("Rampscope Virtual Camera");
    const struct {
        const char* name;
        QStringList devices;
        QStringList paths;
        // -1 means nothing is connected.
        int connectedTo; // -1: nothing connected
    } cases[] = {
        {"at its node", {QStringLiteral("Cam A"), QStringLiteral("Cam B")},
         {QStringLiteral("/dev/video0"), QStringLiteral("/dev/video1")}, 1},
        {"missing", {QStringLiteral("Cam A"), virtualCamera}, {QStringLiteral("/dev/video0"), QString()}, -1},
    };
    for (const auto& c : cases) {
        PanelFixture f;
        f.device.devices = c.devices;
        f.device.paths = c.paths;
        // The stored index points at Cam A, but the stored name and path point at Cam B. The "at
        // its node" case connects to 1, so the name and path decide and the index does not.
        f.settings.WriteSetting(QStringLiteral("device"), QStringLiteral("0"));
        f.settings.WriteSetting(QLatin1String(cameraNameKey), QStringLiteral("Cam B"));
        f.settings.WriteSetting(QLatin1String(cameraPathKey), QStringLiteral("/dev/video1"));
        f.panel.fillFromDevice();
        f.panel.connectStoredCamera();
        EXPECT_EQ(f.device.connected ? f.device.device : -1, c.connectedTo) << c.name;
        if (c.connectedTo >= 0) {
            EXPECT_TRUE(f.dialogs.shown().empty());
            // After connecting, the path key holds the node of the camera actually used.
            EXPECT_EQ(f.settings.ReadSetting(QLatin1String(cameraPathKey)), c.paths[c.connectedTo]);
            continue;
        }
        // When Cam B is missing, neither Cam A nor the virtual camera is connected, and the
        // message names the camera and its node.
        const QString missing = MissingCameraMessage({QStringLiteral("Cam B"), QStringLiteral("/dev/video1")});
        EXPECT_EQ(f.dialogs.texts(), QStringList{missing});
        // Reconnect cannot find it either.
        EXPECT_FALSE(f.panel.reconnect());
        EXPECT_FALSE(f.device.connected);
        // Plugged back in at its node: taken back without a question.
        f.device.devices.insert(1, QStringLiteral("Cam B"));
        f.device.paths.insert(1, QStringLiteral("/dev/video1"));
        f.device.announce(CaptureDevice::Category::Video, CaptureDevice::Change::Added, 1, QStringLiteral("Cam B"));
        EXPECT_EQ(f.ui().Combo1->currentIndex(), 1);
        EXPECT_TRUE(f.panel.reconnect());
        EXPECT_EQ(f.device.device, 1);
        EXPECT_EQ(f.dialogs.texts(), (QStringList{missing, missing}));
    }
}

// A camera of the station camera's name at another node may be another
// camera of the same model, filming another view: at start-up, at Reconnect
// and when it is plugged in, it is named with its node and used only when
// the operator says so; otherwise the station stays without a camera.
TEST(CapturePanel, ACameraOfTheSameNameElsewhereIsUsedOnlyWhenTheOperatorSaysSo)
{
    using Answer = OperatorDialogs::Answer;
    // Expected word for word: the stored node is /dev/video1 and the camera of that name is at
    // /dev/video2.
    const QString question = QStringLiteral(
        "The camera \"Cam B\" that this station records with was at /dev/video1 and is not there now. A camera of "
        "the same name is connected at /dev/video2: it may be the same camera plugged into another port, or "
        "another camera of the same model filming another view, which this station's grid would measure wrongly. "
        "Record with the camera at /dev/video2?");
    // Cam B at another node, there from the start or plugged in later.
    const QStringList devices{QStringLiteral("Cam A"), QStringLiteral("Cam B")};
    const QStringList paths{QStringLiteral("/dev/video0"), QStringLiteral("/dev/video2")};
    // The three moments at which the panel can meet the camera at its new node.
    enum class When { StartUp, Reconnect, PluggedIn };
    for (const When when : {When::StartUp, When::Reconnect, When::PluggedIn}) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(when) << (yes ? " yes" : " no"));
            PanelFixture f;
            // For PluggedIn the device starts with Cam A only, and Cam B is added later.
            f.device.devices = devices.first(when == When::PluggedIn ? 1 : 2);
            f.device.paths = paths.first(when == When::PluggedIn ? 1 : 2);
            f.settings.WriteSetting(QLatin1String(cameraNameKey), QStringLiteral("Cam B"));
            f.settings.WriteSetting(QLatin1String(cameraPathKey), QStringLiteral("/dev/video1"));
            f.panel.fillFromDevice();
            // The answer is queued before the action that asks.
            f.dialogs.answer(yes ? Answer::Yes : Answer::No);
            if (when == When::StartUp) {
                f.panel.connectStoredCamera();
            } else if (when == When::Reconnect) {
                EXPECT_EQ(f.panel.reconnect(), yes);
            } else {
                f.device.devices = devices;
                f.device.paths = paths;
                f.device.announce(CaptureDevice::Category::Video, CaptureDevice::Change::Added, 1,
                                  QStringLiteral("Cam B"));
                // With Yes, the camera accepted when it was plugged in is opened at Reconnect with
                // no second question. With No, the short-circuit skips Reconnect, and nothing is
                // connected.
                EXPECT_TRUE(!yes || f.panel.reconnect()) << "accepted, taken at Reconnect without asking again";
            }
            // In every case the question is asked exactly once, with No as the default button.
            ASSERT_EQ(f.dialogs.texts(), QStringList{question});
            EXPECT_EQ(f.dialogs.shown()[0].defaultButton, Answer::No);
            EXPECT_EQ(f.device.connected ? f.device.device : -1, yes ? 1 : -1);
        }
    }
}

TEST(CapturePanel, ASoundInputPulledOutLeavesNone)
{
    PanelFixture f;
    f.device.sound = {QStringLiteral("USB Mic"), QStringLiteral("Rampscope Test Tone")};
    f.panel.fillFromDevice();
    f.ui().AudioDevice->setCurrentIndex(1);
    // Box entry 1 is the device's sound input 0, because the box holds an entry before the inputs.
    EXPECT_EQ(f.device.soundDevice, 0);
    // The device forgets the input, as the station's does.
    f.device.sound.removeFirst();
    // The scripted device drops its selection to -1 before it announces the removal.
    f.device.soundDevice = -1;
    f.device.announce(CaptureDevice::Category::Audio, CaptureDevice::Change::Removed, 0, QStringLiteral("USB Mic"));
    EXPECT_EQ(f.ui().AudioDevice->currentText(), QStringLiteral("None"));
    // Back on None, the format list is disabled.
    EXPECT_FALSE(f.ui().ComboAttrib->isEnabled());
}

// Start-up with the station's camera missing: told by name, and the virtual
// camera, the only one left, is not connected in its place.
TEST(CapturePanel, StartUpNeverRecordsTheVirtualLakeForAMissingCamera)
{
    QTemporaryDir dir;
    // The videos folder is created and stored as logpath before start, which must succeed.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("videos")));
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    settings.WriteSetting(QStringLiteral("logpath"), dir.filePath(QStringLiteral("videos")));
    settings.WriteSetting(QLatin1String(cameraNameKey), QStringLiteral("Shore Cam"));
    settings.WriteSetting(QLatin1String(cameraPathKey), QStringLiteral("/dev/video0"));
    ScriptedDialogs dialogs;
    dialogs.answer(OperatorDialogs::Answer::No);
    // A fixed clock for the whole application.
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(9, 0))};
    Rampscope app(settings, dialogs, clock, StationFolders{dir.filePath(QStringLiteral("appdata")), {}},
                  std::make_unique<StationCapture>([] { return QList<V4l2Device>(); }, QString()));
    ASSERT_TRUE(app.start());
    // At start-up the missing-camera message is the second dialog shown; the queued No is the
    // answer given.
    EXPECT_EQ(dialogs.texts().value(1),
              MissingCameraMessage({QStringLiteral("Shore Cam"), QStringLiteral("/dev/video0")}));
    EXPECT_FALSE(app.capture().isConnected());
}

} // namespace
