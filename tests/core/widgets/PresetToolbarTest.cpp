// The preset toolbar against a fake preset manager and fake dialogs: what the
// walk lists and in which order, its bounds, what each menu item and button
// does, and what must never happen (a rebuild that renumbers a pending
// choice, a stale selection, keyboard focus, a callback into a gone toolbar).

#include "FakeDialogService.h"
#include "FakePluginCore.h"
#include "PresetMenuTestSupport.h"
#include "ProductLikeWidgets.h"
#include "Pump.h"
#include "Snapshots.h"
#include "widgets/presets/PresetManagerToolbar.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

class PresetToolbar : public testing::Test
{
protected:
    // The toolbar is built on demand so that each test can add presets and set the current path
    // before the constructor's first menu build.
    PresetManagerToolbar& build()
    {
        toolbar = std::make_unique<PresetManagerToolbar> (core, dialogs, kProductToolbarLayout);
        return *toolbar;
    }

    juce::String presetMenu() const { return describeMenu (*toolbar->presetMenuBox.getRootMenu()); }

    juce::File user (const juce::String& name) const { return presets.getUserPresetDirectory().getChildFile (name); }

    // The item id is found by a full-path lookup in the toolbar's table; 0 means the file is not
    // listed, which is also ComboBox's "nothing selected" id.
    int idOf (const juce::File& file) const
    {
        for (const auto& [id, path] : toolbar->getFileMenuTree().itemPaths)
            if (path == file.getFullPathName())
                return id;
        return 0;
    }

    // A synchronous notification runs the toolbar's handler before setSelectedId returns, so the
    // calls can be checked straight away.
    void choosePreset (int id) { toolbar->presetMenuBox.setSelectedId (id, juce::sendNotificationSync); }
    void chooseFile (int id) { toolbar->fileMenuBox.setSelectedId (id, juce::sendNotificationSync); }

    FakePluginCore core;
    FakePresetManager& presets = core.fakePresets;
    FakeDialogService dialogs;
    std::unique_ptr<PresetManagerToolbar> toolbar;
};

//==============================================================================
TEST_F (PresetToolbar, MenuBuild)
{
    // In the expected strings, braces mark a submenu, "#n" is an item id and "-" is a separator.
    // Ids count up from 10000 in menu order across all folders.
    const struct
    {
        const char* name;
        juce::StringArray files;
        const char* expected; // the preset part of the menu
    } cases[] = {
        { "root-level files are never listed", { "root.hlx", "User/a.hlx" }, "User{a#10000}" },
        { "an empty folder is dropped", { "User/Empty/", "Factory/x.hlx" }, "Factory{x#10000}" },
        { "folders nest", { "User/c.hlx", "User/Bass/b.hlx", "User/Bass/a.hlx" }, "User{Bass{a#10000,b#10001},c#10002}" },
        { "stepping order: case folded, underscore after letters, blank before dot",
          { "User/b.hlx", "User/A.hlx", "User/c.HLX", "User/_x.hlx", "User/Hall.hlx", "User/Hall 2.hlx" },
          "User{A#10000,b#10001,c#10002,Hall 2#10003,Hall#10004,_x#10005}" },
        { "case twins: upper case first", { "User/a.hlx", "User/A.hlx" }, "User{A#10000,a#10001}" },
        { "hidden files count, other extensions do not", { "User/._x.hlx", "User/notes.txt", "User/x.hlxx" }, "User{._x#10000}" },
        { "factory before user", { "User/u.hlx", "Factory/f.hlx" }, "Factory{f#10000},User{u#10001}" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own fake manager and core, so no case sees another case's files; the
        // shared dialogs are not used here.
        FakePresetManager fresh;
        FakePluginCore freshCore (fresh);
        for (const auto& file : c.files)
            file.endsWith ("/") ? (void) fresh.getRootPresetDirectory().getChildFile (file).createDirectory()
                                : (void) fresh.addPreset (file);

        PresetManagerToolbar bar (freshCore, dialogs, kProductToolbarLayout);

        // Every case menu ends with a separator and then the fixed preset commands, after the
        // listed presets.
        EXPECT_EQ (describeMenu (*bar.presetMenuBox.getRootMenu()), juce::String (c.expected) + ",-," + presetCommands);

        // No listed path may lie outside the fake's preset root.
        for (const auto& [id, path] : bar.getFileMenuTree().itemPaths)
            EXPECT_TRUE (juce::File (path).isAChildOf (fresh.getRootPresetDirectory())) << path;
    }
}

TEST_F (PresetToolbar, ItemPathsMatchTheMenu)
{
    const auto a = presets.addPreset ("User/Bass/a.hlx");
    const auto c = presets.addPreset ("User/c.hlx");
    build();

    // Bass/a gets 10000 and c gets 10001, because the Bass folder is listed before c.
    const std::map<int, juce::String> expected { { 10000, a.getFullPathName() }, { 10001, c.getFullPathName() } };
    EXPECT_EQ (toolbar->getFileMenuTree().itemPaths, expected);
}

TEST_F (PresetToolbar, NoPresetsLeaveOnlyTheCommands)
{
    build();
    // With no presets, the menu holds only the commands, with no leading separator.
    EXPECT_EQ (presetMenu(), presetCommands);
    EXPECT_TRUE (toolbar->getFileMenuTree().itemPaths.empty());
}

// There are two presets named Hall. The current one is the User file, yet the factory entry,
// listed first, is the one ticked.
TEST_F (PresetToolbar, ShowsTheCurrentNameAndTicksTheFirstOfTwoNamesakes)
{
    const auto factoryHall = presets.addPreset ("Factory/Hall.hlx");
    const auto userHall = presets.addPreset ("User/Hall.hlx");
    presets.setCurrentPath (userHall.getFullPathName());
    build();

    EXPECT_EQ (toolbar->presetMenuBox.getText(), "Hall");
    EXPECT_EQ (toolbar->presetMenuBox.getSelectedId(), idOf (factoryHall));
    // The Save item's text carries the current preset's name.
    EXPECT_EQ (describeMenu (*toolbar->fileMenuBox.getRootMenu()), "Load...#1,-,Save - 'Hall'#2,Save As...#3");
    EXPECT_EQ (toolbar->fileMenuBox.getSelectedId(), 0);
}

// A current path outside the tree still shows its name, but no item is ticked (id 0).
TEST_F (PresetToolbar, ANameWithoutAnItemShowsAlone)
{
    presets.addPreset ("User/a.hlx");
    presets.setCurrentPath ("/elsewhere/Lost.hlx");
    build();

    EXPECT_EQ (toolbar->presetMenuBox.getText(), "Lost");
    EXPECT_EQ (toolbar->presetMenuBox.getSelectedId(), 0);
}

//==============================================================================
TEST_F (PresetToolbar, AFolderLinkToAnAncestorIsNotFollowedButFileLinksAreListed)
{
    const auto a = presets.addPreset ("User/a.hlx");
    const auto x = presets.addPreset ("Factory/x.hlx");
    ASSERT_TRUE (presets.getRootPresetDirectory().createSymbolicLink (user ("loop"), true));
    ASSERT_TRUE (x.createSymbolicLink (user ("linked.hlx"), true));
    build();

    EXPECT_EQ (presetMenu(), "Factory{x#10000},User{a#10001,linked#10002},-," + presetCommands);
}

TEST_F (PresetToolbar, WalksEightLevelsBelowTheRoot)
{
    // User is level 1; the folder "7" below it is level 8, "8" level 9.
    const auto eight = presets.addPreset ("User/2/3/4/5/6/7/8/level8.hlx");
    presets.addPreset ("User/2/3/4/5/6/7/8/9/level9.hlx");
    build();

    ASSERT_EQ (toolbar->getFileMenuTree().itemPaths.size(), 1u);
    EXPECT_EQ (toolbar->getFileMenuTree().itemPaths.begin()->second, eight.getFullPathName());
}

// One more file than maxItems is added. Names are zero-padded to four digits, so name order equals
// number order. The last id kept is the first id plus maxItems minus one, the last file kept is
// p1999, and p2000 is dropped.
TEST_F (PresetToolbar, StopsAtTwoThousandPresets)
{
    for (int i = 0; i < FileMenuTree::maxItems + 1; ++i)
        presets.addPreset ("User/p" + juce::String (i).paddedLeft ('0', 4) + ".hlx");
    build();

    const auto& paths = toolbar->getFileMenuTree().itemPaths;
    ASSERT_EQ ((int) paths.size(), FileMenuTree::maxItems);
    EXPECT_EQ (paths.rbegin()->first, PresetManagerToolbar::firstPresetItem + FileMenuTree::maxItems - 1);
    EXPECT_TRUE (paths.rbegin()->second.endsWith ("p1999.hlx"));
}

// The build count only rises when a check finds a new walk result or a new current name. A timer
// tick and a change message each run that check.
TEST_F (PresetToolbar, AnUnchangedTreeIsNotRebuiltAChangedOneIs)
{
    presets.addPreset ("User/a.hlx");
    build();
    const int builds = toolbar->getMenuBuildCount();

    toolbar->timerCallback();
    presets.sendChangeMessage();
    ASSERT_TRUE (pumpUntilIdle()); // the change message is delivered
    EXPECT_EQ (toolbar->getMenuBuildCount(), builds);

    presets.addPreset ("User/b.hlx");
    toolbar->timerCallback();
    EXPECT_EQ (toolbar->getMenuBuildCount(), builds + 1);
    EXPECT_EQ (presetMenu(), "User{a#10000,b#10001},-," + presetCommands);

    // A change message alone, with no tick, also picks up a new file.
    presets.addPreset ("User/c.hlx");
    presets.sendChangeMessage();
    ASSERT_TRUE (pumpUntilIdle());
    EXPECT_EQ (toolbar->getMenuBuildCount(), builds + 2);

    // The same list under another current name is a change too.
    presets.setCurrentPath (user ("a.hlx").getFullPathName());
    toolbar->timerCallback();
    EXPECT_EQ (toolbar->getMenuBuildCount(), builds + 3);
    EXPECT_EQ (toolbar->presetMenuBox.getText(), "a");
}

//==============================================================================
TEST_F (PresetToolbar, PresetMenuCommands)
{
    const auto a = presets.addPreset ("User/a.hlx");
    const auto b = presets.addPreset ("User/b.hlx");
    presets.setCurrentPath (a.getFullPathName());
    build();

    const struct
    {
        int id;
        const char* call;
    } cases[] = {
        { PresetManagerToolbar::loadDefaultItem, "load default" },
        { PresetManagerToolbar::loadResetItem, "load reset" },
        { PresetManagerToolbar::showUserFolderItem, "" },
        { idOf (b), "load " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The calls are cleared for each row, so each row sees only its own call.
        presets.calls.clear();
        choosePreset (c.id);

        if (c.id == idOf (b))
            EXPECT_EQ (presets.calls, juce::StringArray ("load " + b.getFullPathName()));
        else if (c.id == PresetManagerToolbar::showUserFolderItem)
            EXPECT_TRUE (presets.calls.isEmpty());
        else
            EXPECT_EQ (presets.calls, juce::StringArray (c.call));

        // Back on the current preset, its entry ticked; no command stays selected.
        EXPECT_EQ (toolbar->presetMenuBox.getText(), presets.getPresetName());
        EXPECT_EQ (toolbar->presetMenuBox.getSelectedId(), idOf (juce::File (presets.getPresetPath())));
    }

    // The reveal list is checked once after the loop: only the one command row added to it.
    ASSERT_EQ (dialogs.revealed.size(), 1u);
    EXPECT_EQ (dialogs.revealed[0], presets.getUserPresetDirectory());
}

TEST_F (PresetToolbar, AnIdMissingFromTheTableDoesNothing)
{
    presets.addPreset ("User/a.hlx");
    build();

    // "Ghost" is added to the box by hand, so its id has no entry in the toolbar's path table.
    toolbar->presetMenuBox.addItem ("Ghost", 12345);
    choosePreset (12345);

    EXPECT_TRUE (presets.calls.isEmpty());
    EXPECT_TRUE (dialogs.requests.empty());
}

// Choosing the entry that is already ticked must not reload the preset.
TEST_F (PresetToolbar, ChoosingTheTickedPresetAgainReloadsNothing)
{
    const auto a = presets.addPreset ("User/a.hlx");
    presets.setCurrentPath (a.getFullPathName());
    build();

    choosePreset (idOf (a));
    EXPECT_TRUE (presets.calls.isEmpty());
}

// The step buttons forward their calls even when no preset is listed.
TEST_F (PresetToolbar, StepButtons)
{
    build();

    toolbar->previousButton.triggerClick();
    ASSERT_TRUE (pumpUntilIdle()); // the click is a message
    toolbar->nextButton.triggerClick();
    ASSERT_TRUE (pumpUntilIdle());

    EXPECT_EQ (presets.calls, juce::StringArray ({ "step previous", "step next" }));
}

TEST_F (PresetToolbar, ALoadedPresetShowsAfterItsChangeMessage)
{
    const auto b = presets.addPreset ("User/b.hlx");
    presets.addPreset ("User/a.hlx");
    build();

    // The fake's load sends a change message, and the box only shows b after that message is
    // pumped.
    presets.loadPreset (b);
    ASSERT_TRUE (pumpUntil ([this] { return toolbar->presetMenuBox.getText() == "b"; }));

    EXPECT_EQ (toolbar->presetMenuBox.getText(), "b");
    EXPECT_EQ (toolbar->presetMenuBox.getSelectedId(), idOf (b));
    // Index 1 is the second item in the file box, the Save entry, whose text follows the loaded
    // name.
    EXPECT_EQ (toolbar->fileMenuBox.getItemText (1), "Save - 'b'");
}

//==============================================================================
TEST_F (PresetToolbar, LoadChosenTwiceAsksTwiceAndLoadsTheAnswer)
{
    const auto a = presets.addPreset ("User/a.hlx");
    presets.setCurrentPath (a.getFullPathName());
    build();

    chooseFile (PresetManagerToolbar::loadItem);
    EXPECT_EQ (toolbar->fileMenuBox.getSelectedId(), 0);
    chooseFile (PresetManagerToolbar::loadItem);

    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_EQ (dialogs.requests[0].kind, FakeDialogService::Request::Kind::open);
    EXPECT_EQ (dialogs.requests[0].title, "Load Preset");
    // The open dialog starts at the current preset file.
    EXPECT_EQ (dialogs.requests[0].start, a);
    EXPECT_EQ (dialogs.requests[0].filter, "*.hlx");

    const auto elsewhere = presets.addPreset ("elsewhere.hlx");
    dialogs.answerFile (elsewhere);
    dialogs.answerFile ({}); // cancelled
    EXPECT_EQ (presets.calls, juce::StringArray ("load " + elsewhere.getFullPathName()));
}

// Save on a user preset writes over it in place, with no dialog.
TEST_F (PresetToolbar, SaveOverwritesAUserPreset)
{
    const auto a = presets.addPreset ("User/Bass/a.hlx");
    presets.setCurrentPath (a.getFullPathName());
    build();

    chooseFile (PresetManagerToolbar::saveItem);

    EXPECT_EQ (presets.calls, juce::StringArray ("save " + a.getFullPathName()));
    EXPECT_TRUE (dialogs.requests.empty());
    EXPECT_EQ (toolbar->fileMenuBox.getSelectedId(), 0);
}

// When the current preset is a factory file, a nested factory file, a factory path with no file,
// or nothing, Save asks for a User file instead. The start keeps only the file name, so
// Deep/Nested.hlx starts at User/Nested.hlx.
TEST_F (PresetToolbar, SaveOnAFactoryPresetOrNoPresetAsksForAUserFile)
{
    const struct
    {
        const char* current;
        const char* expectedStart; // relative to User; empty: User itself
    } cases[] = {
        { "Factory/Clean Hall.hlx", "Clean Hall.hlx" },
        { "Factory/Deep/Nested.hlx", "Nested.hlx" },
        { "Factory/Never Written.hlx", "Never Written.hlx" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        presets.calls.clear();
        dialogs.requests.clear();
        const juce::String current (c.current);
        // The "Never Written" file is not created, so a factory path whose file is missing is
        // still treated as factory.
        if (current.startsWith ("Factory/") && ! current.contains ("Never"))
            presets.addPreset (current);
        // An empty path stands for "no current preset"; its save dialog starts at the User folder
        // itself.
        presets.setCurrentPath (current.isEmpty() ? juce::String() : presets.getRootPresetDirectory().getChildFile (current).getFullPathName());
        // Each row builds a new toolbar, replacing the one from the row before.
        build();

        chooseFile (PresetManagerToolbar::saveItem);

        EXPECT_TRUE (presets.calls.isEmpty()) << "no factory file is written";
        ASSERT_EQ (dialogs.requests.size(), 1u);
        EXPECT_EQ (dialogs.requests[0].kind, FakeDialogService::Request::Kind::save);
        EXPECT_EQ (dialogs.requests[0].title, "Save Preset");
        EXPECT_EQ (dialogs.requests[0].start, juce::String (c.expectedStart).isEmpty() ? presets.getUserPresetDirectory()
                                                                                       : user (c.expectedStart));
    }
}

// Save As adds .hlx unless the typed name already ends in it, in any case: "Cold.HLX" is kept,
// while "Tape.tar" becomes "Tape.tar.hlx". Each save rebuilds the menu once, so the new file is
// listed without waiting for a tick.
TEST_F (PresetToolbar, SaveAsStartsAtAUserPresetAndAppendsTheExtension)
{
    const auto a = presets.addPreset ("User/Bass/a.hlx");
    presets.setCurrentPath (a.getFullPathName());
    build();

    const struct
    {
        const char* typed;
        const char* saved;
    } cases[] = {
        { "Warm", "Warm.hlx" },
        { "Cold.HLX", "Cold.HLX" },
        { "Tape.tar", "Tape.tar.hlx" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        presets.calls.clear();
        chooseFile (PresetManagerToolbar::saveAsItem);
        ASSERT_EQ (dialogs.requests.size(), 1u);
        // The start file must lie inside the User folder.
        EXPECT_TRUE (dialogs.requests[0].start.isAChildOf (presets.getUserPresetDirectory()));

        // The build count is read just before each answer, so every row checks for exactly one
        // rebuild.
        const int builds = toolbar->getMenuBuildCount();
        dialogs.answerFile (user (c.typed));

        EXPECT_EQ (presets.calls, juce::StringArray ("save " + user (c.saved).getFullPathName()));
        EXPECT_EQ (toolbar->getMenuBuildCount(), builds + 1);
        EXPECT_NE (idOf (user (c.saved)), 0) << "listed at once";
    }
}

TEST_F (PresetToolbar, SaveAsOutsideTheTreeSavesButListsNothing)
{
    build();
    chooseFile (PresetManagerToolbar::saveAsItem);

    const auto outside = presets.getRootPresetDirectory().getParentDirectory().getChildFile ("Outside");
    dialogs.answerFile (outside);

    // A save outside the preset root still gets the extension added, but nothing is listed,
    // because the walk covers only the root.
    EXPECT_EQ (presets.calls, juce::StringArray ("save " + outside.getFullPathName() + ".hlx"));
    EXPECT_TRUE (toolbar->getFileMenuTree().itemPaths.empty());
    // Removes the file that this save may leave beside the preset root.
    outside.withFileExtension ("hlx").deleteFile();
}

// Typing "Warm" would save as the existing Warm.hlx, so a confirmation comes first. A decline
// saves nothing and an accept overwrites. Only one request is left after the file answer, which
// shows that an answered request leaves the list.
TEST_F (PresetToolbar, AnAppendedNameThatExistsAsksFirst)
{
    presets.addPreset ("User/Warm.hlx");
    build();

    for (const bool answer : { false, true })
    {
        SCOPED_TRACE (answer);
        presets.calls.clear();
        chooseFile (PresetManagerToolbar::saveAsItem);
        dialogs.answerFile (user ("Warm"));

        ASSERT_EQ (dialogs.requests.size(), 1u);
        EXPECT_EQ (dialogs.requests[0].kind, FakeDialogService::Request::Kind::confirm);
        EXPECT_TRUE (presets.calls.isEmpty());

        dialogs.answerConfirm (answer);
        EXPECT_EQ (presets.calls, answer ? juce::StringArray ("save " + user ("Warm.hlx").getFullPathName())
                                         : juce::StringArray());
    }
}

// The confirmation's title, message and button texts are fixed. It is declined first and then
// accepted, on the same toolbar.
TEST_F (PresetToolbar, OnlyAConfirmationSetsTheDefault)
{
    build();

    for (const bool answer : { false, true })
    {
        SCOPED_TRACE (answer);
        presets.calls.clear();
        choosePreset (PresetManagerToolbar::setDefaultItem);

        ASSERT_EQ (dialogs.requests.size(), 1u);
        const auto& request = dialogs.requests[0];
        EXPECT_EQ (request.kind, FakeDialogService::Request::Kind::confirm);
        EXPECT_EQ (request.title, "Halcyra Nuvra");
        EXPECT_EQ (request.message, "Are you sure you want to change the default preset?");
        EXPECT_EQ (request.cancelText, "Cancel");
        EXPECT_EQ (request.confirmText, "Change");
        EXPECT_TRUE (presets.calls.isEmpty());

        dialogs.answerConfirm (answer);
        EXPECT_EQ (presets.calls, answer ? juce::StringArray ("set default") : juce::StringArray());
    }
}

//==============================================================================
TEST_F (PresetToolbar, NeitherBoxTakesKeyboardFocus)
{
    build();

    // All four controls must refuse focus both from key navigation and from a mouse click.
    auto expectNoFocus = [this] (const char* when)
    {
        SCOPED_TRACE (when);
        for (juce::Component* c : { (juce::Component*) &toolbar->fileMenuBox, (juce::Component*) &toolbar->presetMenuBox,
                                    (juce::Component*) &toolbar->previousButton, (juce::Component*) &toolbar->nextButton })
        {
            EXPECT_FALSE (c->getWantsKeyboardFocus());
            EXPECT_FALSE (c->getMouseClickGrabsKeyboardFocus());
        }
    };

    expectNoFocus ("after construction");

    const auto image = makeSolidImage (34, 34, juce::Colours::red);
    // The combo box's setImages takes non-const references, hence the casts on the shared image.
    toolbar->fileMenuBox.setImages (const_cast<juce::Image&> (image), const_cast<juce::Image&> (image), const_cast<juce::Image&> (image));
    toolbar->previousButton.setImages (image, image, image, false);
    expectNoFocus ("after setImages");

    Halcyra_ComboBoxLAF look;
    toolbar->presetMenuBox.setLookAndFeel (&look);
    toolbar->fileMenuBox.setLookAndFeel (&look);
    expectNoFocus ("after setLookAndFeel");

    // Adding the toolbar to a parent is one of the events after which the focus flags are checked
    // again.
    juce::Component parent;
    parent.addAndMakeVisible (*toolbar);
    expectNoFocus ("after a parent change");

    // The toolbar is detached, and the look-and-feel cleared, before parent and look go out of
    // scope, because the toolbar outlives both.
    parent.removeChildComponent (toolbar.get());
    toolbar->presetMenuBox.setLookAndFeel (nullptr);
    toolbar->fileMenuBox.setLookAndFeel (nullptr);
}

// b's choice is still waiting as a message when 0.hlx is added. Ids were a 10000 and b 10001; a
// rebuild now would make them 0 10000, a 10001, b 10002, so the waiting 10001 would load a. The
// tick must therefore skip the rebuild.
TEST_F (PresetToolbar, AChoiceOnItsWayIsNotRenumberedByATick)
{
    const auto a = presets.addPreset ("User/a.hlx");
    const auto b = presets.addPreset ("User/b.hlx");
    presets.setCurrentPath (a.getFullPathName());
    build();
    const int builds = toolbar->getMenuBuildCount();

    toolbar->presetMenuBox.setSelectedId (idOf (b), juce::sendNotificationAsync);
    presets.addPreset ("User/0.hlx"); // sorts first: a rebuild now would renumber b
    toolbar->timerCallback();
    EXPECT_EQ (toolbar->getMenuBuildCount(), builds);

    ASSERT_TRUE (pumpUntil ([this] { return ! presets.calls.isEmpty(); }));
    EXPECT_EQ (presets.calls, juce::StringArray ("load " + b.getFullPathName()));

    // The skipped rebuild runs right after the choice was handled.
    ASSERT_TRUE (pumpUntilIdle());
    EXPECT_NE (idOf (user ("0.hlx")), 0);
    EXPECT_EQ (toolbar->presetMenuBox.getText(), "b");
}

// A Load choice still waiting as a message survives a tick. It opens exactly one dialog, and the
// new file is listed once the pump has run.
TEST_F (PresetToolbar, AFileChoiceOnItsWayIsNotLostToATick)
{
    build();

    toolbar->fileMenuBox.setSelectedId (PresetManagerToolbar::loadItem, juce::sendNotificationAsync);
    presets.addPreset ("User/new.hlx");
    toolbar->timerCallback();
    ASSERT_TRUE (pumpUntilIdle()); // the choice's message

    EXPECT_EQ (dialogs.requests.size(), 1u);
    EXPECT_NE (idOf (user ("new.hlx")), 0);
}

// Three dialogs are left pending: open, save and confirm. The toolbar is then destroyed. Answering
// them, and a change message, must not call the preset manager.
TEST_F (PresetToolbar, CallbacksAnsweredAfterTheToolbarIsGoneCallNothing)
{
    const auto a = presets.addPreset ("User/a.hlx");
    presets.setCurrentPath (a.getFullPathName());
    build();

    chooseFile (PresetManagerToolbar::loadItem);
    chooseFile (PresetManagerToolbar::saveAsItem);
    choosePreset (PresetManagerToolbar::setDefaultItem);
    toolbar.reset();

    dialogs.answerFile (a);
    dialogs.answerFile (user ("Warm"));
    dialogs.answerConfirm (true);
    presets.sendChangeMessage();
    ASSERT_TRUE (pumpUntilIdle()); // a call would come with a message

    EXPECT_TRUE (presets.calls.isEmpty());
}

// fileMenu and fileMenuBox are two names for one object, and so are presetMenu and presetMenuBox.
TEST_F (PresetToolbar, BothNamesDesignateTheSameBoxes)
{
    build();
    EXPECT_EQ (&toolbar->fileMenu, &toolbar->fileMenuBox);
    EXPECT_EQ (&toolbar->presetMenu, &toolbar->presetMenuBox);
}

TEST_F (PresetToolbar, LayoutAndColours)
{
    build();
    // The toolbar gets the same 1204 by 80 bounds that the desktop tests use, and each child must
    // land on its layout rectangle.
    toolbar->setBounds (0, 0, 1204, 80);

    EXPECT_EQ (toolbar->fileMenuBox.getBounds(), kProductToolbarLayout.fileMenu);
    EXPECT_EQ (toolbar->presetMenuBox.getBounds(), kProductToolbarLayout.presetMenu);
    EXPECT_EQ (toolbar->previousButton.getBounds(), kProductToolbarLayout.previousButton);
    EXPECT_EQ (toolbar->nextButton.getBounds(), kProductToolbarLayout.nextButton);

    const juce::Colour editorText (PresetManagerToolbar::defaultTextColour);
    EXPECT_EQ (toolbar->fileMenuBox.findColour (juce::ComboBox::textColourId), editorText);
    EXPECT_EQ (toolbar->presetMenuBox.findColour (juce::ComboBox::textColourId), editorText);
    // A default-constructed Colour is transparent, so the preset box draws no arrow and no
    // outline.
    EXPECT_EQ (toolbar->presetMenuBox.findColour (juce::ComboBox::arrowColourId), juce::Colour());
    EXPECT_EQ (toolbar->presetMenuBox.findColour (juce::ComboBox::outlineColourId), juce::Colour());
    EXPECT_EQ (toolbar->presetMenuBox.getJustificationType(), juce::Justification::centredLeft);

    // The extra constructor argument replaces the default text colour.
    PresetManagerToolbar tinted (core, dialogs, kProductToolbarLayout, juce::Colours::orange);
    EXPECT_EQ (tinted.presetMenuBox.findColour (juce::ComboBox::textColourId), juce::Colours::orange);
}

} // namespace
