/*
 * Builds mouse and wheel descriptions for tests that call a component's handlers directly,
 * bypassing the peer and JUCE's own dispatch.
 */
#include "MouseEvents.h"

namespace halcyra::test
{

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<int> position,
                                 juce::ModifierKeys mods, int numberOfClicks, bool wasDragged)
{
    // One timestamp serves as both the event time and the mouse-down time, so the event looks like
    // it has no press duration.
    const auto now = juce::Time::getCurrentTime();

    // The position is also given as the mouse-down position, and the component is both the event
    // component and the originator, so relative coordinates need no conversion.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component, &component, now,
                             position.toFloat(), now,
                             numberOfClicks, wasDragged);
}

// Only vertical movement is set, and the wheel is marked stepped and not inertial, so a handler
// sees one discrete notch of deltaY.
juce::MouseWheelDetails makeWheel (float deltaY, bool reversed)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

} // namespace halcyra::test
