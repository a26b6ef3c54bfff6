#include "FakePresetManager.h"

namespace halcyra::test
{

// Inside the process's private home: parallel test processes each have
// their own, where a shared temporary folder let two of them pick one name.
FakePresetManager::FakePresetManager()
    : root (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                .getNonexistentChildFile ("fake-presets", {}, false))
{
    // Creates Factory and User up front, so browsing code finds both folders even before any
    // preset is added.
    getFactoryPresetDirectory().createDirectory();
    getUserPresetDirectory().createDirectory();
}

FakePresetManager::~FakePresetManager()
{
    // The false keeps symbolic links inside the root from being followed, so only the root's own
    // contents are removed.
    root.deleteRecursively (false);
}

juce::File FakePresetManager::addPreset (const juce::String& relativePath)
{
    auto file = root.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    // create() makes the file empty, and an existing file is left as it is.
    file.create();
    return file;
}

void FakePresetManager::stepToNextPreset (StepDirection direction)
{
    calls.add (direction == Previous ? "step previous" : "step next");
}

void FakePresetManager::loadPreset (juce::File file)
{
    calls.add ("load " + file.getFullPathName());

    // A load of a missing file is still recorded, but it changes neither the current path nor
    // listeners.
    if (file.existsAsFile())
        setPresetPath (file.getFullPathName());
}

void FakePresetManager::savePreset (juce::File file)
{
    calls.add ("save " + file.getFullPathName());
    // Writes an empty file, so the saved preset then exists on disk, and a later loadPreset of it
    // makes it current.
    file.replaceWithText ({});
    setPresetPath (file.getFullPathName());
}

void FakePresetManager::loadDefaultPreset()         { calls.add ("load default"); }
void FakePresetManager::loadResetPreset()           { calls.add ("load reset"); }
void FakePresetManager::setCurrentPresetAsDefault() { calls.add ("set default"); }

void FakePresetManager::setPresetPath (juce::String path)
{
    currentPath = path;
    // sendChangeMessage delivers asynchronously, so listeners see the new path only after the test
    // pumps the message loop.
    sendChangeMessage();
}

juce::String FakePresetManager::getPresetName()
{
    // Without a current path the name is empty. Otherwise the file name without its extension is
    // used: "/p/User/Warm Room.hlx" gives "Warm Room".
    return currentPath.isEmpty() ? juce::String() : juce::File (currentPath).getFileNameWithoutExtension();
}

} // namespace halcyra::test
