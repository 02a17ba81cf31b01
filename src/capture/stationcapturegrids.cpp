// The capture control's cameras of grids 2 and 3: they follow grid 1's
// camera, run while it runs and record with it.
#include "capture/camerafaults.h"
#include "capture/capturenaming.h"
#include "capture/stationcapture.h"

#include <QSet>

CameraFaults& StationCapture::gridCameraFaults(int grid)
{
    // Grid 1 or lower gets the connected camera's faults. Grid 2 maps to otherFaults_[0], and grid
    // 3 and any higher grid to otherFaults_[1], because the index is clamped to the array's last
    // slot.
    return grid <= 1 ? *faults_ : *otherFaults_[std::min<std::size_t>(std::size_t(grid - 2), otherFaults_.size() - 1)];
}

std::unique_ptr<GridCamera> StationCapture::openCamera(int index, std::shared_ptr<CameraFaults> faults) const
{
    const StationCamera& camera = cameras_[index];
    // The virtual camera, which has an empty path, films the scene given to setVirtualScene when
    // one is set; any other camera opens its own source. Either way the source is wrapped with the
    // grid's faults object.
    return std::make_unique<GridCamera>(
        camera.name,
        std::make_unique<FaultableSource>(camera.path.isEmpty() && virtualScene_ ? virtualScene_() : camera.open(),
                                          std::move(faults)));
}

// The whole list is checked before anything changes, so a refused list leaves the current cameras
// as they were. taken starts with grid 1's index; -1 with no camera connected, which no entry can
// match because negative entries are skipped. Example: {2, 2} with camera 2 a real device fails at
// grid 3, while {4, 4} with 4 the virtual camera passes.
CaptureResult StationCapture::setOtherGridCameras(const QList<int>& devices)
{
    if (recorder_)
        return std::unexpected(CaptureFailure{CaptureFailure::busy, QStringLiteral("A recording is under way")});
    QSet<int> taken{connectedIndex_};
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const int device = devices[i];
        const int grid = int(i) + 2;
        // A third entry would be grid 4.
        if (grid > 3)
            return std::unexpected(CaptureFailure{CaptureFailure::notAvailable,
                                                  QStringLiteral("The station keeps three grids; there is no grid %1")
                                                      .arg(grid)});
        if (device < 0)
            continue;
        if (device >= cameras_.size())
            return std::unexpected(CaptureFailure{CaptureFailure::notAvailable,
                                                  QStringLiteral("There is no capture device %1 for grid %2")
                                                      .arg(device)
                                                      .arg(grid)});
        // A device is opened by one owner at a time; the virtual camera
        // paints for any number.
        if (!cameras_[device].path.isEmpty() && taken.contains(device))
            return std::unexpected(CaptureFailure{
                CaptureFailure::busy,
                QStringLiteral("%1 is another grid's camera; grid %2 needs one of its own").arg(cameras_[device].name).arg(grid)});
        taken.insert(device);
    }
    const bool running = otherGrids_ != nullptr;
    // Everything is stopped and dropped before the new cameras open, so a device moved from one
    // grid to another is never opened twice at once. They start again only if they were running.
    runOtherGrids(false);
    otherCameras_.clear();
    otherGridNumbers_.clear();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (devices[i] < 0)
            continue;
        // The fault slot follows the list position, not the number of cameras opened: {-1, 3}
        // gives grid 3's camera otherFaults_[1].
        otherCameras_.push_back(openCamera(devices[i], otherFaults_[std::size_t(i)]));
        otherGridNumbers_.push_back(int(i) + 2);
    }
    if (running)
        runOtherGrids(true);
    return {};
}

void StationCapture::runOtherGrids(bool wanted)
{
    if (!wanted) {
        otherGrids_.reset(); // stops the cameras, ending any recording
        return;
    }
    // Started again with grid 1's camera, at its size and rate.
    if ((otherGrids_ && otherGrids_->recording()) || otherCameras_.empty())
        return;
    otherGrids_.reset();
    std::vector<CamerasInStep::Member> members;
    for (std::size_t i = 0; i < otherCameras_.size(); ++i)
        members.push_back({otherGridNumbers_[i], otherCameras_[i].get()});
    // A fresh group takes grid 1's current settings. With no resolution chosen (index -1), value
    // gives an empty QSize.
    otherGrids_ = std::make_unique<CamerasInStep>(
        std::move(members), CamerasInStep::Settings{sizes_.value(resolutionIndex_), frameRate_, prerollSeconds_, timeLimit_});
    // A group that cannot run is dropped with a warning; grid 1's camera is unaffected.
    if (auto running = otherGrids_->run(); !running) {
        otherGrids_.reset();
        Q_EMIT warning(running.error());
    }
}

void StationCapture::recordOtherGrids(const QString& grid1Path)
{
    if (!otherGrids_)
        return;
    // Settings are applied again before each recording, since size, rate, pre-roll or time limit
    // may have changed since the group started. On failure the group is dropped, so grid 1 records
    // alone.
    if (auto configured = otherGrids_->configure(
            {sizes_.value(resolutionIndex_), frameRate_, prerollSeconds_, timeLimit_});
        !configured) {
        otherGrids_.reset();
        Q_EMIT warning(configured.error() + QStringLiteral("; grid 1 records alone"));
        return;
    }
    QStringList paths;
    // Paths are listed in the order of otherGridNumbers_, the same order the group's members were
    // built in.
    for (int grid : otherGridNumbers_)
        paths << InStepCapturePath(grid1Path, grid);
    if (auto recording = otherGrids_->record(paths); !recording)
        Q_EMIT warning(recording.error() + QStringLiteral("; grid 1 records alone"));
}

void StationCapture::endOtherGrids(CamerasInStep::Take grid1)
{
    // Grid 1's take always comes first, even when no other grid recorded.
    lastTakes_ = {std::move(grid1)};
    if (!otherGrids_ || !otherGrids_->recording())
        return;
    std::vector<CamerasInStep::Take> takes = otherGrids_->stop();
    for (std::size_t i = 0; i < takes.size(); ++i) {
        const CamerasInStep::Take& take = takes[i];
        // Takes are matched to grid numbers by position, as the members were listed.
        const int grid = otherGridNumbers_[i];
        // A camera that stopped sending pictures is reported in preference to a recording failure;
        // a take with neither is kept silently.
        if (!take.cameraReason.isEmpty())
            Q_EMIT warning(QStringLiteral("The camera of grid %1 stopped sending pictures (%2); the %3 frames "
                                          "captured are kept in %4")
                               .arg(grid)
                               .arg(take.cameraReason)
                               .arg(take.figures.framesCaptured)
                               .arg(take.path));
        else if (!take.failure.isEmpty())
            Q_EMIT warning(QStringLiteral("The recording of grid %1 stopped (%2); the %3 frames captured are kept "
                                          "in %4")
                               .arg(grid)
                               .arg(take.failure)
                               .arg(take.figures.framesCaptured)
                               .arg(take.path));
        lastTakes_.push_back(take);
    }
    // Settings changed while recording (size, rate, pre-roll, time limit)
    // apply from the next run of the cameras.
}
