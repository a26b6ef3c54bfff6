#pragma once

#include "Pump.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nuvra::test
{

/** Sets a parameter as a host does, from its raw value, and returns at once:
    the view and its controls have only stored the change so far. */
inline void setRawValueOnly (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float rawValue)
{
    auto* parameter = tree.getParameter (parameterId);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

/** Sets a parameter as a host does, from its raw value. On the message
    thread it then runs the message loop until the view and its controls
    have taken the change, which they do at their next poll. */
inline void setRawValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float rawValue)
{
    setRawValueOnly (tree, parameterId, rawValue);

    if (juce::MessageManager::existsAndIsCurrentThread())
        halcyra::test::pumpUntilParameterChangesArrive();
}

inline float rawValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    return tree.getRawParameterValue (parameterId)->load();
}

} // namespace nuvra::test
