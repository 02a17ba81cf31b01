/*
 * Turns a trigger watch's news into recordings started through the station's own start function.
 * arm() gives the watch a listener that runs on the watch's thread and reaches hear() on this
 * object's thread through a shared Relay and a queued call. Each listener carries a generation
 * number, so hear() drops news from a watch that has since been replaced or disarmed. The state
 * follows what the watch has learned and the recording flag, which recordingStarted() and
 * recordingEnded() keep current. While a watch is set, the device's pre-roll is raised to the
 * minimum; it goes back to the chosen value when the watch goes.
 */
#include "capture/automaticcapture.h"

#include "capture/capturedevice.h"

#include <algorithm>
#include <mutex>

// Carries the watch's news from its thread to this object's, for as long as
// this object lives: a listener still running when it goes finds no owner.
struct AutomaticCapture::Relay {
    std::mutex mutex;
    AutomaticCapture* owner = nullptr;
};

AutomaticCapture::AutomaticCapture(CaptureDevice& device, std::function<bool()> start, QObject* parent)
    : QObject(parent)
    , device_(device)
    , start_(std::move(start))
    , relay_(std::make_shared<Relay>())
    , chosenPrerollSeconds_(device.prerollSeconds())
{
    // The listeners hold the relay only weakly; the destructor clears this owner under the relay's
    // mutex.
    relay_->owner = this;
}

AutomaticCapture::~AutomaticCapture()
{
    {
        // A listener holds this mutex while it posts, so it either finishes posting before the
        // owner is cleared or finds no owner afterwards; a call already queued has this object as
        // its context, so Qt drops it once the object is gone.
        std::lock_guard lock(relay_->mutex);
        relay_->owner = nullptr;
    }
    if (watch_)
        device_.setFrameWatch(nullptr);
}

void AutomaticCapture::arm(std::shared_ptr<TriggerWatch> watch)
{
    // Also raises the generation, so news from any earlier watch is ignored.
    disarm();
    if (!watch)
        return;
    // On the first arm after construction, disarm() takes the generation from 0 to 1 and this line
    // takes it to 2; every piece of news from this watch carries 2.
    const int generation = ++generation_;
    std::weak_ptr<Relay> relay = relay_;
    watch->setListener([relay, generation](TriggerWatch::News news, std::int64_t timeUs) {
        const std::shared_ptr<Relay> alive = relay.lock();
        if (!alive)
            return;
        std::lock_guard lock(alive->mutex);
        if (AutomaticCapture* owner = alive->owner)
            QMetaObject::invokeMethod(
                owner, [owner, generation, news, timeUs] { owner->hear(generation, news, timeUs); },
                Qt::QueuedConnection);
    });
    // When the device refuses the watch, the state stays Off as disarm() left it, and watch_ stays
    // empty.
    if (!device_.setFrameWatch(watch))
        return;
    watch_ = std::move(watch);
    learned_ = false;
    applyPreroll();
    setState(recording_ ? State::Recording : State::Waiting);
}

void AutomaticCapture::disarm()
{
    ++generation_;
    if (watch_) {
        device_.setFrameWatch(nullptr);
        watch_.reset();
        applyPreroll();
    }
    learned_ = false;
    setState(State::Off);
}

void AutomaticCapture::setChosenPrerollSeconds(int seconds)
{
    chosenPrerollSeconds_ = seconds;
    applyPreroll();
}

void AutomaticCapture::applyPreroll()
{
    // While armed, a chosen 0 gives the device 2 and a chosen 5 gives 5; without a watch the
    // chosen value goes through unchanged.
    device_.setPrerollSeconds(watch_ ? std::max(chosenPrerollSeconds_, minimumPrerollSeconds) : chosenPrerollSeconds_);
}

void AutomaticCapture::recordingStarted()
{
    recording_ = true;
    if (watch_)
        setState(State::Recording);
}

void AutomaticCapture::recordingEnded()
{
    recording_ = false;
    if (watch_)
        setState(learned_ ? State::Armed : State::Waiting);
}

void AutomaticCapture::hear(int generation, TriggerWatch::News news, std::int64_t timeUs)
{
    if (generation != generation_ || !watch_)
        return; // news of a watch that has gone
    if (news != TriggerWatch::News::Fired) {
        // Any news other than Fired sets learned_ from whether it is Learned, so news of another
        // kind drops the state back to Waiting.
        learned_ = news == TriggerWatch::News::Learned;
        if (!recording_)
            setState(learned_ ? State::Armed : State::Waiting);
        return;
    }
    // A recording already under way wins, whoever started it.
    if (state_ != State::Armed || recording_ || device_.isRecording())
        return;
    if (!start_ || !start_())
        return;
    // Sets recording_ at once, so a second Fired that arrives before the station reports the
    // recording starts nothing.
    recordingStarted();
    Q_EMIT triggered(timeUs);
}

void AutomaticCapture::setState(State state)
{
    // Emits stateChanged only when the state actually changes.
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}
