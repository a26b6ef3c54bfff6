/*
 * Prepares a loaded parameter state before it replaces the tree's, so that every known parameter
 * ends up with a usable value. complete gives the tree's current value to each child whose value
 * is missing, unusable or meant to be kept. It also appends a PARAM child for each known ID the
 * state never names. isUsableValue judges values, and text passes only if isDecimalNumberText
 * accepts it as a plain decimal number.
 */
#include "LoadedStateCompletion.h"

#include <cmath>
#include <cstdlib>

namespace halcyra::LoadedStateCompletion
{

namespace
{
    const juce::Identifier kParamType { "PARAM" };
    const juce::Identifier kIdProperty { "id" };
    const juce::Identifier kValueProperty { "value" };

    // Accepts an optional sign, then digits with an optional fraction that need at least one digit
    // in all ("5." and ".5" pass, "." fails), then an optional exponent that needs a digit; "inf",
    // "nan", "0x1" and trailing text such as "1.0x" fail.
    bool isDecimalNumberText (const juce::String& text)
    {
        auto p = text.getCharPointer();
        auto digits = [&p] {
            int count = 0;
            while (juce::CharacterFunctions::isDigit (*p))
            {
                ++p;
                ++count;
            }
            return count;
        };

        if (*p == '+' || *p == '-')
            ++p;

        int mantissaDigits = digits();
        if (*p == '.')
        {
            ++p;
            mantissaDigits += digits();
        }

        if (mantissaDigits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (digits() == 0)
                return false;
        }

        return p.isEmpty();
    }
} // namespace

bool isUsableValue (const juce::var& value)
{
    if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        return std::isfinite (static_cast<double> (value));

    if (! value.isString())
        return false;

    const auto text = value.toString().trim();
    if (! isDecimalNumberText (text))
        return false;

    // Finite as a float too: "1e999" would overflow.
    return std::isfinite (static_cast<float> (std::strtod (text.toRawUTF8(), nullptr)));
}

void complete (juce::ValueTree& state,
               juce::AudioProcessorValueTreeState& tree,
               const juce::StringArray& parameterIds,
               const juce::StringArray& idsToKeep)
{
    auto currentValue = [&tree] (const juce::String& id) {
        return juce::var (tree.getRawParameterValue (id)->load());
    };

    juce::StringArray named;
    for (auto child : state)
    {
        const auto id = child.getProperty (kIdProperty).toString();
        if (! parameterIds.contains (id))
            continue; // kept, without effect

        named.addIfNotAlreadyThere (id);

        // A kept ID always takes the current value, even when the state holds a usable one, so the
        // replace leaves it as it is.
        if (idsToKeep.contains (id) || ! child.hasProperty (kValueProperty) || ! isUsableValue (child.getProperty (kValueProperty)))
            child.setProperty (kValueProperty, currentValue (id), nullptr);
    }

    juce::StringArray missing;
    for (const auto& id : parameterIds)
        if (! named.contains (id))
            missing.add (id);
    // Missing IDs are appended in case-sensitive alphabetical order, not in tree order.
    missing.sort (false);

    for (const auto& id : missing)
    {
        juce::ValueTree child (kParamType);
        child.setProperty (kIdProperty, id, nullptr);
        child.setProperty (kValueProperty, currentValue (id), nullptr);
        state.appendChild (child, nullptr);
    }
}

} // namespace halcyra::LoadedStateCompletion
