/*
 * Couples a button to a parameter in both directions: clicks write through the attachment, and the
 * attachment's message-thread callbacks set the toggle state, guarded so the echo is not written
 * back.
 */
#include "Halcyra_ButtonAttachment.h"

namespace halcyra
{

Halcyra_ButtonAttachment::Halcyra_ButtonAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                                                    juce::Button& buttonToControl)
    : button (buttonToControl),
      attachment (tree)
{
    jassert (tree.getParameter (id) != nullptr);

    // The listener is added before the ID is set because setParameterId sends the current value at
    // once, which gives the button its initial state.
    attachment.addListener (this);
    attachment.setParameterId (id);
    button.addListener (this);
}

Halcyra_ButtonAttachment::~Halcyra_ButtonAttachment()
{
    button.removeListener (this);
    attachment.removeListener (this);
}

void Halcyra_ButtonAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

void Halcyra_ButtonAttachment::parameterChangeCallback (juce::String, float plainValue)
{
    // The synchronous toggle notification calls buttonClicked; without this flag, every parameter
    // change would come back as a new host gesture.
    const juce::ScopedValueSetter<bool> ignoringOwnChange (ignoreCallbacks, true);
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

} // namespace halcyra
