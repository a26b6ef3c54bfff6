#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** Draws a rotary slider from a vertical film strip: frame i of numFrames
    shows the proportion i / (numFrames - 1), copied unscaled. Without
    frames it draws the framework's arc knob in the slider's colours. */
class Halcyra_SliderLAF : public juce::LookAndFeel_V4
{
public:
    Halcyra_SliderLAF() = default;
    ~Halcyra_SliderLAF() override = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The frame a proportion shows: truncated, so 0.9999 still shows the
        frame before the last. */
    static int frameFor (float proportion, int numFrames) noexcept;

    int numFrames = 0;
    juce::Image filmStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_SliderLAF)
};

} // namespace halcyra
