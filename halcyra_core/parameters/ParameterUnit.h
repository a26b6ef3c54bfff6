#pragma once

#include <juce_core/juce_core.h>

namespace halcyra
{

/** How a continuous parameter's value is shown as text. */
enum ParameterUnit
{
    Plain = 0,
    Decibel = 1,
    Seconds = 2,
    Ms = 3,
    Hz = 4,
    Percent = 5,
    NormalisedPercent = 6,
    Semitones = 7
};

// Value-to-text functions, with the signature juce::AudioParameterFloat
// expects. The maximum length is ignored.

juce::String parameterValueToText (float value, int maximumLength);
juce::String parameterValueToDecibelText (float value, int maximumLength);
juce::String parameterValueToSecondsText (float value, int maximumLength);
juce::String parameterValueToMsText (float value, int maximumLength);
juce::String parameterValueToHzText (float value, int maximumLength);
juce::String parameterValueToPercentText (float value, int maximumLength);
juce::String parameterValueToNormalisedPercentText (float value, int maximumLength);
juce::String parameterValueToSemitonesText (float value, int maximumLength);

} // namespace halcyra
