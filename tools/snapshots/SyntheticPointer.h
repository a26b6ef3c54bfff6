#pragma once

#include "Nuvra_Editor.h"

namespace halcyra::snapshots
{

/** Mouse events made up for the main view of a window that is not on the
    desktop, so that no peer routes real ones. Each call hands the event to
    the component under the pointer and then to the listeners JUCE would
    tell: the knob composite, a Shift holder and the tooltip strip. */
class SyntheticPointer
{
public:
    explicit SyntheticPointer (nuvra::Nuvra_Editor& view);

    /** The pointer comes to rest over a knob's dial: its value box takes the
        name's place and the tooltip strip describes it. */
    void enter (halcyra::Halcyra_SliderComposite& knob);

    /** The pointer leaves a knob: its name comes back, the strip clears. */
    void exit (halcyra::Halcyra_SliderComposite& knob);

    /** The pointer moves over the dial of a knob held by a Shift holder,
        with Shift down: the holder shows its other knob. The modifier keys
        are the same as before afterwards. */
    void moveWithShift (halcyra::Halcyra_SliderComposite& knobUnderPointer, halcyra::Halcyra_AltComponent& holder);

private:
    static juce::MouseEvent eventOver (juce::Component&, juce::ModifierKeys);

    nuvra::Nuvra_Editor& view;
};

} // namespace halcyra::snapshots
