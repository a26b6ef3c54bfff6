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
    neither locks nor allocates once the first delivery has been queued. */
class MessageThreadHandOver : private juce::AsyncUpdater
{
public:
    using Reaction = std::function<void (float)>;

    explicit MessageThreadHandOver (Reaction reactionToCall)
        : reaction (std::move (reactionToCall))
    {
    }

    ~MessageThreadHandOver() override { cancel(); }

    void post (float value) noexcept
    {
        latestValue.store (value, std::memory_order_relaxed);
        triggerAsyncUpdate();
    }

    void cancel() { cancelPendingUpdate(); }

    bool isPending() const noexcept { return isUpdatePending(); }

private:
    void handleAsyncUpdate() override
    {
        if (reaction != nullptr)
            reaction (latestValue.load (std::memory_order_relaxed));
    }

    Reaction reaction;
    std::atomic<float> latestValue { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHandOver)
};

} // namespace halcyra
