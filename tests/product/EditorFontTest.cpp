// The editor's face: made once from the embedded font, handed out at every
// height the editor uses, and narrow enough for every text box.

#include "EditorTextTable.h"
#include "Nuvra_Fonts.h"

#include <gtest/gtest.h>

namespace nuvra::test
{
namespace
{

TEST (EditorFont, TheDefaultIsTheEmbeddedFaceAtHeightFourteen)
{
    const auto font = Nuvra_DefaultTypeface();

    EXPECT_EQ (font.getTypefaceName(), "Inter Display");
    EXPECT_EQ (font.getTypefaceStyle(), "Light");
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);

    // One typeface, made once.
    EXPECT_EQ (font.getTypefacePtr().get(), Nuvra_DefaultTypeface().getTypefacePtr().get());
}

TEST (EditorFont, EveryHeightKeepsTheOneTypeface)
{
    const auto typeface = Nuvra_DefaultTypeface().getTypefacePtr();

    for (const auto height : { 18.0f, 24.0f, 29.0f, 64.0f })
    {
        SCOPED_TRACE ("height " + std::to_string (height));
        const auto font = Nuvra_GetFont (height);

        EXPECT_EQ (font.getTypefacePtr().get(), typeface.get());
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
        EXPECT_EQ (font.getTypefaceName(), "Inter Display");
        EXPECT_EQ (font.getTypefaceStyle(), "Light");
    }
}

struct TextFit
{
    const char* text;
    float height;
    float kerning;
    float expectedWidth;
    float box;
};

// The widest texts of each size against the boxes that show them.
const TextFit textFits[] = {
    { "NUVRA", 29.0f, 0.12f, 93.7f, 96.0f },            // title: from x 90, before the divider at 186
    { "REVERB", 29.0f, 0.12f, 103.6f, 150.0f },         // subtitle box, styled as the title
    { "Plate Medium 2", 24.0f, 0.0f, 129.5f, 170.0f },  // mode menu's text area
    { "-10.0 dB", 18.0f, 0.0f, 51.3f, 55.0f },          // small knob's value box
    { "22000 Hz", 18.0f, 0.0f, 61.9f, 75.0f },          // EQ and filter knobs' value box
};

TEST (EditorFont, TheWidestTextsFitTheirBoxes)
{
    for (const auto& fit : textFits)
    {
        SCOPED_TRACE (fit.text);
        auto font = Nuvra_GetFont (fit.height);
        font.setExtraKerningFactor (fit.kerning);

        const auto width = font.getStringWidthFloat (fit.text);
        EXPECT_NEAR (width, fit.expectedWidth, 0.5f);
        EXPECT_LT (width, fit.box);
    }
}

TEST (EditorFont, TheLongestTooltipFitsTheStrip)
{
    const auto font = Nuvra_GetFont (24.0f);
    float widest = 0.0f;

    for (const auto& tooltip : editorTooltips())
        widest = std::max (widest, font.getStringWidthFloat (tooltip.constant));

    EXPECT_NEAR (widest, 558.7f, 0.5f);
    EXPECT_LT (widest, 1204.0f);
}

} // namespace
} // namespace nuvra::test
