#pragma once

#include "ArtPalette.h"

namespace nuvra::art
{

/** The header's symbols: the logo, the bypass switch, the settings and file
    menus and the preset arrows. */
class IconArt
{
public:
    /** Our own abstract mark: an impulse and its decaying tail. */
    static juce::Image drawLogo (ControlState state);

    /** A power symbol in a recessed socket, dark or lit. */
    static juce::Image drawBypass (bool lit);

    /** Three bars. */
    static juce::Image drawSettings (ControlState state);

    /** A disk. */
    static juce::Image drawFileMenu (ControlState state);

    /** A chevron pointing up (previous preset) or down (next preset). */
    static juce::Image drawPresetArrow (bool up, ControlState state);
};

} // namespace nuvra::art
