// The core cannot include the editor's colours, so the preset toolbar carries
// the editor's text colour as its default; the two must stay equal.

#include "Nuvra_Colours.h"
#include "widgets/presets/PresetManagerToolbar.h"

#include <gtest/gtest.h>

TEST (PresetToolbarColour, TheToolbarsDefaultIsTheEditorsTextColour)
{
    EXPECT_EQ (juce::Colour (halcyra::PresetManagerToolbar::defaultTextColour), nuvra::Colours::text);
}
