#pragma once

#include "editor/FakePluginCore.h"
#include "HostTrafficRecorder.h"
#include "MouseDriver.h"
#include "Nuvra_Editor.h"
#include "Pump.h"
#include "Snapshots.h"
#include "WindowlessPeer.h"

#include <gtest/gtest.h>

namespace nuvra::test
{

/** The main view at its base size on a windowless peer, built on the
    product's real core, with the host's side of the core recorded. */
class ViewOnPeer : public testing::Test
{
protected:
    ViewOnPeer()
    {
        view.setBounds (0, 0, 1204, 790);
        container.addAndMakeVisible (view);
    }

    ~ViewOnPeer() override
    {
        juce::ModifierKeys::currentModifiers = {};
        container.removeAllChildren();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = core.getParameterTree().getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    /** Sets the mode as a host does, on the message thread. */
    void setMode (int mode) { setRawValue (core.getParameterTree(), "NuvraMode", (float) mode); }

    /** Gives every knob a film strip of its final frame size and padding,
        as the image step does, so that its dial has a place to be hit. */
    void giveKnobsTheirStrips()
    {
        using halcyra::test::makeFilmStrip;
        const auto big = makeFilmStrip (193, 193);
        const auto medium = makeFilmStrip (130, 130);
        const auto small = makeFilmStrip (55, 55);

        view.mixKnob.setImage (big, 0);

        for (auto* knob : { &view.decayKnob, &view.pitchKnob, &view.impulseDecayKnob, &view.sizeKnob,
                            &view.predelayKnob, &view.dampingKnob, &view.fxModeKnob, &view.fxDepthKnob,
                            &view.fxRateKnob, &view.distortionKnob })
            knob->setImage (medium, 0);

        for (auto* knob : { &view.inputKnob, &view.outputKnob, &view.widthKnob })
            knob->setImage (small, 0);

        for (auto* knob : { &view.lowEQGainKnob, &view.lowEQFreqKnob, &view.midEQGainKnob, &view.midEQFreqKnob,
                            &view.highEQGainKnob, &view.highEQFreqKnob, &view.hpfKnob, &view.lpfKnob })
            knob->setImage (small, 10);

        view.lowEQAlt.setSize (view.lowEQGainKnob.getWidth(), view.lowEQGainKnob.getHeight());
        view.midEQAlt.setSize (view.midEQGainKnob.getWidth(), view.midEQGainKnob.getHeight());
        view.highEQAlt.setSize (view.highEQGainKnob.getWidth(), view.highEQGainKnob.getHeight());
    }

    /** A place in the view where no control lies. */
    static juce::Point<int> emptySpot() { return { 340, 560 }; }

    FakePluginCore core;
    Nuvra_Editor view { core };
    halcyra::test::RoutedContainer container { 1204, 790 };
    halcyra::test::MouseDriver mouse { container };
    halcyra::test::HostTrafficRecorder host { core.processor };
};

} // namespace nuvra::test
