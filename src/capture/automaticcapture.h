#pragma once

#include "capture/framewatch.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class CaptureDevice;

// Hands-free capture: while armed, the running camera's pictures go to a
// trigger watch as well, and a skier seen leaving the ramp starts a
// recording through the station's own Start Recording, so it is named,
// timed and handed on like any other. The operator's Start still works and
// wins: while any recording runs, the trigger starts none.
//
// An automatic recording starts a moment after the skier left the ramp: the
// trigger needs a few pictures of the flight to tell a skier from a boat or
// a bird, and where the camera frames the landing zone the flight comes into
// the picture up to a second after take-off. The pre-roll brings the
// take-off and the run up the ramp into the file; it is kept at no less
// than minimumPrerollSeconds while armed. The skis touch the water at most
// about two and a half seconds after take-off, inside the shortest
// recording of three seconds.
class AutomaticCapture : public QObject {
    Q_OBJECT

public:
    enum class State {
        Off,       // automatic capture is not used
        Waiting,   // watching, not yet ready: the trigger is learning the lake
        Armed,     // a skier leaving the ramp starts a recording
        Recording, // a recording runs (the operator's or the trigger's)
    };
    Q_ENUM(State)
    static constexpr int minimumPrerollSeconds = 2;

    // `start` is the station's Start Recording; it answers whether a
    // recording started.
    AutomaticCapture(CaptureDevice& device, std::function<bool()> start, QObject* parent = nullptr);
    ~AutomaticCapture() override;

    State state() const { return state_; }

    // Watches the running camera with `watch` (made for the selected grid
    // and the camera's picture): Waiting until it has learned the lake, then
    // Armed. Stays Off when the device cannot show its pictures to a watch.
    void arm(std::shared_ptr<TriggerWatch> watch);
    // Stops watching: Off, the pre-roll as the operator chose it.
    void disarm();

    // The pre-roll the operator chose; while armed the device keeps at least
    // minimumPrerollSeconds.
    void setChosenPrerollSeconds(int seconds);

    // The station's recording started (by Start or by the trigger) or ended.
    void recordingStarted();
    void recordingEnded();

Q_SIGNALS:
    void stateChanged(AutomaticCapture::State state);
    // A skier left the ramp and a recording was started for it; `timeUs` is
    // the picture the skier was seen on, on the camera's clock.
    void triggered(std::int64_t timeUs);

private:
    struct Relay;

    void hear(int generation, TriggerWatch::News news, std::int64_t timeUs);
    void setState(State state);
    void applyPreroll();

    CaptureDevice& device_;
    std::function<bool()> start_;
    std::shared_ptr<TriggerWatch> watch_;
    std::shared_ptr<Relay> relay_;
    State state_ = State::Off;
    int generation_ = 0; // changes with every arm and disarm, so news of an old watch is not taken
    bool learned_ = false;
    bool recording_ = false;
    int chosenPrerollSeconds_ = 0;
};
