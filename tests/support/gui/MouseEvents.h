#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra::test
{

/** A mouse event for calling a component's handlers directly, on the main
    mouse source. Positions are in the component's own coordinates. */
juce::MouseEvent makeMouseEvent (juce::Component&,
                                 juce::Point<int> position,
                                 juce::ModifierKeys mods = {},
                                 int numberOfClicks = 1,
                                 bool wasDragged = false);

juce::MouseWheelDetails makeWheel (float deltaY, bool reversed = false);

} // namespace halcyra::test
