// The editor's look-and-feel classes: the window's colours, the text-only
// combo box and the popup menus.

#include "Nuvra_ComboBoxLAF.h"
#include "Nuvra_Fonts.h"
#include "Nuvra_LookAndFeel.h"
#include "Nuvra_PopupMenuColours.h"

#include <gtest/gtest.h>

namespace nuvra::test
{
namespace
{

constexpr juce::uint32 text = 0xFF7F8488;
constexpr juce::uint32 menuFill = 0xFF202122;
constexpr juce::uint32 menuHighlight = 0xFF404142;

struct ColourSetting
{
    int id;
    juce::uint32 argb;
};

const ColourSetting windowColours[] = {
    { juce::ComboBox::backgroundColourId, 0x00000000 },
    { juce::ComboBox::textColourId, text },
    { juce::ComboBox::outlineColourId, text },
    { juce::ComboBox::buttonColourId, text },
    { juce::ComboBox::arrowColourId, text },
    { juce::ComboBox::focusedOutlineColourId, text },
    { juce::TextButton::buttonColourId, menuFill },
    { juce::TextButton::buttonOnColourId, menuHighlight },
    { juce::TextButton::textColourOffId, text },
    { juce::TextButton::textColourOnId, text },
    { juce::AlertWindow::backgroundColourId, menuFill },
    { juce::AlertWindow::textColourId, text },
    { juce::AlertWindow::outlineColourId, text },
    { juce::PopupMenu::backgroundColourId, menuFill },
    { juce::PopupMenu::textColourId, text },
    { juce::PopupMenu::headerTextColourId, text },
    { juce::PopupMenu::highlightedBackgroundColourId, menuHighlight },
    { juce::PopupMenu::highlightedTextColourId, text },
};

void expectColours (const juce::LookAndFeel& lookAndFeel, const ColourSetting* first, const ColourSetting* last)
{
    for (auto* setting = first; setting != last; ++setting)
    {
        EXPECT_TRUE (lookAndFeel.isColourSpecified (setting->id)) << std::hex << setting->id;
        EXPECT_EQ (lookAndFeel.findColour (setting->id).getARGB(), setting->argb) << std::hex << setting->id;
    }
}

TEST (EditorLookAndFeel, RecoloursTheFrameworksControlsAndKeepsItsColoursWhenPopupColoursAreSetAgain)
{
    Nuvra_LookAndFeel lookAndFeel;
    expectColours (lookAndFeel, std::begin (windowColours), std::end (windowColours));

    Nuvra_SetPopupMenuColours (&lookAndFeel);
    expectColours (lookAndFeel, std::begin (windowColours), std::end (windowColours));

    Nuvra_SetPopupMenuColours (nullptr); // ignored
}

TEST (EditorLookAndFeel, PopupColoursGoOntoAnyLookAndFeel)
{
    juce::LookAndFeel_V4 plain;
    const auto defaultButtonColour = plain.findColour (juce::TextButton::buttonColourId);

    Nuvra_SetPopupMenuColours (&plain);

    const auto* popupColours = std::end (windowColours) - 5;
    expectColours (plain, popupColours, std::end (windowColours));
    EXPECT_EQ (plain.findColour (juce::TextButton::buttonColourId), defaultButtonColour);
}

//==============================================================================
// The text-only combo box

/** A parent with a fill of its own, holding one combo box. */
class BoxOnAPanel : public juce::Component
{
public:
    static constexpr juce::uint32 panel = 0xFF2B4C6D;
    static constexpr juce::uint32 boxText = 0xFF7F8488;

    BoxOnAPanel (int boxHeight, juce::Justification justification)
    {
        box.addItem ("Plate Medium 2", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setJustificationType (justification);
        box.setColour (juce::ComboBox::textColourId, juce::Colour (boxText));
        box.setLookAndFeel (&lookAndFeel);
        box.setBounds (10, 10, 180, boxHeight);
        addAndMakeVisible (box);
        setSize (200, boxHeight + 20);
    }

    ~BoxOnAPanel() override { box.setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (panel)); }

    juce::Label& label()
    {
        for (auto* child : box.getChildren())
            if (auto* found = dynamic_cast<juce::Label*> (child))
                return *found;

        throw std::logic_error ("the combo box has no label");
    }

    Nuvra_ComboBoxLAF lookAndFeel;
    juce::ComboBox box;
};

TEST (EditorComboBoxLook, DrawsOnlyTheTextInsideItsTextArea)
{
    BoxOnAPanel parent (30, juce::Justification::centred);
    const auto snapshot = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
    const auto textArea = juce::Rectangle<int> (5, 0, 170, 30) + parent.box.getPosition();

    int textPixels = 0;

    for (int y = 0; y < snapshot.getHeight(); ++y)
    {
        for (int x = 0; x < snapshot.getWidth(); ++x)
        {
            const auto pixel = snapshot.getPixelAt (x, y).getARGB();

            if (! textArea.contains (x, y))
                ASSERT_EQ (pixel, BoxOnAPanel::panel) << x << ", " << y;
            else if (pixel != BoxOnAPanel::panel)
                ++textPixels;
        }
    }

    EXPECT_GT (textPixels, 100);
}

struct LabelCase
{
    int boxHeight;
    juce::Justification justification;
};

TEST (EditorComboBoxLook, LaysTheLabelOutInTheEditorsFontAndTheBoxsOwnJustificationAndColour)
{
    const LabelCase cases[] = {
        { 30, juce::Justification::centred },     // the mode menu
        { 30, juce::Justification::centredLeft }, // the preset box
        { 20, juce::Justification::centred },     // lower than its font
    };

    for (const auto& labelCase : cases)
    {
        SCOPED_TRACE ("height " + std::to_string (labelCase.boxHeight) + ", justification "
                      + std::to_string (labelCase.justification.getFlags()));
        BoxOnAPanel parent (labelCase.boxHeight, labelCase.justification);
        auto& label = parent.label();

        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 0, 170, labelCase.boxHeight));
        EXPECT_EQ (label.getJustificationType(), labelCase.justification);
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), BoxOnAPanel::boxText);
        EXPECT_EQ (label.getFont(), Nuvra_GetFont (24.0f));
        EXPECT_EQ (label.getFont().getTypefacePtr().get(), Nuvra_DefaultTypeface().getTypefacePtr().get());
    }
}

//==============================================================================
// Popup menus

/** Every pixel of the image is a mix of the background and the text colour,
    and some are mostly text. */
void expectTextOn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, juce::Colour textColour)
{
    float strongest = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto span = (float) (textColour.getRed() - background.getRed());
            const auto amount = (float) (pixel.getRed() - background.getRed()) / span;
            const auto expected = background.interpolatedWith (textColour, amount);

            ASSERT_LE (std::abs (pixel.getGreen() - expected.getGreen()), 3) << x << ", " << y;
            ASSERT_LE (std::abs (pixel.getBlue() - expected.getBlue()), 3) << x << ", " << y;
            ASSERT_GE (amount, -0.02f) << x << ", " << y;
            ASSERT_LE (amount, 1.02f) << x << ", " << y;
            strongest = std::max (strongest, amount);
        }
    }

    EXPECT_GT (strongest, 0.6f);
}

TEST (EditorComboBoxLook, PopupsUseTheEditorsMenuColoursAndSmallFont)
{
    Nuvra_ComboBoxLAF lookAndFeel;
    EXPECT_EQ (lookAndFeel.getPopupMenuFont(), Nuvra_GetFont (18.0f));

    constexpr int width = 200, itemHeight = 26;
    juce::Image image (juce::Image::ARGB, width, 3 * itemHeight, true);
    juce::Graphics g (image);
    lookAndFeel.drawPopupMenuBackground (g, width, image.getHeight());

    const juce::Rectangle<int> plainItem { 0, itemHeight, width, itemHeight };
    const juce::Rectangle<int> highlightedItem { 0, 2 * itemHeight, width, itemHeight };
    lookAndFeel.drawPopupMenuItem (g, plainItem, false, true, false, false, false, "Hall Long", {}, nullptr, nullptr);
    lookAndFeel.drawPopupMenuItem (g, highlightedItem, false, true, true, false, false, "Hall Long", {}, nullptr, nullptr);

    // The frame's outer pixel row is the framework's outline.
    const auto inside = image.getBounds().reduced (1);
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), menuFill);
    expectTextOn (image, plainItem.getIntersection (inside), juce::Colour (menuFill), juce::Colour (text));
    expectTextOn (image, highlightedItem.getIntersection (inside).reduced (1), juce::Colour (menuHighlight), juce::Colour (text));
    EXPECT_EQ (image.getPixelAt (3, 2 * itemHeight + 3).getARGB(), menuHighlight);
}

} // namespace
} // namespace nuvra::test
