#pragma once

#include "NuvraImpulses.h"
#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

namespace halcyra::test
{

/** A hosted parameter by its string ID, or null. Module parameters must be
    found this way: their names are display names, and some of those repeat. */
inline juce::AudioProcessorParameter* hostedParameter (const HostedPlugin& plugin, const juce::String& parameterId)
{
    return plugin.parameterWithVst3Id (vst3IdFor (parameterId));
}

/** Sets a normalised value as the host's automation would; the plug-in gets
    it at the start of the next processed block. */
inline void setHostedParameter (const HostedPlugin& plugin, const juce::String& parameterId, float normalisedValue)
{
    auto* parameter = hostedParameter (plugin, parameterId);
    ASSERT_NE (parameter, nullptr) << parameterId;
    parameter->setValueNotifyingHost (normalisedValue);
}

/** The normalised value of a reverb mode. */
inline float normalisedMode (int mode)
{
    return static_cast<float> (mode) / static_cast<float> (kNumReverbModes - 1);
}

} // namespace halcyra::test
