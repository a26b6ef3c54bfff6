#include "FilmStripArt.h"

#include "Nuvra_EditorGeometry.h"

#include <algorithm>

namespace nuvra::art
{

namespace
{

constexpr int lastFrame = geometry::kFramesPerStrip - 1;
constexpr int centreFrame = lastFrame / 2;

juce::Image makeStrip (int frameSize)
{
    return juce::Image (juce::Image::ARGB, frameSize, frameSize * geometry::kFramesPerStrip, true,
                        juce::SoftwareImageType());
}

/** The glow under a lit arc: a little wider, and so faint that only the
    arc itself counts as lit (alpha 128 and above). */
constexpr float glowExtraWidth = 4.0f;
constexpr float glowAlpha = 0.16f;

/** The lit arc from one angle to another (JUCE angles: 0 at 12 o'clock,
    clockwise) in the frame at the graphics' origin, on the dial's ring. */
void drawLitArc (juce::Graphics& g, int frameSize, float fromAngle, float toAngle, juce::Colour accent)
{
    const auto ring = geometry::arcRingForFrameSize (frameSize);
    const auto centre = juce::Point<float> ((float) frameSize * 0.5f, (float) frameSize * 0.5f);

    if (fromAngle == toAngle)
    {
        // A zero-length arc strokes to nothing: draw its round cap alone.
        const auto point = centre.getPointOnCircumference (ring.radius, fromAngle);
        const auto dot = [point] (float diameter) { return juce::Rectangle<float> (diameter, diameter).withCentre (point); };

        g.setColour (accent.withAlpha (glowAlpha));
        g.fillEllipse (dot (ring.strokeWidth + glowExtraWidth));
        g.setColour (accent);
        g.fillEllipse (dot (ring.strokeWidth));
        return;
    }

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, ring.radius, ring.radius, 0.0f, fromAngle, toAngle, true);

    const auto stroke = [&] (float width, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    stroke (ring.strokeWidth + glowExtraWidth, accent.withAlpha (glowAlpha));
    stroke (ring.strokeWidth, accent);
}

void drawFrame (juce::Image& strip, int frame, float fromAngle, float toAngle, juce::Colour accent)
{
    const auto frameSize = strip.getWidth();

    juce::Graphics g (strip);
    g.reduceClipRegion (0, frame * frameSize, frameSize, frameSize);
    g.setOrigin (0, frame * frameSize);
    drawLitArc (g, frameSize, fromAngle, toAngle, accent);
}

/** Frame `to` keeps every pixel of frame `from` at least as opaque as it
    was there. Arcs of different lengths are built from slightly different
    curve segments, so their shared part can differ by a few steps of
    antialiasing; a growing arc must never lose opacity on the way. Both
    frames hold one colour, so the larger premultiplied value per channel
    is the more opaque pixel. */
void keepEarlierFrame (juce::Image& strip, int from, int to)
{
    const auto frameSize = strip.getWidth();
    const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < frameSize; ++y)
    {
        for (int x = 0; x < frameSize; ++x)
        {
            const auto* earlier = pixels.getPixelPointer (x, from * frameSize + y);
            auto* later = pixels.getPixelPointer (x, to * frameSize + y);

            for (int channel = 0; channel < pixels.pixelStride; ++channel)
                later[channel] = std::max (later[channel], earlier[channel]);
        }
    }
}

/** Columns [firstColumn, frame size) of frame `to` become the left-right
    mirror of frame `from`. */
void mirrorFrame (juce::Image& strip, int from, int to, int firstColumn = 0)
{
    const auto frameSize = strip.getWidth();
    const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < frameSize; ++y)
    {
        for (int x = firstColumn; x < frameSize; ++x)
        {
            const auto* source = pixels.getPixelPointer (frameSize - 1 - x, from * frameSize + y);
            auto* target = pixels.getPixelPointer (x, to * frameSize + y);
            std::copy (source, source + pixels.pixelStride, target);
        }
    }
}

} // namespace

juce::Image FilmStripArt::drawUnipolar (int frameSize, juce::Colour accent)
{
    auto strip = makeStrip (frameSize);
    const auto travel = geometry::kRotaryEndAngle - geometry::kRotaryStartAngle;

    for (int frame = 1; frame <= lastFrame; ++frame)
    {
        const auto end = geometry::kRotaryStartAngle + travel * (float) frame / (float) lastFrame;
        drawFrame (strip, frame, geometry::kRotaryStartAngle, end, accent);
        keepEarlierFrame (strip, frame - 1, frame);
    }

    return strip;
}

juce::Image FilmStripArt::drawBipolar (int frameSize, juce::Colour accent)
{
    auto strip = makeStrip (frameSize);
    const auto halfTravel = geometry::kRotaryEndAngle - geometry::kRotaryCentreAngle;

    // The dot, made exactly symmetric: its right half mirrors its left.
    drawFrame (strip, centreFrame, geometry::kRotaryCentreAngle, geometry::kRotaryCentreAngle, accent);
    mirrorFrame (strip, centreFrame, centreFrame, (frameSize + 1) / 2);

    // The right half is drawn; the left half mirrors it pixel for pixel, so
    // the two directions look exactly alike.
    for (int frame = centreFrame + 1; frame <= lastFrame; ++frame)
    {
        const auto end = geometry::kRotaryCentreAngle + halfTravel * (float) (frame - centreFrame) / (float) centreFrame;
        drawFrame (strip, frame, geometry::kRotaryCentreAngle, end, accent);
        keepEarlierFrame (strip, frame - 1, frame);
    }

    for (int step = 1; step <= centreFrame; ++step)
        mirrorFrame (strip, centreFrame + step, centreFrame - step);

    return strip;
}

} // namespace nuvra::art
