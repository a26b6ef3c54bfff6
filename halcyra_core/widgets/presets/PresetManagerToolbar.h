#pragma once

#include "FileMenuTree.h"
#include "IDialogService.h"
#include "PresetToolbarLayout.h"
#include "common/IPluginCore.h"
#include "widgets/Halcyra_ComboBox.h"
#include "widgets/Halcyra_TextButton.h"

#include <memory>

namespace halcyra
{

/** The preset strip: a file menu (load, save, save as), a preset menu that
    lists every preset under the preset root plus the default and reset
    commands, and previous/next buttons that step through the current
    preset's folder. It draws nothing itself.

    The menus are rebuilt on every change message of the preset manager and
    every 5 s, so presets added on disk show up on their own. A rebuild never
    happens under an open menu or before a choice made in one has been
    handled, since it renumbers the items. The boxes take no keyboard focus:
    arrow keys on a focused box would load or save without asking.

    Message thread only. The core must outlive the toolbar. */
class PresetManagerToolbar : public juce::Component,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::ChangeListener,
                             public juce::Timer
{
public:
    /** The editor's text colour, the boxes' text colour unless told otherwise. */
    static constexpr juce::uint32 defaultTextColour = 0xFF7F8488;

    enum FileMenuItem
    {
        loadItem = 1,
        saveItem = 2,
        saveAsItem = 3
    };

    enum PresetMenuItem
    {
        loadDefaultItem = 1,
        setDefaultItem = 2,
        loadResetItem = 3,
        showUserFolderItem = 4,
        firstPresetItem = 10000
    };

    static constexpr int refreshIntervalMs = 5000;

    /** With the system's dialogs, its controls placed by the layout. */
    PresetManagerToolbar (IPluginCore& core, const PresetToolbarLayout& layout,
                          juce::Colour textColour = juce::Colour (defaultTextColour));

    /** With dialogs of the caller's, which must outlive the toolbar. */
    PresetManagerToolbar (IPluginCore& core, IDialogService& dialogs, const PresetToolbarLayout& layout,
                          juce::Colour textColour = juce::Colour (defaultTextColour));

    /** Without a layout: the controls stay at zero size. */
    explicit PresetManagerToolbar (IPluginCore& core, juce::Colour textColour = juce::Colour (defaultTextColour));
    PresetManagerToolbar (IPluginCore& core, IDialogService& dialogs,
                          juce::Colour textColour = juce::Colour (defaultTextColour));

    ~PresetManagerToolbar() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** Walks the preset folders and refills both menus and the preset name,
        unless a menu is open or a choice is on its way (then it runs once
        that choice is handled, or at the next tick). A walk that finds the
        same presets and the same current name leaves the boxes untouched. */
    void buildPresetMenu();

    /** How often the boxes were refilled (for tests). */
    int getMenuBuildCount() const noexcept { return menuBuildCount; }

    /** The walk behind the preset menu: item IDs to preset files. */
    const FileMenuTree& getFileMenuTree() const noexcept { return fileMenuTree; }

    // Public: the editor dresses them. Each box has two names, used by
    // different parts of the editor; both designate the same box.
    Halcyra_ComboBox fileMenuBox;
    Halcyra_ComboBox& fileMenu { fileMenuBox };
    Halcyra_ComboBox presetMenuBox;
    Halcyra_ComboBox& presetMenu { presetMenuBox };
    Halcyra_TextButton previousButton;
    Halcyra_TextButton nextButton;

private:
    PresetManagerToolbar (IPluginCore&, IDialogService*, const PresetToolbarLayout&, juce::Colour textColour);

    bool isChoicePending() const;
    void showCurrentPreset();
    void handleFileMenu (int id);
    void handlePresetMenu (int id);
    void loadPresetFile();
    void saveCurrentPreset();
    void savePresetAs();
    void saveTo (const juce::File& chosen);
    void confirmDefault();
    bool isInFactoryFolder (const juce::File&) const;
    bool isInUserFolder (const juce::File&) const;
    juce::String presetFilter() const;

    PresetToolbarLayout layout;
    ProductInfo* productInfo;
    IPresetManager* presetManager;
    FileMenuTree fileMenuTree;

    std::unique_ptr<IDialogService> ownDialogs;
    IDialogService* dialogs;

    bool hasBuilt = false;
    bool rebuildPending = false;
    int staleTicks = 0;
    int menuBuildCount = 0;
    juce::String builtPresetName;
    int shownPresetId = 0; // what the preset box selects after the toolbar's own last update

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerToolbar)
};

} // namespace halcyra
