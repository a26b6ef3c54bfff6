#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halcyra
{

/** The widget library's colours (ARGB). Plain values: building them touches
    no framework singleton, so they are safe to initialise at load time. */
namespace Colours
{
    inline const juce::Colour text           { 0xFF000000 };
    inline const juce::Colour background     { 0xFFFFFFFF };
    inline const juce::Colour component_fill { 0xFFE1E1E1 };
    inline const juce::Colour component_value { 0xFF000000 };
    inline const juce::Colour splash_overlay { 0xC0222222 };
    inline const juce::Colour transparent    { 0x00000000 };
} // namespace Colours

} // namespace halcyra
