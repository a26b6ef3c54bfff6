/*
 * Shows, in a fixed strip, the tooltip of whichever component the mouse has entered, as long as
 * that component is a TooltipClient and no modal component blocks it. Leaving a component clears
 * the text. Each change repaints, and paint draws the text centred in the stored font and
 * textColourId.
 */
#include "TooltipViewer.h"

namespace halcyra
{

void TooltipViewer::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void TooltipViewer::mouseEnter (const juce::MouseEvent& e)
{
    auto* component = e.eventComponent;

    if (component == nullptr)
        return;

    // A component that is not a TooltipClient leaves the text as mouseExit left it, which is
    // empty.
    auto* client = dynamic_cast<juce::TooltipClient*> (component);

    if (client == nullptr || isBlockedByModalComponent (*component))
        return;

    text = client->getTooltip();
    repaint();
}

void TooltipViewer::mouseExit (const juce::MouseEvent&)
{
    text.clear();
    repaint();
}

void TooltipViewer::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (findColour (textColourId));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

bool TooltipViewer::isBlockedByModalComponent (juce::Component& component)
{
    // A control the framework keeps from mouse input behind an open popup
    // or dialog does not describe itself either.
    auto* modal = juce::Component::getCurrentlyModalComponent();

    // This is blocked only when a modal component exists and the control is neither that component
    // nor inside it, and the modal refuses to pass events to it.
    return modal != nullptr
        && modal != &component
        && ! modal->isParentOf (&component)
        && ! modal->canModalEventBeSentToComponent (&component);
}

} // namespace halcyra
