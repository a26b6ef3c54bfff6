#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace halcyra
{

/** Hands a value from any thread to the message thread without waiting and
    without asking the message thread for anything.

    post() only stores the value and marks it new: two atomic stores and a
    count, nothing else. It is made for parameter listeners, which run on
    the thread that changed the parameter (the host's audio thread
    included) while the framework holds that parameter's listener lock:
    they must let go of it at once, and the audio thread must not post to
    the message queue (a post takes the queue's lock, may allocate and
    writes to a socket). One timer of the process looks at every hand-over
    each kPollIntervalMs on the message thread and calls the reaction once
    with the latest value stored, however many posts came before it.
    Nothing is delivered after cancel() or after the hand-over is destroyed.

    Deliveries come at least the gap apart, counted from the end of the one
    before, so that a reaction slower than the changes (automation that
    changes the value faster than the reaction takes) still leaves the
    message thread most of its time.

    Created, used and destroyed on the message thread, apart from post(),
    isPending() and getPendingCountInProcess(). */
class MessageThreadHandOver
{
public:
    using Reaction = std::function<void (float)>;

    /** How often the message thread looks for new values. */
    static constexpr int kPollIntervalMs = 10;

    /** The default gap: about one frame. */
    static constexpr int kGapMs = 20;

    explicit MessageThreadHandOver (Reaction reactionToCall, int minimumGapMs = kGapMs);
    ~MessageThreadHandOver();

    /** Any thread: neither locks, allocates nor makes a system call. */
    void post (float value) noexcept
    {
        latestValue.store (value, std::memory_order_relaxed);

        if (! pending.exchange (true, std::memory_order_release))
            pendingInProcess.fetch_add (1, std::memory_order_relaxed);
    }

    /** Drops a value posted and not yet delivered. */
    void cancel() noexcept { take(); }

    bool isPending() const noexcept { return pending.load (std::memory_order_relaxed); }

    /** Delivers at once what every hand-over of the process holds, whatever
        their gaps: for a change the message thread made itself, once the
        parameter has let go of its listeners, so that every control that
        shows the parameter follows before the change's caller returns. */
    static void deliverEveryPendingValue();

    /** How many hand-overs of the process hold a value not yet delivered;
        tests run the message loop until none does. */
    static int getPendingCountInProcess() noexcept { return pendingInProcess.load (std::memory_order_relaxed); }

private:
    class Poller;

    void deliverWhenTheGapHasPassed();
    void deliverNow();

    bool take() noexcept
    {
        if (! pending.exchange (false, std::memory_order_acquire))
            return false;

        pendingInProcess.fetch_sub (1, std::memory_order_relaxed);
        return true;
    }

    static inline std::atomic<int> pendingInProcess { 0 };

    Reaction reaction;
    const int gapMs;
    std::atomic<float> latestValue { 0.0f };
    std::atomic<bool> pending { false };
    double lastDeliveryEndMs = -1.0e9;
    juce::SharedResourcePointer<Poller> poller;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHandOver)
};

} // namespace halcyra
