#pragma once

#include "Halcyra_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** Keeps a slider and a parameter of the tree in step, as the framework's
    slider attachment does: the slider takes the parameter's range, text and
    default, a drag is one gesture, and the parameter's changes move the
    slider on the message thread. The parameter's changes travel through a
    Halcyra_ParameterAttachment, so no thread that changes the parameter ever
    waits for the slider or posts a message. */
class Halcyra_SliderAttachment : private juce::Slider::Listener,
                                 private Halcyra_ParameterListener
{
public:
    /** The tree must hold a parameter of that ID. */
    Halcyra_SliderAttachment (juce::AudioProcessorValueTreeState& parameterTree, const juce::String& parameterID,
                              juce::Slider& slider);
    ~Halcyra_SliderAttachment() override;

private:
    void takeRangeOf (juce::RangedAudioParameter&);

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { attachment.endGesture(); }
    void parameterChangeCallback (juce::String, float plainValue) override;

    juce::Slider& slider;
    Halcyra_ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_SliderAttachment)
};

} // namespace halcyra
