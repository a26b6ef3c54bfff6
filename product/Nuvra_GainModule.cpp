/*
 * Applies a dB gain to every channel through a linear smoother that prepare sets up for the sample
 * rate and reset clears; render turns the dB value into a linear target each block.
 */
#include "Nuvra_GainModule.h"

#include <cmath>

namespace halcyra
{

Nuvra_GainModule::Nuvra_GainModule (juce::String id, juce::String name, NuvraParameter gainParameterToUse)
    : Nuvra_ParameterModule (std::move (id), std::move (name), gainParameterToUse, gainParameterToUse),
      gainParameter (gainParameterToUse)
{
}

void Nuvra_GainModule::reset()
{
    gain.reset();
}

void Nuvra_GainModule::prepare (RenderSpec& spec)
{
    gain.prepare (spec.sampleRate);
}

void Nuvra_GainModule::render (juce::AudioBuffer<float>& buffer, RenderInfo&)
{
    const float decibels = value (gainParameter);
    // Example: -6 dB gives 10^-0.3 ≈ 0.501; at or below -100 dB the target is exactly silence.
    gain.setTarget (decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f);

    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        gain.advance();

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= gain.current;
    }
}

} // namespace halcyra
