// The tooltip strip: routed enters and exits over clients and non-clients,
// the modal rule, and its one-line drawing.

#include "MouseDriver.h"
#include "MouseEvents.h"
#include "Pump.h"
#include "Snapshots.h"
#include "WindowlessPeer.h"
#include "widgets/TooltipViewer.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

// A component that is also a settable tooltip client, so the viewer can take text from it;
// silentClient never gets a tooltip, so it stands for a client whose tooltip is empty.
struct Client : public juce::Component, public juce::SettableTooltipClient {};

class TooltipViewerTest : public testing::Test
{
protected:
    TooltipViewerTest()
    {
        viewer.setColour (TooltipViewer::textColourId, juce::Colours::black);
        window.addAndMakeVisible (client);
        window.addAndMakeVisible (silentClient);
        window.addAndMakeVisible (plain);
        window.addAndMakeVisible (viewer);
        client.setBounds (0, 0, 100, 100);
        silentClient.setBounds (100, 0, 100, 100);
        plain.setBounds (200, 0, 100, 100);
        viewer.setBounds (0, 150, 400, 50);
        client.setTooltip ("Room size");
        // The true flag also passes on events for every nested child, so the enters and exits
        // routed through the window reach the viewer, including enters on the viewer itself.
        window.addMouseListener (&viewer, true);
    }

    ~TooltipViewerTest() override
    {
        // The destructor body runs before any member is destroyed, so the window drops its
        // listener and children while they still exist.
        window.removeMouseListener (&viewer);
        window.removeAllChildren();
    }

    RoutedContainer window { 400, 200 };
    Client client, silentClient;
    juce::Component plain;
    TooltipViewer viewer;
    // Declared after the window, so the window is built before the driver is given it.
    MouseDriver mouse { window };
};

TEST_F (TooltipViewerTest, FollowsTheClientUnderTheMouse)
{
    mouse.move ({ 50, 50 });
    EXPECT_EQ (viewer.getText(), "Room size");

    mouse.move ({ 250, 50 }); // exit the client, enter a non-client
    EXPECT_TRUE (viewer.getText().isEmpty());

    // Each check first goes back to the client, so the text is shown before the move; an empty
    // result then proves the text was cleared rather than never set.
    mouse.move ({ 50, 50 });
    mouse.move ({ 150, 50 }); // a client with an empty tooltip
    EXPECT_TRUE (viewer.getText().isEmpty());

    mouse.move ({ 50, 50 });
    mouse.move ({ 50, 170 }); // the viewer itself
    EXPECT_TRUE (viewer.getText().isEmpty());
}

TEST_F (TooltipViewerTest, ANonClientLeavesTheText)
{
    mouse.move ({ 50, 50 });
    // A direct enter from plain, a non-client, with no exit from the client routed first: the text
    // set by the client stays.
    viewer.mouseEnter (makeMouseEvent (plain, { 5, 5 }));
    EXPECT_EQ (viewer.getText(), "Room size");
}

TEST_F (TooltipViewerTest, AModalComponentBlocksClientsOutsideIt)
{
    juce::Component modal;
    Client inside;
    modal.addAndMakeVisible (inside);
    inside.setTooltip ("Inside");
    // The modal component is never put on screen; only its modal state matters to the viewer's
    // rule.
    modal.enterModalState (false);

    viewer.mouseEnter (makeMouseEvent (client, { 5, 5 }));
    EXPECT_TRUE (viewer.getText().isEmpty());

    viewer.mouseEnter (makeMouseEvent (inside, { 5, 5 }));
    EXPECT_EQ (viewer.getText(), "Inside");

    modal.exitModalState (0);
    // Waits on the message loop until nothing is modal, so the next test does not start under this
    // one's modal component.
    pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
}

TEST_F (TooltipViewerTest, LongTextIsOneLineWithAnEllipsis)
{
    // Four repeats at 15 points are far wider than the 400-pixel strip.
    client.setTooltip (juce::String::repeatedString ("Sets how long the reverb tail rings out. ", 4));
    viewer.setFont (juce::Font (15.0f));
    mouse.move ({ 50, 50 });

    juce::Image expected (juce::Image::ARGB, viewer.getWidth(), viewer.getHeight(), true);
    {
        juce::Graphics g (expected);
        g.setFont (juce::Font (15.0f));
        g.setColour (juce::Colours::black);
        // The last argument asks for an ellipsis when the text is too long, giving the single
        // truncated, centred line the viewer must match.
        g.drawText (client.getTooltip(), expected.getBounds(), juce::Justification::centred, true);
    }

    const auto actual = snapshot (viewer);
    EXPECT_TRUE (imagesMatch (actual, expected, "tooltip-long-text"));
}

} // namespace
