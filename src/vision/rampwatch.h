#pragma once

#include "capture/framewatch.h"
#include "vision/ramptrigger.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

// A camera's pictures as the ramp trigger looks at them: the watched part,
// reduced. A camera's JPEG picture is decoded small, which is several times
// quicker than decoding it whole; of a decoded picture only the watched
// part is read.
class TriggerPictures {
public:
    explicit TriggerPictures(const RampTrigger& trigger);
    ~TriggerPictures();
    TriggerPictures(const TriggerPictures&) = delete;
    TriggerPictures& operator=(const TriggerPictures&) = delete;

    // The watched part of `frame`; nothing when the picture cannot be read
    // or is not of the size the trigger was made for. The picture stays
    // valid until the next call.
    std::optional<RampTrigger::Picture> reduce(const CapturedFrame& frame);

private:
    struct State;
    std::unique_ptr<State> m;
};

// The ramp trigger on a running camera: pictures offered on the camera's
// thread are looked at on a thread of the watch's own, the latest one
// first, so the camera, the preview and the recorder never wait for it.
class RampWatch final : public TriggerWatch {
public:
    explicit RampWatch(RampTrigger trigger);
    ~RampWatch() override;

    void offer(const CapturedFrame& frame) override;
    void setListener(Listener listener) override;
    void relearn() override;

    struct Figures {
        std::int64_t looked = 0;  // pictures looked at
        std::int64_t skipped = 0; // pictures replaced by a later one before they were looked at
        std::int64_t unreadable = 0;
        double busySeconds = 0.0; // time spent looking, on the watch's thread
    };
    Figures figures() const;

private:
    void run(std::stop_token stop);

    RampTrigger trigger_;
    TriggerPictures pictures_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<CapturedFrame> waiting_;
    Listener listener_;
    bool relearn_ = false;
    Figures figures_;
    std::jthread thread_; // last: started once everything it uses exists
};
