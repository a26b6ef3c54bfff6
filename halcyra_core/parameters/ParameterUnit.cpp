#include "ParameterUnit.h"

#include <cmath>

namespace halcyra
{

namespace
{
    /** Whole-number texts truncate toward zero (0.999 gives "0"). juce::String
        (float, 0) would mean "default precision", not "no decimals". */
    juce::String integerText (float value)
    {
        return juce::String (static_cast<int> (value));
    }

    juce::String decimalText (float value, int decimals)
    {
        return juce::String (value, decimals);
    }
} // namespace

juce::String parameterValueToText (float value, int)
{
    return integerText (value);
}

juce::String parameterValueToDecibelText (float value, int)
{
    // The sign is written separately so that -0.04 reads "-0.0 dB".
    const auto magnitude = decimalText (std::abs (value), 1);
    return (value < 0.0f ? "-" : "") + magnitude + " dB";
}

juce::String parameterValueToSecondsText (float value, int)
{
    const int decimals = value < 0.5f ? 3 : (value < 1.0f ? 2 : 1);
    return decimalText (value, decimals) + " s";
}

juce::String parameterValueToMsText (float value, int)
{
    return integerText (value) + " ms";
}

juce::String parameterValueToHzText (float value, int)
{
    if (value < 1.0f)
        return decimalText (value, 3) + " Hz";
    if (value < 5.0f)
        return decimalText (value, 2) + " Hz";
    if (value < 10.0f)
        return decimalText (value, 1) + " Hz";
    return integerText (value) + " Hz";
}

juce::String parameterValueToPercentText (float value, int)
{
    return integerText (value) + " %";
}

juce::String parameterValueToNormalisedPercentText (float value, int)
{
    return integerText (value * 100.0f) + " %";
}

juce::String parameterValueToSemitonesText (float value, int)
{
    const int semitones = static_cast<int> (value);
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " semi";
}

} // namespace halcyra
