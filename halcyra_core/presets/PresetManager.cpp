/*
 * Keeps track of the current preset file and moves preset XML between disk and the registered
 * listeners, which put the payload into the plug-in or take it out. A load parses through
 * SafeXmlReader and checks the root against ProductInfo. It then hands the root to every listener,
 * and only after that records the path and sends a change message. A save builds the root, lets
 * the listeners fill it, and writes it through a temporary sibling file that replaces the target
 * only once the write is complete. Stepping, the reset preset and the default preset all end in
 * loadPreset.
 */
#include "PresetManager.h"

#include "PresetOrder.h"
#include "SafeXmlReader.h"
#include "common/CoreConstants.h"
#include "preferences/UserFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

const juce::String PresetManager::kSaveFailureMessage {
    "Unable to save preset to the chosen location. This may be a permissions problem. "
    "Please check permissions on the chosen location."
};

const juce::String PresetManager::kResetPresetName { "Factory Reset" };

namespace
{
    /** Only absolute paths name a preset; anything else is no file. */
    juce::File fileAtPath (const juce::String& path)
    {
        // A relative or empty path yields the empty File. stepToNextPreset reads that as no
        // current preset, and writePresetFile refuses it.
        return path.startsWithChar ('/') ? juce::File (path) : juce::File();
    }
} // namespace

PresetManager::PresetManager (ProductInfo* productInfoToUse, IPreferenceManager* preferenceManagerToUse)
    : productInfo (productInfoToUse),
      preferenceManager (preferenceManagerToUse)
{
    for (auto folder : { getFactoryPresetDirectory(), getUserPresetDirectory() })
        if (! folder.isDirectory())
            folder.createDirectory();

    // No listener can be registered yet, so this load only resolves and records the current preset
    // path.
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

void PresetManager::setSaveFailureReporter (SaveFailureReporter reporter)
{
    saveFailureReporter = std::move (reporter);
}

bool PresetManager::applyPresetFile (const juce::File& file)
{
    auto root = SafeXmlReader::parseFile (file);
    if (root == nullptr)
        return false;

    // Both the tag and the product attribute must match, so another product's preset with the same
    // company tag is refused. The version attribute is not checked.
    if (root->getTagName() != productInfo->companyName
        || root->getStringAttribute ("product") != productInfo->productName)
        return false;

    // The root is owned here and freed on return, so listeners must not keep the pointer. False
    // marks a preset file, not a host state.
    listeners.call ([&root] (PresetManagerListener& l) { l.handlePresetLoad (root.get(), false); });
    return true;
}

void PresetManager::loadPreset (juce::File file)
{
    // A file that fails to apply leaves the current preset and its change message untouched.
    if (applyPresetFile (file))
        setPresetPath (file.getFullPathName());
}

void PresetManager::savePreset (juce::File file)
{
    // The tag and product attribute are the ones applyPresetFile checks, so a saved file loads
    // back.
    juce::XmlElement root (productInfo->companyName);
    root.setAttribute ("product", productInfo->productName);
    root.setAttribute ("version", productInfo->versionString);

    listeners.call ([&root] (PresetManagerListener& l) { l.handlePresetSave (&root, false); });

    // The current preset moves to the file only when the write succeeded.
    if (writePresetFile (root, file))
        setPresetPath (file.getFullPathName());
    else if (saveFailureReporter != nullptr)
        saveFailureReporter (productInfo->fullProductName(), kSaveFailureMessage);
}

bool PresetManager::writePresetFile (const juce::XmlElement& root, const juce::File& file)
{
    // Refused before any temporary file is created.
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::TemporaryFile writer (file, temporarySaveFile (file));

    {
        juce::FileOutputStream out (writer.getFile());
        // Returning here leaves the target as it was. The stream's scope closes before the
        // overwrite so that all bytes are on disk first.
        if (! out.openedOk())
            return false;

        root.writeTo (out, {});
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // Replaces the target whole, or not at all; the destructor removes what is left.
    return writer.overwriteTargetFileWithTemporary();
}

juce::File PresetManager::temporarySaveFile (const juce::File& target)
{
    // The name ends in ".saving-" plus hex digits, so it never ends with the preset extension that
    // stepToNextPreset filters on.
    return target.getSiblingFile ("." + target.getFileName() + ".saving-"
                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
}

void PresetManager::showSaveFailureBox (const juce::String& title, const juce::String& message)
{
    // Headless hosts have no display to show a box on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                           .withIconType (juce::MessageBoxIconType::WarningIcon)
                                           .withTitle (title)
                                           .withMessage (message)
                                           .withButton ("OK"),
                                       nullptr);
}

void PresetManager::loadDefaultPreset()
{
    // The factory default is set first. It is the fallback for the preference and stays current if
    // the stored path fails to load.
    currentPreset = presetFileNamed (productInfo->defaultPresetName);

    const auto path = preferenceManager->getPreference (kDefaultPresetPreference, currentPreset.getFullPathName());
    loadPreset (fileAtPath (path));
}

void PresetManager::loadResetPreset()
{
    loadPreset (presetFileNamed (kResetPresetName));
}

void PresetManager::setCurrentPresetAsDefault()
{
    preferenceManager->setPreference (kDefaultPresetPreference, currentPreset.getFullPathName());
}

void PresetManager::stepToNextPreset (StepDirection direction)
{
    if (currentPreset == juce::File())
        return;

    const auto extension = "." + productInfo->presetExtension;
    juce::Array<juce::File> presets;
    // Only the current preset's own folder is searched, not its subfolders. The extension is
    // matched regardless of case.
    for (const auto& file : currentPreset.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileName().endsWithIgnoreCase (extension))
            presets.add (file);

    std::sort (presets.begin(), presets.end(), presetOrder);

    // An exact match first: on Linux "a.hlx" and "A.hlx" are two presets.
    const auto currentPath = currentPreset.getFullPathName();
    int index = -1;
    for (int i = 0; i < presets.size() && index < 0; ++i)
        if (presets[i].getFullPathName() == currentPath)
            index = i;
    for (int i = 0; i < presets.size() && index < 0; ++i)
        if (presets[i].getFullPathName().equalsIgnoreCase (currentPath))
            index = i;

    // A current file that was deleted or renamed is not listed, so nothing is stepped to.
    if (index < 0)
        return;

    const int count = presets.size();
    // The result wraps around. With count 4, Previous from index 0 gives (0+4-1)%4 = 3, and Next
    // from index 3 gives 0. A lone preset reloads itself.
    const int next = direction == Previous ? (index + count - 1) % count : (index + 1) % count;
    loadPreset (presets[next]);
}

juce::String PresetManager::getPresetPath()
{
    return currentPreset.getFullPathName();
}

void PresetManager::setPresetPath (juce::String path)
{
    currentPreset = fileAtPath (path);
    // Sent even when the path is unchanged or resolves to no file.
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
    // Default and reset names resolve only inside the factory folder.
    return getFactoryPresetDirectory().getChildFile (name + "." + productInfo->presetExtension);
}

} // namespace halcyra
