// The hand-over of a value from any thread to the message thread: the
// latest value once, nothing after a cancel, every hand-over at once for a
// change of the message thread's own, and turns of the message loop that
// end however fast the values come.

#include "ThreadActivity.h"
#include "editor/MessageThreadHandOver.h"
#include "support/MessagePump.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using halcyra::MessageThreadHandOver;
using halcyra::test::pumpMessages;
using halcyra::test::pumpMessagesUntil;
using halcyra::test::pumpMessagesUntilIdle;

namespace
{

/** Records what the reaction is given and on which thread. */
struct Deliveries
{
    std::vector<float> values;
    bool allOnTheMessageThread = true;

    MessageThreadHandOver::Reaction reaction()
    {
        return [this] (float value)
        {
            values.push_back (value);
            allOnTheMessageThread = allOnTheMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        };
    }
};

void postFromAnotherThread (MessageThreadHandOver& handOver, std::vector<float> values)
{
    std::thread poster ([&handOver, &values]
    {
        for (float value : values)
            handOver.post (value);
    });
    poster.join();
}

} // namespace

TEST (MessageThreadHandOver, DeliversTheLatestValueOnceOnTheMessageThread)
{
    Deliveries deliveries;
    MessageThreadHandOver handOver (deliveries.reaction());

    postFromAnotherThread (handOver, { 3.0f, 9.0f, 16.0f });
    ASSERT_TRUE (pumpMessagesUntil ([&deliveries] { return ! deliveries.values.empty(); }));
    ASSERT_TRUE (pumpMessagesUntilIdle());

    EXPECT_EQ (deliveries.values, std::vector<float> { 16.0f });
    EXPECT_TRUE (deliveries.allOnTheMessageThread);
    EXPECT_FALSE (handOver.isPending());
    EXPECT_EQ (MessageThreadHandOver::getPendingCountInProcess(), 0);

    // A value posted right after a delivery waits for the gap, then comes.
    postFromAnotherThread (handOver, { 4.0f });
    ASSERT_TRUE (pumpMessagesUntil ([&deliveries] { return deliveries.values.size() == 2; }));
    EXPECT_EQ (deliveries.values.back(), 4.0f);
}

TEST (MessageThreadHandOver, DeliversNothingAfterACancel)
{
    // Cancelled before the next poll, and while it waits for the gap after
    // a delivery.
    for (const bool afterADelivery : { false, true })
    {
        SCOPED_TRACE (afterADelivery ? "waiting for the gap" : "before the poll");
        Deliveries deliveries;
        MessageThreadHandOver handOver (deliveries.reaction());

        if (afterADelivery)
        {
            postFromAnotherThread (handOver, { 1.0f });
            ASSERT_TRUE (pumpMessagesUntil ([&deliveries] { return deliveries.values.size() == 1; }));
        }

        postFromAnotherThread (handOver, { 2.0f });
        const auto before = deliveries.values.size();
        handOver.cancel();
        EXPECT_FALSE (handOver.isPending());
        EXPECT_EQ (MessageThreadHandOver::getPendingCountInProcess(), 0);

        // Longer than the gap: a poll would have delivered it.
        pumpMessages (4 * MessageThreadHandOver::kGapMs);
        EXPECT_EQ (deliveries.values.size(), before);
    }
}

TEST (MessageThreadHandOver, APostNeitherCallsTheSystemNorSleeps)
{
    // The audio thread posts from inside a parameter's listener call: a
    // post of the framework's own would write to the message queue's socket
    // there, and could sleep on the queue's lock.
    Deliveries deliveries;
    MessageThreadHandOver handOver (deliveries.reaction());
    std::vector<halcyra::test::ThreadActivity> activities;
    activities.reserve (3);

    std::thread poster ([&handOver, &activities]
    {
        halcyra::test::ThreadActivityMeter meter;

        for (float value : { 1.0f, 2.0f, 3.0f })
        {
            meter.start();
            handOver.post (value);
            activities.push_back (meter.stop());
        }
    });
    poster.join();

    for (const auto& activity : activities)
        EXPECT_TRUE (activity.isNone()) << activity.systemCalls << " calls, " << activity.voluntarySwitches
                                        << " sleeps, " << activity.minorFaults << " faults";
}

TEST (MessageThreadHandOver, AChangeOfTheMessageThreadsOwnReachesEveryHandOverAtOnce)
{
    Deliveries first, second, idle;
    MessageThreadHandOver firstHandOver (first.reaction());
    MessageThreadHandOver secondHandOver (second.reaction(), 0);
    MessageThreadHandOver idleHandOver (idle.reaction());

    // The first has just delivered, so its gap has not passed.
    firstHandOver.post (1.0f);
    ASSERT_TRUE (pumpMessagesUntil ([&first] { return first.values.size() == 1; }));

    firstHandOver.post (2.0f);
    secondHandOver.post (3.0f);
    MessageThreadHandOver::deliverEveryPendingValue();

    EXPECT_EQ (first.values, (std::vector<float> { 1.0f, 2.0f }));
    EXPECT_EQ (second.values, std::vector<float> { 3.0f });
    EXPECT_TRUE (idle.values.empty());
    EXPECT_EQ (MessageThreadHandOver::getPendingCountInProcess(), 0);
}

TEST (MessageThreadHandOver, EachTurnOfTheMessageLoopDeliversOnceWhileValuesComeFasterThanTheReaction)
{
    // JUCE's Linux loop handles messages until its queue is empty, in a
    // host's run loop as well. A delivery asked for again during every
    // reaction would keep one turn going for as long as the values come.
    halcyra::test::Watchdog watchdog (120);

    std::atomic<int> delivered { 0 };
    Deliveries deliveries;
    MessageThreadHandOver handOver ([&delivered, record = deliveries.reaction()] (float value)
    {
        record (value);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        ++delivered;
    });

    constexpr int kDeliveriesWatched = 30;
    std::atomic<int> posts { 0 };
    std::thread poster ([&]
    {
        for (int i = 0; delivered.load() < kDeliveriesWatched; ++i)
        {
            handOver.post (static_cast<float> (i));
            posts = i + 1;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    // One delivery, then the gap lets the turn end; a second one in the
    // same turn only if the thread lost the processor for the whole gap.
    size_t mostInOneTurn = 0;

    while (delivered.load() < kDeliveriesWatched)
    {
        const auto before = deliveries.values.size();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

        mostInOneTurn = std::max (mostInOneTurn, deliveries.values.size() - before);
    }

    poster.join();
    EXPECT_LE (mostInOneTurn, 2u);

    // The last value still arrives, once the gap has passed.
    const auto last = static_cast<float> (posts.load() - 1);
    EXPECT_TRUE (pumpMessagesUntil ([&deliveries, last] { return deliveries.values.back() == last; }));
    EXPECT_TRUE (deliveries.allOnTheMessageThread);
}
