#pragma once

#include "SweptDelayEffect.h"

namespace halcyra
{

/** "Pitch": a vibrato, one short delay per channel whose time swings around
    the base time, so the pitch bends up and down.

    Delay time = base × (1 + 0.5 × depth × lfo) + 1 ms: 8.5 to 23.5 ms at
    depth 1 around a 15 ms base.
*/
class PitchEffect : public SweptDelayEffect<PitchEffect>
{
public:
    static float delayTime (float base, float depth, float lfo) noexcept
    {
        return base * (1.0f + 0.5f * depth * lfo) + 0.001f;
    }
};

} // namespace halcyra
