#include "Pump.h"

#include "editor/MessageThreadHandOver.h"

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own Linux message loop step: handles what waits and answers false
// when nothing did.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace halcyra::test
{

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

bool pumpUntilIdle (int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    // One step handles every message in the queue, those posted meanwhile
    // included; a step with nothing to handle means the queue is empty.
    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

    return true;
}

bool pumpUntilParameterChangesArrive (int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    // A turn of the loop at a time: it stops right after the poll that
    // delivers them, before what their reactions set going (images decoded
    // on worker threads) can arrive too.
    while (MessageThreadHandOver::getPendingCountInProcess() != 0)
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

} // namespace halcyra::test
