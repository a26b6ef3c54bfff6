#pragma once

#include <functional>

namespace halcyra::test
{

/** Runs the message loop for the given time. */
void pump (int milliseconds);

/** Runs the message loop until the condition holds or the time-out passes;
    returns the condition's last answer. Time-outs are generous: they only
    bound a failing test. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

} // namespace halcyra::test
