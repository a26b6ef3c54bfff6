#pragma once

#include "dsp/LinearSmoother.h"

namespace halcyra
{

/** Steps a smoothed filter setting by one sample. Returns true when the
    filter's coefficients must follow: while the ramp runs, on the first
    step after a first target, and on the step that lands a ramp exactly on
    its target (which the smoother itself does not report after its first
    ramp). */
inline bool advanceFilterSetting (LinearSmoother& setting) noexcept
{
    const bool landing = setting.countdown == 0 && ! (setting.current == setting.target);
    const bool moved = setting.advance();
    return moved || landing;
}

} // namespace halcyra
