#pragma once

#include "capture/framesource.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

// Puts a camera's own picture times on the station's steady clock, so the
// pictures of several cameras are matched by when they were taken. A camera
// whose times are on that clock already (the virtual camera) keeps them; any
// other (a V4L2 device stamps wall-clock time, a test source counts from 0)
// is shifted by the least delay seen between taking and arrival over its
// first pictures, then by that same amount for good, so differences between
// its own pictures stay exactly its own.
class StationTimes {
public:
    // Pictures over which the delay is settled: a second at 30 frames a
    // second, where a device's start-up stutter is over.
    static constexpr int settlingPictures = 30;
    // A time within this of the arrival is taken to be on the station clock
    // already: no other camera clock is anywhere near it (wall-clock time
    // is decades away, a count from 0 the machine's whole uptime).
    static constexpr std::int64_t sameClockUs = 1'000'000;

    // The station time of a picture the camera stamped `cameraUs`, arriving
    // at `arrivalUs` on the station clock.
    std::int64_t stationUs(std::int64_t cameraUs, std::int64_t arrivalUs);

private:
    std::optional<std::int64_t> m_offsetUs;
    int m_seen = 0;
};

// One grid's camera: what it can deliver and, while it runs, its pictures,
// each stamped with its capture time on the station's one clock as well as
// its own (CapturedFrame::stationUs beside timeUs), handed to
// a sink on the camera's own thread; told once, with the reason, when it
// ends by itself. One, two or three of these run side by side, each owned
// by one thread (its owner's), the camera's own thread only delivering.
class GridCamera {
public:
    GridCamera(QString name, std::unique_ptr<FrameSource> source);
    ~GridCamera();
    GridCamera(const GridCamera&) = delete;
    GridCamera& operator=(const GridCamera&) = delete;

    const QString& name() const { return m_name; }
    QList<FrameSource::Format> formats() const { return m_source->formats(); }
    QStringList inputs() const { return m_source->inputs(); }

    // Starts the pictures; fails with the reason when the camera refuses.
    std::expected<void, QString> start(const FrameSource::Format& format, int rate, int input, FrameSource::Sink sink,
                                       FrameSource::Ended ended = {});
    // Returns once no picture will reach the sink any more.
    void stop();
    bool running() const { return m_source->running(); }

    // A camera whose scene starts over when a recording starts (the virtual
    // camera) marks the first picture of the new scene.
    bool restartsScene() const { return m_source->restartsScene(); }
    void restartScene() { m_source->restartScene(); }

private:
    QString m_name;
    std::unique_ptr<FrameSource> m_source;
    StationTimes m_times; // the camera's thread only, while it runs
};
