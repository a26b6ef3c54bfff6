#pragma once

#include "Nuvra_EditorGeometry.h"
#include "widgets/FilmStripKnob.h"
#include "widgets/presets/PresetToolbarLayout.h"

#include <juce_core/juce_core.h>

namespace halcyra::test
{

// What the product's editor gives the core's widgets, read from the
// product's geometry (plain C++, no product code): its knobs' film strips
// and its preset toolbar, spread over the header strip.

inline constexpr FilmStripKnob kProductKnobStrip { nuvra::geometry::kFramesPerStrip, nuvra::geometry::kRotaryStartAngle,
                                                   nuvra::geometry::kRotaryEndAngle };

inline constexpr int kProductStripFrames = nuvra::geometry::kFramesPerStrip;

inline juce::Rectangle<int> toRectangle (nuvra::geometry::Rect r)
{
    return { r.x, r.y, r.width, r.height };
}

inline const PresetToolbarLayout kProductToolbarLayout { toRectangle (nuvra::geometry::kFileMenuBounds),
                                                         toRectangle (nuvra::geometry::kPresetMenuBounds),
                                                         toRectangle (nuvra::geometry::kPreviousButtonBounds),
                                                         toRectangle (nuvra::geometry::kNextButtonBounds) };

} // namespace halcyra::test
