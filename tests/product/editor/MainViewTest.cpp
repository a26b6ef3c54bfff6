// The main view on the product's real core: its children and their order,
// the tooltip strip and the about splash.

#include "editor/FakePluginCore.h"
#include "MouseDriver.h"
#include "Nuvra_Editor.h"
#include "Nuvra_Fonts.h"
#include "Snapshots.h"
#include "WindowlessPeer.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

using namespace nuvra;
using namespace nuvra::test;

namespace
{

/** A control under the splash that counts the clicks it gets. */
struct ClickProbe : public juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

class MainViewTest : public testing::Test
{
protected:
    MainViewTest()
    {
        view.setBounds (0, 0, 1204, 790);
        container.addAndMakeVisible (view);
    }

    ~MainViewTest() override { container.removeAllChildren(); }

    juce::Image snapshotOfView() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }

    FakePluginCore core;
    Nuvra_Editor view { core };
    halcyra::test::RoutedContainer container { 1204, 790 };
    halcyra::test::MouseDriver mouse { container };
};

} // namespace

TEST_F (MainViewTest, StacksBackgroundAndToolbarFirstAndSplashAndStripLast)
{
    const int count = view.getNumChildComponents();
    ASSERT_GE (count, 4);

    EXPECT_EQ (view.getChildComponent (0), &view.background);
    EXPECT_EQ (view.getChildComponent (1), &view.presetToolbar);
    EXPECT_EQ (view.presetToolbar.getBounds(), juce::Rectangle<int> (0, 0, 1204, 80));
    EXPECT_TRUE (view.presetToolbar.isVisible());

    EXPECT_EQ (view.getChildComponent (count - 2), &view.aboutSplash);
    EXPECT_FALSE (view.aboutSplash.isVisible());
    EXPECT_EQ (view.aboutSplash.getBounds(), juce::Rectangle<int> (0, 80, 1204, 710));

    EXPECT_EQ (view.getChildComponent (count - 1), &view.tooltipViewer);
    EXPECT_TRUE (view.tooltipViewer.isVisible());
    EXPECT_EQ (view.tooltipViewer.getBounds(), juce::Rectangle<int> (0, 725, 1204, 50));

    // The preset box and the file menu draw with the view's combo-box look.
    EXPECT_EQ (&view.presetToolbar.presetMenu.getLookAndFeel(), &view.comboBoxLAF);
}

TEST_F (MainViewTest, TheStripWritesInTheEditorFaceAndColour)
{
    const auto& font = view.tooltipViewer.getFont();

    EXPECT_EQ (font.getHeight(), 24.0f);
    EXPECT_EQ (font.getTypefaceName(), Nuvra_DefaultTypeface().getTypefaceName());
    EXPECT_EQ (font.getTypefacePtr(), Nuvra_DefaultTypeface().getTypefacePtr());
    EXPECT_FALSE (font.isBold() || font.isItalic());
    EXPECT_EQ (view.tooltipViewer.findColour (0x2000000), juce::Colour (0xFF56585B));
}

TEST_F (MainViewTest, TheStripHearsAControlDeepInsideTheToolbar)
{
    auto& button = view.presetToolbar.previousButton;
    button.setTooltip ("Previous preset");

    mouse.move (mouse.centreOf (button));
    EXPECT_EQ (view.tooltipViewer.getText(), "Previous preset");

    // Between the dry/wet knob and the lower row: only the background.
    mouse.move ({ 340, 560 });
    EXPECT_TRUE (view.tooltipViewer.getText().isEmpty());
}

TEST_F (MainViewTest, TheSplashDarkensTheViewBelowTheToolbarWithTheVersionCentred)
{
    const auto before = snapshotOfView();
    view.aboutSplash.setVisible (true);
    const auto shown = snapshotOfView();
    halcyra::test::writeSnapshot (shown, "AboutSplash");

    // The toolbar's strip stays as it was.
    for (int x = 0; x < 1204; x += 101)
        EXPECT_EQ (shown.getPixelAt (x, 40), before.getPixelAt (x, 40)) << x;

    // Away from the text the overlay lies over what was drawn (give or take
    // the rounding of the blend).
    for (auto p : { juce::Point<int> (5, 85), juce::Point<int> (300, 300), juce::Point<int> (1199, 700) })
    {
        const auto expected = before.getPixelAt (p.x, p.y).overlaidWith (juce::Colour (0xC0222222));
        const auto actual = shown.getPixelAt (p.x, p.y);
        EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << p.toString();
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << p.toString();
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << p.toString();
    }

    // The version in the text colour, in the middle of the splash.
    juce::Rectangle<int> text;
    for (int y = 80; y < 790; ++y)
        for (int x = 0; x < 1204; ++x)
            if (shown.getPixelAt (x, y) == juce::Colour (0xFF7F8488))
                text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), 602, 3);
    EXPECT_NEAR (text.getCentreY(), 80 + 355, 8);
    EXPECT_GT (text.getWidth(), 60);   // "1.0.1" at 64 px
    EXPECT_LT (text.getWidth(), 250);
    EXPECT_GT (text.getHeight(), 35);

    // The strip stays above it.
    EXPECT_GT (view.getIndexOfChildComponent (&view.tooltipViewer), view.getIndexOfChildComponent (&view.aboutSplash));
}

TEST_F (MainViewTest, AClickOnTheSplashHidesItAndReachesNothingBelow)
{
    ClickProbe probe;
    probe.setBounds (300, 300, 50, 50);
    view.addAndMakeVisible (probe);
    probe.toBack();

    view.aboutSplash.setVisible (true);
    const auto first = snapshotOfView();

    mouse.click ({ 325, 325 });
    EXPECT_FALSE (view.aboutSplash.isVisible());
    EXPECT_EQ (probe.downs, 0);

    // Hidden, the click reaches the control.
    mouse.advance (1000);
    mouse.click ({ 325, 325 });
    EXPECT_EQ (probe.downs, 1);

    view.aboutSplash.setVisible (true);
    EXPECT_TRUE (halcyra::test::imagesMatch (snapshotOfView(), first, "AboutSplashShownAgain"));

    view.removeChildComponent (&probe);
}

TEST_F (MainViewTest, ReadsTheUISizeFromItsParameter)
{
    for (int index : { 0, 2, 1 })
    {
        setRawValue (core.getParameterTree(), halcyra::kParameter_GlobalUISize, (float) index);
        Nuvra_Editor another { core };
        EXPECT_EQ (another.editorInfo.currentSize, index);
    }
}
