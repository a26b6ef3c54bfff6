/*
 * Swaps two controls that sit at the same place. Each mouse move over the holder or a held control
 * reads Shift and shows either the alternate or the main control, and an exit shows the main one
 * again. setComponents must run before any switch can happen. The holder only adds and removes the
 * two controls as children; it never deletes or positions them.
 */
#include "Halcyra_AltComponent.h"

namespace halcyra
{

Halcyra_AltComponent::Halcyra_AltComponent()
{
    // Hears moves and exits over the held controls too.
    addMouseListener (this, true);
    // Unregisters the self-listener added in the constructor, before the Component base is torn
    // down.
    setWantsKeyboardFocus (true);
}

Halcyra_AltComponent::~Halcyra_AltComponent()
{
    removeMouseListener (this);
}

void Halcyra_AltComponent::setComponents (juce::Component& main, juce::Component& alternate)
{
    setComponents (&main, &alternate);
}

void Halcyra_AltComponent::setComponents (juce::Component* main, juce::Component* alternate)
{
    // Removes only the old controls that are absent from the new pair, so a control passed again
    // stays a child.
    for (auto* previous : { mainComponent, alternateComponent })
        if (previous != nullptr && previous != main && previous != alternate)
            removeChildComponent (previous);

    mainComponent = main;
    alternateComponent = alternate;

    if (mainComponent != nullptr)
        addAndMakeVisible (mainComponent);

    if (alternateComponent != nullptr)
    {
        // addChildComponent leaves visibility as it finds it, so without this a control that is
        // already visible would show beside the main one.
        alternateComponent->setVisible (false);
        addChildComponent (alternateComponent);
    }
}

void Halcyra_AltComponent::mouseMove (const juce::MouseEvent& e)
{
    showAlternate (e.mods.isShiftDown());
}

void Halcyra_AltComponent::mouseExit (const juce::MouseEvent&)
{
    // An exit from a held control also arrives here, so the main control shows until the next move
    // reads Shift again.
    showAlternate (false);
}

void Halcyra_AltComponent::showAlternate (bool shouldShowAlternate)
{
    if (mainComponent == nullptr || alternateComponent == nullptr)
        return;

    mainComponent->setVisible (! shouldShowAlternate);
    alternateComponent->setVisible (shouldShowAlternate);
}

} // namespace halcyra
