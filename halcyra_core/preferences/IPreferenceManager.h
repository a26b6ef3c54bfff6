#pragma once

#include <juce_core/juce_core.h>

namespace halcyra
{

/** Per-user settings: text values under case-sensitive text keys. */
class IPreferenceManager
{
public:
    virtual ~IPreferenceManager() = default;

    virtual juce::String getPreference (juce::String key, juce::String defaultValue) = 0;
    virtual void setPreference (juce::String key, juce::String value) = 0;
};

} // namespace halcyra
