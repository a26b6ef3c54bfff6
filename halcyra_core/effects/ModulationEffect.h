#pragma once

#include "ModulationTargets.h"
#include "dsp/BufferedSmoother.h"
#include "dsp/LinearSmoother.h"
#include "dsp/RenderBlockLimit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace halcyra
{

/** What the four modulation effects share: five smoothed per-sample settings
    (base, feedback, rate, depth, spread), a wet mix with a smoother of its
    own, and a wet copy of the block that the effect processes.

    Each block, process copies the block into the wet buffer, fills the five
    control arrays, lets the effect process the wet buffer, and blends it
    back into the block. Effect supplies prepareEffect, resetEffect and
    processWet.
*/
template <typename Effect>
class ModulationEffect
{
public:
    /** Length of the effects' per-sample work arrays: the longest block. */
    static constexpr int maxBlockSize = kMaxRenderBlockSize;

    /** Allocates everything for the rate and the largest block. */
    void prepare (double sampleRate, int maximumBlockSize)
    {
        for (auto* smoother : smoothers())
        {
            smoother->prepare (sampleRate);
            smoother->allocate (maximumBlockSize);
        }

        wetMix.prepare (sampleRate);

        for (auto& channel : wetBuffer)
            channel.assign (static_cast<size_t> (std::max (maximumBlockSize, 0)), 0.0f);

        preparedBlockSize = maximumBlockSize;
        self().prepareEffect (sampleRate, maximumBlockSize);
    }

    /** Puts every smoother back to not initialised, so the next targets
        jump; what else the effect clears is its own choice. */
    void reset() noexcept
    {
        for (auto* smoother : smoothers())
            smoother->reset();

        wetMix.reset();
        self().resetEffect();
    }

    /** The five smoothers take their targets now; the wet mix takes its
        target at the next block. Until the first call the wet mix is 1. */
    void setTargets (const ModulationTargets& targets) noexcept
    {
        base.setTarget (targets.base);
        feedback.setTarget (targets.feedback);
        rate.setTarget (targets.rate);
        depth.setTarget (targets.depth);
        spread.setTarget (targets.spread);
        wetMixTarget = targets.wetMix;
    }

    /** Runs the effect on a block in place; right may be null (mono).

        The wet mix advances mixSteps times (at least numSamples): the owner
        passes the length of its whole buffer, of which only the first
        numSamples are heard. A block longer than the prepared maximum, or
        than maxBlockSize, is left unchanged and advances nothing.
    */
    void process (float* left, float* right, int numSamples, int mixSteps) noexcept
    {
        if (numSamples > maxBlockSize || numSamples > preparedBlockSize)
            return;

        float* const block[] { left, right };
        const int numChannels = right != nullptr ? 2 : 1;

        for (int c = 0; c < numChannels; ++c)
            std::copy (block[c], block[c] + std::max (numSamples, 0), wetBuffer[static_cast<size_t> (c)].data());

        for (auto* smoother : smoothers())
            smoother->fill (numSamples);

        self().processWet (numSamples, numChannels == 2);

        wetMix.setTarget (wetMixTarget);
        const int steps = std::max (numSamples, mixSteps);

        for (int i = 0; i < steps; ++i)
        {
            wetMix.advance();
            if (i >= numSamples)
                continue;

            const float w = wetMix.current;
            const float dryWeight = 1.0f - w;
            for (int c = 0; c < numChannels; ++c)
                block[c][i] = wetBuffer[static_cast<size_t> (c)][static_cast<size_t> (i)] * w + block[c][i] * dryWeight;
        }
    }

protected:
    ModulationEffect() = default;
    ~ModulationEffect() = default;

    float* wetChannel (int channel) noexcept { return wetBuffer[static_cast<size_t> (channel)].data(); }

    BufferedSmoother base;
    BufferedSmoother feedback;
    BufferedSmoother rate;
    BufferedSmoother depth;
    BufferedSmoother spread;

private:
    Effect& self() noexcept { return static_cast<Effect&> (*this); }

    std::array<BufferedSmoother*, 5> smoothers() noexcept { return { &base, &feedback, &rate, &depth, &spread }; }

    float wetMixTarget = 1.0f;
    LinearSmoother wetMix;
    std::array<std::vector<float>, 2> wetBuffer;
    int preparedBlockSize = 0;
};

} // namespace halcyra
