/*
 * Draws push buttons from three state images when hasImages is set; otherwise every call passes
 * straight to LookAndFeel_V4.
 */
#include "Halcyra_TextButtonLAF.h"

namespace halcyra
{

namespace
{
    void drawStretched (juce::Graphics& g, const juce::Image& image, const juce::Component& button)
    {
        // An invalid image draws nothing, so a state whose image is missing shows a blank button.
        if (! image.isValid())
            return;

        // The whole image is scaled to the button's current bounds, whatever its own size.
        g.drawImage (image,
                     0, 0, button.getWidth(), button.getHeight(),
                     0, 0, image.getWidth(), image.getHeight());
    }
} // namespace

void Halcyra_TextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // With images, the background is skipped entirely; the image drawn in place of the text covers
    // the button.
    if (! hasImages)
        juce::LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void Halcyra_TextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // With images, being down wins over hover: a press while hovered shows downImage, and
    // overImage shows only on hover without a press.
    if (! hasImages)
    {
        juce::LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // The image takes the text's place; the text itself never shows.
    drawStretched (g, shouldDrawButtonAsDown          ? downImage
                    : shouldDrawButtonAsHighlighted   ? overImage
                                                      : normalImage,
                   button);
}

void Halcyra_TextButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (! hasImages)
    {
        juce::LookAndFeel_V4::drawToggleButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // A toggle button shows downImage when on and normalImage when off; hover has no image of its
    // own.
    drawStretched (g, button.getToggleState() ? downImage : normalImage, button);
}

} // namespace halcyra
