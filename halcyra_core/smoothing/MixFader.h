#pragma once

#include "common/RenderInfo.h"
#include "dsp/LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace halcyra
{

/** A smoothed crossfade between two buffers. The smoothed value is the weight
    of the second source. */
class MixFader
{
public:
    void prepare (double rate) noexcept { smoother.prepare (rate); }
    void reset() noexcept { smoother.reset(); }
    void setMix (float weight) noexcept { smoother.setTarget (weight); }

    /** out = b * weight + a * (1 - weight), advancing the weight once per
        sample before it is used. Channel and sample counts come from out; a
        and b must be at least as large. out may be a or b. */
    void render (juce::AudioBuffer<float>& out,
                 const juce::AudioBuffer<float>& a,
                 const juce::AudioBuffer<float>& b,
                 const RenderInfo& info) noexcept
    {
        juce::ignoreUnused (info);

        const int numSamples = out.getNumSamples();
        const int numChannels = out.getNumChannels();
        auto* const* outData = out.getArrayOfWritePointers();
        const auto* const* aData = a.getArrayOfReadPointers();
        const auto* const* bData = b.getArrayOfReadPointers();

        if (numSamples <= 0)
            return;

        if (numChannels == 0)
        {
            for (int i = 0; i < numSamples; ++i)
                smoother.advance();
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            smoother.advance();
            const float w = smoother.current;
            const float dryWeight = 1.0f - w;

            for (int c = 0; c < numChannels; ++c)
                outData[c][i] = bData[c][i] * w + aData[c][i] * dryWeight;
        }
    }

    const LinearSmoother& getSmoother() const noexcept { return smoother; }

private:
    LinearSmoother smoother;
};

} // namespace halcyra
