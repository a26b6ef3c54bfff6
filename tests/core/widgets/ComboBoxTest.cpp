// The combo box and its look: drawn as an image alone once given images
// (unscaled, from the top-left), otherwise as an outline, an arrow and the
// text label, a text too long cut with an ellipsis; and the preset label.

#include "ParameterFixture.h"
#include "Snapshots.h"
#include "widgets/Colours.h"
#include "widgets/Halcyra_ComboBox.h"
#include "widgets/Halcyra_Label.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

// Three opaque colours that differ from each other, so one pixel is enough to tell which of the
// three images was drawn.
const auto normalColour = juce::Colour (0xffff0000);
const auto downColour = juce::Colour (0xff0000ff);
const auto overColour = juce::Colour (0xff00ff00);

// Each test gets a box bound to the fixture processor's tree, holding two items with the first one
// selected.
class ComboBox : public testing::Test
{
protected:
    ComboBox()
    {
        // The item ids start at 1, so Alpha gets id 1 and Beta gets id 2. Selecting id 1 without a
        // notification makes the label read "Alpha", as ShowsTheSelectedTextWithoutImages checks.
        box.addItemList ({ "Alpha", "Beta" }, 1);
        box.setSelectedId (1, juce::dontSendNotification);
    }

    // Builds three square solid images of the given size and hands them to the box. The first test
    // then expects the box to be resized to the image while keeping its top-left corner.
    void giveImages (int size)
    {
        normal = makeSolidImage (size, size, normalColour);
        down = makeSolidImage (size, size, downColour);
        over = makeSolidImage (size, size, overColour);
        // The box is placed before the images are set, so the test can show that setImages keeps
        // the position and changes only the size.
        box.setTopLeftPosition (7, 9);
        box.setImages (normal, down, over);
    }

    ParameterFixtureProcessor processor;
    // The processor is declared first, so its tree already exists when the box is constructed from
    // it, because members are initialised in declaration order.
    Halcyra_ComboBox box { processor.getTree() };
    juce::Image normal, down, over;
};

TEST_F (ComboBox, WithImagesOnlyTheImageShowsUnscaled)
{
    giveImages (30);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (7, 9, 30, 30));

    // The box is grown past the 30 px image, so the 10 px band on the right and bottom shows
    // whether the image was stretched or anything else was drawn.
    box.setSize (40, 40);
    const auto image = snapshot (box);

    // Checks all 1600 pixels. The 900 pixels under the image must be the normal colour, and the
    // other 700 must be fully transparent.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const auto inImage = x < 30 && y < 30;
            ASSERT_EQ (image.getPixelAt (x, y), inImage ? normalColour : juce::Colour())
                << "at (" << x << ", " << y << "): no outline, arrow or text";
        }
}

TEST_F (ComboBox, ALargerImageIsCutAtTheBoxEdges)
{
    giveImages (50);
    box.setSize (20, 20);

    const auto image = snapshot (box);
    // The last and first pixels of the 20 px box must both carry the normal colour, so the 50 px
    // image covers the box out to both edges.
    EXPECT_EQ (image.getPixelAt (19, 19), normalColour);
    EXPECT_EQ (image.getPixelAt (0, 0), normalColour);
}

TEST_F (ComboBox, ThePressedBoxDrawsTheDownImage)
{
    giveImages (30);
    // Once images are given, the box's look must be Halcyra_ComboBoxLAF. The ASSERT stops the test
    // before a null pointer is dereferenced.
    auto* look = dynamic_cast<Halcyra_ComboBoxLAF*> (&box.getLookAndFeel());
    ASSERT_NE (look, nullptr);

    juce::Image image (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (image);
    // Passing true for the button-down argument selects the down image directly, with no real
    // mouse press.
    look->drawComboBox (g, 30, 30, true, 0, 0, 30, 30, box);

    EXPECT_EQ (image.getPixelAt (15, 15), downColour);
}

TEST_F (ComboBox, WithoutImagesAnOutlinedBoxWithArrowAndLabel)
{
    // A look created here with no images, so the box draws its outline, arrow and label. It is
    // detached at the end because the fixture's box outlives this local.
    Halcyra_ComboBoxLAF look;
    box.setLookAndFeel (&look);
    box.setSelectedId (0, juce::dontSendNotification); // no text over the pixels below
    box.setSize (235, 30);

    const auto image = snapshot (box);

    // For a 30 px high box, the arrow is the triangle with corners (219, 12), (223, 17) and (227,
    // 12).
    EXPECT_TRUE (isDrawn (image, 223, 13, 128));  // inside (219, 12), (223, 17), (227, 12)
    EXPECT_FALSE (isDrawn (image, 223, 18));      // below the tip
    EXPECT_FALSE (isDrawn (image, 100, 15));      // no background fill
    EXPECT_TRUE (isDrawn (image, 100, 0));        // the outline
    EXPECT_EQ (image.getPixelAt (223, 13).withAlpha (1.0f), Colours::text);

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The label starts 5 px in from the left, is 220 px wide and fills the full height of the box.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (5, 0, 220, 30));
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (label->getFont().getHeight(), 13.0f);

    // Making the box 5 px shorter moves the arrow up 2 px, to rows 10 to 14. Its middle goes from
    // 14.5 to 12.5, which follows half of each height (15, then 12.5).
    box.setSize (235, 25);
    const auto lower = snapshot (box);
    EXPECT_FALSE (isDrawn (lower, 223, 9));
    EXPECT_TRUE (isDrawn (lower, 223, 10));  // the arrow's top
    EXPECT_TRUE (isDrawn (lower, 222, 14));
    EXPECT_FALSE (isDrawn (lower, 223, 15)); // its tip

    // Detaches the local look before it is destroyed, since the box still refers to it.
    box.setLookAndFeel (nullptr);
}

TEST_F (ComboBox, ShowsTheSelectedTextWithoutImages)
{
    Halcyra_ComboBoxLAF look;
    box.setLookAndFeel (&look);
    box.setSize (235, 30);

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Alpha");
    EXPECT_EQ (label->findColour (juce::Label::textColourId), Colours::text);
    box.setLookAndFeel (nullptr);
}

TEST_F (ComboBox, ATextTooLongEndsWithAnEllipsisAtTheFontsWidth)
{
    Halcyra_ComboBoxLAF look;
    box.setLookAndFeel (&look);
    // One line high: in a 30 px box the 13 px text takes two lines before it is cut.
    box.setSize (235, 20);

    EXPECT_TRUE (isCutWithEllipsis (box, "Cathedral Of Winter Light Over The Frozen Harbour")); // was squeezed, then cut
    EXPECT_TRUE (isCutWithEllipsis (box, "Cathedral Of Winter Light Over The Harbour And"));    // was squeezed to fit

    box.setLookAndFeel (nullptr);
}

TEST (Label, IsCentredInTheLibraryFontAndColour)
{
    Halcyra_Label label;

    // A default-constructed label: named "Label", with empty text, centred, drawn in the library
    // text colour and a plain 13 px font.
    EXPECT_EQ (label.getName(), "Label");
    EXPECT_TRUE (label.getText().isEmpty());
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), Colours::text);
    EXPECT_EQ (label.getFont().getHeight(), 13.0f);
    // getStyleFlags returns an int, so the enum value is cast to int for EXPECT_EQ to compare like
    // with like.
    EXPECT_EQ (label.getFont().getStyleFlags(), (int) juce::Font::plain);
}

} // namespace
