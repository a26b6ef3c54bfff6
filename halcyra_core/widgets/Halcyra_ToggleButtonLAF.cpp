/*
 * Draws buttons from an off image and an on image when hasImages is set, each stretched over the
 * button; without images every call goes to LookAndFeel_V4.
 */
#include "Halcyra_ToggleButtonLAF.h"

namespace halcyra
{

namespace
{
    /** The whole image stretched over the button; a null image draws nothing. */
    void drawStretched (juce::Graphics& g, const juce::Image& image, const juce::Component& button)
    {
        if (image.isValid())
            g.drawImage (image, 0, 0, button.getWidth(), button.getHeight(), 0, 0, image.getWidth(), image.getHeight());
    }
} // namespace

void Halcyra_ToggleButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                    bool highlighted, bool down)
{
    // With images, no background is drawn; the stretched image covers the button.
    if (! hasImages)
        juce::LookAndFeel_V4::drawButtonBackground (g, button, colour, highlighted, down);
}

void Halcyra_ToggleButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    // For a text button, being pressed picks the on image, not the toggle state.
    if (! hasImages)
        juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
    else
        drawStretched (g, down ? onImage : offImage, button);
}

void Halcyra_ToggleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // Only the toggle state picks the image here; the highlighted and down flags are ignored.
    if (! hasImages)
        juce::LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
    else
        drawStretched (g, button.getToggleState() ? onImage : offImage, button);
}

} // namespace halcyra
