#include "PreferenceManager.h"

#include "UserFolders.h"

namespace halcyra
{

namespace
{
    juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }
} // namespace

PreferenceManager::PreferenceManager (const ProductInfo& productInfo)
    : PreferenceManager (UserFolders::userSettingsFile (productInfo),
                         UserFolders::machineSettingsFile (productInfo))
{
}

PreferenceManager::PreferenceManager (juce::File userFileToUse, juce::File machineWideFileToUse)
    : userFile (std::move (userFileToUse)),
      machineWideFile (std::move (machineWideFileToUse))
{
}

PreferenceManager::~PreferenceManager()
{
    // The user's settings go first: they refer to the machine-wide set as
    // their fallback, and their destructor saves what is unsaved.
    userSettings.reset();
    machineWideSettings.reset();
}

void PreferenceManager::openIfNeeded()
{
    if (userSettings != nullptr)
        return;

    const auto options = settingsOptions();
    machineWideSettings = std::make_unique<juce::PropertiesFile> (machineWideFile, options);
    userSettings = std::make_unique<juce::PropertiesFile> (userFile, options);
    userSettings->setFallbackPropertySet (machineWideSettings.get());
}

juce::String PreferenceManager::getPreference (juce::String key, juce::String defaultValue)
{
    openIfNeeded();

    // Another instance may have written since we last looked.
    userSettings->reload();

    if (! userSettings->isValidFile())
        return defaultValue;

    // getValue consults the machine-wide set for keys the user's set lacks.
    return userSettings->getValue (key, defaultValue);
}

void PreferenceManager::setPreference (juce::String key, juce::String value)
{
    openIfNeeded();

    // Merge what other instances stored since our last read, so that writing
    // our whole set does not drop their keys. An unreadable file stays
    // invalid and blocks the write.
    userSettings->reload();

    if (! userSettings->isValidFile())
        return;

    if (key.isNotEmpty())
        userSettings->setValue (key, value); // only marks a change if it is one

    if (userSettings->needsToBeSaved())
        userSettings->save(); // a failed write is silent and stays pending
}

} // namespace halcyra
