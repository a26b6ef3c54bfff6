/*
 * Draws text-only combo boxes. No box is drawn, and the label is placed and styled from the box's
 * own settings on every layout. Popups get the shared menu colours once, at construction, and a
 * smaller font than the box text.
 */
#include "Nuvra_ComboBoxLAF.h"

#include "Nuvra_EditorGeometry.h"
#include "Nuvra_Fonts.h"
#include "Nuvra_PopupMenuColours.h"

namespace nuvra
{

Nuvra_ComboBoxLAF::Nuvra_ComboBoxLAF()
{
    // Applied to this look-and-feel only; each box or menu that uses it shares these colours.
    Nuvra_SetPopupMenuColours (this);
}

Nuvra_ComboBoxLAF::~Nuvra_ComboBoxLAF() = default;

juce::Font Nuvra_ComboBoxLAF::getPopupMenuFont()
{
    return Nuvra_GetFont (geometry::kSmallTextHeight);
}

void Nuvra_ComboBoxLAF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font Nuvra_ComboBoxLAF::getComboBoxFont (juce::ComboBox&)
{
    return Nuvra_GetFont (geometry::kTextHeight);
}

void Nuvra_ComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // For example, a box 200 px wide gets a label at x = 5, 190 px wide, and as tall as the box.
    constexpr int inset = 5;

    label.setBounds (inset, 0, box.getWidth() - 2 * inset, box.getHeight());
    label.setJustificationType (box.getJustificationType());
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    // Always the 24 px face, so a short box clips its text rather than shrinking it.
    label.setFont (getComboBoxFont (box));
    // A name too long for the box ends with an ellipsis rather than being
    // squeezed sideways first.
    label.setMinimumHorizontalScale (1.0f);
}

} // namespace nuvra
