// The capture panel's cameras of grids 2 and 3: each grid may name a camera
// of its own, by name and node as grid 1's; the list's first item, "None",
// leaves the grid to grid 1's camera alone.
#include "app/capturepanel.h"

#include "capture/storedcamera.h"
#include "common/operatordialogs.h"
#include "settings/settingsstore.h"

#include <QComboBox>
#include <QScopedValueRollback>

namespace {

CameraChoice StoredGridCamera(const SettingsStore& settings, int grid)
{
    return {settings.ReadSetting(QLatin1String(gridCameraNameKeys[grid - 2])),
            settings.ReadSetting(QLatin1String(gridCameraPathKeys[grid - 2]))};
}

} // namespace

void CapturePanel::fillGridCameras()
{
    QScopedValueRollback filling(m_filling, true);
    const QStringList devices = m_device.videoDevices();
    for (int grid : {2, 3}) {
        QComboBox* box = grid == 2 ? m_ui.Grid2Camera : m_ui.Grid3Camera;
        box->clear();
        box->addItem(QStringLiteral("None"));
        box->addItems(devices);
        const CameraChoice chosen = StoredGridCamera(m_settings, grid);
        const auto found = chosen.name.isEmpty()
            ? std::nullopt
            : FindChosenCamera(devices, m_device.videoDevicePaths(), chosen);
        box->setCurrentIndex(found && found->sameNode ? found->index + 1 : 0);
    }
}

void CapturePanel::applyGridCameras()
{
    QList<int> cameras;
    for (int grid : {2, 3}) {
        const CameraChoice chosen = StoredGridCamera(m_settings, grid);
        if (chosen.name.isEmpty()) {
            cameras << -1;
            continue;
        }
        // Only the camera at its own node: a camera of the same model
        // elsewhere may film another view, and grid 1's question covers
        // only grid 1.
        const auto found = FindChosenCamera(m_device.videoDevices(), m_device.videoDevicePaths(), chosen);
        if (!found || !found->sameNode) {
            m_dialogs.message(MissingGridCameraMessage(grid, chosen), QStringLiteral("Camera Missing"),
                              OperatorDialogs::Icon::Warning);
            cameras << -1;
            continue;
        }
        cameras << found->index;
    }
    while (!cameras.isEmpty() && cameras.last() < 0)
        cameras.removeLast();
    report(m_device.setOtherGridCameras(cameras));
}

void CapturePanel::chooseGridCamera(int grid, int item)
{
    if (m_filling || item < 0)
        return;
    const int device = item - 1;
    m_settings.WriteSetting(QLatin1String(gridCameraNameKeys[grid - 2]),
                            device >= 0 ? m_device.videoDevices().value(device) : QString());
    m_settings.WriteSetting(QLatin1String(gridCameraPathKeys[grid - 2]),
                            device >= 0 ? m_device.videoDevicePaths().value(device) : QString());
    if (m_device.isConnected())
        applyGridCameras();
}
