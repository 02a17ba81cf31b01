#pragma once

#include "capture/capturedframe.h"

#include <cstdint>
#include <functional>

// Something that looks at the running camera's pictures beside the preview
// and the recorder: the ramp trigger of automatic capture.
class FrameWatch {
public:
    virtual ~FrameWatch() = default;

    // A picture of the running camera, on the camera's thread. Takes new
    // references to the picture and never waits: a picture that comes
    // while the last one is still being looked at takes its place.
    virtual void offer(const CapturedFrame& frame) = 0;
};

// A watch that tells when to record: it learns the lake, then fires when a
// skier leaves the ramp.
class TriggerWatch : public FrameWatch {
public:
    enum class News {
        Learned,  // the lake is known: a skier can be told from it now
        Learning, // the lake is being learned afresh (the camera stopped or started over)
        Fired,    // a skier crossed the ramp's top edge
    };
    // Told on the watch's own thread, with the time of the picture (the
    // camera's clock).
    using Listener = std::function<void(News news, std::int64_t timeUs)>;

    // Set before the first picture is offered.
    virtual void setListener(Listener listener) = 0;
    // Learns the lake afresh from the next picture on: the camera was
    // stopped, or a recording of other pictures came between.
    virtual void relearn() = 0;
};
