#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra
{

/** Makes a loaded parameter state safe to install into the parameter tree.

    The tree would give every parameter the loaded state does not name its
    default, and it would take "nan" or "abc" as values. Here every parameter
    of parameterIds ends up with a usable value: a child without one, or with
    one that is not a complete, finite decimal number, gets the parameter's
    current value, and parameters the state does not name are appended (in ID
    order) with their current values. The parameters in idsToKeep are set to
    their current values whatever the state says. Current values are written
    as numbers, so installing them changes and announces nothing.
*/
namespace LoadedStateCompletion
{
    void complete (juce::ValueTree& state,
                   juce::AudioProcessorValueTreeState& tree,
                   const juce::StringArray& parameterIds,
                   const juce::StringArray& idsToKeep);

    /** A complete decimal number with an optional sign, fraction and exponent,
        blanks around it allowed, whose value is finite. */
    bool isUsableValue (const juce::var& value);
} // namespace LoadedStateCompletion

} // namespace halcyra
