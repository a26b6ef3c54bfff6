// The mode menu on a real desktop: a click opens its popup but leaves it
// without keyboard focus, so the arrow keys never change the mode.

#include "DesktopWindow.h"
#include "editor/FakePluginCore.h"
#include "MouseDriver.h"
#include "Nuvra_Editor.h"

#include <gtest/gtest.h>

using namespace nuvra;
using namespace nuvra::test;

TEST (ModeMenuFocus, AClickLeavesTheMenuWithoutFocusAndArrowsChangeNoMode)
{
    FakePluginCore core;
    Nuvra_Editor view { core };
    halcyra::test::DesktopWindow window { 1204, 790 };
    view.setBounds (0, 0, 1204, 790);
    window.addAndMakeVisible (view);
    ASSERT_TRUE (window.waitForFocus());

    halcyra::test::MouseDriver mouse { window };
    const auto menu = mouse.centreOf (view.modeMenu);
    mouse.move (menu);
    mouse.click (menu);
    // The popup opens, and closes with nothing chosen.
    const auto popupShown = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };
    ASSERT_TRUE (halcyra::test::pumpUntil (popupShown));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (halcyra::test::pumpUntil ([&] { return ! popupShown() && ! view.modeMenu.isPopupActive(); }));

    EXPECT_FALSE (view.modeMenu.hasKeyboardFocus (true));
    EXPECT_NE (juce::Component::getCurrentlyFocusedComponent(), &view.modeMenu);

    auto* peer = window.getPeer();
    for (auto key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::rightKey })
        peer->handleKeyPress (juce::KeyPress (key));
    halcyra::test::pump (100);

    EXPECT_EQ (rawValue (core.getParameterTree(), "NuvraMode"), 0.0f);
    EXPECT_EQ (view.modeMenu.getSelectedId(), 1);

    window.removeChildComponent (&view);
}
