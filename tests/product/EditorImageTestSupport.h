#pragma once

#include "EditorImages.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace nuvra::test
{

/** The fields of a PNG file's header chunk. */
struct PngHeader
{
    bool valid = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
};

inline PngHeader readPngHeader (const void* data, size_t size)
{
    static constexpr unsigned char signature[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr || size < 33 || std::memcmp (bytes, signature, sizeof (signature)) != 0
        || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return {};

    const auto bigEndian = [bytes] (size_t offset)
    {
        return (std::uint32_t (bytes[offset]) << 24) | (std::uint32_t (bytes[offset + 1]) << 16)
             | (std::uint32_t (bytes[offset + 2]) << 8) | std::uint32_t (bytes[offset + 3]);
    };

    return { true, bigEndian (16), bigEndian (20), bytes[24], bytes[25], bytes[28] };
}

/** An embedded image, decoded. */
inline juce::Image decodeEditorImage (int id)
{
    const auto resource = getEditorImage (id);

    if (resource.isEmpty())
        return {};

    juce::MemoryInputStream stream (resource.data, resource.size, false);
    return juce::PNGImageFormat().decodeImage (stream);
}

/** Frame k of a film strip: its rows k·w to k·w + w − 1. */
inline juce::Image frameOf (const juce::Image& strip, int frame)
{
    const auto size = strip.getWidth();
    return strip.getClippedImage ({ 0, frame * size, size, size });
}

inline int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}

/** The most opaque pixel, the first one found when several share the top. */
inline juce::Colour mostOpaquePixel (const juce::Image& image)
{
    juce::Colour best (0x00000000);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > best.getAlpha())
                best = pixel;

    return best;
}

/** The largest difference of one colour channel; alpha is not compared. */
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

} // namespace nuvra::test
