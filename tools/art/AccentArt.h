#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nuvra::art
{

/** The small per-mode images besides the strips: the toggles' dots and the
    header's divider. */
class AccentArt
{
public:
    /** A glowing dot in the accent with a near-white centre, inside the
        dot image's visible area only. */
    static juce::Image drawLitDot (juce::Colour accent);

    /** Fully transparent: an unlit toggle lets the socket painted in the
        background show through. */
    static juce::Image drawUnlitDot();

    /** A vertical bar in the accent, soft at its edges. */
    static juce::Image drawDivider (juce::Colour accent);
};

} // namespace nuvra::art
