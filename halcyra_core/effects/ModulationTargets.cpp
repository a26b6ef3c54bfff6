/*
 * Turns an effect type and the rate and depth settings into the targets its effect smooths. Rate,
 * depth, spread and wet mix are set the same way for every type; base and feedback are chosen per
 * type.
 */
#include "ModulationTargets.h"

namespace halcyra
{

ModulationTargets modulationTargetsFor (ModulationEffectType type, float fxRate, float fxDepth) noexcept
{
    // Spread 1.0 is a whole cycle: the right oscillator runs with the left.
    ModulationTargets targets;
    targets.rate = fxRate;
    targets.depth = fxDepth;
    targets.spread = 1.0f;
    targets.wetMix = 0.5f;

    // There is no default case, so any other value keeps base and feedback at 0. Pitch and chorus
    // share a 15 ms base with no feedback.
    switch (type)
    {
        case ModulationEffectType::pitch:
        case ModulationEffectType::chorus:
            targets.base = 0.015f;
            targets.feedback = 0.0f;
            break;

        case ModulationEffectType::flanger:
            targets.base = 0.001f;
            targets.feedback = 0.4f;
            break;

        case ModulationEffectType::phaser:
            targets.base = 909.0f;
            targets.feedback = 0.65f;
            break;
    }

    return targets;
}

} // namespace halcyra
