/*
 * Puts a FrameSource's pictures on the station clock. start() resets the StationTimes and wraps
 * the sink, so every delivered frame gets a stationUs worked out from its own timeUs and the
 * steady clock at arrival. The wrapper runs on the camera's thread, and it is the only code that
 * touches m_times while the camera runs.
 */
#include "capture/gridcamera.h"

#include "capture/soundsource.h"

#include <algorithm>
#include <cstdlib>

std::int64_t StationTimes::stationUs(std::int64_t cameraUs, std::int64_t arrivalUs)
{
    const std::int64_t delay = arrivalUs - cameraUs;
    // The first picture decides the clock. A delay within sameClockUs fixes the offset at 0 for
    // good; otherwise the delay itself is the starting offset.
    if (!m_offsetUs)
        m_offsetUs = std::llabs(delay) < sameClockUs ? 0 : delay;
    else if (*m_offsetUs != 0 && m_seen < settlingPictures)
        m_offsetUs = std::min(*m_offsetUs, delay);
    ++m_seen;
    return cameraUs + *m_offsetUs;
}

GridCamera::GridCamera(QString name, std::unique_ptr<FrameSource> source)
    : m_name(std::move(name))
    , m_source(std::move(source))
{
}

GridCamera::~GridCamera()
{
    stop();
}

std::expected<void, QString> GridCamera::start(const FrameSource::Format& format, int rate, int input,
                                               FrameSource::Sink sink, FrameSource::Ended ended)
{
    // The source is stopped before m_times is reset, because the old sink writes to m_times on the
    // camera's thread.
    m_source->stop();
    m_times = {};
    return m_source->start(
        format, rate, input,
        [this, sink = std::move(sink)](CapturedFrame frame) {
            frame.stationUs = m_times.stationUs(frame.timeUs, SoundSource::SteadyNowUs());
            sink(std::move(frame));
        },
        std::move(ended));
}

void GridCamera::stop()
{
    m_source->stop();
}
