#pragma once

#include "IPreferenceManager.h"
#include "common/ProductInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace halcyra
{

/** The per-user settings file, with a read-only machine-wide file as the
    fallback for keys the user's file does not hold.

    Every instance of the plug-in keeps its own manager over the same files.
    Reads and writes reload the user's file first, so one instance does not
    drop what another stored in the meantime. A file that exists but cannot
    be read is never overwritten: every key then gives its default.
*/
class PreferenceManager : public IPreferenceManager
{
public:
    /** Uses the XDG locations named after the product. Opens no file. */
    explicit PreferenceManager (const ProductInfo& productInfo);

    /** Uses the given files; for tests and tools. Opens no file. */
    PreferenceManager (juce::File userFile, juce::File machineWideFile);

    ~PreferenceManager() override;

    juce::String getPreference (juce::String key, juce::String defaultValue) override;
    void setPreference (juce::String key, juce::String value) override;

private:
    void openIfNeeded();

    const juce::File userFile;
    const juce::File machineWideFile;
    std::unique_ptr<juce::PropertiesFile> machineWideSettings;
    std::unique_ptr<juce::PropertiesFile> userSettings;

    JUCE_DECLARE_NON_COPYABLE (PreferenceManager)
};

} // namespace halcyra
