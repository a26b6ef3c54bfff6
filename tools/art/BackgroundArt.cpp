/*
 * Paints the editor's opaque background in one pass, in layer order. The layers are the panel
 * gradient, the header strip, the raised section plates, the recessed fields, the dials with their
 * grooves and the dot sockets. Each later layer paints over the earlier ones, so the order of
 * calls in draw sets what is visible where layers overlap. Positions and sizes come from the
 * shared editor geometry and the colours from the art palette.
 */
#include "BackgroundArt.h"

#include "ArtPalette.h"
#include "Nuvra_EditorGeometry.h"

namespace nuvra::art
{

namespace
{

juce::Rectangle<float> toRectangle (const geometry::Rect& rect)
{
    return { (float) rect.x, (float) rect.y, (float) rect.width, (float) rect.height };
}

/** The smallest rectangle holding all of them, grown by a margin. */
juce::Rectangle<float> plateAround (std::initializer_list<geometry::Rect> parts, float marginX, float top, float bottom)
{
    // Starts from the first part, so the list must not be empty; uniting that part again in the
    // loop changes nothing.
    auto area = toRectangle (*parts.begin());

    for (const auto& part : parts)
        area = area.getUnion (toRectangle (part));

    // Only the horizontal extent comes from the parts, while top and bottom are fixed so plates in
    // a row line up; parts spanning x 40 to 200 with margin 30 give a plate from 10 to 230.
    return area.withX (area.getX() - marginX).withRight (area.getRight() + marginX).withY (top).withBottom (bottom);
}

void paintPanel (juce::Graphics& g)
{
    const auto height = (float) geometry::kBaseHeight;
    // The gradient spans the base height, and fillAll covers the whole image, so no pixel of the
    // RGB image is left unpainted.
    g.setGradientFill (juce::ColourGradient (palette::panelTop, 0.0f, 0.0f, palette::panelBottom, 0.0f, height, false));
    g.fillAll();
}

void paintHeader (juce::Graphics& g)
{
    const auto strip = toRectangle (geometry::kHeaderStrip);
    g.setGradientFill (juce::ColourGradient (palette::headerTop, strip.getTopLeft(), palette::headerBottom,
                                             strip.getBottomLeft(), false));
    g.fillRect (strip);

    g.setColour (palette::headerEdgeDark);
    // A dark line on the strip's last row and a light line on the row below it form a bevel at the
    // header's lower edge.
    g.fillRect (strip.withTop (strip.getBottom() - 1.0f));
    g.setColour (palette::edgeLight);
    g.fillRect (strip.withY (strip.getBottom()).withHeight (1.0f));
}

/** A raised plate with a soft shadow beneath it. */
void paintPlate (juce::Graphics& g, juce::Rectangle<float> plate)
{
    constexpr float corner = 10.0f;

    // Three layers, each grown by i/2 and moved down by i pixels at 35 % of the shadow's alpha; i
    // = 3 grows 1.5 and drops 3, and alpha builds up where layers overlap near the plate.
    for (int i = 3; i > 0; --i)
    {
        g.setColour (palette::shadow.withMultipliedAlpha (0.35f));
        g.fillRoundedRectangle (plate.expanded ((float) i * 0.5f).translated (0.0f, (float) i), corner + (float) i);
    }

    g.setGradientFill (juce::ColourGradient (palette::sectionTop, plate.getTopLeft(), palette::sectionBottom,
                                             plate.getBottomLeft(), false));
    g.fillRoundedRectangle (plate, corner);

    g.setColour (palette::sectionOutline);
    // Inset by half a pixel so the one-pixel outline is drawn over the plate's own outer pixels.
    g.drawRoundedRectangle (plate.reduced (0.5f), corner, 1.0f);
}

void paintPlates (juce::Graphics& g)
{
    using namespace geometry;

    // Fixed vertical extents of the upper and lower rows of plates.
    constexpr float upperTop = 120.0f;
    constexpr float upperBottom = 530.0f;
    constexpr float lowerTop = 570.0f;
    constexpr float lowerBottom = 722.0f;

    // A medium knob's area is its square frame plus the label below it.
    const auto mediumKnob = [] (Point p) { return Rect { p.x, p.y, kMediumFrameSize, kMediumFrameSize + kKnobLabelHeight }; };
    const auto smallKnob = [] (Point p, int padding)
    {
        // Padding widens the area by twice its value to the right, since x stays at the given
        // position.
        return Rect { p.x, p.y, kSmallFrameSize + 2 * padding, kSmallFrameSize + kKnobLabelHeight };
    };

    paintPlate (g, plateAround ({ kMixKnobBounds, kModeMenuBounds, kModeLabelBounds }, 30.0f, upperTop, upperBottom));
    paintPlate (g, plateAround ({ mediumKnob (kDecayKnobPosition), mediumKnob (kDistortionKnobPosition) },
                                25.0f, upperTop, upperBottom));

    paintPlate (g, plateAround ({ smallKnob (kInputKnobPosition, 0), smallKnob (kOutputKnobPosition, 0), kInOutLabelBounds },
                                18.0f, lowerTop, lowerBottom));
    paintPlate (g, plateAround ({ smallKnob (kLowEQHolderPosition, kSmallKnobPadding),
                                  smallKnob (kHighEQHolderPosition, kSmallKnobPadding), kEQLabelBounds },
                                18.0f, lowerTop, lowerBottom));
    paintPlate (g, plateAround ({ smallKnob (kHPFKnobPosition, kSmallKnobPadding),
                                  smallKnob (kLPFKnobPosition, kSmallKnobPadding), kFilterLabelBounds },
                                18.0f, lowerTop, lowerBottom));
    paintPlate (g, plateAround ({ smallKnob (kWidthKnobPosition, 0), kWidthLabelBounds }, 18.0f, lowerTop, lowerBottom));
}

/** A field sunk into the panel: dark, shaded from the top, lit along its
    lower edge. */
void paintRecessedField (juce::Graphics& g, juce::Rectangle<float> field)
{
    constexpr float corner = 5.0f;

    g.setColour (palette::edgeLight);
    // A light copy one pixel lower goes first, so once the field covers it only a one-pixel light
    // line shows along the lower edge.
    g.fillRoundedRectangle (field.translated (0.0f, 1.0f), corner);
    // Shadow colour at the top edge, reaching the fill colour 6 pixels down and flat below that.
    g.setGradientFill (juce::ColourGradient (palette::fieldShadow, field.getTopLeft(), palette::fieldFill,
                                             field.getTopLeft().translated (0.0f, 6.0f), false));
    g.fillRoundedRectangle (field, corner);
}

void paintFields (juce::Graphics& g)
{
    // The field reaches 4 pixels past the mode menu at each side and 3 above and below.
    paintRecessedField (g, toRectangle (geometry::kModeMenuBounds).expanded (4.0f, 3.0f));

    // The preset box; the preset arrows sit just right of it.
    const auto presetBox = toRectangle (geometry::kPresetMenuBounds);
    // Left edge 4 pixels out from the box, right edge 4 pixels short of the previous button, and 2
    // pixels taller at top and bottom.
    paintRecessedField (g, presetBox.withX (presetBox.getX() - 4.0f).withRight ((float) geometry::kPreviousButtonBounds.x - 4.0f)
                               .expanded (0.0f, 2.0f));
}

/** A dial: its static face and, around it, the groove the lit arc lies in. */
void paintDial (juce::Graphics& g, const geometry::Rect& dial)
{
    // The ring comes from the frame width, so one routine serves the mix, medium and small dials.
    const auto ring = geometry::arcRingForFrameSize (dial.width);
    const auto centre = juce::Point<float> ((float) dial.centreX(), (float) dial.centreY());
    const auto grooveWidth = ring.strokeWidth + geometry::kGrooveExtraWidth;

    juce::Path groove;
    // The groove spans the same angles as the rotary range, so it lies under the arc's whole
    // travel.
    groove.addCentredArc (centre.x, centre.y, ring.radius, ring.radius, 0.0f, geometry::kRotaryStartAngle,
                          geometry::kRotaryEndAngle, true);

    const auto stroke = [&] (float width, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (groove, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // The wider rim stroke first, then the fill over it, leaving one pixel of rim on each side.
    stroke (grooveWidth + 2.0f, palette::grooveRim);
    stroke (grooveWidth, palette::grooveFill);

    // The face fills the ring's inside, a few pixels clear of the groove.
    const auto gap = dial.width > geometry::kSmallFrameSize ? 7.0f : 4.0f;
    // Ring radius less half the groove, a one-pixel rim and the gap: with radius 40 and groove 8
    // on a larger dial, 40 − 4 − 1 − 7 = 28.
    const auto faceRadius = ring.radius - grooveWidth * 0.5f - 1.0f - gap;
    const auto face = juce::Rectangle<float> (faceRadius * 2.0f, faceRadius * 2.0f).withCentre (centre);

    g.setColour (palette::shadow);
    // Moved down 2 and grown by 1 pixel, so the shadow shows mainly below the face.
    g.fillEllipse (face.translated (0.0f, 2.0f).expanded (1.0f));
    g.setGradientFill (juce::ColourGradient (palette::dialFaceLight, face.getTopLeft(), palette::dialFaceDark,
                                             face.getBottomRight(), false));
    g.fillEllipse (face);
    g.setColour (palette::dialFaceEdge.withAlpha (0.6f));
    g.drawEllipse (face.reduced (0.5f), 1.0f);
}

void paintDials (juce::Graphics& g)
{
    paintDial (g, geometry::kMixDial);

    for (const auto& dial : geometry::kMediumDials)
        paintDial (g, dial);

    for (const auto& dial : geometry::kSmallDials)
        paintDial (g, dial);
}

/** The unlit dot: a dark socket that the lit dot image covers. */
void paintDotSocket (juce::Graphics& g, const geometry::Rect& place)
{
    const auto centre = juce::Point<float> ((float) place.centreX(), (float) place.centreY());
    // A fixed 17-pixel socket centred on the place whatever its size; the core is 7 pixels across
    // (17 − 2 × 5).
    const auto socket = juce::Rectangle<float> (17.0f, 17.0f).withCentre (centre);

    g.setColour (palette::edgeLight);
    // The same one-pixel lower light edge as the recessed fields.
    g.fillEllipse (socket.translated (0.0f, 1.0f));
    g.setColour (palette::socketFill);
    g.fillEllipse (socket);
    g.setColour (palette::socketCore);
    g.fillEllipse (socket.reduced (5.0f));
}

} // namespace

juce::Image BackgroundArt::draw()
{
    // RGB without alpha: the background is opaque, and the panel fill paints every pixel.
    juce::Image image (juce::Image::RGB, geometry::kBaseWidth, geometry::kBaseHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    paintPanel (g);
    paintHeader (g);
    paintPlates (g);
    paintFields (g);
    paintDials (g);

    for (const auto& place : geometry::kDotPlaces)
        paintDotSocket (g, place);

    return image;
}

} // namespace nuvra::art
