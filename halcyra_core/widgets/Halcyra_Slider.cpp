/*
 * A juce::Slider in the library's colours with no text box. It creates a Halcyra_SliderAttachment
 * for each accepted parameter ID and passes mouse input to the base slider only while isBound()
 * holds. Release-only mode is latched per drag: a request made during a drag waits in
 * pendingReleaseOnly until stoppedDragging applies it. A release-only drag writes its final value
 * straight to the parameter from stoppedDragging.
 */
#include "Halcyra_Slider.h"

#include "Colours.h"

namespace halcyra
{

Halcyra_Slider::Halcyra_Slider (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setColour (juce::Slider::backgroundColourId, Colours::component_fill);
    setColour (juce::Slider::trackColourId, Colours::component_value);
    setColour (juce::Slider::thumbColourId, Colours::transparent);
}

Halcyra_Slider::~Halcyra_Slider()
{
    // The attachment was built with a reference to this slider and is destroyed here, before the
    // slider's base part goes.
    setLookAndFeel (nullptr);
    attachment.reset();
}

bool Halcyra_Slider::setParameterId (const juce::String& id)
{
    // An unknown ID returns false and leaves the current binding and parameterID as they were.
    if (parameterTree.getParameter (id) == nullptr)
        return false;

    // The new attachment is in place before the old one goes.
    auto replacement = std::make_unique<Halcyra_SliderAttachment> (parameterTree, id, *this);
    // After the swap, the old attachment sits in replacement and is destroyed when this scope
    // ends.
    std::swap (attachment, replacement);
    parameterID = id;
    return true;
}

void Halcyra_Slider::setChangeNotificationOnlyOnRelease (bool onlyNotifyOnRelease)
{
    if (dragInProgress)
    {
        // Only the last request made during a drag is kept.
        pendingReleaseOnly = onlyNotifyOnRelease;
        return;
    }

    pendingReleaseOnly.reset();
    // Mirrors the base setting so startedDragging can latch it for the drag.
    releaseOnly = onlyNotifyOnRelease;
    juce::Slider::setChangeNotificationOnlyOnRelease (onlyNotifyOnRelease);
}

void Halcyra_Slider::mouseDown (const juce::MouseEvent& e)
{
    // While unbound, presses start no drag, so the unbound slider cannot move.
    if (isBound())
        juce::Slider::mouseDown (e);
}

void Halcyra_Slider::mouseDrag (const juce::MouseEvent& e)
{
    if (isBound())
        juce::Slider::mouseDrag (e);
}

void Halcyra_Slider::mouseUp (const juce::MouseEvent& e)
{
    if (isBound())
        juce::Slider::mouseUp (e);
}

void Halcyra_Slider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isBound())
        juce::Slider::mouseDoubleClick (e);
}

void Halcyra_Slider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isBound())
        juce::Slider::mouseWheelMove (e, wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);
}

void Halcyra_Slider::startedDragging()
{
    dragInProgress = true;
    // Mode changes made mid-drag cannot alter how this drag ends.
    dragIsReleaseOnly = releaseOnly;
}

void Halcyra_Slider::stoppedDragging()
{
    // Runs before any listener hears of the drag end, so the attachment's
    // gesture is still open here.
    if (dragIsReleaseOnly)
        commitDraggedValue();

    dragInProgress = false;
    dragIsReleaseOnly = false;

    if (pendingReleaseOnly.has_value())
        setChangeNotificationOnlyOnRelease (*std::exchange (pendingReleaseOnly, std::nullopt));
}

void Halcyra_Slider::commitDraggedValue()
{
    if (! isBound())
        return;

    // The parameter is looked up by the stored ID, which setParameterId sets only for IDs the tree
    // holds.
    auto* parameter = parameterTree.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    // The parameter's own conversion limits the value to [0, 1]. The
    // attachment's late notification then finds nothing left to write.
    const auto normalised = parameter->convertTo0to1 ((float) getValue());

    // The write happens only when the value differs: a release-only drag that ends where it began
    // sends nothing.
    if (normalised != parameter->getValue())
        parameter->setValueNotifyingHost (normalised);
}

} // namespace halcyra
