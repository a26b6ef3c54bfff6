#pragma once

#include "editor/FakePluginCore.h"
#include "HostTrafficRecorder.h"
#include "MouseDriver.h"
#include "Nuvra_Editor.h"
#include "Pump.h"
#include "Snapshots.h"
#include "WindowlessPeer.h"
#include "NuvraParameters.h"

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
    void setMode (int mode) { setRawValue (core.getParameterTree(), parameterIdOf (halcyra::NuvraParameter::mode), (float) mode); }

    /** A place in the view where only the background lies. */
    static juce::Point<int> emptySpot() { return { 340, 560 }; }

    FakePluginCore core;
    Nuvra_Editor view { core };
    halcyra::test::RoutedContainer container { 1204, 790 };
    halcyra::test::MouseDriver mouse { container };
    halcyra::test::HostTrafficRecorder host { core.processor };
};

} // namespace nuvra::test
