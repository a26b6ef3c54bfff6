/*
 * Image helpers for GUI tests: component snapshots, pixel comparison that writes both images as
 * PNG files when they differ, a check that a combo box cuts long text with an ellipsis, and
 * generated film-strip and solid images. Every comparison goes through firstDifference; samePixels
 * adds a size check in front of it.
 */
#include "Snapshots.h"

#include <optional>

namespace halcyra::test
{

namespace
{
    /** The first pixel, row by row, where two images of one size differ. */
    std::optional<juce::Point<int>> firstDifference (const juce::Image& a, const juce::Image& b)
    {
        // Only a's size bounds the scan, so both images must have one size; the callers compare
        // bounds first.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return juce::Point<int> (x, y);

        return std::nullopt;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // The bounds test runs first, so firstDifference never reads outside the smaller image.
        return a.getBounds() == b.getBounds() && ! firstDifference (a, b);
    }
} // namespace

juce::Image snapshot (juce::Component& component)
{
    // Children are included and the scale is 1, so one snapshot pixel is one component pixel.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

bool isDrawn (const juce::Image& image, int x, int y, int alphaThreshold)
{
    // Strictly greater, so with the default threshold 0 any pixel with some alpha counts as drawn.
    return image.getPixelAt (x, y).getAlpha() > alphaThreshold;
}

juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (HALCYRA_GUI_SNAPSHOT_DIR);
    folder.createDirectory();

    auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".png");
    // FileOutputStream appends to an existing file, so the old PNG is removed first.
    file.deleteFile();

    // If the file can't be opened nothing is written, but the path is still returned for the
    // failure message.
    if (juce::FileOutputStream stream (file); stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);

    return file;
}

testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& expected, const juce::String& name)
{
    auto fail = [&] (juce::String why)
    {
        const auto a = writeSnapshot (actual, name + "-actual");
        const auto e = writeSnapshot (expected, name + "-expected");
        return testing::AssertionFailure() << why << " (written: " << a.getFullPathName() << ", " << e.getFullPathName() << ")";
    };

    if (actual.getBounds() != expected.getBounds())
        return fail ("sizes differ");

    // Row order: a difference at (3, 0) is reported before one at (0, 1).
    if (const auto at = firstDifference (actual, expected))
        return fail ("first difference at (" + juce::String (at->x) + ", " + juce::String (at->y) + ")");

    return testing::AssertionSuccess();
}

testing::AssertionResult isCutWithEllipsis (juce::ComboBox& box, const juce::String& text)
{
    auto drawn = [&box] (const juce::String& shown)
    {
        box.setText (shown, juce::dontSendNotification);
        return snapshot (box);
    };

    // The whole text is drawn last, so every return, the early failure included, leaves the box
    // showing it.
    const auto blank = drawn ({});
    // For "Very long name" the word is "Very"; a text without a space is taken whole.
    const auto word = drawn (text.upToFirstOccurrenceOf (" ", false, false));
    const auto whole = drawn (text);

    // The word alone reaches as far as its last column that differs from the
    // box without text.
    int wordEnd = 0;
    // Each row only checks columns past the end found so far, so wordEnd ends one past the
    // rightmost differing column over all rows.
    for (int y = 0; y < word.getHeight(); ++y)
        for (int x = wordEnd; x < word.getWidth(); ++x)
            if (word.getPixelAt (x, y) != blank.getPixelAt (x, y))
                wordEnd = x + 1;

    const juce::Rectangle<int> wordArea (0, 0, wordEnd, word.getHeight());
    if (wordEnd == 0 || ! samePixels (whole.getClippedImage (wordArea), word.getClippedImage (wordArea)))
        return testing::AssertionFailure() << "the first word is not drawn as it is alone";

    // Longest start first: for a 10-character text, 9 characters plus "...", then 8, down to 1, so
    // the reported cut is the longest one that draws identically.
    for (int kept = text.length() - 1; kept > 0; --kept)
    {
        if (samePixels (whole, drawn (text.substring (0, kept) + "...")))
        {
            box.setText (text, juce::dontSendNotification);
            return testing::AssertionSuccess() << "drawn as \"" << text.substring (0, kept) << "...\"";
        }
    }

    box.setText (text, juce::dontSendNotification);
    return testing::AssertionFailure() << "no start of the text followed by \"...\" draws as the text does";
}

juce::Image makeFilmStrip (int width, int frameHeight, int frames)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        // Red is the frame index, green and blue zero, alpha full: frame 3 is (3, 0, 0).
        g.setColour (juce::Colour ((juce::uint8) i, 0, 0));
        g.fillRect (0, i * frameHeight, width, frameHeight);
    }

    return strip;
}

juce::Image makeSolidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

} // namespace halcyra::test
