/*
 * Tracks the current preset as a file under the product's preset root, whose Factory and User
 * subfolders the constructor creates when missing. The default preset is always resolved in the
 * Factory folder from the product's default name and preset extension. The path and name queries
 * read the current file, and setting a path replaces it and sends a change message.
 */
#include "PresetManager.h"

#include "CoreConstants.h"
#include "UserFolders.h"

namespace halcyra
{

PresetManager::PresetManager (ProductInfo* productInfoToUse, IPreferenceManager* preferenceManagerToUse)
    : productInfo (productInfoToUse),
      preferenceManager (preferenceManagerToUse)
{
    for (auto folder : { getFactoryPresetDirectory(), getUserPresetDirectory() })
        if (! folder.isDirectory())
            folder.createDirectory();

    // Runs after the folders exist. It only resolves a path and never reads the file, so a missing
    // default preset leaves currentPreset naming a file that is not there.
    loadDefaultPreset();
}

void PresetManager::addListener (PresetManagerListener* listener)
{
    listeners.add (listener); // ListenerList ignores duplicates
}

void PresetManager::removeListener (PresetManagerListener* listener)
{
    listeners.remove (listener);
}

void PresetManager::stepToNextPreset (StepDirection direction)
{
    juce::ignoreUnused (direction);
}

void PresetManager::loadPreset (juce::File file)
{
    juce::ignoreUnused (file);
}

void PresetManager::savePreset (juce::File file)
{
    juce::ignoreUnused (file);
}

void PresetManager::loadDefaultPreset()
{
    currentPreset = presetFileNamed (productInfo->defaultPresetName);
}

void PresetManager::loadResetPreset()
{
}

void PresetManager::setCurrentPresetAsDefault()
{
}

juce::String PresetManager::getPresetPath()
{
    return currentPreset.getFullPathName();
}

void PresetManager::setPresetPath (juce::String path)
{
    // An empty path clears the current preset to juce::File(), so getPresetPath and getPresetName
    // then return empty strings.
    currentPreset = path.isEmpty() ? juce::File() : juce::File (path);
    sendChangeMessage();
}

juce::String PresetManager::getPresetName()
{
    return currentPreset.getFileNameWithoutExtension();
}

juce::File PresetManager::getRootPresetDirectory()
{
    return UserFolders::presetRoot (*productInfo);
}

juce::File PresetManager::getFactoryPresetDirectory()
{
    return getRootPresetDirectory().getChildFile ("Factory");
}

juce::File PresetManager::getUserPresetDirectory()
{
    return getRootPresetDirectory().getChildFile ("User");
}

juce::File PresetManager::presetFileNamed (const juce::String& name)
{
    return getFactoryPresetDirectory().getChildFile (name + "." + productInfo->presetExtension);
}

} // namespace halcyra
