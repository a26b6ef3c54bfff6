/*
 * Draws the per-mode accent images on transparent, software-backed ARGB images. The lit dot is two
 * radial gradients clipped to the dot's visible area, and the unlit dot is the same image size
 * left empty. The divider is a wide faint bar with a one-pixel solid line, both fading out at the
 * top and bottom.
 */
#include "AccentArt.h"

#include "Nuvra_EditorGeometry.h"

namespace nuvra::art
{

namespace
{

juce::Image makeImage (geometry::Size size)
{
    return juce::Image (juce::Image::ARGB, size.width, size.height, true, juce::SoftwareImageType());
}

} // namespace

juce::Image AccentArt::drawLitDot (juce::Colour accent)
{
    auto image = makeImage (geometry::kDotImageSize);
    const auto area = geometry::kDotVisibleArea;
    const auto centre = juce::Point<float> ((float) area.centreX(), (float) area.centreY());

    juce::Graphics g (image);
    // The clip keeps both ellipses inside the visible area of the larger image.
    g.reduceClipRegion (area.x, area.y, area.width, area.height);

    // The glow fades out before it reaches the edge of the visible area.
    const auto glowRadius = (float) area.width * 0.5f;
    juce::ColourGradient glow (accent.withAlpha (0.55f), centre, accent.withAlpha (0.0f),
                               centre.translated (glowRadius, 0.0f), true);
    // Alpha runs 0.55 at the centre, 0.28 at 45 % of the radius, 0 at the rim.
    glow.addColour (0.45, accent.withAlpha (0.28f));
    g.setGradientFill (glow);
    g.fillEllipse (juce::Rectangle<float> (glowRadius * 2.0f, glowRadius * 2.0f).withCentre (centre));

    // A 15-pixel core: 88 % toward white at the centre, 75 % at 0.3 of the radius, plain accent at
    // its edge.
    const auto coreRadius = 7.5f;
    juce::ColourGradient core (accent.interpolatedWith (juce::Colours::white, 0.88f), centre,
                               accent, centre.translated (coreRadius, 0.0f), true);
    core.addColour (0.3, accent.interpolatedWith (juce::Colours::white, 0.75f));
    g.setGradientFill (core);
    g.fillEllipse (juce::Rectangle<float> (coreRadius * 2.0f, coreRadius * 2.0f).withCentre (centre));

    return image;
}

juce::Image AccentArt::drawUnlitDot()
{
    return makeImage (geometry::kDotImageSize);
}

juce::Image AccentArt::drawDivider (juce::Colour accent)
{
    auto image = makeImage (geometry::kDividerSize);
    const auto width = (float) geometry::kDividerSize.width;
    const auto height = (float) geometry::kDividerSize.height;
    // Five pixels at each end as a fraction of the height: for a height of 100 the fade is 0.05,
    // so the bar is transparent at the ends and full colour from 5 % to 95 %.
    const auto fade = 5.0f / height;

    const auto barGradient = [&] (juce::Colour colour)
    {
        juce::ColourGradient gradient (colour.withAlpha (0.0f), 0.0f, 0.0f, colour.withAlpha (0.0f), 0.0f, height, false);
        gradient.addColour (fade, colour);
        gradient.addColour (1.0 - fade, colour);
        return gradient;
    };

    juce::Graphics g (image);
    // The whole width at 30 % alpha first, then a one-pixel line at x = 1 in the full accent over
    // it, both with the same fade.
    g.setGradientFill (barGradient (accent.withAlpha (0.3f)));
    g.fillRect (0.0f, 0.0f, width, height);
    g.setGradientFill (barGradient (accent));
    g.fillRect (1.0f, 0.0f, 1.0f, height);

    return image;
}

} // namespace nuvra::art
