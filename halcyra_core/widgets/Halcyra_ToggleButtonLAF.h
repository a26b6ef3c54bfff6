#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** Draws a toggle button from two images, off and on, each stretched over
    the button; with images it shows the toggle state only (no hover or
    pressed look, no text). Without images it draws as the framework does. */
class Halcyra_ToggleButtonLAF : public juce::LookAndFeel_V4
{
public:
    Halcyra_ToggleButtonLAF() = default;
    ~Halcyra_ToggleButtonLAF() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool hasImages = false;
    juce::Image offImage;
    juce::Image onImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_ToggleButtonLAF)
};

} // namespace halcyra
