#pragma once

#include "Halcyra_ButtonAttachment.h"
#include "Halcyra_ToggleButtonLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halcyra
{

/** An on/off button bound to a parameter of the tree by ID (on for values
    of 0.5 and above; a click sets 1 or 0 as one complete gesture), drawn
    from an off and an on image once it has them.

    Two toggles bound to one parameter with swapped images show a pair of
    which exactly one is lit; it is not a radio group (clicking the lit one
    lights the other). */
class Halcyra_ToggleButton : public juce::ToggleButton
{
public:
    explicit Halcyra_ToggleButton (juce::AudioProcessorValueTreeState& parameterTree);
    ~Halcyra_ToggleButton() override;

    /** Binds to the parameter of that ID and shows its name as the text; an
        ID the tree does not hold changes nothing. */
    void setParameterId (juce::String id);

    bool isBound() const noexcept { return attachment != nullptr; }

    /** Draws from the images from now on and sizes the button to the off
        image, keeping its top-left corner. The bool is unused. */
    void setImages (const juce::Image& off, const juce::Image& on, bool = false);

private:
    juce::AudioProcessorValueTreeState& parameterTree;
    std::unique_ptr<Halcyra_ButtonAttachment> attachment;
    Halcyra_ToggleButtonLAF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_ToggleButton)
};

} // namespace halcyra
