#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** Draws a combo box either as a thin outlined box with a small arrow and
    its text, or, once given state images, as the image alone (an icon that
    opens its menu). The popup menu keeps the framework's drawing.

    The fields are open: an owner that puts a free-standing instance on a
    plain juce::ComboBox sets the flag and the images itself. */
class Halcyra_ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    Halcyra_ComboBoxLAF() = default;
    ~Halcyra_ComboBoxLAF() override = default;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    bool hasImages = false;
    juce::Image normalImage;
    juce::Image downImage;
    juce::Image overImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_ComboBoxLAF)
};

} // namespace halcyra
