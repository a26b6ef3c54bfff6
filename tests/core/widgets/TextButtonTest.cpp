// The image text button: sized by its normal image, drawn from the image of
// its state stretched over its bounds, never its text; without images the
// framework's button in the library's colours.

#include "Pump.h"
#include "Snapshots.h"
#include "widgets/Colours.h"
#include "widgets/Halcyra_TextButton.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

const auto normalColour = juce::Colour (0xffff0000);
const auto downColour = juce::Colour (0xff0000ff);
const auto overColour = juce::Colour (0xff00ff00);

class TextButton : public testing::Test
{
protected:
    void giveImages()
    {
        button.setBounds (12, 34, 25, 25);
        // Down and over differ in size from normal: they are stretched.
        button.setImages (makeSolidImage (49, 26, normalColour),
                          makeSolidImage (10, 5, downColour),
                          makeSolidImage (80, 60, overColour), false);
    }

    Halcyra_TextButton button;
};

TEST_F (TextButton, TheNormalImageSizesTheButtonAtItsCorner)
{
    giveImages();
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (12, 34, 49, 26));

    button.setImages (makeSolidImage (15, 9, normalColour), {}, {});
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (12, 34, 15, 9));

    button.setImages ({}, {}, {});
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (12, 34, 0, 0));
}

TEST_F (TextButton, EachStateShowsItsImageStretchedAndNoText)
{
    giveImages();

    const struct
    {
        juce::Button::ButtonState state;
        juce::Colour colour;
        const char* name;
    } cases[] = {
        { juce::Button::buttonDown, downColour, "down" },
        { juce::Button::buttonOver, overColour, "over" },
        { juce::Button::buttonNormal, normalColour, "normal" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        button.setState (c.state);
        const auto image = snapshot (button);
        ASSERT_EQ (image.getWidth(), 49);
        ASSERT_EQ (image.getHeight(), 26);

        // Away from the edges, where stretched images blend; every pixel is
        // the state's colour, so no text is drawn over it.
        for (int y = 2; y < 24; ++y)
            for (int x = 2; x < 47; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), c.colour) << "at (" << x << ", " << y << ")";
    }
}

TEST_F (TextButton, AToggledButtonWithImagesShowsNoToggleState)
{
    giveImages();
    button.setToggleState (true, juce::dontSendNotification);
    button.setState (juce::Button::buttonNormal);

    EXPECT_EQ (snapshot (button).getPixelAt (24, 13), normalColour);
}

TEST_F (TextButton, ANullImageDrawsNothingInItsState)
{
    button.setImages (makeSolidImage (20, 20, normalColour), {}, makeSolidImage (20, 20, overColour));
    button.setState (juce::Button::buttonDown);

    const auto image = snapshot (button);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_FALSE (isDrawn (image, x, y)) << "at (" << x << ", " << y << ")";
}

TEST_F (TextButton, WithoutImagesItReadsItsNameOnATransparentBackground)
{
    button.setBounds (0, 0, 160, 30);
    EXPECT_EQ (button.getButtonText(), "Halcyra_TextButton");
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), Colours::transparent);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), Colours::text);

    const auto image = snapshot (button);

    // Text pixels in the middle band, nothing at the corners' insides.
    int textPixels = 0;
    for (int x = 10; x < 150; ++x) // inside the framework's outline
        if (const auto pixel = image.getPixelAt (x, 15); pixel.getAlpha() > 200)
        {
            ++textPixels;
            EXPECT_LT (pixel.getBrightness(), 0.2f) << "text in the library's text colour";
        }
    EXPECT_GT (textPixels, 0);
    EXPECT_FALSE (isDrawn (image, 5, 15, 40));   // transparent fill inside the outline
    EXPECT_FALSE (isDrawn (image, 154, 15, 40));
}

TEST_F (TextButton, ClicksReachItsListeners)
{
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    giveImages();

    button.triggerClick();
    ASSERT_TRUE (pumpUntilIdle()); // the click is a message

    EXPECT_EQ (clicks, 1);
}

} // namespace
