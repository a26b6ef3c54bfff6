#pragma once

#include "IPreferenceManager.h"
#include "IPresetManager.h"
#include "PresetManagerListener.h"
#include "ProductInfo.h"

namespace halcyra
{

/** Owns the notion of the current preset file. It never touches parameters:
    it reads and writes the preset file's XML wrapper and hands the root
    element to its listeners. Message thread only. */
class PresetManager : public IPresetManager
{
public:
    /** Creates the factory and user folders when missing and resolves the
        default preset. Both pointers must outlive the manager. */
    PresetManager (ProductInfo* productInfo, IPreferenceManager* preferenceManager);

    /** Listeners are called from the last registered to the first; one that
        is already registered is not added again. */
    void addListener (PresetManagerListener* listener);
    void removeListener (PresetManagerListener* listener);

    void stepToNextPreset (StepDirection direction) override;
    void loadPreset (juce::File file) override;
    void savePreset (juce::File file) override;
    void loadDefaultPreset() override;
    void loadResetPreset() override;
    void setCurrentPresetAsDefault() override;
    juce::String getPresetPath() override;
    void setPresetPath (juce::String path) override;
    juce::String getPresetName() override;
    juce::File getRootPresetDirectory() override;
    juce::File getFactoryPresetDirectory() override;
    juce::File getUserPresetDirectory() override;

private:
    juce::File presetFileNamed (const juce::String& name);

    ProductInfo* productInfo;
    IPreferenceManager* preferenceManager;
    juce::ListenerList<PresetManagerListener> listeners;
    juce::File currentPreset;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

} // namespace halcyra
