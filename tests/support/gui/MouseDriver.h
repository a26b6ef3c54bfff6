#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra::test
{

/** Routes mouse events through the peer of a top-level component, so that
    JUCE itself decides enter, exit, nested listeners, drags and double-clicks.

    Positions are in the top-level component's coordinates. Keyboard
    modifiers are JUCE's live ones (ModifierKeys::currentModifiers): each
    event sets them, and they are reset afterwards. Events carry increasing
    timestamps, 10 ms apart unless advanced. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& topLevel);

    void move (juce::Point<int>, juce::ModifierKeys keys = {});
    void down (juce::Point<int>, juce::ModifierKeys keys = {});
    void drag (juce::Point<int>, juce::ModifierKeys keys = {});
    void up (juce::Point<int>, juce::ModifierKeys keys = {});
    void click (juce::Point<int>, juce::ModifierKeys keys = {});
    void doubleClick (juce::Point<int>);
    void wheel (juce::Point<int>, float deltaY, bool reversed = false, juce::ModifierKeys keys = {});

    /** Lets time pass between events (for example to separate two clicks). */
    void advance (int milliseconds) { time += milliseconds; }

    /** The centre of a component held by the top-level one. */
    juce::Point<int> centreOf (const juce::Component&) const;

private:
    void send (juce::Point<int>, juce::ModifierKeys keys, juce::ModifierKeys buttons);
    juce::ComponentPeer& peer() const;

    juce::Component& topLevel;
    juce::int64 time;
    bool isFirstEvent = true;
};

} // namespace halcyra::test
