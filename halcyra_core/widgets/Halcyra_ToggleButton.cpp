/*
 * A toggle button that setParameterId binds to a tree parameter through a button attachment, and
 * setImages switches to image drawing.
 */
#include "Halcyra_ToggleButton.h"

#include "Colours.h"

namespace halcyra
{

Halcyra_ToggleButton::Halcyra_ToggleButton (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree)
{
    setColour (juce::ToggleButton::textColourId, Colours::text);
    setColour (juce::ToggleButton::tickColourId, Colours::text);
    setColour (juce::ToggleButton::tickDisabledColourId, Colours::text);
}

Halcyra_ToggleButton::~Halcyra_ToggleButton()
{
    // The button drops its look-and-feel and releases its attachment while it is still whole,
    // before its members and base are destroyed.
    setLookAndFeel (nullptr);
    attachment.reset();
}

void Halcyra_ToggleButton::setParameterId (juce::String id)
{
    // An unknown ID changes nothing: the old binding and text stay.
    auto* parameter = parameterTree.getParameter (id);

    if (parameter == nullptr)
        return;

    // The parameter's name, up to 1024 characters, becomes the button text.
    setButtonText (parameter->getName (1024));

    // The new attachment is in place before the old one goes.
    auto replacement = std::make_unique<Halcyra_ButtonAttachment> (parameterTree, id, *this);
    // After the swap, replacement holds the old attachment, which is destroyed when the function
    // returns.
    std::swap (attachment, replacement);
}

void Halcyra_ToggleButton::setImages (const juce::Image& off, const juce::Image& on, bool)
{
    // The flag is set before the look-and-feel is attached, so the repaint below draws the images.
    lookAndFeel.hasImages = true;
    lookAndFeel.offImage = off;
    lookAndFeel.onImage = on;

    setLookAndFeel (&lookAndFeel);
    setSize (off.getWidth(), off.getHeight());
    repaint();
}

} // namespace halcyra
