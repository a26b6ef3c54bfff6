// The Shift-alternate holder under routed events: only mouse moves switch
// it, an exit restores the main control, and it is safe before its
// controls are set.

#include "MouseDriver.h"
#include "WindowlessPeer.h"
#include "widgets/Halcyra_AltComponent.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

// The parameter chooses the setComponents overload: true passes the controls by reference and
// false by pointer, so every TEST_P runs with both.
class AltComponent : public testing::TestWithParam<bool>
{
protected:
    AltComponent()
    {
        window.addAndMakeVisible (holder);
        holder.setBounds (0, 0, 100, 100);
    }

    // Members are destroyed in reverse order, the holder before window, so the children are taken
    // off window first.
    ~AltComponent() override { window.removeAllChildren(); }

    void setComponents()
    {
        if (GetParam())
            holder.setComponents (mainControl, alternateControl);
        else
            holder.setComponents (&mainControl, &alternateControl);

        mainControl.setBounds (0, 0, 100, 100);
        alternateControl.setBounds (0, 0, 100, 100);
    }

    // Exactly one of the two controls must be visible at a time; the result says which one.
    bool showsAlternate() const
    {
        EXPECT_NE (mainControl.isVisible(), alternateControl.isVisible());
        return alternateControl.isVisible();
    }

    RoutedContainer window { 300, 200 };
    Halcyra_AltComponent holder;
    juce::Component mainControl, alternateControl;
    MouseDriver mouse { window };
};

TEST_P (AltComponent, ShiftMovesShowTheAlternateAndPlainMovesOrExitsTheMain)
{
    setComponents();
    EXPECT_FALSE (showsAlternate());

    mouse.move ({ 50, 50 }, shift);
    EXPECT_TRUE (showsAlternate());

    mouse.move ({ 51, 50 });
    EXPECT_FALSE (showsAlternate());

    mouse.move ({ 52, 50 }, shift);
    // Leaving the holder shows the main control even with Shift still held.
    mouse.move ({ 200, 50 }, shift); // leaving the holder
    EXPECT_FALSE (showsAlternate());
}

TEST_P (AltComponent, ShiftAloneOrAShiftDragDoesNotSwitch)
{
    setComponents();
    mouse.move ({ 50, 50 });

    // Changing the modifiers alone sends no mouse event, so nothing switches.
    juce::ModifierKeys::currentModifiers = shift; // Shift pressed, mouse still
    EXPECT_FALSE (showsAlternate());
    juce::ModifierKeys::currentModifiers = {};

    mouse.down ({ 50, 50 });
    // Drags with Shift are not moves, so the main control stays.
    mouse.drag ({ 55, 50 }, shift);
    mouse.drag ({ 60, 50 }, shift);
    EXPECT_FALSE (showsAlternate());
    mouse.up ({ 60, 50 });
}

INSTANTIATE_TEST_SUITE_P (ByReferenceAndByPointer, AltComponent, testing::Bool());

TEST (AltComponentUnset, EventsChangeNothingWhileAControlIsMissing)
{
    RoutedContainer window (300, 200);
    Halcyra_AltComponent holder;
    window.addAndMakeVisible (holder);
    holder.setBounds (0, 0, 100, 100);
    MouseDriver mouse (window);

    // Before setComponents these events must change nothing and touch no control.
    mouse.move ({ 50, 50 }, shift);
    mouse.move ({ 200, 50 });

    juce::Component onlyAlternate;
    // With the main control missing, a Shift move still leaves the alternate hidden.
    holder.setComponents (nullptr, &onlyAlternate);
    onlyAlternate.setBounds (0, 0, 100, 100);
    mouse.move ({ 50, 50 }, shift);
    EXPECT_FALSE (onlyAlternate.isVisible());
    mouse.move ({ 200, 50 });

    // Takes the holder off window before the locals are destroyed in reverse order.
    window.removeAllChildren();
}

} // namespace
