#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nuvra
{

/** The editor's one face, Inter Display Light, made from the embedded font
    on the first call and kept until JUCE shuts down: height 14, plain, no
    extra kerning. Call it on the message thread. If the embedded font
    cannot be read, the framework's sans-serif stands in. */
juce::Font Nuvra_DefaultTypeface();

/** The editor's face at the given height, plain. Every text of the editor
    is drawn in it, at 18, 24, 29 or 64 px. */
juce::Font Nuvra_GetFont (float height);

} // namespace nuvra
