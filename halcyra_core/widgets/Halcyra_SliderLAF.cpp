/*
 * Draws a rotary slider by copying one unscaled frame from a vertical film strip, and falls back
 * to the framework's arc knob when it has no frames.
 */
#include "Halcyra_SliderLAF.h"

namespace halcyra
{

int Halcyra_SliderLAF::frameFor (float proportion, int frames) noexcept
{
    // For example, with 100 frames and proportion 0.5, 99 × 0.5 = 49.5 truncates to frame 49.
    return (int) ((float) (frames - 1) * proportion);
}

void Halcyra_SliderLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // numFrames stays 0 until setImage fills it in.
    if (numFrames <= 0)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, proportion, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const auto frameHeight = filmStrip.getHeight() / numFrames;

    if (frameHeight <= 0)
        return;

    const auto frame = frameFor (proportion, numFrames);
    // The source is as wide as the slider and clipped to the strip. It is drawn at 0,0, not at
    // x,y.
    const auto source = juce::Rectangle<int> (0, frame * frameHeight, slider.getWidth(), frameHeight)
                            .getIntersection (filmStrip.getBounds());

    if (! source.isEmpty())
        g.drawImageAt (filmStrip.getClippedImage (source), 0, 0);
}

} // namespace halcyra
