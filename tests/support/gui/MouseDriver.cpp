/*
 * Drives a top-level component's peer with synthetic mouse and wheel events. Each event gets a
 * timestamp 10 ms after the previous one and briefly sets JUCE's global modifier keys. Down and
 * drag send the same pressed state and up sends none, so JUCE tells a press from a drag by what
 * the button state was before. The first event of a driver is preceded by a move from outside the
 * window.
 */
#include "MouseDriver.h"

namespace halcyra::test
{

namespace
{
    // Every press is a left-button press; the driver has no right or middle button.
    const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
}

// The clock starts at wall-clock time and then only moves forward, by 10 ms per event or by
// advance().
MouseDriver::MouseDriver (juce::Component& top)
    : topLevel (top),
      time (juce::Time::currentTimeMillis())
{
}

juce::ComponentPeer& MouseDriver::peer() const
{
    auto* p = topLevel.getPeer();
    jassert (p != nullptr); // the top-level component must be on the desktop
    return *p;
}

// Example: keys of shift with buttons of leftButton set currentModifiers to shift plus left button
// while the peer handles the event. The previous value is then restored, so state does not leak
// into the next test.
void MouseDriver::send (juce::Point<int> position, juce::ModifierKeys keys, juce::ModifierKeys buttons)
{
    // The mouse source outlives a test and remembers where the last one left
    // the pointer; JUCE sends no move for an event at that same place. The
    // first event therefore starts from outside the window.
    if (std::exchange (isFirstEvent, false))
        send ({ -10, -10 }, {}, {});

    // The clock advances even for the extra outside move, so the first real event is 20 ms after
    // construction time.
    time += 10;
    const auto previous = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons().withFlags (buttons.getRawFlags());

    // buttons go in as the event's modifiers. JUCE compares them with the last state it saw to
    // decide between a press, a drag, a release or a plain move.
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), buttons,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);

    juce::ModifierKeys::currentModifiers = previous;
}

void MouseDriver::move (juce::Point<int> p, juce::ModifierKeys keys) { send (p, keys, {}); }
void MouseDriver::down (juce::Point<int> p, juce::ModifierKeys keys) { send (p, keys, leftButton); }
// Identical to down. It acts as a drag only because the button is already held from an earlier
// down.
void MouseDriver::drag (juce::Point<int> p, juce::ModifierKeys keys) { send (p, keys, leftButton); }
void MouseDriver::up (juce::Point<int> p, juce::ModifierKeys keys)   { send (p, keys, {}); }

void MouseDriver::click (juce::Point<int> p, juce::ModifierKeys keys)
{
    down (p, keys);
    up (p, keys);
}

// Gives four events 10 ms apart with no advance between the clicks, so the second down follows the
// first within 20 ms, close enough in time for JUCE to count a double-click.
void MouseDriver::doubleClick (juce::Point<int> p)
{
    click (p);
    click (p);
}

void MouseDriver::wheel (juce::Point<int> position, float deltaY, bool reversed, juce::ModifierKeys keys)
{
    // Repeats send's first-event step, so a wheel as the first action also enters the window from
    // outside.
    if (std::exchange (isFirstEvent, false))
        send ({ -10, -10 }, {}, {});

    time += 10;
    const auto previous = juce::ModifierKeys::currentModifiers;
    // Wheel events carry keyboard modifiers only and never a held button.
    juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();

    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), time, details);

    juce::ModifierKeys::currentModifiers = previous;
}

juce::Point<int> MouseDriver::centreOf (const juce::Component& component) const
{
    // Converts the component's bounds from its parent's coordinates into the top-level's. Example:
    // bounds (20, 30, 40, 10) in a parent placed at (100, 50) become (120, 80, 40, 10), with
    // centre (140, 85).
    return topLevel.getLocalArea (component.getParentComponent(), component.getBounds()).getCentre();
}

} // namespace halcyra::test
