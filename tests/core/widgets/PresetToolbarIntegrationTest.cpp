// The toolbar driving the real preset and preference managers on the private
// preset root: stepping, saving, the factory guard and the default.

#include "FakeDialogService.h"
#include "FakePluginCore.h"
#include "ProductLikeWidgets.h"
#include "Pump.h"
#include "common/CoreConstants.h"
#include "preferences/PreferenceManager.h"
#include "preferences/UserFolders.h"
#include "presets/PresetManager.h"
#include "widgets/presets/PresetManagerToolbar.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

/** Stores one value in and out of presets, so saves and loads are visible. */
struct OneValueListener : public PresetManagerListener
{
    // The "value" attribute of the loaded root becomes the listener's value; the bool argument is
    // ignored, and root is used without a null check.
    void handlePresetLoad (juce::XmlElement* root, bool) override { value = (float) root->getDoubleAttribute ("value"); }
    void handlePresetSave (juce::XmlElement* root, bool) override { root->setAttribute ("value", value); }

    // This is shared by saves and loads: writePreset sets it before saving, and valueIn reads it
    // after a load and then puts back the earlier value.
    float value = 0.0f;
};

class PresetToolbarIntegration : public testing::Test
{
protected:
    // The preset root and the settings file are deleted first, so files and a stored default from
    // an earlier run cannot change the menu or the default test.
    PresetToolbarIntegration()
    {
        UserFolders::presetRoot (info).deleteRecursively();
        UserFolders::userSettingsFile (info).deleteFile();

        manager = std::make_unique<PresetManager> (&info, &preferences);
        // The failure count is kept so the factory test can assert that no save failed.
        manager->setSaveFailureReporter ([this] (const juce::String&, const juce::String&) { ++saveFailures; });
        manager->addListener (&listener);

        // Four user presets are written, and "c" gets an upper-case extension to show that the
        // extension match ignores case. Each file stores its name's first character as a float, so
        // the tests can compare against (float) 'A'.
        for (const auto* name : { "b", "A", "c", "_x" })
            writePreset (user (juce::String (name) + (juce::String (name) == "c" ? ".HLX" : ".hlx")), (float) name[0]);

        // The toolbar is built only after the presets exist on disk, so its first menu build
        // already lists them.
        core = std::make_unique<FakePluginCore> (*manager);
        toolbar = std::make_unique<PresetManagerToolbar> (*core, dialogs, kProductToolbarLayout);
    }

    // The toolbar goes first, and the listener is unhooked while the manager still exists; the
    // manager itself is destroyed later with the members.
    ~PresetToolbarIntegration() override
    {
        toolbar.reset();
        manager->removeListener (&listener);
    }

    juce::File user (const juce::String& name) const { return manager->getUserPresetDirectory().getChildFile (name); }

    void writePreset (const juce::File& file, float value)
    {
        listener.value = value;
        manager->savePreset (file);
    }

    // The file is loaded only to read its stored value through the listener. The previous value is
    // then put back, so the value that a later save will write is not disturbed.
    float valueIn (const juce::File& file)
    {
        const auto saved = listener.value;
        manager->applyPresetFile (file);
        const auto value = listener.value;
        listener.value = saved;
        return value;
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        EXPECT_TRUE (pumpUntilIdle()); // the click is a message
    }

    // Declaration order matters: info and preferences must be built before the manager, which
    // takes pointers to both, and the core must be built before the toolbar that uses it.
    ProductInfo info = FakePluginCore::makeProductInfo();
    PreferenceManager preferences { info };
    OneValueListener listener;
    std::unique_ptr<PresetManager> manager;
    std::unique_ptr<FakePluginCore> core;
    FakeDialogService dialogs;
    std::unique_ptr<PresetManagerToolbar> toolbar;
    int saveFailures = 0;
};

// The menu order is A, b, c, _x. Next from the last item, _x, wraps round to A, and Previous from
// A wraps back to _x.
TEST_F (PresetToolbarIntegration, StepButtonsFollowTheMenuOrder)
{
    manager->loadPreset (user ("_x.hlx"));
    // The load reaches the toolbar through a change message, so the test pumps until the box text
    // follows.
    ASSERT_TRUE (pumpUntil ([this] { return toolbar->presetMenuBox.getText() == "_x"; }));
    EXPECT_EQ (toolbar->presetMenuBox.getText(), "_x");

    click (toolbar->nextButton);
    EXPECT_EQ (manager->getPresetName(), "A");
    EXPECT_EQ (toolbar->presetMenuBox.getText(), "A");
    EXPECT_EQ (listener.value, (float) 'A');

    click (toolbar->previousButton);
    EXPECT_EQ (toolbar->presetMenuBox.getText(), "_x");

    // The menu lists them in the order the buttons step through.
    juce::StringArray menuOrder;
    for (const auto& [id, path] : toolbar->getFileMenuTree().itemPaths)
        menuOrder.add (juce::File (path).getFileName());
    EXPECT_EQ (menuOrder, juce::StringArray ({ "A.hlx", "b.hlx", "c.HLX", "_x.hlx" }));
}

TEST_F (PresetToolbarIntegration, SaveOverwritesAUserPreset)
{
    manager->loadPreset (user ("b.hlx"));
    ASSERT_TRUE (pumpUntil ([this] { return toolbar->presetMenuBox.getText() == "b"; }));
    // 9 is the value the save must write into b.hlx; the menu still shows b as current.
    listener.value = 9.0f;

    toolbar->fileMenuBox.setSelectedId (PresetManagerToolbar::saveItem, juce::sendNotificationSync);

    EXPECT_EQ (valueIn (user ("b.hlx")), 9.0f);
    EXPECT_TRUE (dialogs.requests.empty());
}

TEST_F (PresetToolbarIntegration, SaveOnAFactoryPresetSavesACopyIntoUser)
{
    // Saving the factory file through the manager leaves it as the current preset; the save
    // request below starts from its name inside User.
    const auto factory = manager->getFactoryPresetDirectory().getChildFile ("Clean Hall.hlx");
    writePreset (factory, 1.0f);
    ASSERT_TRUE (pumpUntilIdle());
    listener.value = 5.0f;

    toolbar->fileMenuBox.setSelectedId (PresetManagerToolbar::saveItem, juce::sendNotificationSync);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].start, user ("Clean Hall.hlx"));
    EXPECT_EQ (valueIn (factory), 1.0f) << "nothing written yet";

    // The answer has no extension; the check that follows expects the save to write Mine.hlx.
    dialogs.answerFile (user ("Mine"));
    ASSERT_TRUE (pumpUntilIdle());

    EXPECT_EQ (valueIn (factory), 1.0f);
    EXPECT_EQ (valueIn (user ("Mine.hlx")), 5.0f);
    EXPECT_EQ (manager->getPresetPath(), user ("Mine.hlx").getFullPathName());
    EXPECT_EQ (toolbar->presetMenuBox.getText(), "Mine");

    bool listed = false;
    for (const auto& [id, path] : toolbar->getFileMenuTree().itemPaths)
        listed = listed || path == user ("Mine.hlx").getFullPathName();
    EXPECT_TRUE (listed);
    EXPECT_EQ (saveFailures, 0);
}

// A declined confirmation stores nothing. A confirmed one must reach the settings file on disk,
// since a freshly made PreferenceManager reads it, and a new PresetManager must then start on that
// preset.
TEST_F (PresetToolbarIntegration, TheConfirmedDefaultIsStoredAndUsedByANewManager)
{
    manager->loadPreset (user ("c.HLX"));
    ASSERT_TRUE (pumpUntilIdle());

    toolbar->presetMenuBox.setSelectedId (PresetManagerToolbar::setDefaultItem, juce::sendNotificationSync);
    dialogs.answerConfirm (false);
    EXPECT_EQ (preferences.getPreference (kDefaultPresetPreference, "none"), "none");

    toolbar->presetMenuBox.setSelectedId (PresetManagerToolbar::setDefaultItem, juce::sendNotificationSync);
    dialogs.answerConfirm (true);

    PreferenceManager freshPreferences (info);
    EXPECT_EQ (freshPreferences.getPreference (kDefaultPresetPreference, "none"), user ("c.HLX").getFullPathName());

    PresetManager next (&info, &freshPreferences);
    EXPECT_EQ (next.getPresetPath(), user ("c.HLX").getFullPathName());
}

} // namespace
