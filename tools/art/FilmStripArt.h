#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nuvra::art
{

/** A knob's film strip: 91 square frames stacked from top to bottom, frame k
    showing k/90 of the travel as a lit arc in the accent on transparency.
    The arc lies on the dial's ring of the shared geometry, so it covers its
    groove in the background exactly. */
class FilmStripArt
{
public:
    /** Frame 0 is empty; the arc grows clockwise from the lower left and
        reaches the lower right at frame 90. */
    static juce::Image drawUnipolar (int frameSize, juce::Colour accent);

    /** Frame 45 is a dot at the top centre; the arc runs from there
        anticlockwise to the lower left (frame 0) and clockwise to the lower
        right (frame 90). */
    static juce::Image drawBipolar (int frameSize, juce::Colour accent);
};

} // namespace nuvra::art
