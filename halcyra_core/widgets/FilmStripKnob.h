#pragma once

namespace halcyra
{

/** How a knob reads its film strip: the number of frames the strip holds,
    top to bottom, and the knob's travel they show, in JUCE's rotary angles
    (radians, 0 at 12 o'clock, clockwise). These are facts of the product's
    art, so the product gives them. Without a travel (end not past start)
    the knob keeps JUCE's. */
struct FilmStripKnob
{
    int frameCount = 1;
    float rotaryStartAngle = 0.0f;
    float rotaryEndAngle = 0.0f;

    constexpr bool hasTravel() const noexcept { return rotaryEndAngle > rotaryStartAngle; }
};

} // namespace halcyra
