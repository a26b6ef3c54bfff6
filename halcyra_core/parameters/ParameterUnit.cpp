#include "ParameterUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halcyra
{

namespace
{
    /** A value that went to the normalised proportion and back (every value
        a host or the editor's value box shows) comes out a few ulps off:
        150 Hz reads back as 149.99995. A value within 16 ulps of a whole
        number is taken for it; over every whole value of the product's
        ranges the worst is 6 ulps (the filters' fifth-power mapping). The
        ulps are those of 100 at the least, since a value near zero of a
        range that straddles zero carries the rounding of the range's ends
        (-1 % damping comes back 42 ulps of 1 off). 16 ulps of 100 is about
        0.0001, far below the whole units shown: 10.9 still shows 10. */
    float withoutRoundingError (float value)
    {
        const auto whole = std::round (value);
        const auto magnitude = std::max (std::abs (value), 100.0f);
        const auto ulp = std::nextafter (magnitude, std::numeric_limits<float>::infinity()) - magnitude;
        return std::abs (value - whole) <= 16.0f * ulp ? whole : value;
    }

    /** Whole-number texts truncate toward zero (0.999 gives "0"), once a
        rounding error is taken off. juce::String (float, 0) would mean
        "default precision", not "no decimals". */
    juce::String integerText (float value)
    {
        return juce::String (static_cast<int> (withoutRoundingError (value)));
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
    // 9.9999995 Hz is 10 Hz, shown without decimals.
    value = withoutRoundingError (value);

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
    const int semitones = static_cast<int> (withoutRoundingError (value));
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " semi";
}

} // namespace halcyra
