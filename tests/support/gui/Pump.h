#pragma once

#include <functional>

namespace halcyra::test
{

/** Runs the message loop for the given time. Tests wait for a condition
    instead (pumpUntil, pumpUntilIdle); a fixed time is left only where a
    test proves that something does not happen, or where JUCE itself counts
    time (a popup menu ignores a release soon after it opens). */
void pump (int milliseconds);

/** Runs the message loop until the condition holds or the time-out passes;
    returns the condition's last answer. Time-outs are generous: they only
    bound a failing test. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

/** Runs the message loop until no message waits: whatever the message thread
    has posted (async updates, change messages, clicks), and whatever those
    post in turn, has been delivered. Returns false if the loop found no
    quiet moment before the time-out. Timers, other threads and the X server
    may still have something on its way: wait for that with pumpUntil. */
bool pumpUntilIdle (int timeoutMilliseconds = 5000);

/** Runs the message loop until every parameter change that a control or
    view has stored for the message thread has reached it: they take such
    changes at their next poll, never inside the parameter's own call. */
bool pumpUntilParameterChangesArrive (int timeoutMilliseconds = 5000);

} // namespace halcyra::test
