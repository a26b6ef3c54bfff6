/*
 * Sets a juce::Label to centred text, the library's text colour, and the default face at height
 * 13.
 */
#include "Halcyra_Label.h"

#include "Colours.h"
#include "DefaultTypeface.h"

namespace halcyra
{

Halcyra_Label::Halcyra_Label()
    : juce::Label ("Label", {})
{
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, Colours::text);
    setFont (Halcyra_DefaultTypeface().withHeight (13.0f).withStyle (juce::Font::plain));
}

} // namespace halcyra
