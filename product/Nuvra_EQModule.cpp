#include "Nuvra_EQModule.h"

#include "parameters/ParameterFactory.h"
#include "filters/WholeHertzFrequency.h"

namespace halcyra
{

namespace
{
    constexpr float defaultFrequencies[Nuvra_EQModule::numBands] = { 150.0f, 1000.0f, 3000.0f };

    // Each band has a frequency and a gain, in that order.
    constexpr size_t frequencyIndex (size_t band) { return 2 * band; }
    constexpr size_t gainIndex (size_t band) { return 2 * band + 1; }
} // namespace

Nuvra_EQModule::Nuvra_EQModule()
    : ModuleBase ("EQ", "EQ")
{
}

ParameterList Nuvra_EQModule::getParameterList()
{
    const auto& prefix = getModuleInfo().id;
    ParameterList list;

    for (int band = 0; band < numBands; ++band)
    {
        const juce::String number (band + 1);
        list.add (createContinuousParameter (prefix + "Frequency" + number, "Freq" + number,
                                             { 20.0f, 20000.0f }, defaultFrequencies[band], SynthFilter, Hz));
        list.add (createContinuousParameter (prefix + "Gain" + number, "Gain" + number,
                                             { -10.0f, 10.0f }, 0.0f, Linear, Decibel));
    }

    return list;
}

void Nuvra_EQModule::reset()
{
    for (auto& band : bands)
        band.reset();
}

void Nuvra_EQModule::prepare (RenderSpec& spec)
{
    for (auto& band : bands)
        band.prepare (spec);
}

void Nuvra_EQModule::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    for (size_t b = 0; b < bands.size(); ++b)
    {
        auto& band = bands[b];
        band.setFrequency (wholeHertzFrequency (parameterValue (frequencyIndex (b)), band.getSampleRate()));
        band.setGain (parameterValue (gainIndex (b)));
    }

    for (auto& band : bands)
        band.render (buffer, info);
}

} // namespace halcyra
