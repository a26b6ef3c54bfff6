#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own Linux message loop step; the plug-in's JUCE build has modal
// loops off, so runDispatchLoopUntil does not exist there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace halcyra::test
{

/** Handles messages (the host's and, through the host's run loop, a hosted
    plug-in's) until the condition holds or the time-out passes; returns the
    condition's last answer. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

/** Handles messages for the given time. */
inline void pumpMessages (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

/** Handles messages until none waits: what the host and the plug-in have
    posted, and what that posts in turn, has been delivered. Returns false if
    the loop found no quiet moment before the time-out. */
inline bool pumpMessagesUntilIdle (int timeoutMilliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

    return true;
}

} // namespace halcyra::test
