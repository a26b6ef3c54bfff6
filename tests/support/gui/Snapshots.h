#pragma once

#include "ProductLikeWidgets.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra::test
{

/** The component as drawn, at scale 1, its children included. */
juce::Image snapshot (juce::Component&);

/** True when the pixel differs from the background it was drawn on (alpha
    above the threshold on a transparent snapshot). */
bool isDrawn (const juce::Image&, int x, int y, int alphaThreshold = 0);

/** Compares two images pixel by pixel; on a difference both are written as
    PNG files named after the test into the build tree's snapshot folder. */
testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& expected, const juce::String& name);

/** Whether a left-justified combo box shows a text too long for it cut with
    an ellipsis at the font's own width: the text's first word draws as that
    word alone does, and the whole draws exactly as a start of the text
    followed by "..." does. Leaves the box showing the text. */
testing::AssertionResult isCutWithEllipsis (juce::ComboBox&, const juce::String& text);

/** Writes an image as <snapshot folder>/<name>.png; returns the file. */
juce::File writeSnapshot (const juce::Image&, const juce::String& name);

/** A vertical film strip of frames, each filled with red = its index. */
juce::Image makeFilmStrip (int width, int frameHeight, int frames = kProductStripFrames);

/** An image of one colour, as a state image. */
juce::Image makeSolidImage (int width, int height, juce::Colour);

} // namespace halcyra::test
