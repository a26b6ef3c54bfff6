#pragma once

#include <juce_events/juce_events.h>

namespace halcyra
{

enum StepDirection
{
    Next = 0,
    Previous = 1
};

/** Preset files: the current preset, loading, saving, stepping through a
    folder, the default and the reset preset. Every change of the current
    preset is announced with a change message. */
class IPresetManager : public juce::ChangeBroadcaster
{
public:
    ~IPresetManager() override = default;

    virtual void stepToNextPreset (StepDirection direction) = 0;
    virtual void loadPreset (juce::File file) = 0;
    virtual void savePreset (juce::File file) = 0;
    virtual void loadDefaultPreset() = 0;
    virtual void loadResetPreset() = 0;
    virtual void setCurrentPresetAsDefault() = 0;
    virtual juce::String getPresetPath() = 0;
    virtual void setPresetPath (juce::String path) = 0;
    virtual juce::String getPresetName() = 0;
    virtual juce::File getRootPresetDirectory() = 0;
    virtual juce::File getFactoryPresetDirectory() = 0;
    virtual juce::File getUserPresetDirectory() = 0;
};

} // namespace halcyra
