/*
 * Implements the peer's front and focus handling and a container that puts itself on the desktop
 * through that peer.
 */
#include "WindowlessPeer.h"

namespace halcyra::test
{

WindowlessPeer::WindowlessPeer (juce::Component& component, int styleFlags)
    : juce::ComponentPeer (component, styleFlags),
      bounds (component.getBounds())
{
}

void WindowlessPeer::toFront (bool takeKeyboardFocus)
{
    handleBroughtToFront();

    if (takeKeyboardFocus)
        grabFocus();
}

void WindowlessPeer::grabFocus()
{
    // std::exchange returns the previous value, so handleFocusGain runs only on the first grab.
    if (std::exchange (focused, true))
        return;

    handleFocusGain();
}

RoutedContainer::RoutedContainer (int width, int height)
{
    setSize (width, height);
    addToDesktop (0);
    setVisible (true);
}

RoutedContainer::~RoutedContainer()
{
    removeFromDesktop();
}

juce::ComponentPeer* RoutedContainer::createNewPeer (int styleFlags, void*)
{
    return new WindowlessPeer (*this, styleFlags);
}

} // namespace halcyra::test
