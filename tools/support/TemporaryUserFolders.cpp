/*
 * Gives tests a throwaway home folder. The constructor creates a uniquely named folder under the
 * system temp directory, saves the current HOME and XDG values, and points all three into that
 * folder. The destructor restores or unsets each saved value and deletes the folder, while
 * clearCurrent empties whichever such folder HOME names now.
 */
#include "TemporaryUserFolders.h"

#include <cstdlib>
#include <string>

namespace halcyra::test
{

namespace
{
    const char* const kVariables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" };
    const char* const kFolderPrefix = "halcyra-test-";
}

void TemporaryUserFolders::clearCurrent()
{
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    if (! home.getFileName().startsWith (kFolderPrefix))
        std::abort(); // never clear a real home folder

    // The first pass skips hidden entries and the second matches only dot-names, so together they
    // remove both, such as .config.
    for (const auto& child : home.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
        child.deleteRecursively();
    for (const auto& child : home.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
        child.deleteRecursively();
}

TemporaryUserFolders::TemporaryUserFolders()
{
    std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile (juce::String (kFolderPrefix) + "XXXXXX")
                              .getFullPathName()
                              .toStdString();
    // mkdtemp rewrites the six X characters in place, so pattern afterwards holds the created
    // folder's path.
    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort(); // never fall back to the real home folder

    root = juce::File (pattern);

    for (auto* name : kVariables)
        previous.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));

    ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", configHome().getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_HOME", dataHome().getFullPathName().toRawUTF8(), 1);
}

TemporaryUserFolders::~TemporaryUserFolders()
{
    for (auto* name : kVariables)
    {
        const auto value = previous[name];
        // A variable that was unset and one that was set but empty both end up unset here.
        if (value.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, value.toRawUTF8(), 1);
    }

    root.deleteRecursively();
}

} // namespace halcyra::test
