// The capture panel's cameras of grids 2 and 3: a choice is stored by name
// and node and handed to the device with grid 1's, and a stored camera that
// is missing is told by its grid.
#include "app/capturepanel.h"
#include "settings/settingsstore.h"
#include "support/scriptedcapture.h"
#include "support/scripteddialogs.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct PanelFixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    ScriptedCapture device;
    CapturePanel panel{device, settings, dialogs};
    const CapturePanelUi& ui() const { return panel.ui(); }
};

TEST(CapturePanelGrids, AChosenCameraIsStoredAndRecordsWithGridOne)
{
    PanelFixture f;
    f.device.devices << QStringLiteral("Cam C");
    f.device.paths << QStringLiteral("/dev/video2");
    f.panel.fillFromDevice();
    f.ui().CmdConnect->click();
    ASSERT_TRUE(f.device.connected);
    EXPECT_TRUE(f.device.otherGrids.isEmpty()) << f.device.otherGrids.size();

    f.ui().Grid3Camera->activated(3); // "None", Cam A, Cam B, Cam C
    EXPECT_EQ(f.settings.ReadSetting(QStringLiteral("grid3DeviceName")), QStringLiteral("Cam C"));
    EXPECT_EQ(f.settings.ReadSetting(QStringLiteral("grid3DevicePath")), QStringLiteral("/dev/video2"));
    EXPECT_EQ(f.device.otherGrids, (QList<int>{-1, 2}));
    f.ui().Grid2Camera->activated(2);
    EXPECT_EQ(f.device.otherGrids, (QList<int>{1, 2}));
    f.ui().Grid3Camera->activated(0);
    EXPECT_EQ(f.settings.ReadSetting(QStringLiteral("grid3DeviceName")), QString());
    EXPECT_EQ(f.device.otherGrids, QList<int>{1});

    // The choice is the station's: the next start finds it where it was.
    PanelFixture again;
    again.settings.WriteSetting(QStringLiteral("grid2DeviceName"), QStringLiteral("Cam B"));
    again.settings.WriteSetting(QStringLiteral("grid2DevicePath"), QStringLiteral("/dev/video1"));
    again.panel.fillFromDevice();
    EXPECT_EQ(again.ui().Grid2Camera->currentText(), QStringLiteral("Cam B"));
    again.ui().CmdConnect->click();
    EXPECT_EQ(again.device.otherGrids, QList<int>{1});
    EXPECT_TRUE(again.dialogs.shown().empty());
}

TEST(CapturePanelGrids, AMissingCameraIsToldByItsGrid)
{
    PanelFixture f;
    f.settings.WriteSetting(QStringLiteral("grid3DeviceName"), QStringLiteral("Tower cam"));
    f.settings.WriteSetting(QStringLiteral("grid3DevicePath"), QStringLiteral("/dev/video5"));
    f.panel.fillFromDevice();
    EXPECT_EQ(f.ui().Grid3Camera->currentText(), QStringLiteral("None"));
    f.ui().CmdConnect->click();
    ASSERT_EQ(f.dialogs.shown().size(), 1u);
    EXPECT_EQ(f.dialogs.shown()[0].text,
              QStringLiteral("The camera \"Tower cam\" (/dev/video5) of grid 3 is not connected: grid 3 is not "
                             "recorded. Plug it in and press Reconnect Camera on the capture screen, or choose "
                             "another camera for grid 3 in the main screen's video configuration."));
    EXPECT_EQ(f.dialogs.shown()[0].title, QStringLiteral("Camera Missing"));
    EXPECT_TRUE(f.device.otherGrids.isEmpty()) << f.device.otherGrids.size();
    // Grid 1 records all the same.
    EXPECT_TRUE(f.device.connected);
}

} // namespace
