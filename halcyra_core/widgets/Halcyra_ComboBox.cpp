#include "Halcyra_ComboBox.h"

#include "Colours.h"

namespace halcyra
{

Halcyra_ComboBox::Halcyra_ComboBox (juce::AudioProcessorValueTreeState& tree)
    : juce::ComboBox (juce::String()),
      parameterTree (tree)
{
    setColour (juce::ComboBox::backgroundColourId, Colours::transparent);

    for (auto id : { juce::ComboBox::textColourId, juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId,
                     juce::ComboBox::arrowColourId, juce::ComboBox::focusedOutlineColourId })
        setColour (id, Colours::text);
}

Halcyra_ComboBox::~Halcyra_ComboBox()
{
    // Whatever look-and-feel is attached (ours or an owner's), the box lets
    // go of it before ours is destroyed.
    hidePopup();
    setLookAndFeel (nullptr);
}

void Halcyra_ComboBox::setImages (juce::Image& normal, juce::Image& down, juce::Image& over)
{
    lookAndFeel.hasImages = true;
    lookAndFeel.normalImage = normal;
    lookAndFeel.downImage = down;
    lookAndFeel.overImage = over;

    setLookAndFeel (&lookAndFeel);
    setSize (normal.getWidth(), normal.getHeight());
}

} // namespace halcyra
