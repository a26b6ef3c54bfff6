#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halcyra
{

/** Where the preset toolbar puts its four controls, in its own
    coordinates. The product's editor gives them; a control whose rectangle
    is empty stays at zero size. */
struct PresetToolbarLayout
{
    juce::Rectangle<int> fileMenu;
    juce::Rectangle<int> presetMenu;
    juce::Rectangle<int> previousButton;
    juce::Rectangle<int> nextButton;
};

} // namespace halcyra
