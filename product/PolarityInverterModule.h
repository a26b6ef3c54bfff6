#pragma once

#include "halcyra_core/ModuleBase.h"

namespace halcyra
{

/** A stand-in chain module without parameters: it inverts the wet signal, so
    that wet and dry are told apart until the real modules are in place. */
class PolarityInverterModule : public ModuleBase
{
public:
    PolarityInverterModule() : ModuleBase ("Invert", "Invert") {}

    ParameterList getParameterList() override { return {}; }
    void reset() override {}
    void prepare (RenderSpec& spec) override { preparedSpec = spec; }

    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::negate (buffer.getWritePointer (c), buffer.getReadPointer (c), info.numSamples);
    }

    const RenderSpec& getPreparedSpec() const noexcept { return preparedSpec; }

private:
    RenderSpec preparedSpec;
};

} // namespace halcyra
