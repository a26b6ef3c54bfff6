#include "Snapshots.h"

namespace halcyra::test
{

juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

bool isDrawn (const juce::Image& image, int x, int y, int alphaThreshold)
{
    return image.getPixelAt (x, y).getAlpha() > alphaThreshold;
}

juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (HALCYRA_GUI_SNAPSHOT_DIR);
    folder.createDirectory();

    auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();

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

    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            if (actual.getPixelAt (x, y) != expected.getPixelAt (x, y))
                return fail ("first difference at (" + juce::String (x) + ", " + juce::String (y) + ")");

    return testing::AssertionSuccess();
}

juce::Image makeFilmStrip (int width, int frameHeight, int frames)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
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
