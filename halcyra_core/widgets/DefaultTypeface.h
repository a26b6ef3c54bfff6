#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halcyra
{

/** The widgets' default font: the framework's sans-serif, plain, height 12
    (the widgets copy it and set their own height).

    Built on each call rather than held as a namespace-scope constant: a
    juce::Font reaches the framework's typeface cache, which does not exist
    yet when the host loads the bundle and is gone when it unloads it. */
inline juce::Font Halcyra_DefaultTypeface()
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
}

} // namespace halcyra
