#pragma once

#include "ModuleInfo.h"
#include "common/RenderInfo.h"
#include "common/RenderSpec.h"
#include "parameters/ParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra
{

/** A processing module of the signal chain.

    The core calls getParameterList several times while it builds the
    parameter tree; every call must create fresh parameters with the same IDs
    in the same order. parameterChanged receives plain (unnormalised) values on
    whichever thread changed the parameter. render processes the core's wet
    buffer in place.
*/
class IModule : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ~IModule() override = default;

    void parameterChanged (const juce::String& parameterID, float newValue) override
    {
        juce::ignoreUnused (parameterID, newValue);
    }

    virtual ModuleInfo& getModuleInfo() = 0;
    virtual ParameterList getParameterList() = 0;
    virtual void reset() = 0;
    virtual void prepare (RenderSpec& spec) = 0;
    virtual void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) = 0;
};

} // namespace halcyra
