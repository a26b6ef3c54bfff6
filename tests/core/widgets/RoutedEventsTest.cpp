// The harness itself: events handed to the windowless peer run JUCE's own
// routing (enter/exit, nested listeners, drags, double-clicks) without a
// display.

#include "MouseDriver.h"
#include "WindowlessPeer.h"

#include <gtest/gtest.h>

using namespace halcyra::test;

namespace
{

// Logs each callback as "<kind> <name>", so a test compares one joined string. The name comes from
// e.eventComponent, the component the event was addressed to, not the component the listener sits
// on.
struct RecordingListener : public juce::MouseListener
{
    void mouseEnter (const juce::MouseEvent& e) override { log.add ("enter " + e.eventComponent->getName()); }
    void mouseExit (const juce::MouseEvent& e) override  { log.add ("exit " + e.eventComponent->getName()); }
    void mouseDown (const juce::MouseEvent& e) override  { log.add ("down " + e.eventComponent->getName()); }
    void mouseDrag (const juce::MouseEvent& e) override  { log.add ("drag " + e.eventComponent->getName()); }
    void mouseUp (const juce::MouseEvent& e) override    { log.add ("up " + e.eventComponent->getName()); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { log.add ("double " + e.eventComponent->getName()); }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        // The wheel entry adds deltaY as juce::String formats it, so a delta of 0.25f on nested
        // logs "wheel nested 0.25".
        log.add ("wheel " + e.eventComponent->getName() + " " + juce::String (w.deltaY));
    }

    juce::StringArray log;
};

class RoutedEvents : public testing::Test
{
protected:
    // In background coordinates, child covers (50,50)-(150,150) and nested covers
    // (80,80)-(120,120). So (10,10) hits background, (60,60) hits child only, and (100,100) hits
    // nested.
    RoutedEvents()
    {
        background.setName ("background");
        child.setName ("child");
        nested.setName ("nested");

        background.addAndMakeVisible (child);
        child.setBounds (50, 50, 100, 100);
        child.addAndMakeVisible (nested);
        nested.setBounds (30, 30, 40, 40);

        // The true flag also delivers events from background's children, so this one listener sees
        // events for all three components.
        background.addMouseListener (&listener, true);
    }

    ~RoutedEvents() override
    {
        // Detaches the listener in the destructor body, before any member is destroyed, so
        // background never keeps a pointer to it.
        background.removeMouseListener (&listener);
    }

    RoutedContainer background { 300, 200 };
    juce::Component child, nested;
    RecordingListener listener;
    MouseDriver mouse { background };
};

// Each move to a new component logs an exit of the old one before an enter of the new one. The
// expected string shows that only the component directly under the pointer is entered; moving into
// child logs "exit background".
TEST_F (RoutedEvents, MovesReachANestedListenerInOrderWithTheOriginalComponent)
{
    mouse.move ({ 10, 10 });
    mouse.move ({ 60, 60 });
    mouse.move ({ 100, 100 });
    mouse.move ({ 10, 10 });

    EXPECT_EQ (listener.log.joinIntoString (", "),
               "enter background, exit background, enter child, exit child, enter nested, "
               "exit nested, enter background");
}

TEST_F (RoutedEvents, ADragStaysWithTheComponentItStartedOn)
{
    // The pointer is placed over nested and the log cleared, so no enter appears before the down.
    mouse.move ({ 100, 100 });
    listener.log.clear();

    mouse.down ({ 100, 100 });
    // The drag ends at (10,10), outside nested, yet the drag and up are still logged for nested.
    // The exit and the enter of background only follow the up.
    mouse.drag ({ 10, 10 });
    mouse.up ({ 10, 10 });

    EXPECT_EQ (listener.log.joinIntoString (", "),
               "down nested, drag nested, up nested, exit nested, enter background");
}

TEST_F (RoutedEvents, TwoQuickClicksAtOnePlaceMakeADoubleClick)
{
    mouse.move ({ 60, 60 });
    listener.log.clear();

    // The expected log has two down/up pairs, and the double-click is logged after the second up.
    mouse.doubleClick ({ 60, 60 });

    EXPECT_EQ (listener.log.joinIntoString (", "), "down child, up child, down child, up child, double child");
}

TEST_F (RoutedEvents, TheWheelGoesToTheComponentUnderThePointer)
{
    mouse.move ({ 100, 100 });
    listener.log.clear();

    mouse.wheel ({ 100, 100 }, 0.25f);

    EXPECT_EQ (listener.log.joinIntoString (", "), "wheel nested 0.25");
}

TEST_F (RoutedEvents, KeyboardModifiersComeFromTheDriverAndAreResetAfterwards)
{
    // A component rather than a listener, so it records the shift state of each mouseMove it
    // receives itself.
    struct ShiftProbe : public juce::Component
    {
        void mouseMove (const juce::MouseEvent& e) override { shiftSeen.push_back (e.mods.isShiftDown()); }
        std::vector<bool> shiftSeen;
    } probe;

    background.addAndMakeVisible (probe);
    // The probe covers (200,10)-(250,60), so both of the following moves land on it.
    probe.setBounds (200, 10, 50, 50);

    // Shift is passed to the first move only. The probe must see it there and not on the second
    // move, and the global modifier state must be clear afterwards.
    mouse.move ({ 210, 20 }, juce::ModifierKeys::shiftModifier);
    mouse.move ({ 220, 20 });

    EXPECT_EQ (probe.shiftSeen, (std::vector<bool> { true, false }));
    EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isShiftDown());
}

} // namespace
