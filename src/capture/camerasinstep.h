#pragma once

#include "capture/avirecorder.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

class GridCamera;

// Every configured grid's camera recorded at once: the same pre-roll, one
// start and one stop for all, each camera into a file of its own through a
// recorder of its own. Pictures carry their capture times on the station's
// one clock, and each file's first slot is told on it, so the frames of
// different views are matched by when they were taken, not by their number.
// A camera that stops mid-take ends only its own file; the others go on.
//
// Owned and driven by one thread; the cameras' threads only deliver.
class CamerasInStep {
public:
    struct Settings {
        QSize size;
        int rate = 30;
        int prerollSeconds = 0;
        int timeLimitSeconds = 0; // 0: until stopped
    };
    // How one camera's recording went.
    struct Take {
        QString path;
        AviRecorder::Statistics figures;
        // The station time of the file's frame 0; -1 when no picture came.
        std::int64_t firstFrameUs = -1;
        QString failure;      // the recorder's: a write the disk refused
        QString cameraReason; // the camera stopped sending pictures
    };

    // A camera and the grid it films for.
    struct Member {
        int grid = 1;
        GridCamera* camera = nullptr; // outlives this
    };

    // `cameras` in the order of their grids.
    explicit CamerasInStep(std::vector<Member> cameras, const Settings& settings);
    ~CamerasInStep();
    CamerasInStep(const CamerasInStep&) = delete;
    CamerasInStep& operator=(const CamerasInStep&) = delete;

    // Starts every camera, each keeping its pre-roll. Fails with the reason,
    // naming the grid, when one refuses; none is left running then.
    std::expected<void, QString> run();

    // New settings, taken between recordings (during one, refused): a new
    // size or rate starts the running cameras again, a new pre-roll length
    // starts their pre-roll afresh. Fails as run().
    std::expected<void, QString> configure(const Settings& settings);

    // Starts recording every camera at once, camera i into paths[i]. Fails,
    // naming the grid, when a file cannot be made; nothing is recorded then.
    std::expected<void, QString> record(const QStringList& paths);
    bool recording() const { return !m_takes.empty(); }

    // Ends every recording still going and tells how each went, in the
    // cameras' order; nothing when none was recording.
    std::vector<Take> stop();

    // Stops the cameras (ending any recording first).
    void stopCameras();

    // The frame of a take nearest in time to frame `frame` of another.
    static std::int64_t matchingFrame(std::int64_t frame, const Take& from, const Take& in, int rate);

private:
    struct Lane;

    std::vector<std::unique_ptr<Lane>> m_lanes;
    Settings m_settings;
    std::vector<Take> m_takes; // filled while recording
};
