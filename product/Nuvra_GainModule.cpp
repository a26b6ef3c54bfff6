#include "Nuvra_GainModule.h"

#include "parameters/ParameterFactory.h"

#include <cmath>

namespace halcyra
{

Nuvra_GainModule::Nuvra_GainModule (juce::String id, juce::String name)
    : ModuleBase (std::move (id), std::move (name))
{
}

ParameterList Nuvra_GainModule::getParameterList()
{
    ParameterList list;
    list.add (createContinuousParameter (getModuleInfo().id + "Gain", "Gain", { -10.0f, 10.0f }, 0.0f, Linear, Decibel));
    return list;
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
    const float decibels = parameterValue (0);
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
