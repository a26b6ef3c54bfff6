/*
 * Sets the editor's colours on JUCE's stock look-and-feel, in the constructor only: combo boxes,
 * text buttons and alert windows here, popup menus through the shared helper, so components drawn
 * while it is installed take these colours.
 */
#include "Nuvra_LookAndFeel.h"

#include "Nuvra_Colours.h"
#include "Nuvra_PopupMenuColours.h"

namespace nuvra
{

Nuvra_LookAndFeel::Nuvra_LookAndFeel()
{
    // Fully transparent: the panel shows behind every combo box.
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::textColourId, Colours::text);
    setColour (juce::ComboBox::outlineColourId, Colours::text);
    setColour (juce::ComboBox::buttonColourId, Colours::text);
    setColour (juce::ComboBox::arrowColourId, Colours::text);
    setColour (juce::ComboBox::focusedOutlineColourId, Colours::text);

    setColour (juce::TextButton::buttonColourId, Colours::menuFill);
    setColour (juce::TextButton::buttonOnColourId, Colours::menuHighlight);
    setColour (juce::TextButton::textColourOffId, Colours::text);
    setColour (juce::TextButton::textColourOnId, Colours::text);

    setColour (juce::AlertWindow::backgroundColourId, Colours::menuFill);
    setColour (juce::AlertWindow::textColourId, Colours::text);
    setColour (juce::AlertWindow::outlineColourId, Colours::text);

    // Passing this, which is never null, means the helper always applies its popup-menu colours
    // here.
    Nuvra_SetPopupMenuColours (this);
}

Nuvra_LookAndFeel::~Nuvra_LookAndFeel() = default;

} // namespace nuvra
