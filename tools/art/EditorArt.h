#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nuvra::art
{

/** Draws the editor image of an image ID; a null image for an ID that has
    none. Safe to call from several threads at once for different IDs. */
juce::Image drawEditorImage (int id);

/** The file an image is written to, such as "img_022.png". */
juce::String editorImageFileName (int id);

} // namespace nuvra::art
