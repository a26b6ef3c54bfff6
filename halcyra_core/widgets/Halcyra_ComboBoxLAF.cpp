#include "Halcyra_ComboBoxLAF.h"

#include "Colours.h"
#include "DefaultTypeface.h"

namespace halcyra
{

void Halcyra_ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                        int, int, int, int, juce::ComboBox& box)
{
    if (hasImages)
    {
        const auto& image = isButtonDown             ? downImage
                          : box.isMouseOver (false)  ? overImage
                                                     : normalImage;

        // Unscaled, from the top-left: a larger image is cut at the box's
        // edges, a smaller one leaves the rest undrawn.
        if (image.isValid())
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, 0, width, height);
            g.drawImageAt (image, 0, 0);
        }

        return;
    }

    g.setColour (Colours::text);
    g.drawRoundedRectangle (0.5f, 0.5f,
                            (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1),
                            6.0f, 0.5f);

    const auto w = (float) box.getWidth();
    const auto top = (float) (int) ((float) (box.getHeight() - 5) * 0.5f);

    juce::Path arrow;
    arrow.addTriangle (w - 16.0f, top, w - 12.0f, top + 5.0f, w - 8.0f, top);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

juce::Font Halcyra_ComboBoxLAF::getComboBoxFont (juce::ComboBox&)
{
    return Halcyra_DefaultTypeface().withHeight (13.0f).withStyle (juce::Font::plain);
}

void Halcyra_ComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (hasImages)
    {
        // The image is the whole box: the selected item's text never shows.
        label.setColour (juce::Label::textColourId, Colours::transparent);
        return;
    }

    label.setBounds (5, 0, box.getWidth() - 15, box.getHeight());
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setFont (getComboBoxFont (box));
    // A name too long for the box ends with an ellipsis rather than being
    // squeezed sideways first.
    label.setMinimumHorizontalScale (1.0f);
}

} // namespace halcyra
