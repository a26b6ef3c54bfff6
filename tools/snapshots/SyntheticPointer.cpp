/*
 * Builds mouse events by hand and calls the handlers directly instead of going through a peer.
 * enter and exit call the slider, then the knob composite, then the view's tooltip strip;
 * moveWithShift calls the slider, then the holder. Every event sits at the centre of the target
 * component, which is both its event component and its originator.
 */
#include "SyntheticPointer.h"

namespace halcyra::snapshots
{

SyntheticPointer::SyntheticPointer (nuvra::Nuvra_Editor& viewToDrive)
    : view (viewToDrive)
{
}

juce::MouseEvent SyntheticPointer::eventOver (juce::Component& component, juce::ModifierKeys mods)
{
    // Centre of the component's own bounds; for example, (30, 20) for a 60 by 40 dial.
    const auto position = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component, &component, now, position, now, 0, false);
}

void SyntheticPointer::enter (halcyra::Halcyra_SliderComposite& knob)
{
    const auto e = eventOver (knob.slider, juce::ModifierKeys::currentModifiers);

    knob.slider.mouseEnter (e);
    knob.mouseEnter (e);
    view.tooltipViewer.mouseEnter (e);
}

void SyntheticPointer::exit (halcyra::Halcyra_SliderComposite& knob)
{
    const auto e = eventOver (knob.slider, juce::ModifierKeys::currentModifiers);

    knob.slider.mouseExit (e);
    knob.mouseExit (e);
    view.tooltipViewer.mouseExit (e);
}

void SyntheticPointer::moveWithShift (halcyra::Halcyra_SliderComposite& knobUnderPointer, halcyra::Halcyra_AltComponent& holder)
{
    const auto previous = juce::ModifierKeys::currentModifiers;
    // The global modifier state is changed, not just the event's, so handlers that read
    // currentModifiers also see Shift down. It is put back once both handlers have run.
    juce::ModifierKeys::currentModifiers = previous.withFlags (juce::ModifierKeys::shiftModifier);

    const auto e = eventOver (knobUnderPointer.slider, juce::ModifierKeys::currentModifiers);
    knobUnderPointer.slider.mouseMove (e);
    holder.mouseMove (e);

    juce::ModifierKeys::currentModifiers = previous;
}

} // namespace halcyra::snapshots
