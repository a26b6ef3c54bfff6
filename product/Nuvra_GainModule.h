#pragma once

#include "Nuvra_ParameterModule.h"

#include "dsp/LinearSmoother.h"

namespace halcyra
{

/** A smoothed gain in dB on every channel. The chain holds two of them,
    "Input" and "Output", each with its own declared gain parameter.

    The gain steps through the buffer's full length, not only the block's
    samples: with blocks shorter than the buffer a ramp ends after fewer
    audible samples.
*/
class Nuvra_GainModule : public Nuvra_ParameterModule
{
public:
    Nuvra_GainModule (juce::String id, juce::String name, NuvraParameter gainParameter);

    void reset() override;
    void prepare (RenderSpec& spec) override;
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

private:
    const NuvraParameter gainParameter;
    LinearSmoother gain;
};

} // namespace halcyra
