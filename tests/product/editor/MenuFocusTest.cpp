// The two menus on a real desktop: a click opens the popup but leaves the
// box without keyboard focus, so the arrow keys never choose: not another
// mode, and not "Open Manual" below "Large" in the settings menu.

#include "DesktopWindow.h"
#include "FakePlatformActions.h"
#include "MouseDriver.h"
#include "Nuvra_Editor.h"
#include "editor/FakePluginCore.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

using namespace nuvra;
using namespace nuvra::test;
using halcyra::NuvraParameter;

namespace
{

struct FocusCase
{
    const char* name;
    juce::ComboBox Nuvra_Editor::*menu;
    juce::String parameterId;
    int selectedId;
};

} // namespace

TEST (MenuFocus, AClickLeavesEitherMenuWithoutFocusAndArrowsChooseNothing)
{
    const FocusCase cases[] { { "modeMenu", &Nuvra_Editor::modeMenu, parameterIdOf (NuvraParameter::mode), 1 },
                              { "settingsMenu", &Nuvra_Editor::settingsMenu, halcyra::kParameter_GlobalUISize, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakePluginCore core;
        setRawValue (core.getParameterTree(), halcyra::kParameter_GlobalUISize, 2.0f);
        halcyra::test::FakePlatformActions actions;
        Nuvra_Editor view { core, actions };
        auto& menu = view.*(c.menu);

        halcyra::test::DesktopWindow window { 1204, 790 };
        view.setBounds (0, 0, 1204, 790);
        window.addAndMakeVisible (view);
        ASSERT_TRUE (window.waitForFocus());
        ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own run of the size path

        const auto before = rawValue (core.getParameterTree(), c.parameterId);
        ASSERT_EQ (menu.getSelectedId(), c.selectedId);

        halcyra::test::MouseDriver mouse { window };
        const auto centre = mouse.centreOf (menu);
        mouse.move (centre);
        mouse.click (centre);

        // The popup opens, and closes with nothing chosen.
        const auto popupShown = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };
        ASSERT_TRUE (halcyra::test::pumpUntil (popupShown));
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (halcyra::test::pumpUntil ([&] { return ! popupShown() && ! menu.isPopupActive(); }));

        EXPECT_FALSE (menu.hasKeyboardFocus (true));
        EXPECT_NE (juce::Component::getCurrentlyFocusedComponent(), &menu);

        auto* peer = window.getPeer();
        for (auto key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::rightKey })
            peer->handleKeyPress (juce::KeyPress (key));
        ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // a choice would be a message

        EXPECT_EQ (rawValue (core.getParameterTree(), c.parameterId), before);
        EXPECT_EQ (menu.getSelectedId(), c.selectedId);
        EXPECT_TRUE (actions.revealedFiles.empty());

        window.removeChildComponent (&view);
    }
}
