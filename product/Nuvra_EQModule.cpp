/*
 * Runs three bell bands in series over the buffer. At the start of each render, each band's
 * frequency and gain are read from the module's parameters, and the frequency is first passed
 * through wholeHertzFrequency. reset and prepare pass through to every band.
 */
#include "Nuvra_EQModule.h"

#include "filters/WholeHertzFrequency.h"

namespace halcyra
{

namespace
{
    // Index b here must be band b, so the low, mid and high parameters reach the bands in order.
    constexpr NuvraParameter kFrequencies[Nuvra_EQModule::numBands] { NuvraParameter::eqFrequency1,
                                                                      NuvraParameter::eqFrequency2,
                                                                      NuvraParameter::eqFrequency3 };
    constexpr NuvraParameter kGains[Nuvra_EQModule::numBands] { NuvraParameter::eqGain1,
                                                                NuvraParameter::eqGain2,
                                                                NuvraParameter::eqGain3 };
} // namespace

// The parameter range eqFrequency1 to eqGain3 covers six parameters, indices 16 to 21.
Nuvra_EQModule::Nuvra_EQModule()
    : Nuvra_ParameterModule ("EQ", "EQ", NuvraParameter::eqFrequency1, NuvraParameter::eqGain3)
{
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
    // Every band is set before any band runs, so the whole block uses this block's values.
    for (size_t b = 0; b < bands.size(); ++b)
    {
        auto& band = bands[b];
        // The band's own sample rate goes with the frequency, so prepare must have run before
        // render.
        band.setFrequency (wholeHertzFrequency (value (kFrequencies[b]), band.getSampleRate()));
        band.setGain (value (kGains[b]));
    }

    for (auto& band : bands)
        band.render (buffer, info);
}

} // namespace halcyra
