#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** Draws a push button from three state images (normal, down, over), each
    stretched over the whole button, with no background and no text. Without
    images it draws as the framework's button.

    The fields are open so that an owner can fill a free-standing instance. */
class Halcyra_TextButtonLAF : public juce::LookAndFeel_V4
{
public:
    Halcyra_TextButtonLAF() = default;
    ~Halcyra_TextButtonLAF() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool hasImages = false;
    juce::Image normalImage;
    juce::Image downImage;
    juce::Image overImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_TextButtonLAF)
};

} // namespace halcyra
