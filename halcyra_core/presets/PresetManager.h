#pragma once

#include "IPresetManager.h"
#include "PresetManagerListener.h"
#include "common/ProductInfo.h"
#include "preferences/IPreferenceManager.h"

#include <functional>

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

    /** Hands a preset file's root to the listeners when the file is one of
        this product's presets. Changes neither the current preset nor sends a
        change message. Returns false when the file was not applied. */
    bool applyPresetFile (const juce::File& file);

    /** Tells the user that a preset could not be saved. The default shows an
        asynchronous warning box when there is a display; tests replace it. */
    using SaveFailureReporter = std::function<void (const juce::String& title, const juce::String& message)>;
    void setSaveFailureReporter (SaveFailureReporter reporter);

    /** Where a save writes before it replaces the target: beside it, under a
        name that is no preset's, so it never shows up in stepping or menus. */
    static juce::File temporarySaveFile (const juce::File& target);

    static const juce::String kSaveFailureMessage;
    static const juce::String kResetPresetName;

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
    bool writePresetFile (const juce::XmlElement& root, const juce::File& file);
    static void showSaveFailureBox (const juce::String& title, const juce::String& message);

    ProductInfo* productInfo;
    IPreferenceManager* preferenceManager;
    juce::ListenerList<PresetManagerListener> listeners;
    juce::File currentPreset;
    SaveFailureReporter saveFailureReporter { showSaveFailureBox };

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

} // namespace halcyra
