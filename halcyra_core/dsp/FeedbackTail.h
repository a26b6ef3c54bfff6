#pragma once

#include <algorithm>
#include <cmath>

namespace halcyra
{

/** The longest a host should keep processing after the input stops: the tail
    is reported up to this. */
inline constexpr double kMaxReportedTailSeconds = 30.0;

/** How long a feedback delay network rings: the time for its output to fall
    by 120 dB when every pass through a loop of at most longestLoopSeconds
    scales the signal by loopGain. Errs on the long side (the longest loop,
    no damping), and is capped at kMaxReportedTailSeconds. */
inline double feedbackTailSeconds (double loopGain, double longestLoopSeconds) noexcept
{
    constexpr double fallDecibels = 120.0;

    if (! (loopGain > 0.0))
        return std::min (longestLoopSeconds, kMaxReportedTailSeconds);

    if (loopGain >= 1.0)
        return kMaxReportedTailSeconds;

    const double decibelsPerPass = -20.0 * std::log10 (loopGain);
    const double passes = std::ceil (fallDecibels / decibelsPerPass) + 1.0;
    return std::min (passes * longestLoopSeconds, kMaxReportedTailSeconds);
}

} // namespace halcyra
