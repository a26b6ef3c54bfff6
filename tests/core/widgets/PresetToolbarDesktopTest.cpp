// Tier B: the preset toolbar with real popups, real keys and the real
// confirmation window.

#include "DesktopWindow.h"
#include "FakeDialogService.h"
#include "FakePluginCore.h"
#include "MouseDriver.h"
#include "ProductLikeWidgets.h"
#include "Pump.h"
#include "widgets/presets/PresetManagerToolbar.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

juce::AlertWindow* openAlert()
{
    juce::AlertWindow* alert = nullptr;
    pumpUntil ([&alert]
    {
        alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return alert != nullptr && alert->isShowing();
    });
    return alert;
}

juce::Button* buttonNamed (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

bool noModalComponent()
{
    return pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
}

/** The toolbar with the system's dialogs, in a focused window. */
class DesktopPresetToolbar : public testing::Test
{
protected:
    DesktopPresetToolbar()
    {
        toolbar = std::make_unique<PresetManagerToolbar> (core, kProductToolbarLayout);
        window.addAndMakeVisible (*toolbar);
        toolbar->setBounds (0, 0, 1204, 80);
    }

    ~DesktopPresetToolbar() override
    {
        toolbar.reset();
        noModalComponent();
    }

    juce::AlertWindow* askForDefault()
    {
        toolbar->presetMenuBox.setSelectedId (PresetManagerToolbar::setDefaultItem, juce::sendNotificationSync);
        return openAlert();
    }

    FakePluginCore core;
    DesktopWindow window { 1204, 100 };
    std::unique_ptr<PresetManagerToolbar> toolbar;
};

// Each row of the dialog shows the product name as its title, and Cancel sits to the left of
// Change.
TEST_F (DesktopPresetToolbar, TheConfirmationIsTitledWithTheProductAndCancelComesFirst)
{
    ASSERT_TRUE (window.waitForFocus());
    auto* alert = askForDefault();
    ASSERT_NE (alert, nullptr);

    EXPECT_EQ (alert->getName(), "Halcyra Nuvra");
    EXPECT_EQ (alert->getNumButtons(), 2);
    auto* cancel = buttonNamed (*alert, "Cancel");
    auto* change = buttonNamed (*alert, "Change");
    ASSERT_NE (cancel, nullptr);
    ASSERT_NE (change, nullptr);
    EXPECT_LT (cancel->getX(), change->getX());

    static_cast<juce::Component*> (alert)->userTriedToCloseWindow();
}

TEST_F (DesktopPresetToolbar, EscapeAndClosingLeaveTheDefault)
{
    ASSERT_TRUE (window.waitForFocus());

    auto* alert = askForDefault();
    ASSERT_NE (alert, nullptr);
    ASSERT_NE (alert->getPeer(), nullptr);
    // Escape is sent through the alert's own peer, the path a real key press takes, rather than by
    // calling the alert's key handler directly.
    alert->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (noModalComponent());

    // The same fixture is reused to check the close-box path after the Escape path has cleared the
    // first alert.
    alert = askForDefault();
    ASSERT_NE (alert, nullptr);
    static_cast<juce::Component*> (alert)->userTriedToCloseWindow();
    EXPECT_TRUE (noModalComponent());

    // A call would come with the alert's callback, a message: none waits.
    EXPECT_TRUE (pumpUntilIdle());
    // An empty call list means that neither Escape nor closing reached the preset manager.
    EXPECT_TRUE (core.fakePresets.calls.isEmpty());
}

TEST_F (DesktopPresetToolbar, AClickOnChangeSetsTheDefault)
{
    ASSERT_TRUE (window.waitForFocus());
    auto* alert = askForDefault();
    ASSERT_NE (alert, nullptr);

    auto* change = buttonNamed (*alert, "Change");
    ASSERT_NE (change, nullptr);
    // The click is a real mouse click driven against the alert rather than triggerClick, so the
    // button's ordinary mouse path runs.
    MouseDriver mouse (*alert);
    mouse.click (mouse.centreOf (*change));

    EXPECT_TRUE (noModalComponent());
    // The "set default" call only arrives once the alert's callback message is delivered, so the
    // test polls for it instead of checking at once.
    EXPECT_TRUE (pumpUntil ([this] { return core.fakePresets.calls.contains ("set default"); }));
}

TEST_F (DesktopPresetToolbar, DestroyingTheToolbarClosesItsAlertWithoutACall)
{
    ASSERT_TRUE (window.waitForFocus());
    ASSERT_NE (askForDefault(), nullptr);

    // The alert is still modal at this point, so the toolbar is destroyed while its confirmation
    // is open.
    toolbar.reset();

    EXPECT_TRUE (noModalComponent());
    EXPECT_TRUE (pumpUntilIdle()); // a call would come with the alert's callback, a message
    EXPECT_TRUE (core.fakePresets.calls.isEmpty());
}

//==============================================================================
/** The toolbar with fake dialogs, in a focused window. */
class DesktopPresetToolbarKeys : public testing::Test
{
protected:
    // Two user presets exist and a.hlx is current, so the preset box shows "a"; the check at the
    // end of the key test relies on this.
    DesktopPresetToolbarKeys()
    {
        core.fakePresets.addPreset ("User/a.hlx");
        core.fakePresets.addPreset ("User/b.hlx");
        core.fakePresets.setCurrentPath (core.fakePresets.getUserPresetDirectory().getChildFile ("a.hlx").getFullPathName());
        toolbar = std::make_unique<PresetManagerToolbar> (core, dialogs, kProductToolbarLayout);
        window.addAndMakeVisible (*toolbar);
        toolbar->setBounds (0, 0, 1204, 80);
    }

    FakePluginCore core;
    FakeDialogService dialogs;
    DesktopWindow window { 1204, 100 };
    std::unique_ptr<PresetManagerToolbar> toolbar;
};

// A click opens each box's popup and the popup is then hidden. Arrow and Return keys sent to the
// window must then select nothing, open no dialog and call nothing, because neither box keeps
// keyboard focus after the click.
TEST_F (DesktopPresetToolbarKeys, AfterAClickOnAMenuArrowKeysDoNothing)
{
    ASSERT_TRUE (window.waitForFocus());

    for (auto* box : { &toolbar->fileMenuBox, &toolbar->presetMenuBox })
    {
        MouseDriver mouse (window);
        mouse.click (mouse.centreOf (*box));
        ASSERT_TRUE (pumpUntil ([box] { return box->isPopupActive() && juce::Component::getCurrentlyModalComponent() != nullptr; }));

        // This closes the popup that the click opened; the focus check only makes sense once no
        // menu is modal.
        box->hidePopup();
        ASSERT_TRUE (noModalComponent());
        EXPECT_FALSE (box->hasKeyboardFocus (true));

        for (auto key : { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::rightKey, juce::KeyPress::returnKey })
            window.getPeer()->handleKeyPress (juce::KeyPress (key));
        EXPECT_TRUE (pumpUntilIdle()); // what the keys set off
        // If any key reopened a popup, it is closed here so the next box starts with nothing
        // modal.
        box->hidePopup();
        noModalComponent();
    }

    EXPECT_TRUE (core.fakePresets.calls.isEmpty());
    EXPECT_TRUE (dialogs.requests.empty());
    // Id 0 means the file box shows no selection; its commands never stay selected.
    EXPECT_EQ (toolbar->fileMenuBox.getSelectedId(), 0);
    EXPECT_EQ (toolbar->presetMenuBox.getText(), "a");
}

// While the preset popup is open, neither a timer tick nor a change message may rebuild the menu,
// even though a new preset was added.
TEST_F (DesktopPresetToolbarKeys, NoRebuildUnderAnOpenMenu)
{
    ASSERT_TRUE (window.waitForFocus());
    const auto before = toolbar->getFileMenuTree().itemPaths;
    const int builds = toolbar->getMenuBuildCount();

    toolbar->presetMenuBox.showPopup();
    ASSERT_TRUE (pumpUntil ([this] { return toolbar->presetMenuBox.isPopupActive()
                                            && juce::Component::getCurrentlyModalComponent() != nullptr; }));

    core.fakePresets.addPreset ("User/0.hlx");
    // The timer callback is called directly, so the test need not wait for the real timer.
    toolbar->timerCallback();
    core.fakePresets.sendChangeMessage();
    ASSERT_TRUE (pumpUntilIdle()); // the change message is delivered
    EXPECT_EQ (toolbar->getFileMenuTree().itemPaths, before);
    EXPECT_EQ (toolbar->getMenuBuildCount(), builds);

    toolbar->presetMenuBox.hidePopup();
    ASSERT_TRUE (noModalComponent());
    // Once the popup is closed, a single tick performs the deferred rebuild. That makes one more
    // build, and the list gains the added 0.hlx.
    toolbar->timerCallback();

    EXPECT_EQ (toolbar->getMenuBuildCount(), builds + 1);
    EXPECT_EQ (toolbar->getFileMenuTree().itemPaths.size(), before.size() + 1);
    EXPECT_TRUE (core.fakePresets.calls.isEmpty());
}

} // namespace
