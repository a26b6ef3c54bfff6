#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace halcyra
{

/** Hands a value from any thread to the message thread without waiting.

    post() stores the value and asks for one delivery; the message thread
    then calls the reaction once with the latest value stored, however many
    posts came before it. Nothing is delivered after cancel() or after the
    hand-over is destroyed. Made for parameter listeners, which run on the
    thread that changed the parameter, the audio thread included: post()
    neither locks nor allocates once the first delivery has been queued.

    Deliveries come at least kGapMs apart, counted from the end of the one
    before: on Linux one turn of the message loop handles messages until
    its queue is empty, so a delivery asked for again during each reaction
    (automation that changes the value faster than the reaction takes)
    would keep that turn, and a host's window with it, from ever ending.
    A post within the gap is delivered by a timer once the gap has passed. */
class MessageThreadHandOver : private juce::AsyncUpdater,
                              private juce::Timer
{
public:
    using Reaction = std::function<void (float)>;

    /** About one frame: the message thread keeps most of its time for
        everything else however fast the value changes. */
    static constexpr int kGapMs = 20;

    explicit MessageThreadHandOver (Reaction reactionToCall)
        : reaction (std::move (reactionToCall))
    {
    }

    ~MessageThreadHandOver() override { cancel(); }

    void post (float value) noexcept
    {
        latestValue.store (value);

        // A delivery waiting for its gap takes the value stored above.
        if (! waitingForGap.load())
            triggerAsyncUpdate();
    }

    /** Message thread only. */
    void cancel()
    {
        cancelPendingUpdate();
        stopTimer();
        waitingForGap = false;
    }

    bool isPending() const noexcept { return isUpdatePending() || waitingForGap.load(); }

private:
    void handleAsyncUpdate() override { deliverOnceTheGapHasPassed(); }
    void timerCallback() override { deliverOnceTheGapHasPassed(); }

    void deliverOnceTheGapHasPassed()
    {
        // The timer may fire early, so it checks the gap again as well.
        const auto sinceLastMs = juce::Time::getMillisecondCounterHiRes() - lastDeliveryEndMs;

        if (sinceLastMs < kGapMs)
        {
            waitingForGap = true;
            startTimer (juce::jmax (1, static_cast<int> (kGapMs - sinceLastMs) + 1));
            return;
        }

        // Cleared before the value is read: a post from here on either
        // sees the flag down and asks for a delivery of its own, or its
        // value is the one read below.
        waitingForGap = false;
        stopTimer();

        if (reaction != nullptr)
            reaction (latestValue.load());

        lastDeliveryEndMs = juce::Time::getMillisecondCounterHiRes();
    }

    Reaction reaction;
    std::atomic<float> latestValue { 0.0f };
    std::atomic<bool> waitingForGap { false };
    double lastDeliveryEndMs = -static_cast<double> (kGapMs);

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHandOver)
};

} // namespace halcyra
