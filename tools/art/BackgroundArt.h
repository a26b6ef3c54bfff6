#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nuvra::art
{

/** The editor's opaque background: the panel with its header strip, the
    section plates, the recessed fields behind the mode menu and the preset
    box, a groove under every dial's arc and the socket of every toggle dot.
    It holds no text: the editor's labels draw every text. */
class BackgroundArt
{
public:
    static juce::Image draw();
};

} // namespace nuvra::art
