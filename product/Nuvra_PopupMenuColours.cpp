/*
 * Writes the popup-menu palette into a given look-and-feel; repeated calls overwrite the same five
 * colour ids.
 */
#include "Nuvra_PopupMenuColours.h"

#include "Nuvra_Colours.h"

namespace nuvra
{

void Nuvra_SetPopupMenuColours (juce::LookAndFeel* lookAndFeel)
{
    if (lookAndFeel == nullptr)
        return;

    lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, Colours::menuFill);
    lookAndFeel->setColour (juce::PopupMenu::textColourId, Colours::text);
    lookAndFeel->setColour (juce::PopupMenu::headerTextColourId, Colours::text);
    // The highlighted row keeps the normal text colour; only its background changes.
    lookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, Colours::menuHighlight);
    lookAndFeel->setColour (juce::PopupMenu::highlightedTextColourId, Colours::text);
}

} // namespace nuvra
