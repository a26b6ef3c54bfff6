// The lower row of the main view: where its knobs and captions lie, the
// Shift holders of the equaliser bands and the two pre/post routing pairs.

#include "Nuvra_Colours.h"
#include "Nuvra_Fonts.h"
#include "ViewOnPeer.h"
#include "NuvraParameters.h"

#include <random>

using namespace nuvra;
using namespace nuvra::test;
using halcyra::Halcyra_SliderComposite;

namespace
{

using LowerRowTest = ViewOnPeer;
using halcyra::NuvraParameter;

// A set holding Shift alone, passed with mouse moves and drags or written straight into
// currentModifiers.
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

// Pointers to members let one loop body serve all three bands through view.*member.
struct BandCase
{
    const char* name;
    Halcyra_SliderComposite Nuvra_Editor::*gain;
    Halcyra_SliderComposite Nuvra_Editor::*frequency;
    // The Alt holder that contains both knobs of a band.
    halcyra::Halcyra_AltComponent Nuvra_Editor::*holder;
};

const BandCase kBands[] {
    { "low", &Nuvra_Editor::lowEQGainKnob, &Nuvra_Editor::lowEQFreqKnob, &Nuvra_Editor::lowEQAlt },
    { "mid", &Nuvra_Editor::midEQGainKnob, &Nuvra_Editor::midEQFreqKnob, &Nuvra_Editor::midEQAlt },
    { "high", &Nuvra_Editor::highEQGainKnob, &Nuvra_Editor::highEQFreqKnob, &Nuvra_Editor::highEQAlt },
};

struct PairCase
{
    juce::String parameterId;
    // The pre and post buttons of one routing pair, both bound to parameterId.
    halcyra::Halcyra_ToggleButton Nuvra_Editor::*pre;
    halcyra::Halcyra_ToggleButton Nuvra_Editor::*post;
};

const PairCase kPairs[] {
    { parameterIdOf (NuvraParameter::fxPreReverb), &Nuvra_Editor::fxPreButton, &Nuvra_Editor::fxPostButton },
    { parameterIdOf (NuvraParameter::filterPreReverb), &Nuvra_Editor::filterPreButton, &Nuvra_Editor::filterPostButton },
};

/** How many pixels of a toggle's dot place differ from the background
    image there: none while the toggle shows its transparent unlit dot. */
int pixelsOverTheBackground (Nuvra_Editor& view, const juce::Button& toggle)
{
    // The dot place is inset 6 pixels in a 44 by 45 toggle: 6 + 32 + 6 = 44 wide and 6 + 33 + 6 =
    // 45 high.
    const juce::Rectangle<int> dot { toggle.getX() + 6, toggle.getY() + 6, 32, 33 };
    // The snapshot is taken of the whole view at scale 1, so its pixels line up one to one with
    // the background image, which covers the view from 0,0.
    const auto drawn = view.createComponentSnapshot (dot, true, 1.0f);
    const auto& background = view.background.getImage();

    int count = 0;
    for (int y = 0; y < dot.getHeight(); ++y)
        for (int x = 0; x < dot.getWidth(); ++x)
            if (drawn.getPixelAt (x, y) != background.getPixelAt (dot.getX() + x, dot.getY() + y))
                ++count;

    return count;
}

/** True when the dot place shows a well-lit pixel of the accent's hue. */
bool showsTheAccent (Nuvra_Editor& view, const juce::Button& toggle, juce::Colour accent)
{
    const juce::Rectangle<int> dot { toggle.getX() + 6, toggle.getY() + 6, 32, 33 };
    const auto drawn = view.createComponentSnapshot (dot, true, 1.0f);

    for (int y = 0; y < dot.getHeight(); ++y)
        for (int x = 0; x < dot.getWidth(); ++x)
        {
            const auto c = drawn.getPixelAt (x, y);
            // JUCE hues run from 0 to 1, so 0.03 is a narrow band. Saturation and brightness above
            // 0.5 leave out greys and dark edge pixels.
            if (c.getSaturation() > 0.5f && c.getBrightness() > 0.5f && std::abs (c.getHue() - accent.getHue()) < 0.03f)
                return true;
        }

    return false;
}

} // namespace

// The knobs' and toggles' outer bounds are in the image step's table.
TEST_F (LowerRowTest, DialsLabelBandsCaptionsAndTogglesLieWhereTheRowPutsThem)
{
    // For each knob: the parent it must sit in, its top-left in that parent's coordinates, and the
    // padding on each side of its 55-pixel dial.
    struct SmallKnob { Halcyra_SliderComposite& knob; juce::Component& parent; juce::Point<int> topLeft; int padding; };
    // The EQ knobs sit at 0,0 in their band's holder with 10 padding; input, output and width have
    // none.
    const SmallKnob knobs[] {
        { view.inputKnob, view, { 137, 586 }, 0 },     { view.outputKnob, view, { 215, 586 }, 0 },
        { view.lowEQGainKnob, view.lowEQAlt, {}, 10 }, { view.lowEQFreqKnob, view.lowEQAlt, {}, 10 },
        { view.midEQGainKnob, view.midEQAlt, {}, 10 }, { view.midEQFreqKnob, view.midEQAlt, {}, 10 },
        { view.highEQGainKnob, view.highEQAlt, {}, 10 }, { view.highEQFreqKnob, view.highEQAlt, {}, 10 },
        { view.hpfKnob, view, { 736, 586 }, 10 },      { view.lpfKnob, view, { 814, 586 }, 10 },
        { view.widthKnob, view, { 1011, 586 }, 0 }
    };

    struct Caption { juce::Label& label; juce::Rectangle<int> bounds; const char* text; };
    const Caption captions[] {
        { view.inOutLabel, { 146, 687, 118, 30 }, "In / Out" }, { view.eqLabel, { 400, 687, 217, 30 }, "EQ" },
        { view.filterLabel, { 755, 687, 118, 30 }, "Filter" },  { view.widthLabel, { 1009, 687, 60, 30 }, "Width" }
    };

    struct Toggle { juce::Button& button; juce::Point<int> topLeft; };
    const Toggle toggles[] {
        { view.fxPreButton, { 386, 471 } },     { view.fxPostButton, { 510, 471 } },
        { view.filterPreButton, { 752, 679 } }, { view.filterPostButton, { 829, 679 } }
    };

    for (int mode : { 0, 22, 5, 5 })
    {
        SCOPED_TRACE (mode);
        setMode (mode);

        for (const auto& k : knobs)
        {
            // This gives 55 for unpadded knobs and 55 + 2 * 10 = 75 for padded ones.
            const auto width = 55 + 2 * k.padding;
            EXPECT_EQ (k.knob.getParentComponent(), &k.parent);
            EXPECT_EQ (k.knob.getPosition(), k.topLeft);
            // The dial sits under a 30-row band that the label and number box share.
            EXPECT_EQ (k.knob.slider.getBounds(), juce::Rectangle<int> (k.padding, 30, 55, 55));
            EXPECT_EQ (k.knob.label.getBounds(), juce::Rectangle<int> (0, 0, width, 30));
            EXPECT_EQ (k.knob.numberBox.getBounds(), juce::Rectangle<int> (0, 0, width, 30));
        }

        for (const auto& c : captions)
        {
            EXPECT_EQ (c.label.getBounds(), c.bounds);
            EXPECT_EQ (c.label.getText(), c.text);
        }

        for (const auto& t : toggles)
            EXPECT_EQ (t.button.getPosition(), t.topLeft);
    }

    // Added in set-up order: each routing toggle above the caption it
    // overlaps, the whole row below the splash.
    const juce::Component* order[] { &view.distortionKnob, &view.fxPreButton, &view.fxPostButton, &view.inputKnob,
                                     &view.outputKnob, &view.inOutLabel, &view.lowEQAlt, &view.midEQAlt,
                                     &view.highEQAlt, &view.eqLabel, &view.hpfKnob, &view.lpfKnob,
                                     &view.filterLabel, &view.widthKnob, &view.widthLabel, &view.filterPreButton,
                                     &view.filterPostButton, &view.aboutSplash };
    // Consecutive pairs must have strictly rising child indices, so the whole list is in z-order
    // and later entries draw above earlier ones.
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LT (view.getIndexOfChildComponent (order[i - 1]), view.getIndexOfChildComponent (order[i])) << i;
}

TEST_F (LowerRowTest, SmallKnobsShowNoNameAndTheirValueAt18Px)
{
    // Every small knob's fonts and every caption must use this typeface pointer.
    const auto face = Nuvra_DefaultTypeface().getTypefacePtr();

    for (auto* knob : { &view.inputKnob, &view.outputKnob, &view.lowEQGainKnob, &view.lowEQFreqKnob,
                        &view.midEQGainKnob, &view.midEQFreqKnob, &view.highEQGainKnob, &view.highEQFreqKnob,
                        &view.hpfKnob, &view.lpfKnob, &view.widthKnob })
    {
        // Each knob's tooltip names it in failure messages.
        SCOPED_TRACE (knob->slider.getTooltip());
        EXPECT_TRUE (knob->label.getText().isEmpty());
        EXPECT_EQ (knob->labelPosition, 1);
        EXPECT_EQ (knob->numberBox.findColour (halcyra::Halcyra_NumberBox::textColourId), Colours::text);

        for (const auto& font : { knob->label.getFont(), knob->numberBox.font })
        {
            EXPECT_EQ (font.getHeight(), 18.0f);
            EXPECT_EQ (font.getTypefacePtr(), face);
            EXPECT_FALSE (font.isBold() || font.isItalic());
        }
    }

    for (auto* caption : { &view.inOutLabel, &view.eqLabel, &view.filterLabel, &view.widthLabel })
    {
        EXPECT_EQ (caption->getFont().getHeight(), 24.0f);
        EXPECT_EQ (caption->getFont().getTypefacePtr(), face);
        EXPECT_EQ (caption->getFont().getExtraKerningFactor(), 0.0f);
        EXPECT_EQ (caption->findColour (juce::Label::textColourId), Colours::text);
        EXPECT_EQ (caption->getJustificationType(), juce::Justification (juce::Justification::centred));
    }
}

TEST_F (LowerRowTest, HoversOverASmallKnobShowItsValueInTheBandAboveTheDial)
{
    setRawValue (core.getParameterTree(), parameterIdOf (NuvraParameter::outputGain), -3.5f);

    // A hover alone, with no click, must bring up the value.
    mouse.move (mouse.centreOf (view.outputKnob.slider));

    EXPECT_TRUE (view.outputKnob.numberBox.isVisible());
    EXPECT_EQ (view.outputKnob.numberBox.getDisplayText(), "-3.5 dB");
    // y 0 is the band above the dial, where the label would otherwise be.
    EXPECT_EQ (view.outputKnob.numberBox.getY(), 0);
}

TEST_F (LowerRowTest, ShiftWithAMoveSwapsABandToItsFrequencyKnob)
{
    for (const auto& band : kBands)
    {
        SCOPED_TRACE (band.name);
        // These resolve the band's pointers to members against this view.
        auto& gain = view.*band.gain;
        auto& frequency = view.*band.frequency;
        auto& holder = view.*band.holder;
        const auto dial = mouse.centreOf (gain.slider);
        const auto showsGain = [&] { return gain.isVisible() && ! frequency.isVisible(); };
        const auto showsFrequency = [&] { return frequency.isVisible() && ! gain.isVisible(); };

        // ASSERT because the index checks that follow need exactly two children.
        ASSERT_EQ (holder.getNumChildComponents(), 2);
        EXPECT_EQ (holder.getChildComponent (0), &gain);
        EXPECT_EQ (holder.getChildComponent (1), &frequency);
        // The frequency knob lies at 0,0 on top of the gain knob, so a swap only changes which one
        // is visible.
        EXPECT_EQ (frequency.getPosition(), juce::Point<int>());
        EXPECT_TRUE (showsGain());

        // Shift alone changes nothing; a move with it swaps.
        mouse.move (dial);
        // Shift is set without any mouse event, so nothing has a move to react to.
        juce::ModifierKeys::currentModifiers = shift;
        halcyra::test::pump (20); // a fixed time: nothing may change, however late the loop runs
        EXPECT_TRUE (showsGain());
        juce::ModifierKeys::currentModifiers = {};

        // One pixel of movement with Shift held is enough to swap.
        mouse.move (dial.translated (1, 0), shift);
        EXPECT_TRUE (showsFrequency());

        // A mode change re-skins but keeps the knob shown while Shift is
        // held (the re-skin moves the mouse over the view again).
        juce::ModifierKeys::currentModifiers = shift;
        // Mode 7 re-skins the view while Shift is still held; the frequency knob must stay shown.
        setMode (7);
        EXPECT_TRUE (showsFrequency());
        setMode (0);
        juce::ModifierKeys::currentModifiers = {};
        host.clear(); // the host's own changes

        // A move without Shift brings the gain knob back.
        mouse.move (dial.translated (2, 0));
        EXPECT_TRUE (showsGain());

        // Leaving with Shift held brings the gain knob back.
        mouse.move (dial.translated (1, 0), shift);
        ASSERT_TRUE (showsFrequency());
        // Leaving for the empty spot restores gain even though Shift is still down.
        mouse.move (emptySpot(), shift);
        EXPECT_TRUE (showsGain());

        // During a drag no swap happens.
        mouse.move (dial);
        mouse.down (dial);
        // Shift drags after a mouse-down must not swap the knob under the drag.
        mouse.drag (dial.translated (0, -5), shift);
        mouse.drag (dial.translated (0, -10), shift);
        EXPECT_TRUE (showsGain());
        mouse.up (dial.translated (0, -10));
        mouse.move (emptySpot());
        mouse.advance (500);
    }

    // Gesture ends can arrive through the message loop, so the loop is pumped until they all
    // close.
    halcyra::test::pumpUntil ([this] { return (bool) host.valuesAreInsideGestures(); });
    EXPECT_TRUE (host.valuesAreInsideGestures());
}

TEST_F (LowerRowTest, EachPairShowsItsParameterFromBothButtonsAndEitherFlipsIt)
{
    // A fixed seed makes the sequence of clicked buttons the same on every run.
    std::mt19937 random (19);

    for (const auto& pair : kPairs)
    {
        SCOPED_TRACE (pair.parameterId);
        auto& p = parameter (pair.parameterId);
        auto& pre = view.*pair.pre;
        auto& post = view.*pair.post;
        // Both buttons follow the parameter; the images make one dot lit:
        // the pre one while it is on, the post one while it is off.
        const auto showsOn = [&] (bool on)
        {
            const auto& lit = on ? pre : post;
            const auto& unlit = on ? post : pre;
            // Both buttons share the parameter's state rather than opposing it. The unlit dot must
            // match the background exactly, while the lit one must differ in more than 100 of its
            // 32 * 33 = 1056 pixels.
            return pre.getToggleState() == on && post.getToggleState() == on
                && pixelsOverTheBackground (view, unlit) == 0 && pixelsOverTheBackground (view, lit) > 100;
        };

        EXPECT_TRUE (pre.isBound() && post.isBound());
        // With no radio group, JUCE's radio logic never turns one button off; both follow the
        // parameter alone.
        EXPECT_FALSE (pre.getRadioGroupId() != 0 || post.getRadioGroupId() != 0);
        EXPECT_TRUE (showsOn (false));

        host.clear();
        // Clicking post while the parameter is off turns it on, so either button flips it, not
        // only the one named for the new state.
        mouse.click (mouse.centreOf (post));
        ASSERT_TRUE (halcyra::test::pumpUntil ([&p] { return p.getValue() == 1.0f; }));
        EXPECT_EQ (p.getValue(), 1.0f);
        // A single click gives one value inside one gesture.
        EXPECT_EQ (host.valuesOf (p), std::vector<float> { 1.0f });
        EXPECT_EQ (host.gesturesOf (p), 1);
        EXPECT_TRUE (showsOn (true));
        EXPECT_TRUE (showsTheAccent (view, pre, juce::Colour (0xFFFF582D))); // "Matrix"

        // The host's change reaches both after a pump.
        p.setValueNotifyingHost (0.0f);
        ASSERT_TRUE (halcyra::test::pumpUntil ([&] { return showsOn (false); }));
        EXPECT_TRUE (showsOn (false));
        host.clear();

        for (int i = 0; i < 10; ++i)
        {
            // The parameter counts as on at 0.5 and above.
            const bool before = p.getValue() >= 0.5f;
            // Either button of the pair is picked at random; each must flip the value from
            // whatever it was.
            auto& button = (random() % 2 == 0) ? pre : post;
            mouse.advance (500);
            mouse.click (mouse.centreOf (button));
            ASSERT_TRUE (halcyra::test::pumpUntil ([&] { return (p.getValue() >= 0.5f) != before; })) << i;
            EXPECT_EQ (p.getValue() >= 0.5f, ! before) << i;
            EXPECT_TRUE (showsOn (! before)) << i;
        }

        // Over all the random clicks, every value must stay in range and arrive inside a gesture.
        EXPECT_TRUE (host.valuesAreInRange());
        EXPECT_TRUE (host.valuesAreInsideGestures());
    }
}
