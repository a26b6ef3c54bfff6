#pragma once

#include "Halcyra_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** Keeps a button's toggle state and a parameter of the tree in step, as the
    framework's button attachment does: on for values of 0.5 and above, and a
    click sets 1 or 0 as one complete gesture. The parameter's changes travel
    through a Halcyra_ParameterAttachment, so no thread that changes the
    parameter ever waits for the button or posts a message. */
class Halcyra_ButtonAttachment : private juce::Button::Listener,
                                 private Halcyra_ParameterListener
{
public:
    /** The tree must hold a parameter of that ID. */
    Halcyra_ButtonAttachment (juce::AudioProcessorValueTreeState& parameterTree, const juce::String& parameterID,
                              juce::Button& button);
    ~Halcyra_ButtonAttachment() override;

private:
    void buttonClicked (juce::Button*) override;
    void parameterChangeCallback (juce::String, float plainValue) override;

    juce::Button& button;
    Halcyra_ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_ButtonAttachment)
};

} // namespace halcyra
