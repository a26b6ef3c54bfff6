#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace halcyra
{

/** An owning, ordered list of the parameters a module declares. */
struct ParameterList
{
    void add (std::unique_ptr<juce::RangedAudioParameter> parameter)
    {
        parameters.push_back (std::move (parameter));
    }

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
};

} // namespace halcyra
