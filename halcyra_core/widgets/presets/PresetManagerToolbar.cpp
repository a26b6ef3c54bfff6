/*
 * Drives the preset strip. Two combo boxes hold the file and preset commands, two buttons step
 * through presets, and dialogs come from an IDialogService, either owned or supplied.
 * buildPresetMenu walks the preset root with FileMenuTree and refills both boxes. It runs at
 * construction, on every preset manager change message and on each timer tick. It is deferred
 * while a popup is open or a choice has not been handled yet. comboBoxChanged dispatches the
 * chosen ID, restores the displayed preset and then runs any deferred rebuild. Save, load and
 * confirm answers arrive asynchronously and are guarded by SafePointer.
 */
#include "PresetManagerToolbar.h"

#include "DialogService.h"
#include "presets/IPresetManager.h"
#include "widgets/Colours.h"

namespace halcyra
{

namespace
{
    /** Only absolute paths name a file; anything else (an empty path) is none. */
    juce::File fileAtPath (const juce::String& path)
    {
        // Callers compare the result with juce::File() to mean "no file".
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    void keepFocusAway (juce::Component& control)
    {
        // Clearing both flags means the control gets focus neither through tabbing nor through a
        // click.
        control.setWantsKeyboardFocus (false);
        control.setMouseClickGrabsKeyboardFocus (false);
    }
} // namespace

PresetManagerToolbar::PresetManagerToolbar (IPluginCore& core, const PresetToolbarLayout& layoutToUse,
                                            juce::Colour textColour)
    : PresetManagerToolbar (core, nullptr, layoutToUse, textColour)
{
}

PresetManagerToolbar::PresetManagerToolbar (IPluginCore& core, IDialogService& dialogsToUse,
                                            const PresetToolbarLayout& layoutToUse, juce::Colour textColour)
    : PresetManagerToolbar (core, &dialogsToUse, layoutToUse, textColour)
{
}

PresetManagerToolbar::PresetManagerToolbar (IPluginCore& core, juce::Colour textColour)
    : PresetManagerToolbar (core, nullptr, {}, textColour)
{
}

PresetManagerToolbar::PresetManagerToolbar (IPluginCore& core, IDialogService& dialogsToUse, juce::Colour textColour)
    : PresetManagerToolbar (core, &dialogsToUse, {}, textColour)
{
}

// A null dialog service means the toolbar makes and owns a DialogService. That service's owner is
// this toolbar, so its answers are dropped once the toolbar is gone.
PresetManagerToolbar::PresetManagerToolbar (IPluginCore& core, IDialogService* dialogsToUse,
                                            const PresetToolbarLayout& layoutToUse, juce::Colour textColour)
    : fileMenuBox (core.getParameterTree()),
      presetMenuBox (core.getParameterTree()),
      layout (layoutToUse),
      productInfo (&core.getProductInfo()),
      presetManager (&core.getPresetManager()),
      dialogs (dialogsToUse)
{
    if (dialogs == nullptr)
    {
        ownDialogs = std::make_unique<DialogService> (*this);
        dialogs = ownDialogs.get();
    }

    // Only the preset box follows resized(). The file box and the buttons keep the bounds set
    // here.
    fileMenuBox.setBounds (layout.fileMenu);
    fileMenuBox.setColour (juce::ComboBox::textColourId, textColour);
    fileMenuBox.addListener (this);
    addAndMakeVisible (fileMenuBox);

    // This placeholder is shown until the first buildPresetMenu replaces it with the current
    // preset's name.
    presetMenuBox.setText ("Presets", juce::dontSendNotification);
    presetMenuBox.setJustificationType (juce::Justification::centredLeft);
    presetMenuBox.setColour (juce::ComboBox::textColourId, textColour);
    presetMenuBox.setColour (juce::ComboBox::arrowColourId, Colours::transparent);
    presetMenuBox.setColour (juce::ComboBox::outlineColourId, Colours::transparent);
    presetMenuBox.addListener (this);
    addAndMakeVisible (presetMenuBox);

    previousButton.setBounds (layout.previousButton);
    previousButton.addListener (this);
    addAndMakeVisible (previousButton);

    nextButton.setBounds (layout.nextButton);
    nextButton.addListener (this);
    addAndMakeVisible (nextButton);

    // A focused box turns arrow keys into loads and saves, a focused button
    // turns Return into a step. JUCE sets these flags only at construction
    // (and when a box's label becomes editable, which never happens here).
    for (juce::Component* control : { (juce::Component*) &fileMenuBox, (juce::Component*) &presetMenuBox,
                                      (juce::Component*) &previousButton, (juce::Component*) &nextButton })
        keepFocusAway (*control);

    // The first build runs before the timer starts, so the boxes are filled from construction on.
    presetManager->addChangeListener (this);
    buildPresetMenu();
    startTimer (refreshIntervalMs);
}

PresetManagerToolbar::~PresetManagerToolbar()
{
    // The timer stops first, so that no tick can rebuild during teardown. Each listener registered
    // in the constructor is then removed.
    stopTimer();
    previousButton.removeListener (this);
    nextButton.removeListener (this);
    fileMenuBox.removeListener (this);
    presetMenuBox.removeListener (this);
    presetManager->removeChangeListener (this);
}

void PresetManagerToolbar::resized()
{
    presetMenuBox.setBounds (layout.presetMenu);
}

void PresetManagerToolbar::buttonClicked (juce::Button* button)
{
    if (button == &previousButton)
        presetManager->stepToNextPreset (Previous);
    else if (button == &nextButton)
        presetManager->stepToNextPreset (Next);
}

void PresetManagerToolbar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    buildPresetMenu();
}

void PresetManagerToolbar::timerCallback()
{
    // A choice reaches comboBoxChanged one message after its popup closed,
    // long before the next tick. A selection still unexplained a whole tick
    // later was set by someone else: show the current preset again.
    const bool popupOpen = fileMenuBox.isPopupActive() || presetMenuBox.isPopupActive();
    // A pending rebuild is cleared only on the second tick with no popup open. The first such tick
    // moves staleTicks from 0 to 1 and the test fails. The next tick finds 1 > 0. An open popup
    // skips the increment.
    if (rebuildPending && ! popupOpen && staleTicks++ > 0)
    {
        // With the file box at 0 and shownPresetId refreshed, isChoicePending turns false, so the
        // buildPresetMenu just below can proceed.
        fileMenuBox.setSelectedId (0, juce::dontSendNotification);
        showCurrentPreset();
    }

    buildPresetMenu();
}

bool PresetManagerToolbar::isChoicePending() const
{
    // JUCE delivers a popup choice one message after the popup closes; until
    // then the box's selection differs from what the toolbar last left there.
    return fileMenuBox.isPopupActive() || presetMenuBox.isPopupActive()
        || fileMenuBox.getSelectedId() != 0
        || presetMenuBox.getSelectedId() != shownPresetId;
}

void PresetManagerToolbar::buildPresetMenu()
{
    // The rebuild is retried by comboBoxChanged once the choice is handled, or by the timer.
    if (isChoicePending())
    {
        rebuildPending = true;
        return;
    }

    rebuildPending = false;
    staleTicks = 0;

    // The walk fills a fresh tree, so the current one stays in place until the comparison below
    // says something changed.
    FileMenuTree walked;
    walked.extension = productInfo->presetExtension;
    juce::PopupMenu presets;
    // Preset IDs start at 10000, above the command IDs 1 to 4 that share the preset box.
    int nextItemId = firstPresetItem;
    auto root = presetManager->getRootPresetDirectory();
    walked.findFiles (root, presets, nextItemId, true);

    const auto presetName = presetManager->getPresetName();

    // When nothing has changed, the boxes and menuBuildCount are left untouched. The preset name
    // is compared because the Save item shows it.
    if (hasBuilt && walked.itemPaths == fileMenuTree.itemPaths && presetName == builtPresetName)
        return;

    hasBuilt = true;
    ++menuBuildCount;
    builtPresetName = presetName;
    fileMenuTree = std::move (walked);

    fileMenuBox.clear (juce::dontSendNotification);
    fileMenuBox.addItem ("Load...", loadItem);
    fileMenuBox.addSeparator();
    fileMenuBox.addItem ("Save - '" + presetName + "'", saveItem);
    fileMenuBox.addItem ("Save As...", saveAsItem);
    fileMenuBox.setSelectedId (0, juce::dontSendNotification);

    presetMenuBox.clear (juce::dontSendNotification);
    *presetMenuBox.getRootMenu() = std::move (presets);
    presetMenuBox.addSeparator();
    presetMenuBox.addItem ("Load Default Preset", loadDefaultItem);
    presetMenuBox.addItem ("Set Current Preset As Default", setDefaultItem);
    presetMenuBox.addSeparator();
    presetMenuBox.addItem ("Load Reset Preset", loadResetItem);
    presetMenuBox.addSeparator();
    presetMenuBox.addItem ("Show User Presets Folder...", showUserFolderItem);

    // This refreshes shownPresetId from the rebuilt box, so isChoicePending is false again after a
    // build.
    showCurrentPreset();
}

void PresetManagerToolbar::showCurrentPreset()
{
    // Selects, silently, the first item with the preset's name, so that its
    // entry is ticked; with none, the box shows the name alone.
    presetMenuBox.setText (presetManager->getPresetName(), juce::dontSendNotification);
    // This is 0 when no item bears the preset's name.
    shownPresetId = presetMenuBox.getSelectedId();
}

void PresetManagerToolbar::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &fileMenuBox)
    {
        // The ID is read before the selection is reset, since the reset makes getSelectedId return
        // 0.
        const int id = fileMenuBox.getSelectedId();
        // No selection left behind: choosing the same item again must act.
        fileMenuBox.setSelectedId (0, juce::dontSendNotification);
        handleFileMenu (id);
    }
    else if (box == &presetMenuBox)
    {
        const int id = presetMenuBox.getSelectedId();
        handlePresetMenu (id);
        // The box goes back to showing the current preset, and shownPresetId is resynchronised, so
        // a chosen command does not stay displayed as the selection.
        showCurrentPreset();
    }

    // A rebuild deferred during the choice runs now that the choice has been handled.
    if (rebuildPending)
        buildPresetMenu();
}

void PresetManagerToolbar::handleFileMenu (int id)
{
    switch (id)
    {
        case loadItem:   loadPresetFile(); break;
        case saveItem:   saveCurrentPreset(); break;
        case saveAsItem: savePresetAs(); break;
        // ID 0 and any unknown ID do nothing.
        default: break;
    }
}

void PresetManagerToolbar::handlePresetMenu (int id)
{
    switch (id)
    {
        case loadDefaultItem:    presetManager->loadDefaultPreset(); return;
        case setDefaultItem:     confirmDefault(); return;
        case loadResetItem:      presetManager->loadResetPreset(); return;
        case showUserFolderItem: dialogs->reveal (presetManager->getUserPresetDirectory()); return;
        default: break;
    }

    // Only IDs recorded by the last walk load a file. A missing ID is ignored.
    if (id >= firstPresetItem)
        if (const auto found = fileMenuTree.itemPaths.find (id); found != fileMenuTree.itemPaths.end())
            presetManager->loadPreset (juce::File (found->second));
}

juce::String PresetManagerToolbar::presetFilter() const
{
    return "*." + productInfo->presetExtension;
}

bool PresetManagerToolbar::isInFactoryFolder (const juce::File& file) const
{
    return file.isAChildOf (presetManager->getFactoryPresetDirectory());
}

bool PresetManagerToolbar::isInUserFolder (const juce::File& file) const
{
    return file.isAChildOf (presetManager->getUserPresetDirectory());
}

void PresetManagerToolbar::loadPresetFile()
{
    // The chooser starts at the current preset file, or in the user folder when there is none.
    auto start = fileAtPath (presetManager->getPresetPath());
    if (start == juce::File())
        start = presetManager->getUserPresetDirectory();

    dialogs->chooseFileToOpen ("Load Preset", start, presetFilter(),
                               [safeThis = SafePointer<PresetManagerToolbar> (this)] (const juce::File& chosen)
    {
        // A cancelled chooser reports juce::File(), which is ignored, as is any answer arriving
        // after the toolbar is gone.
        if (safeThis != nullptr && chosen != juce::File())
            safeThis->presetManager->loadPreset (chosen);
    });
}

void PresetManagerToolbar::saveCurrentPreset()
{
    const auto current = fileAtPath (presetManager->getPresetPath());

    // Factory presets are the product's: "Save" on one saves a copy instead.
    if (current == juce::File() || isInFactoryFolder (current))
        savePresetAs();
    else
        presetManager->savePreset (current);
}

void PresetManagerToolbar::savePresetAs()
{
    const auto current = fileAtPath (presetManager->getPresetPath());
    const auto userFolder = presetManager->getUserPresetDirectory();
    const auto name = presetManager->getPresetName();

    // Three cases pick the starting point. A user preset starts at its own file. Otherwise a named
    // preset starts at "<name>.<extension>" in the user folder, for example a factory preset
    // "Warm" starts at userFolder/Warm.<extension>. With no name it starts at the folder itself.
    const auto start = isInUserFolder (current) ? current
                     : name.isNotEmpty()         ? userFolder.getChildFile (name + "." + productInfo->presetExtension)
                                                 : userFolder;

    dialogs->chooseFileToSave ("Save Preset", start, presetFilter(),
                               [safeThis = SafePointer<PresetManagerToolbar> (this)] (const juce::File& chosen)
    {
        if (safeThis != nullptr && chosen != juce::File())
            safeThis->saveTo (chosen);
    });
}

void PresetManagerToolbar::saveTo (const juce::File& chosen)
{
    const auto suffix = "." + productInfo->presetExtension;

    // The save lambda has its own SafePointer, since it may run later from a confirm callback.
    // After saving, it rebuilds so that the new file appears in the menu, unless the rebuild is
    // deferred.
    auto save = [safeThis = SafePointer<PresetManagerToolbar> (this)] (const juce::File& target)
    {
        if (safeThis == nullptr)
            return;

        safeThis->presetManager->savePreset (target);
        safeThis->buildPresetMenu();
    };

    // Without the extension no menu lists the file and stepping ignores it.
    if (chosen.getFileName().endsWithIgnoreCase (suffix))
    {
        save (chosen);
        return;
    }

    // The extension is appended to the full typed name. For example, "Pad" becomes the sibling
    // "Pad.<extension>", and "Pad.txt" becomes "Pad.txt.<extension>".
    const auto target = chosen.getSiblingFile (chosen.getFileName() + suffix);

    // The chooser warned only about the name as typed.
    if (! target.exists())
    {
        save (target);
        return;
    }

    // The confirm callback holds copies of save and target. A cancelled or dropped confirm saves
    // nothing.
    dialogs->confirm (productInfo->fullProductName(),
                      "A preset named \"" + target.getFileNameWithoutExtension() + "\" already exists in this folder. "
                      "Do you want to replace it?",
                      "Cancel", "Replace",
                      [save, target] (bool confirmed)
    {
        if (confirmed)
            save (target);
    });
}

void PresetManagerToolbar::confirmDefault()
{
    dialogs->confirm (productInfo->fullProductName(),
                      "Are you sure you want to change the default preset?",
                      "Cancel", "Change",
                      [safeThis = SafePointer<PresetManagerToolbar> (this)] (bool confirmed)
    {
        // The default changes only on an explicit confirmation and while the toolbar still exists.
        if (safeThis != nullptr && confirmed)
            safeThis->presetManager->setCurrentPresetAsDefault();
    });
}

} // namespace halcyra
