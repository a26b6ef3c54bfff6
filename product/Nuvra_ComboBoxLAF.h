#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nuvra
{

/** The look of the editor's text-only combo boxes (the mode menu and the
    preset box): no box, frame or arrow, only the current item's text in the
    editor's face at 24 px, whatever the box's height. The popup uses the
    editor's menu colours and the face at 18 px. */
class Nuvra_ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    Nuvra_ComboBoxLAF();
    ~Nuvra_ComboBoxLAF() override;

    juce::Font getPopupMenuFont() override;

    /** Draws nothing: whatever the parent painted shows behind the text. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The text fills the box less 5 px each side, in the box's own
        justification and text colour. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nuvra_ComboBoxLAF)
};

} // namespace nuvra
