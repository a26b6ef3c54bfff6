#pragma once

#include "Halcyra_TextButtonLAF.h"

namespace halcyra
{

/** A momentary button. Until it is given state images it draws as the
    framework's text button in the library's colours; from then on it shows
    only its images (press and hover, no toggle state). Its owner listens
    for its clicks. */
class Halcyra_TextButton : public juce::TextButton
{
public:
    Halcyra_TextButton();
    ~Halcyra_TextButton() override;

    /** Draws the button from the images from now on and sizes it to the
        normal image, keeping its top-left corner. Calling it again replaces
        the images. */
    void setImages (const juce::Image& normal, const juce::Image& down, const juce::Image& over);

    /** The same; the flag is not read (callers written for an older
        signature pass one). */
    void setImages (const juce::Image& normal, const juce::Image& down, const juce::Image& over, bool);

private:
    Halcyra_TextButtonLAF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_TextButton)
};

} // namespace halcyra
