/*
 * Draws the header's symbols onto fresh transparent software ARGB images sized by the shared
 * geometry constants. Most symbols take their colour from symbolColourFor for the given control
 * state. Bypass instead picks palette colours by its lit flag. All coordinates are fixed pixel
 * positions in the image's own space. makeImage and strokeRounded are shared so that every image
 * starts cleared and strokes get curved joints and rounded caps.
 */
#include "IconArt.h"

#include "Nuvra_EditorGeometry.h"

namespace nuvra::art
{

namespace
{

juce::Image makeImage (geometry::Size size)
{
    // The true argument clears the pixels, so anything left unpainted stays fully transparent.
    return juce::Image (juce::Image::ARGB, size.width, size.height, true, juce::SoftwareImageType());
}

void strokeRounded (juce::Graphics& g, const juce::Path& path, float width)
{
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace

juce::Image IconArt::drawLogo (ControlState state)
{
    auto image = makeImage (geometry::kLogoSize);
    const auto colour = symbolColourFor (state);
    // The vertical centre, shared by the dot and the wave's zero line.
    const auto middle = (float) geometry::kLogoSize.height * 0.5f;

    // An impulse and its decaying tail: a dot, then a wave that dies away.
    constexpr float start = 9.0f, end = 45.0f, amplitude = 9.0f, period = 8.0f, decay = 12.0f;

    juce::Path tail;
    tail.startNewSubPath (start, middle);

    // The tail is sampled every quarter pixel from x 9 to 45, 145 points in all. Each point
    // follows a sine under the envelope 9·e^(−t/12), which falls to about 4.6 after one period (t
    // = 8) and about 0.45 at the end (t = 36).
    for (auto x = start + 0.25f; x <= end; x += 0.25f)
    {
        const auto t = x - start;
        tail.lineTo (x, middle - amplitude * std::exp (-t / decay) * std::sin (juce::MathConstants<float>::twoPi * t / period));
    }

    juce::Graphics g (image);
    // A horizontal gradient: full colour at the dot end, fading to 35% of that alpha at the tail's
    // far end.
    g.setGradientFill (juce::ColourGradient (colour, start, 0.0f, colour.withMultipliedAlpha (0.35f), end, 0.0f, false));
    strokeRounded (g, tail, 1.7f);

    g.setColour (colour);
    // The 7-pixel dot spans x 1.5 to 8.5, ending just before the tail starts at x 9.
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ 5.0f, middle }));

    return image;
}

juce::Image IconArt::drawBypass (bool lit)
{
    auto image = makeImage (geometry::kBypassSize);
    const auto centre = juce::Point<float> ((float) geometry::kBypassSize.width * 0.5f,
                                            (float) geometry::kBypassSize.height * 0.5f);
    juce::Graphics g (image);

    // The socket: dark, with a light lower rim so that it reads as recessed.
    const auto socket = juce::Rectangle<float> (26.0f, 26.0f).withCentre (centre);
    g.setColour (palette::edgeLight);
    // The rim is the socket circle shifted 0.8 px down and drawn first, so only a thin crescent
    // shows below the socket.
    g.fillEllipse (socket.translated (0.0f, 0.8f));
    g.setGradientFill (juce::ColourGradient (palette::fieldShadow, socket.getTopLeft(),
                                             palette::fieldFill, socket.getBottomLeft(), false));
    g.fillEllipse (socket);

    juce::Path symbol;
    // The arc runs from 0.22π to 1.78π, leaving a gap around 12 o'clock (JUCE angle 0). The
    // vertical stroke drawn next passes through that gap.
    symbol.addCentredArc (centre.x, centre.y, 6.5f, 6.5f, 0.0f, 0.22f * juce::MathConstants<float>::pi,
                          1.78f * juce::MathConstants<float>::pi, true);
    symbol.startNewSubPath (centre.x, centre.y - 8.5f);
    symbol.lineTo (centre.x, centre.y - 2.0f);

    if (lit)
    {
        // When lit, a wide, faint stroke drawn under the symbol acts as a glow.
        g.setColour (palette::symbolLit.withAlpha (0.18f));
        strokeRounded (g, symbol, 5.0f);
    }

    g.setColour (lit ? palette::symbolLit : palette::symbolDark);
    strokeRounded (g, symbol, 1.8f);

    return image;
}

juce::Image IconArt::drawSettings (ControlState state)
{
    auto image = makeImage (geometry::kSettingsSize);
    juce::Graphics g (image);
    g.setColour (symbolColourFor (state));

    // Three bars 6 px apart, each 16 × 2.4, with corner radius 1.2, which is half the height, so
    // the ends are fully round.
    for (const auto y : { 9.0f, 15.0f, 21.0f })
        g.fillRoundedRectangle (7.0f, y - 1.2f, 16.0f, 2.4f, 1.2f);

    return image;
}

juce::Image IconArt::drawFileMenu (ControlState state)
{
    auto image = makeImage (geometry::kFileMenuSize);
    juce::Graphics g (image);
    g.setColour (symbolColourFor (state));

    // The body, its upper right corner cut off.
    juce::Path body;
    body.startNewSubPath (8.5f, 8.5f);
    body.lineTo (22.5f, 8.5f);
    body.lineTo (25.5f, 11.5f);
    body.lineTo (25.5f, 25.5f);
    body.lineTo (8.5f, 25.5f);
    body.closeSubPath();
    g.strokePath (body, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The shutter and the label.
    g.fillRect (12.0f, 8.5f, 8.0f, 5.0f);

    juce::Path label;
    label.addRectangle (12.0f, 18.0f, 10.0f, 7.5f);
    // This stroke type uses the defaults, so the label's corners are mitred rather than rounded
    // like the body's.
    g.strokePath (label, juce::PathStrokeType (1.4f));

    return image;
}

juce::Image IconArt::drawPresetArrow (bool up, ControlState state)
{
    auto image = makeImage (geometry::kPresetArrowSize);
    const auto top = 2.5f;
    const auto bottom = 6.5f;

    juce::Path chevron;
    // The up flag swaps the ends with the middle. For up, the middle point sits at y 2.5 (the
    // top), so the chevron points up. For down, it sits at 6.5.
    chevron.startNewSubPath (3.5f, up ? bottom : top);
    chevron.lineTo (7.5f, up ? top : bottom);
    chevron.lineTo (11.5f, up ? bottom : top);

    juce::Graphics g (image);
    g.setColour (symbolColourFor (state));
    strokeRounded (g, chevron, 1.8f);

    return image;
}

} // namespace nuvra::art
