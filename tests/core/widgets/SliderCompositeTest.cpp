// The knob composite: film-strip frames, layout, the hover swap, binding,
// and release-only mode, whose one commit must sit inside the knob's
// gesture however the mode is switched during a drag.

#include "HostTrafficRecorder.h"
#include "MouseDriver.h"
#include "ParameterFixture.h"
#include "ProductLikeWidgets.h"
#include "Pump.h"
#include "Snapshots.h"
#include "WindowlessPeer.h"
#include "widgets/Halcyra_SliderComposite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

// The side of each square frame of the strip given to the fixture's knob, which is 60 x 60 px.
constexpr int kFrameSize = 60;

/** The composite with a hook on its value-box listener calls. */
struct CountingComposite : public Halcyra_SliderComposite
{
    using Halcyra_SliderComposite::Halcyra_SliderComposite;

    // Counts each value-box change and then forwards it, so behaviour is unchanged. A listener
    // registered twice would show as a doubled count.
    void numberBoxChanged (Halcyra_NumberBox* box, float plainValue) override
    {
        ++numberBoxSteps;
        Halcyra_SliderComposite::numberBoxChanged (box, plainValue);
    }

    int numberBoxSteps = 0;
};

class KnobComposite : public testing::Test
{
protected:
    // The parameter is bound after the image is set, and the recorder is cleared after binding.
    // Each test therefore starts with no host traffic.
    KnobComposite()
    {
        window.addAndMakeVisible (knob);
        knob.setTopLeftPosition (20, 20);
        knob.setImage (strip, 0);
        knob.setParameterId ("linear");
        host.clear();
    }

    // Runs after every test: pending messages are drained, then every recorded value must be in
    // range and lie between a begin and an end. Finally the knob is detached from the window.
    ~KnobComposite() override
    {
        EXPECT_TRUE (pumpUntilIdle()); // late notifications
        EXPECT_TRUE (host.valuesAreInRange());
        EXPECT_TRUE (host.valuesAreInsideGestures());
        window.removeChildComponent (&knob);
    }

    juce::Point<int> knobCentre() const { return mouse.centreOf (knob.slider); }
    juce::Point<int> boxCentre() const { return mouse.centreOf (knob.numberBox); }

    // The move comes before the press so the pointer has entered the target first. The press point
    // is stored so that dragBy and release are relative to it.
    void beginDrag (juce::Point<int> at)
    {
        mouse.move (at);
        mouse.down (at);
        dragOrigin = at;
    }

    // Screen y grows downward, so "up" subtracts. For example, dragBy(50) from (x, y) goes to (x,
    // y - 50).
    void dragBy (int pixelsUp) { mouse.drag (dragOrigin.translated (0, -pixelsUp)); }
    void release (int pixelsUp) { mouse.up (dragOrigin.translated (0, -pixelsUp)); }

    void dragKnob (int pixelsUp)
    {
        beginDrag (knobCentre());
        dragBy (pixelsUp);
        release (pixelsUp);
    }

    // Sets the value the way a host would, inside its own gesture. It then waits until the change
    // reaches the widgets and clears the recorder, so later traffic comes only from the UI.
    void setParameter (const juce::String& id, float normalised)
    {
        auto& p = processor.parameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
        EXPECT_TRUE (pumpUntilParameterChangesArrive());
        host.clear();
    }

    // Writes the three members directly, unlike the composite's own
    // setChangeNotificationOnlyOnRelease. AModeSwitchDuringADragAppliesToTheNextDrag runs both
    // routes.
    void setFlags (bool releaseOnly) // the editor's route: three flags together
    {
        knob.slider.setChangeNotificationOnlyOnRelease (releaseOnly);
        knob.numberBox.deferredUpdate = releaseOnly;
        knob.trackDragValue = releaseOnly;
    }

    float linearValue() { return processor.parameter ("linear").getValue(); }
    std::vector<float> hostValues (const juce::String& id = "linear") { return host.valuesOf (processor.parameter (id)); }
    // Maps the slider's plain value through the tree parameter's range to 0..1, so it can be
    // compared with linearValue.
    float knobValue() { return processor.getTree().getParameter ("linear")->convertTo0to1 ((float) knob.slider.getValue()); }

    /** The host's events for "linear" as a string: "b v0.2 e". */
    juce::String traffic()
    {
        // Each host event becomes "b", "e" or "v" followed by the value to three decimals. A
        // begin, a value of 0.2 and an end give "b v0.200 e".
        juce::StringArray s;
        for (const auto& e : host.events())
        {
            using Kind = HostTrafficRecorder::Event::Kind;
            s.add (e.kind == Kind::begin ? "b" : e.kind == Kind::end ? "e" : "v" + juce::String (e.value, 3));
        }
        return s.joinIntoString (" ");
    }

    ParameterFixtureProcessor processor;
    HostTrafficRecorder host { processor };
    RoutedContainer window { 300, 300 };
    CountingComposite knob { processor.getTree(), kProductKnobStrip };
    juce::Image strip = makeFilmStrip (kFrameSize, kFrameSize);
    MouseDriver mouse { window };
    juce::Point<int> dragOrigin;
};

//==============================================================================
TEST_F (KnobComposite, DrawsTheFrameOfItsProportionTruncated)
{
    // A frame of -1 skips checking the frame number; only the drawn frame is compared with the
    // truncating expression.
    struct Case { float normalised; int frame; }; // frame -1: from the expression only

    // The largest float below 46/90 sits just under a frame boundary. The drawn frame must match
    // plain truncation there, not rounding.
    const auto belowBoundary = std::nextafter (46.0f / 90.0f, 0.0f);

    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.5f, 45 }, Case { 0.9999f, 89 }, Case { 1.0f, 90 },
                           Case { 0.7f, 63 }, Case { belowBoundary, -1 } })
    {
        SCOPED_TRACE (testing::Message() << "value " << c.normalised);
        setParameter ("linear", c.normalised);

        const auto proportion = (float) knob.slider.valueToProportionOfLength (knob.slider.getValue());
        // The cases pin this expression down. 0.5 gives 45 and 1.0 gives 90, so
        // kProductStripFrames - 1 is 90. Likewise 0.7 × 90 = 63, and 0.9999 × 90 = 89.991, which
        // truncates to 89.
        const auto expected = (int) ((float) (kProductStripFrames - 1) * proportion);

        if (c.frame >= 0)
            EXPECT_EQ (expected, c.frame);

        const auto image = snapshot (knob);
        // The frame index is read back from the red channel of the frame's centre pixel, so the
        // strip must carry each frame's index there.
        EXPECT_EQ (image.getPixelAt (kFrameSize / 2, kFrameSize / 2).getRed(), expected);
    }
}

TEST_F (KnobComposite, SizesAndPlacesItselfFromTheStrip)
{
    struct Case
    {
        const char* what;
        int stripWidth, stripHeight, padding, position, offset;
        juce::Rectangle<int> composite, slider, band;
    };

    // Width is the frame width plus twice the padding, and height is the frame plus the 30 px
    // band. With padding 10 and 55 px frames that gives 75 x 85, with the slider at x 10. Offset
    // -9 lifts a band below from 193 to 184, but has no effect with the band above. A null image
    // with padding 7 still gives 14 x 30.
    const Case cases[] = {
        { "big strip, below", 193, kProductStripFrames * 193, 0, 0, 0, { 20, 20, 193, 223 }, { 0, 0, 193, 193 }, { 0, 193, 193, 30 } },
        { "big strip, above", 193, kProductStripFrames * 193, 0, 1, 0, { 20, 20, 193, 223 }, { 0, 30, 193, 193 }, { 0, 0, 193, 30 } },
        { "padding 10", 55, kProductStripFrames * 55, 10, 0, 0, { 20, 20, 75, 85 }, { 10, 0, 55, 55 }, { 0, 55, 75, 30 } },
        { "height not a multiple of the frame count", 40, kProductStripFrames * 40 + 90, 0, 0, 0, { 20, 20, 40, 70 }, { 0, 0, 40, 40 }, { 0, 40, 40, 30 } },
        { "offset -9", 193, kProductStripFrames * 193, 0, 0, -9, { 20, 20, 193, 223 }, { 0, 0, 193, 193 }, { 0, 184, 193, 30 } },
        { "offset unused above", 193, kProductStripFrames * 193, 0, 1, -9, { 20, 20, 193, 223 }, { 0, 30, 193, 193 }, { 0, 0, 193, 30 } },
        { "null image", 0, 0, 7, 0, 0, { 20, 20, 14, 30 }, { 7, 0, 0, 0 }, { 0, 0, 14, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Halcyra_SliderComposite composite (processor.getTree(), kProductKnobStrip);
        composite.setTopLeftPosition (20, 20);
        composite.setLabelPosition (c.position);
        composite.setLabelOffset (c.offset);

        // makeFilmStrip takes the frame's width and height, so the frame height is the strip
        // height divided by the frame count.
        const auto image = c.stripWidth > 0 ? makeFilmStrip (c.stripWidth, c.stripHeight / kProductStripFrames) : juce::Image();
        juce::Image odd = image;
        // This case uses a blank strip 90 rows taller than 91 frames of 40 px. The expected 40 px
        // frame shows that integer division drops the leftover rows.
        if (c.stripHeight % kProductStripFrames != 0) // a strip with leftover rows at the foot
            odd = juce::Image (juce::Image::ARGB, c.stripWidth, c.stripHeight, true);

        composite.setImage (odd, c.padding, true, 3);

        EXPECT_EQ (composite.getBounds(), c.composite);
        EXPECT_EQ (composite.slider.getBounds(), c.slider);
        EXPECT_EQ (composite.label.getBounds(), c.band);
        EXPECT_EQ (composite.numberBox.getBounds(), c.band);
    }
}

// After a layout at position 0, switching to position 2 and then resizing or changing the offset
// leaves the slider and band where they were. A fresh composite at position 2 with padding 4 still
// places its slider at (4, 0).
TEST_F (KnobComposite, PositionTwoMovesNothing)
{
    knob.setLabelPosition (0);
    const auto slider = knob.slider.getBounds();
    const auto band = knob.label.getBounds();

    knob.setLabelPosition (2);
    knob.setSize (100, 200);
    knob.setLabelOffset (-5);

    EXPECT_EQ (knob.slider.getBounds(), slider);
    EXPECT_EQ (knob.label.getBounds(), band);

    Halcyra_SliderComposite other (processor.getTree(), kProductKnobStrip);
    other.setLabelPosition (2);
    other.setImage (strip, 4);
    EXPECT_EQ (other.slider.getBounds(), juce::Rectangle<int> (4, 0, kFrameSize, kFrameSize));
}

//==============================================================================
TEST_F (KnobComposite, HoverShowsTheValueBoxInTheLabelsPlace)
{
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_FALSE (knob.numberBox.isVisible());

    // (5,5) lies outside the knob, which starts at (20,20), so the next move is a fresh enter.
    mouse.move ({ 5, 5 });
    mouse.move (knobCentre());
    EXPECT_TRUE (knob.numberBox.isVisible());
    EXPECT_FALSE (knob.label.isVisible());

    // The band belongs to the composite, so moving from the knob into the box does not end the
    // hover.
    mouse.move (boxCentre()); // into the band: the box stays
    EXPECT_TRUE (knob.numberBox.isVisible());
    EXPECT_FALSE (knob.label.isVisible());

    // A point far outside the composite ends the hover, and the label returns.
    mouse.move ({ 290, 290 });
    EXPECT_FALSE (knob.numberBox.isVisible());
    EXPECT_TRUE (knob.label.isVisible());
}

TEST_F (KnobComposite, TooltipAndTextColourReachTheParts)
{
    // The tooltip is passed on to the three parts, while the composite's own tooltip stays empty.
    knob.setTooltip ("t");
    EXPECT_EQ (knob.slider.getTooltip(), "t");
    EXPECT_EQ (knob.numberBox.getTooltip(), "t");
    EXPECT_EQ (knob.label.getTooltip(), "t");
    EXPECT_EQ (knob.getTooltip(), "");

    const auto colour = juce::Colour (0xff123456);
    knob.setColour (Halcyra_SliderComposite::textColourId, colour);
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId), colour);
    EXPECT_EQ (knob.numberBox.findColour (Halcyra_NumberBox::textColourId), colour);
}

TEST_F (KnobComposite, LabelTextAndFontAreSetForLabelAndBox)
{
    knob.setLabelText ("Decay");
    const auto font = juce::Font (24.0f);
    knob.setFont (font);

    EXPECT_EQ (knob.label.getText(), "Decay");
    EXPECT_EQ (knob.label.getFont(), font);
    EXPECT_EQ (knob.numberBox.font, font);
}

//==============================================================================
TEST_F (KnobComposite, WithoutReleaseOnlyEveryStepReachesTheHostInOneGesture)
{
    // Each step writes at once: 50 px up gives 0.2, so the full range spans 250 px. All steps fall
    // in one gesture, and no timer is left running.
    beginDrag (knobCentre());
    dragBy (20);
    dragBy (40);
    dragBy (50);
    release (50);

    EXPECT_GE (hostValues().size(), 3u);
    EXPECT_EQ (host.gesturesOf (processor.parameter ("linear")), 1);
    EXPECT_NEAR (linearValue(), 0.2f, 1.0e-6f);
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST_F (KnobComposite, AReleaseOnlyDragCommitsOnceInsideItsGesture)
{
    // With release-only mode on, neither the host nor the parameter sees any change while the drag
    // is in progress.
    knob.setChangeNotificationOnlyOnRelease (true);

    beginDrag (knobCentre());
    dragBy (20);
    dragBy (50); // 50 of 250 px: +0.2
    EXPECT_TRUE (hostValues().empty());
    EXPECT_EQ (linearValue(), 0.0f);

    release (50);
    ASSERT_TRUE (pumpUntilIdle());

    // Exactly one begin, one value and one end arrive, and only after the release.
    EXPECT_EQ (traffic(), "b v0.200 e");
    EXPECT_NEAR (linearValue(), 0.2f, 1.0e-6f);
    EXPECT_EQ (knobValue(), linearValue());
    EXPECT_FALSE (knob.isTimerRunning());
}

// The drag goes 30 px up and then back to its start, so the value at release equals the start. No
// value is sent and the parameter stays at 0.4.
TEST_F (KnobComposite, AReleaseOnlyDragBackToItsStartSendsNoValue)
{
    setFlags (true);
    setParameter ("linear", 0.4f);

    beginDrag (knobCentre());
    dragBy (30);
    dragBy (0);
    release (0);
    ASSERT_TRUE (pumpUntilIdle());

    EXPECT_TRUE (hostValues().empty());
    EXPECT_FLOAT_EQ (linearValue(), 0.4f);
}

TEST_F (KnobComposite, DuringAReleaseOnlyDragTheBoxShowsTheKnobsValue)
{
    knob.setChangeNotificationOnlyOnRelease (true);
    auto& parameter = processor.parameter ("linear");

    beginDrag (knobCentre());
    // 125 px is half of the 250 px range, so the box must show the text for 0.5 while the
    // parameter is still 0.
    dragBy (125); // half the range

    // The box follows the knob at its next timer tick.
    ASSERT_TRUE (pumpUntil ([&] { return knob.numberBox.getDisplayText() == parameter.getText (0.5f, 100); }));

    EXPECT_EQ (knob.numberBox.getDisplayText(), parameter.getText (0.5f, 100));
    EXPECT_EQ (linearValue(), 0.0f);

    release (125);
}

TEST_F (KnobComposite, AModeSwitchDuringADragAppliesToTheNextDrag)
{
    // route selects either the composite's setter or the three flags. from is the mode in force
    // when the drag starts, and the opposite mode is set after its first step.
    struct Case { const char* route; bool from; };

    for (const auto& c : { Case { "composite", true }, Case { "composite", false },
                           Case { "three flags", true }, Case { "three flags", false } })
    {
        SCOPED_TRACE (testing::Message() << c.route << ", " << (c.from ? "on -> off" : "off -> on"));
        const auto setMode = [&] (bool on)
        {
            if (juce::String (c.route) == "composite")
                knob.setChangeNotificationOnlyOnRelease (on);
            else
                setFlags (on);
        };

        setMode (c.from);
        setParameter ("linear", 0.0f);

        beginDrag (knobCentre());
        dragBy (25);
        setMode (! c.from);
        dragBy (50);
        release (50);
        ASSERT_TRUE (pumpUntilIdle());

        // The drag keeps the mode it started with: one commit, or one value per step.
        EXPECT_EQ (hostValues().size() == 1u, c.from);
        // Whichever mode applies, the whole drag is one gesture, and it ends at 50 px = 0.2.
        EXPECT_EQ (host.gesturesOf (processor.parameter ("linear")), 1);
        EXPECT_NEAR (linearValue(), 0.2f, 1.0e-6f);
        EXPECT_EQ (knobValue(), linearValue());
        EXPECT_FALSE (knob.isTimerRunning());
        EXPECT_TRUE (host.valuesAreInsideGestures());

        host.clear();
        beginDrag (knobCentre()); // the next drag takes the new mode
        dragBy (25);
        // If the mode is now release-only (from was false), no value may arrive during the drag.
        EXPECT_EQ (hostValues().empty(), ! c.from);
        release (25);
        ASSERT_TRUE (pumpUntilIdle());
        // The second drag adds 25 px = 0.1 to 0.2, giving 0.3.
        EXPECT_NEAR (linearValue(), 0.3f, 1.0e-6f);
        EXPECT_FALSE (knob.isTimerRunning());
        EXPECT_TRUE (host.valuesAreInsideGestures());

        // Turns the mode off before the next case, which then sets its own starting mode.
        setMode (false);
    }
}

TEST_F (KnobComposite, AReleaseOnlyValueBoxDragMovesTheKnobSilentlyAndCommitsOnce)
{
    // The box appears through the knob's hover and takes the drag. Here 192 px span the full
    // range, so 96 px gives 0.5.
    setFlags (true);
    mouse.move (knobCentre());
    ASSERT_TRUE (knob.numberBox.isVisible());

    beginDrag (boxCentre());
    dragBy (48);
    dragBy (96); // 96 of 192 px: +0.5
    EXPECT_NEAR (knobValue(), 0.5f, 1.0e-6f);
    // Before the release the host sees no events at all, not even a begin, although the knob
    // already shows 0.5.
    EXPECT_TRUE (host.events().empty());

    release (96);
    ASSERT_TRUE (pumpUntilIdle());
    EXPECT_EQ (traffic(), "b v0.500 e");
    EXPECT_NEAR (linearValue(), 0.5f, 1.0e-6f);
    EXPECT_EQ (knobValue(), linearValue());
}

TEST_F (KnobComposite, TheWheelWritesAtOnceInReleaseOnlyModeToo)
{
    knob.setChangeNotificationOnlyOnRelease (true);

    // The expected value implies a wheel step of 0.15 of the range per unit of delta: 0.5 × 0.15 =
    // 0.075. It is written at once, as a single gesture, even in release-only mode.
    mouse.wheel (knobCentre(), 0.5f); // 0.15 x 0.5 of the range

    EXPECT_NEAR (linearValue(), 0.075f, 1.0e-6f);
    EXPECT_EQ (host.gesturesOf (processor.parameter ("linear")), 1);
    EXPECT_FALSE (knob.isTimerRunning());
}

//==============================================================================
TEST_F (KnobComposite, BindingTwiceHearsEachValueBoxStepOnce)
{
    // Rebinding from gain to linear must leave one listener on the box. The three drag steps must
    // then count 3, not 6.
    knob.setParameterId ("gain");
    knob.setParameterId ("linear");
    mouse.move (knobCentre());

    beginDrag (boxCentre());
    dragBy (10);
    dragBy (20);
    dragBy (30);
    release (30);

    EXPECT_EQ (knob.numberBoxSteps, 3);
}

TEST_F (KnobComposite, AnUnknownIdKeepsBothBindings)
{
    // An unknown ID leaves the linear binding in place. The knob and box follow a host change to
    // 0.6, and a 50 px drag writes 0.6 + 0.2 = 0.8.
    knob.setParameterId ("noSuchParameter");
    setParameter ("linear", 0.6f);

    EXPECT_NEAR (knobValue(), 0.6f, 1.0e-6f);
    EXPECT_EQ (knob.numberBox.getDisplayText(), processor.parameter ("linear").getText (0.6f, 100));

    dragKnob (50);
    EXPECT_NEAR (linearValue(), 0.8f, 1.0e-6f);
}

TEST_F (KnobComposite, AnUnboundCompositeChangesNothing)
{
    // This composite is built without a strip and never bound. Both modes run a knob drag, a
    // direct timer tick mid-drag, a wheel and a box drag. None of this may reach the host, move
    // the slider, fill the box or count a step.
    CountingComposite unbound (processor.getTree());
    window.addAndMakeVisible (unbound);
    unbound.setTopLeftPosition (150, 150);
    unbound.setImage (strip, 0);
    unbound.setParameterId ("noSuchParameter");
    const auto knobBefore = unbound.slider.getValue();

    for (bool releaseOnly : { false, true })
    {
        unbound.setChangeNotificationOnlyOnRelease (releaseOnly);
        beginDrag (mouse.centreOf (unbound.slider));
        dragBy (60);
        unbound.timerCallback();
        release (60);
        mouse.wheel (mouse.centreOf (unbound.slider), 0.5f);
        mouse.move (mouse.centreOf (unbound.slider));
        beginDrag (mouse.centreOf (unbound.numberBox));
        dragBy (40);
        release (40);
        ASSERT_TRUE (pumpUntilIdle());
    }

    EXPECT_TRUE (host.events().empty());
    EXPECT_EQ (unbound.slider.getValue(), knobBefore);
    EXPECT_TRUE (unbound.numberBox.getDisplayText().isEmpty());
    EXPECT_EQ (unbound.numberBoxSteps, 0);
    window.removeChildComponent (&unbound);
}

TEST_F (KnobComposite, DoubleClickAndAltClickResetInOneGesture)
{
    struct Case { const char* what; bool releaseOnly; bool alt; };

    for (const auto& c : { Case { "double-click", false, false }, Case { "double-click, release-only", true, false },
                           Case { "alt-click", false, true }, Case { "alt-click, release-only", true, true } })
    {
        SCOPED_TRACE (c.what);
        knob.setChangeNotificationOnlyOnRelease (c.releaseOnly);
        setParameter ("linear", 0.6f);
        // Moves the driver's clock on between cases, so this click does not pair with clicks from
        // the previous case into a double-click.
        mouse.advance (1000);
        mouse.move (knobCentre());

        if (c.alt)
            mouse.click (knobCentre(), juce::ModifierKeys (juce::ModifierKeys::altModifier));
        else
            mouse.doubleClick (knobCentre());
        ASSERT_TRUE (pumpUntilIdle());

        // Both kinds of reset, in both modes, must write exactly one value, 0, inside a gesture.
        EXPECT_EQ (hostValues(), std::vector<float> { 0.0f });
        EXPECT_EQ (linearValue(), 0.0f);
        EXPECT_TRUE (host.valuesAreInsideGestures());
    }
}

} // namespace
