#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nuvra::test
{

/** Sets a parameter as a host does, from its raw value. */
inline void setRawValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float rawValue)
{
    auto* parameter = tree.getParameter (parameterId);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

inline float rawValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    return tree.getRawParameterValue (parameterId)->load();
}

} // namespace nuvra::test
