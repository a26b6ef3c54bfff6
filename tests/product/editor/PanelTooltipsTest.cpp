// The tooltip strip over the reverb panel and the lower row: every part of
// every knob, the toggles and the mode menu show their own text; captions
// show none; leaving a control clears the strip.

#include "Nuvra_Texts.h"
#include "ViewOnPeer.h"

using namespace nuvra;
using namespace nuvra::test;
using halcyra::Halcyra_SliderComposite;

namespace
{

using PanelTooltipsTest = ViewOnPeer;

// Held down while moving over the knobs marked underShift, the three EQ frequency knobs in the
// table below.
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

} // namespace

TEST_F (PanelTooltipsTest, EveryPartOfEveryKnobShowsItsKnobsText)
{
    // mode is set before the knob is hovered; most knobs use mode 0, while pitch uses 1 and the
    // impulse decay uses 5.
    struct KnobText { Halcyra_SliderComposite& knob; const juce::String& text; int mode; bool underShift; };
    const KnobText knobs[] {
        { view.mixKnob, kTooltip_DryWet, 0, false },
        { view.decayKnob, kTooltip_Decay, 0, false },
        { view.pitchKnob, kTooltip_Pitch, 1, false },
        { view.impulseDecayKnob, kTooltip_Decay, 5, false },
        { view.sizeKnob, kTooltip_Size, 0, false },
        { view.predelayKnob, kTooltip_Predelay, 0, false },
        { view.dampingKnob, kTooltip_Damping, 0, false },
        { view.fxModeKnob, kTooltip_FXMode, 0, false },
        { view.fxDepthKnob, kTooltip_FXDepth, 0, false },
        { view.fxRateKnob, kTooltip_FXRate, 0, false },
        { view.distortionKnob, kTooltip_Distortion, 0, false },
        { view.inputKnob, kTooltip_In, 0, false },
        { view.outputKnob, kTooltip_Out, 0, false },
        { view.lowEQGainKnob, kTooltip_LowEQGain, 0, false },
        { view.lowEQFreqKnob, kTooltip_LowEQFreq, 0, true },
        { view.midEQGainKnob, kTooltip_MidEQGain, 0, false },
        { view.midEQFreqKnob, kTooltip_MidEQFreq, 0, true },
        { view.highEQGainKnob, kTooltip_HighEQGain, 0, false },
        { view.highEQFreqKnob, kTooltip_HighEQFreq, 0, true },
        { view.hpfKnob, kTooltip_HP, 0, false },
        { view.lpfKnob, kTooltip_LP, 0, false },
        { view.widthKnob, kTooltip_Width, 0, false },
    };

    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.text);
        // Set first, since the mode can change what the panel shows; the isShowing check below
        // guards that the knob is on screen.
        setMode (k.mode);
        const auto keys = k.underShift ? shift : juce::ModifierKeys();

        // The composite itself carries no text: each of its three parts carries the knob's text,
        // so whichever part lies under the pointer fills the strip.
        EXPECT_TRUE (k.knob.getTooltip().isEmpty());
        // The casts give the initializer list a single element type.
        for (juce::SettableTooltipClient* part : { (juce::SettableTooltipClient*) &k.knob.slider,
                                                   (juce::SettableTooltipClient*) &k.knob.numberBox,
                                                   (juce::SettableTooltipClient*) &k.knob.label })
            EXPECT_EQ (part->getTooltip(), k.text);

        // The dial, then the name in the band, which gives way to the value
        // box on the next move.
        const auto dial = mouse.centreOf (k.knob.slider);
        mouse.move (dial, keys);
        // A second move, one pixel on, inside the same dial, so the strip is read after a move
        // that enters nothing new.
        mouse.move (dial.translated (1, 0), keys);
        ASSERT_TRUE (k.knob.isShowing());
        // Confirms the point really hits the slider, so the text comes from the dial and not from
        // another part.
        EXPECT_EQ (container.getComponentAt (dial.translated (1, 0)), &k.knob.slider);
        EXPECT_EQ (view.tooltipViewer.getText(), k.text);

        // Leaving for a spot with no control must empty the strip before the band is entered.
        mouse.move (emptySpot());
        EXPECT_TRUE (view.tooltipViewer.getText().isEmpty());

        // Entered from outside, the band holds the name first. (Under
        // Shift the holder swaps its knobs on that first move.)
        const auto band = mouse.centreOf (k.knob.label);
        mouse.move (band, keys);
        // Under Shift, the first move swaps the holder's knobs, so the text is only checked after
        // the later moves.
        if (! k.underShift)
            EXPECT_EQ (view.tooltipViewer.getText(), k.text);

        mouse.move (band.translated (1, 0), keys);
        // After the first of these moves the name gives way to the value box; the second lands on
        // the box, as the next check confirms.
        mouse.move (band.translated (2, 0), keys);
        EXPECT_EQ (container.getComponentAt (band.translated (2, 0)), &k.knob.numberBox);
        EXPECT_EQ (view.tooltipViewer.getText(), k.text);

        mouse.move (emptySpot());
        EXPECT_TRUE (view.tooltipViewer.getText().isEmpty());
    }
}

TEST_F (PanelTooltipsTest, TogglesAndTheModeMenuShowTheirTextsAndCaptionsNone)
{
    struct ControlText { juce::Component& control; juce::String text; };
    // The captions expect an empty text: hovering them must leave the strip blank.
    const ControlText controls[] {
        { view.modeMenu, kTooltip_Mode },
        { view.mixLockButton, kTooltip_MixLock },
        { view.fxPreButton, kTooltip_FXPre },
        { view.fxPostButton, kTooltip_FXPost },
        { view.filterPreButton, kTooltip_FilterPre },
        { view.filterPostButton, kTooltip_FilterPost },
        { view.modeLabel, {} },
        { view.inOutLabel, {} },
        { view.eqLabel, {} },
        { view.filterLabel, {} },
        { view.widthLabel, {} },
    };

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.text);
        const auto centre = mouse.centreOf (c.control);
        auto* under = container.getComponentAt (centre);
        // The centre must hit the control or one of its children, so the move really hovers that
        // control.
        ASSERT_TRUE (under == &c.control || c.control.isParentOf (under));

        mouse.move (centre);
        EXPECT_EQ (view.tooltipViewer.getText(), c.text);

        mouse.move (emptySpot());
        EXPECT_TRUE (view.tooltipViewer.getText().isEmpty());
    }
}
