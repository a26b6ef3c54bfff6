/*
 * A text button in library colours that setImages switches to image drawing through its own
 * look-and-feel, sized to the normal image.
 */
#include "Halcyra_TextButton.h"

#include "Colours.h"

namespace halcyra
{

Halcyra_TextButton::Halcyra_TextButton()
    : juce::TextButton ("Halcyra_TextButton")
{
    // A transparent button colour leaves only the text visible in the default look.
    setColour (juce::TextButton::buttonColourId, Colours::transparent);

    for (auto id : { juce::TextButton::buttonOnColourId, juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        setColour (id, Colours::text);
}

Halcyra_TextButton::~Halcyra_TextButton()
{
    // Whatever look-and-feel is attached lets go before ours is destroyed.
    setLookAndFeel (nullptr);
}

void Halcyra_TextButton::setImages (const juce::Image& normal, const juce::Image& down, const juce::Image& over)
{
    // The flag is set before the look-and-feel is attached, so the first repaint already draws the
    // images.
    lookAndFeel.hasImages = true;
    lookAndFeel.normalImage = normal;
    lookAndFeel.downImage = down;
    lookAndFeel.overImage = over;

    setLookAndFeel (&lookAndFeel);
    setSize (normal.getWidth(), normal.getHeight());
    repaint();
}

void Halcyra_TextButton::setImages (const juce::Image& normal, const juce::Image& down, const juce::Image& over, bool)
{
    // The extra flag is dropped, and the three-image overload does all the work.
    setImages (normal, down, over);
}

} // namespace halcyra
