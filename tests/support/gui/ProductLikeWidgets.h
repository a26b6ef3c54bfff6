#pragma once

#include "widgets/FilmStripKnob.h"
#include "widgets/presets/PresetToolbarLayout.h"

#include <juce_core/juce_core.h>

namespace halcyra::test
{

// What the product's editor gives the core's widgets, restated for the
// widget tests, which do not see the product: its knobs' film strips and
// its preset toolbar, spread over a 1204 x 80 strip.

inline constexpr FilmStripKnob kProductKnobStrip { 91, 1.06f * juce::MathConstants<float>::pi,
                                                   2.94f * juce::MathConstants<float>::pi };

inline const PresetToolbarLayout kProductToolbarLayout { { 871, 26, 25, 25 }, { 921, 28, 235, 30 },
                                                         { 1159, 29, 25, 25 }, { 1159, 49, 25, 25 } };

} // namespace halcyra::test
