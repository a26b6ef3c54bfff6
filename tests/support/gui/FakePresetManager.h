#pragma once

#include "presets/IPresetManager.h"

#include <juce_core/juce_core.h>

namespace halcyra::test
{

/** A preset manager that records every call as a line of text (for example
    "load /abs/path" or "step previous") and keeps a current path, with its
    root in a private temporary folder holding Factory and User. Loads and
    saves behave like the real ones in what the toolbar sees: a load of an
    existing file and a save make it current and send a change message; a
    save writes an empty file. */
class FakePresetManager : public IPresetManager
{
public:
    FakePresetManager();
    ~FakePresetManager() override;

    juce::StringArray calls;

    /** Makes a path current without recording a call or sending a message. */
    void setCurrentPath (const juce::String& path) { currentPath = path; }

    /** Creates an empty file below the root (folders included); returns it. */
    juce::File addPreset (const juce::String& relativePath);

    void stepToNextPreset (StepDirection direction) override;
    void loadPreset (juce::File file) override;
    void savePreset (juce::File file) override;
    void loadDefaultPreset() override;
    void loadResetPreset() override;
    void setCurrentPresetAsDefault() override;
    juce::String getPresetPath() override { return currentPath; }
    void setPresetPath (juce::String path) override;
    juce::String getPresetName() override;
    juce::File getRootPresetDirectory() override { return root; }
    juce::File getFactoryPresetDirectory() override { return root.getChildFile ("Factory"); }
    juce::File getUserPresetDirectory() override { return root.getChildFile ("User"); }

private:
    juce::File root;
    juce::String currentPath;
};

} // namespace halcyra::test
