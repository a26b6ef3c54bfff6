#pragma once

#include "dsp/LinearSmoother.h"
#include "plugin/ModuleBase.h"

namespace halcyra
{

/** A smoothed gain in dB on every channel. The chain holds two of them,
    "Input" and "Output", whose parameters are then "InputGain" and
    "OutputGain".

    The gain steps through the buffer's full length, not only the block's
    samples: with blocks shorter than the buffer a ramp ends after fewer
    audible samples.
*/
class Nuvra_GainModule : public ModuleBase
{
public:
    Nuvra_GainModule (juce::String id, juce::String name);

    ParameterList getParameterList() override;
    void reset() override;
    void prepare (RenderSpec& spec) override;
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

private:
    LinearSmoother gain;
};

} // namespace halcyra
