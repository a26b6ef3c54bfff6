#pragma once

#include "SweptDelayEffect.h"

namespace halcyra
{

/** "Flanger": one very short delay per channel, swept by its oscillator and
    fed back into itself by the feedback setting.

    Delay time = base + depth × (5 ms + 5 ms × lfo): 1 to 11 ms at depth 1
    above a 1 ms base.
*/
class FlangerEffect : public SweptDelayEffect<FlangerEffect>
{
public:
    static float delayTime (float base, float depth, float lfo) noexcept
    {
        return base + depth * (0.005f + 0.005f * lfo);
    }
};

} // namespace halcyra
