// The embedded editor images: the table of IDs, sizes and pixel formats, the
// film strips against the dial rings and grooves, the dots, the divider and
// the background. Sizes and positions are the editor's literal numbers, not
// read back from the geometry header, so a wrong header fails here.

#include "EditorImageTestSupport.h"
#include "Nuvra_EditorGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nuvra::test
{
namespace
{

//==============================================================================
// The table

struct ImageRange
{
    // Each entry covers the inclusive ID range first to last, and every ID in it must share this
    // width, height and PNG colour type.
    int first, last, width, height, colourType;
};

// PNG colour-type codes as readPngHeader reads them from the header chunk: 2 is truecolour without
// alpha, 6 is truecolour with alpha.
constexpr int rgb = 2;
constexpr int rgba = 6;

// Entries run in ascending ID order because the first test joins them into the expected ID list
// and compares it in order with editorImageIds(). The IDs skipped between entries are ones with no
// image. Each strip's height is 91 frames of its width, for example 193 × 91 = 17563.
constexpr ImageRange imageRanges[] = {
    { 0, 0, 1204, 790, rgb },        // background
    { 1, 3, 49, 26, rgba },          // logo
    { 4, 5, 32, 33, rgba },          // bypass
    { 7, 9, 30, 30, rgba },          // settings
    { 10, 12, 34, 34, rgba },        // file menu
    { 16, 21, 15, 9, rgba },         // previous, next
    { 22, 44, 193, 17563, rgba },    // big strips
    { 45, 67, 130, 11830, rgba },    // medium strips
    { 68, 113, 55, 5005, rgba },     // small strips, unipolar and bipolar
    { 137, 160, 44, 45, rgba },      // lit dots and the unlit dot
    { 161, 183, 3, 36, rgba },       // dividers
};

// An ASSERT inside the loop ends the whole test at the first ID without a readable header. Checks
// that only differ in value use EXPECT, so one run reports every wrong size or format.
TEST (EditorImageTable, EveryIdHasAPngOfItsSizeAndFormat)
{
    std::vector<int> expectedIds;

    for (const auto& range : imageRanges)
    {
        for (int id = range.first; id <= range.last; ++id)
        {
            SCOPED_TRACE ("image " + std::to_string (id));
            expectedIds.push_back (id);

            const auto resource = getEditorImage (id);
            ASSERT_FALSE (resource.isEmpty());

            const auto header = readPngHeader (resource.data, resource.size);
            ASSERT_TRUE (header.valid);
            EXPECT_EQ (header.width, (std::uint32_t) range.width);
            EXPECT_EQ (header.height, (std::uint32_t) range.height);
            EXPECT_EQ (header.bitDepth, 8);
            EXPECT_EQ (header.colourType, range.colourType);
            EXPECT_EQ (header.interlace, 0);
        }
    }

    const auto ids = editorImageIds();
    EXPECT_EQ (std::vector<int> (ids.begin(), ids.end()), expectedIds);
    // 157 is the sum of the range lengths: 1 + 3 + 2 + 3 + 3 + 6 + 23 + 23 + 46 + 24 + 23.
    EXPECT_EQ (ids.size(), 157u);
}

TEST (EditorImageTable, IdsWithoutAnImageAreEmpty)
{
    // IDs from the gaps between ranges, plus values below the first ID and above the last one.
    for (const int id : { -1, 6, 13, 14, 15, 114, 120, 136, 184, 1000 })
    {
        SCOPED_TRACE ("image " + std::to_string (id));
        EXPECT_TRUE (getEditorImage (id).isEmpty());
    }
}

TEST (EditorImageTable, TheGeometryHeaderAgreesWithTheTable)
{
    const auto ids = editorImageIds();
    // The sizes are asserted equal first, so std::equal never reads past the end of the geometry
    // list.
    ASSERT_EQ (ids.size(), geometry::kEditorImageIds.size());
    EXPECT_TRUE (std::equal (ids.begin(), ids.end(), geometry::kEditorImageIds.begin()));

    // Only the width from the geometry header is compared here; the heights are checked against
    // the PNG headers in the first test.
    for (const auto& range : imageRanges)
        for (int id = range.first; id <= range.last; ++id)
            EXPECT_EQ (geometry::editorImageSize (id).width, range.width) << "image " << id;
}

//==============================================================================
// Film strips

struct Dial
{
    // Top-left corner of the knob's frame on the background image. The groove check adds frame
    // coordinates to it to find the background pixel under each arc pixel.
    int x, y;
};

enum class Arc
{
    unipolar,
    bipolar
};

// The strip shown for a mode has ID base + mode. frameSize is both the strip's width and the
// height of each frame.
struct StripFamily
{
    const char* name;
    int base;
    int frameSize;
    Arc arc;
    std::vector<Dial> dials; // where the editor shows this family's knobs
};

// Built once, on first use. The small unipolar and small bipolar families share the places at x
// 402, 480 and 558 on row 616.
const std::vector<StripFamily>& stripFamilies()
{
    static const std::vector<StripFamily> families {
        { "big", 22, 193, Arc::unipolar, { { 90, 160 } } },
        { "medium", 45, 130, Arc::unipolar,
          { { 405, 157 }, { 595, 157 }, { 786, 157 }, { 976, 157 }, { 405, 347 }, { 595, 347 }, { 786, 347 }, { 976, 347 } } },
        { "small unipolar", 68, 55, Arc::unipolar,
          { { 402, 616 }, { 480, 616 }, { 558, 616 }, { 746, 616 }, { 824, 616 }, { 1011, 616 } } },
        { "small bipolar", 91, 55, Arc::bipolar,
          { { 137, 616 }, { 215, 616 }, { 402, 616 }, { 480, 616 }, { 558, 616 } } },
    };
    return families;
}

// The accent is the colour that the most opaque pixel of a full arc and of a divider must match,
// within 2 per channel.
struct ModeAccent
{
    int mode;
    juce::uint32 accent;
};

// Matrix, the near-white Lofi, and Spring 2 (which shares Plate Long's).
constexpr ModeAccent testedModes[] = { { 0, 0xFFFF582D }, { 11, 0xFFEEEEEE }, { 22, 0xFFFFCC6A } };

// Frames run from 0 to 90, so centre frame 45 has exactly 45 frames on each side for the mirror
// check.
constexpr int frameCount = 91;
constexpr int lastFrame = 90;
constexpr int centreFrame = 45;

// True when every pixel has zero alpha, and also for an image with no pixels.
bool isEmpty (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (alphaAt (image, x, y) != 0)
                return false;

    return true;
}

// Distance from the frame's centre to the centre of pixel (x, y). For example, with frameSize 55
// the centre is 27.5, and pixel (27, 0) lies hypot(0, -27) = 27 away.
double distanceFromCentre (int x, int y, int frameSize)
{
    const auto centre = frameSize * 0.5;
    return std::hypot (x + 0.5 - centre, y + 0.5 - centre);
}

class FilmStrips : public ::testing::Test
{
protected:
    // The background is decoded once for the suite and shared through this static pointer by every
    // strip check. It is deleted after the last test of the suite.
    static void SetUpTestSuite() { background = new juce::Image (decodeEditorImage (0)); }
    static void TearDownTestSuite() { delete background; background = nullptr; }

    // Runs check on each family with each tested mode, which is 4 × 3 = 12 strips. The ASSERT on a
    // strip that fails to decode returns from forEachStrip and skips the strips after it.
    template <typename Check>
    static void forEachStrip (Check&& check)
    {
        for (const auto& family : stripFamilies())
        {
            for (const auto& mode : testedModes)
            {
                SCOPED_TRACE (std::string (family.name) + " strip, mode " + std::to_string (mode.mode));
                const auto strip = decodeEditorImage (family.base + mode.mode);
                ASSERT_TRUE (strip.isValid());
                check (family, juce::Colour (mode.accent), strip);
            }
        }
    }

    static juce::Image* background;
};

juce::Image* FilmStrips::background = nullptr;

TEST_F (FilmStrips, HoldNinetyOneSquareFrames)
{
    forEachStrip ([] (const StripFamily& family, juce::Colour, const juce::Image& strip)
    {
        EXPECT_EQ (strip.getWidth(), family.frameSize);
        EXPECT_EQ (strip.getHeight(), frameCount * family.frameSize);
        EXPECT_TRUE (strip.hasAlphaChannel());
    });
}

// Frame 0 must be fully transparent, and every later frame must have some pixel with alpha. The
// worst alpha drop of any pixel between consecutive frames is tracked over the whole strip and
// checked once at the end.
TEST_F (FilmStrips, UnipolarArcsStartEmptyAndOnlyGrow)
{
    forEachStrip ([] (const StripFamily& family, juce::Colour, const juce::Image& strip)
    {
        if (family.arc != Arc::unipolar)
            return;

        EXPECT_TRUE (isEmpty (frameOf (strip, 0)));

        int worstDrop = 0;

        for (int frame = 1; frame <= lastFrame; ++frame)
        {
            const auto before = frameOf (strip, frame - 1);
            const auto after = frameOf (strip, frame);

            for (int y = 0; y < family.frameSize; ++y)
                for (int x = 0; x < family.frameSize; ++x)
                    worstDrop = std::max (worstDrop, alphaAt (before, x, y) - alphaAt (after, x, y));

            EXPECT_FALSE (isEmpty (after)) << "frame " << frame;
        }

        // Antialiasing may move an edge pixel by a step or two.
        EXPECT_LE (worstDrop, 3);
    });
}

// Applies only to bipolar families. Every pixel with alpha in the centre frame must lie within 7
// pixels of a point 22 pixels above the frame centre.
TEST_F (FilmStrips, BipolarArcsAreADotAtTheTopAndMirrorEachOther)
{
    forEachStrip ([] (const StripFamily& family, juce::Colour, const juce::Image& strip)
    {
        if (family.arc != Arc::bipolar)
            return;

        // Frame 45: something, and only near the top centre of the ring.
        const auto dot = frameOf (strip, centreFrame);
        const auto size = family.frameSize;
        const auto topCentre = juce::Point<double> (size * 0.5, size * 0.5 - 22.0);
        EXPECT_FALSE (isEmpty (dot));

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (alphaAt (dot, x, y) > 0)
                {
                    EXPECT_LT (topCentre.getDistanceFrom ({ x + 0.5, y + 0.5 }), 7.0) << x << ", " << y;
                }

        // Frame 45 - j is frame 45 + j seen in a mirror.
        for (int step = 1; step <= centreFrame; ++step)
        {
            const auto left = frameOf (strip, centreFrame - step);
            const auto right = frameOf (strip, centreFrame + step);
            int worst = 0;

            // Pixel (x, y) of the left frame is paired with pixel (size − 1 − x, y) of the right
            // frame. With size 55, column 0 pairs with column 54.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    worst = std::max (worst, std::abs (alphaAt (left, x, y) - alphaAt (right, size - 1 - x, y)));

            EXPECT_LE (worst, 2) << "frames " << centreFrame - step << " and " << centreFrame + step;
        }

        // The left half at the minimum, the right half at the maximum.
        const auto first = frameOf (strip, 0);
        const auto last = frameOf (strip, lastFrame);

        for (int y = 0; y < size; ++y)
        {
            // With size 55, x runs from 0 to 20. So columns 34 to 54 of the first frame and
            // columns 0 to 20 of the last frame must be transparent.
            for (int x = 0; x < size / 2 - 6; ++x)
            {
                EXPECT_EQ (alphaAt (first, size - 1 - x, y), 0);
                EXPECT_EQ (alphaAt (last, x, y), 0);
            }
        }
    });
}

// Only pixels of the full frame with alpha of at least 128 count. Each must lie within the ring's
// radii, give or take one pixel, and must sit over groove at every dial of its family.
TEST_F (FilmStrips, TheFullArcLiesOnTheGrooveOfEveryDial)
{
    forEachStrip ([] (const StripFamily& family, juce::Colour accent, const juce::Image& strip)
    {
        const auto size = family.frameSize;
        const auto ring = geometry::arcRingForFrameSize (size);
        const auto full = frameOf (strip, lastFrame);
        int litPixels = 0;

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                if (alphaAt (full, x, y) < 128)
                    continue;

                ++litPixels;
                const auto distance = distanceFromCentre (x, y, size);
                ASSERT_GE (distance, ring.innerRadius() - 1.0) << x << ", " << y;
                ASSERT_LE (distance, ring.outerRadius() + 1.0) << x << ", " << y;

                // Under it, at every place of the family, lies the groove: it
                // differs from the plate just outside the groove.
                const auto angle = std::atan2 (y + 0.5 - size * 0.5, x + 0.5 - size * 0.5);
                // The plate is sampled on the same ray from the frame centre as the arc pixel, at
                // this radius beyond the groove. The comparison then sets groove against plate at
                // a matching angle.
                const auto outside = ring.outerRadius() + geometry::kGrooveExtraWidth + 5.0;

                for (const auto& dial : family.dials)
                {
                    const auto groove = background->getPixelAt (dial.x + x, dial.y + y);
                    const auto plate = background->getPixelAt (
                        dial.x + (int) std::floor (size * 0.5 + outside * std::cos (angle)),
                        dial.y + (int) std::floor (size * 0.5 + outside * std::sin (angle)));
                    ASSERT_GE (channelDistance (groove, plate), 12) << "dial at " << dial.x << ", " << dial.y;
                }
            }
        }

        // Most of the ring's length is lit.
        EXPECT_GT (litPixels, (int) (1.5 * ring.radius * ring.strokeWidth * 0.8));

        // The most opaque pixel must be fully opaque and must match the mode's accent within 2 per
        // RGB channel.
        const auto brightest = mostOpaquePixel (full);
        EXPECT_EQ (brightest.getAlpha(), 255);
        EXPECT_LE (channelDistance (brightest, accent), 2);
    });
}

//==============================================================================
// Dots, dividers and the background

TEST (EditorDots, TheUnlitDotIsFullyTransparent)
{
    const auto dot = decodeEditorImage (160);
    ASSERT_TRUE (dot.isValid());
    EXPECT_TRUE (isEmpty (dot));
}

TEST (EditorDots, LitDotsGlowOnlyInsideTheirVisibleAreaAroundANearWhiteCentre)
{
    // Rectangle::contains excludes the right and bottom edges, so the visible area is x 6 to 37
    // and y 6 to 38. Every pixel outside it must have zero alpha.
    const juce::Rectangle<int> visible { 6, 6, 32, 33 };

    // Modes 0 to 22 map to IDs 137 to 159, the lit dots. ID 160 is the unlit dot tested above.
    for (int mode = 0; mode < 23; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        const auto dot = decodeEditorImage (137 + mode);
        ASSERT_TRUE (dot.isValid());

        for (int y = 0; y < dot.getHeight(); ++y)
            for (int x = 0; x < dot.getWidth(); ++x)
                if (! visible.contains (x, y))
                {
                    ASSERT_EQ (alphaAt (dot, x, y), 0) << x << ", " << y;
                }

        const auto centre = dot.getPixelAt (22, 22);
        EXPECT_EQ (centre.getAlpha(), 255);
        EXPECT_GE (std::min ({ centre.getRed(), centre.getGreen(), centre.getBlue() }), 200);
    }
}

TEST (EditorDividers, AreAccentBarsWithSoftEdges)
{
    for (const auto& mode : testedModes)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode.mode));
        // The divider for a mode has ID 161 + mode, so mode 22 gives 183, the last ID in the
        // table. Dividers are 3 × 36 pixels.
        const auto divider = decodeEditorImage (161 + mode.mode);
        ASSERT_TRUE (divider.isValid());

        const auto brightest = mostOpaquePixel (divider);
        EXPECT_EQ (brightest.getAlpha(), 255);
        EXPECT_LE (channelDistance (brightest, juce::Colour (mode.accent)), 2);

        // The top and bottom pixels of the middle column must be under half alpha, and both side
        // columns at row 18 must be below full alpha.
        EXPECT_LT (alphaAt (divider, 1, 0), 128);
        EXPECT_LT (alphaAt (divider, 1, 35), 128);
        EXPECT_LT (alphaAt (divider, 0, 18), 255);
        EXPECT_LT (alphaAt (divider, 2, 18), 255);
    }
}

TEST (EditorBackground, IsADarkOpaquePanel)
{
    const auto background = decodeEditorImage (0);
    ASSERT_TRUE (background.isValid());
    EXPECT_FALSE (background.hasAlphaChannel());

    // Everything stays well below the editor's grey text (0xFF7F8488), so
    // that every label reads on it.
    int brightest = 0;

    // Each pixel's perceived brightness is scaled to 0 to 255 and rounded, and the maximum over
    // the image must stay below 0x60.
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            brightest = std::max (brightest, (int) std::lround (background.getPixelAt (x, y).getPerceivedBrightness() * 255.0f));

    EXPECT_LT (brightest, 0x60);
}

TEST (EditorBackground, ShowsAnUnlitDotAtEveryDotPlace)
{
    const juce::Rectangle<int> places[] = {
        { 232, 345, 32, 33 }, // mix lock
        { 392, 477, 32, 33 }, // effect pre
        { 516, 477, 32, 33 }, // effect post
        { 758, 685, 32, 33 }, // filter pre
        { 835, 685, 32, 33 }, // filter post
    };

    const auto background = decodeEditorImage (0);

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.toString().toStdString());
        const auto centre = place.getCentre();

        // The darkest pixel in the middle of the place against the panel
        // left and right of it.
        auto dot = juce::Colours::white;

        // dot starts as white, so the first darker pixel replaces it. The search covers the 16 ×
        // 16 square from centre − 8 to centre + 7 on each axis.
        for (int y = centre.y - 8; y < centre.y + 8; ++y)
            for (int x = centre.x - 8; x < centre.x + 8; ++x)
                if (const auto pixel = background.getPixelAt (x, y); pixel.getPerceivedBrightness() < dot.getPerceivedBrightness())
                    dot = pixel;

        // The panel is sampled 2 pixels left of the place and at getRight() + 1. getRight() is
        // exclusive, so that point lies 2 pixels past the last column. The dot must differ from
        // both samples by at least 12 in some channel.
        for (const auto& outside : { juce::Point<int> (place.getX() - 2, centre.y), juce::Point<int> (place.getRight() + 1, centre.y) })
            EXPECT_GE (channelDistance (dot, background.getPixelAt (outside.x, outside.y)), 12);
    }
}

} // namespace
} // namespace nuvra::test
