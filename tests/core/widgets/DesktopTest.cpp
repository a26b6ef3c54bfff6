// Tier B: a real X server with a window manager. Popups are modal top-level
// windows that close at once unless the process has X focus.

#include "DesktopWindow.h"
#include "MouseDriver.h"
#include "ParameterFixture.h"
#include "Pump.h"
#include "Snapshots.h"
#include "widgets/Halcyra_ComboBox.h"
#include "widgets/TooltipViewer.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

TEST (DesktopComboBox, APopupStaysOpenWhileTheLoopRuns)
{
    ParameterFixtureProcessor processor;
    DesktopWindow window;
    Halcyra_ComboBox box (processor.getTree());
    box.addItemList ({ "One", "Two", "Three" }, 1);
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 235, 30);
    ASSERT_TRUE (window.waitForFocus());

    box.showPopup();
    ASSERT_TRUE (pumpUntil ([&box] { return box.isPopupActive() && juce::Component::getCurrentlyModalComponent() != nullptr; }));

    // A fixed time: the popup must still be open after the loop has run a
    // while, which a slow machine only makes longer.
    pump (300);

    EXPECT_TRUE (box.isPopupActive());
    EXPECT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);

    box.hidePopup();
    EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

TEST (DesktopTooltipViewer, BlockedClientsBehindAnOpenPopupLeaveTheStripEmpty)
{
    struct Client : public juce::Component, public juce::SettableTooltipClient {};

    ParameterFixtureProcessor processor;
    DesktopWindow window;
    Halcyra_ComboBox box (processor.getTree());
    Client client;
    TooltipViewer viewer;
    box.addItemList ({ "One", "Two" }, 1);
    client.setTooltip ("Room size");
    viewer.setColour (TooltipViewer::textColourId, juce::Colours::black);
    window.addAndMakeVisible (box);
    window.addAndMakeVisible (client);
    window.addAndMakeVisible (viewer);
    box.setBounds (10, 10, 235, 30);
    client.setBounds (10, 150, 100, 100);
    viewer.setBounds (150, 250, 240, 40);
    window.addMouseListener (&viewer, true);
    ASSERT_TRUE (window.waitForFocus());

    box.showPopup();
    ASSERT_TRUE (pumpUntil ([&box] { return box.isPopupActive() && juce::Component::getCurrentlyModalComponent() != nullptr; }));

    MouseDriver mouse (window); // positions from the widgets, wherever the window manager put the window
    mouse.move (mouse.centreOf (client));
    mouse.move (mouse.centreOf (client) + juce::Point<int> (5, 5));

    // A fixed time: the strip must stay empty, and a strip that stays empty
    // passes however late the loop runs.
    pump (100);
    EXPECT_TRUE (viewer.getText().isEmpty());

    box.hidePopup();
    EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    window.removeMouseListener (&viewer);
}

TEST (DesktopComboBox, TheRealPointerOverTheBoxDrawsTheOverImage)
{
    ParameterFixtureProcessor processor;
    DesktopWindow window;
    Halcyra_ComboBox box (processor.getTree());
    auto normal = makeSolidImage (30, 30, juce::Colours::red);
    auto down = makeSolidImage (30, 30, juce::Colours::blue);
    auto over = makeSolidImage (30, 30, juce::Colours::lime);
    window.addAndMakeVisible (box);
    box.setTopLeftPosition (20, 20);
    box.setImages (normal, down, over);
    ASSERT_TRUE (window.waitForFocus());

    EXPECT_EQ (snapshot (box).getPixelAt (15, 15), juce::Colours::red);

    // The window manager may still move the window: aim anew until the pointer is there.
    ASSERT_TRUE (pumpUntil ([&box]
    {
        if (box.isMouseOver (false))
            return true;

        juce::Desktop::setMousePosition (box.getScreenBounds().getCentre());
        return false;
    }));
    EXPECT_EQ (snapshot (box).getPixelAt (15, 15), juce::Colours::lime);
}

} // namespace
