/*
 * Tests how the core applies parameter values from a preset. Preset files loaded through the
 * preset manager keep the global parameters at their current values, and keep the mix as well
 * while the mix lock is on. Host state passed to handlePresetLoad sets every global. HostSpy
 * records which parameter IDs the processor reports to the host, and TreeSpy counts value-tree
 * callbacks for one parameter. Together they show that kept globals are never written at all, not
 * just written back with the same value.
 */
#include "support/CoreFixture.h"
#include "support/PresetFiles.h"

#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <set>

using namespace halcyra;
using halcyra::test::paramElement;
using halcyra::test::presetText;
using halcyra::test::writeFile;

namespace
{

/** Which parameters the host hears about. */
struct HostSpy : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float) override
    {
        // Maps the host's parameter index back to its ID; parameters that are not ranged
        // parameters are ignored.
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]))
            announced.insert (parameter->getParameterID());
    }
    // Required by the listener interface; structural changes do not matter to these tests.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<juce::String> announced;
};

struct TreeSpy : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float) override { ++calls; }
    int calls = 0;
};

class PresetApplicationTest : public test::CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        createCore();
    }

    /** Every global of the file differs from what the core holds. */
    juce::File differingPreset()
    {
        // The mix lock entry is written as the opposite of the core's current raw value, so every
        // global in the file differs from the core and any one that is applied would show up.
        // Probe1Level, with raw value 9.0, is the only non-global entry.
        const auto file = core->getPresetManager().getUserPresetDirectory().getChildFile ("Differing.hlx");
        writeFile (file, presetText (paramElement (kParameter_GlobalBypass, "1.0") + paramElement (kParameter_GlobalMix, "0.8")
                                     + paramElement (kParameter_GlobalMixLock, juce::String (raw (kParameter_GlobalMixLock) == 0.0f ? "1.0" : "0.0"))
                                     + paramElement (kParameter_GlobalUISize, "2.0") + paramElement ("Probe1Level", "9.0")));
        return file;
    }
};

TEST_F (PresetApplicationTest, PresetFileKeepsTheGlobalsAndTheMixWhileLocked)
{
    // Runs once unlocked and once locked, each time on a freshly created core, so values and
    // listeners from the first pass do not carry over.
    for (bool locked : { false, true })
    {
        createCore();
        setParameter (kParameter_GlobalBypass, 0.25f);
        setParameter (kParameter_GlobalMix, 0.3f);
        setParameter (kParameter_GlobalMixLock, locked ? 1.0f : 0.0f);
        setParameter (kParameter_GlobalUISize, 0.5f);

        HostSpy host;
        TreeSpy bypassListener;
        // The spies are attached after the setParameter calls, so only changes made by the preset
        // load are recorded.
        processor->addListener (&host);
        core->getParameterTree().addParameterListener (kParameter_GlobalBypass, &bypassListener);

        core->getPresetManager().loadPreset (differingPreset());

        EXPECT_EQ (raw (kParameter_GlobalMix), locked ? 0.3f : 0.8f) << locked;
        EXPECT_EQ (raw (kParameter_GlobalBypass), 0.25f) << locked;
        EXPECT_EQ (raw (kParameter_GlobalMixLock), locked ? 1.0f : 0.0f) << locked;
        // The expected raw 1.0 is the value set above, not the file's 2.0, so the UI size is kept
        // in both passes.
        EXPECT_EQ (raw (kParameter_GlobalUISize), 1.0f) << locked;
        EXPECT_EQ (raw ("Probe1Level"), 9.0f) << locked;

        // The kept globals were never touched, so neither the host nor the
        // listeners heard of them.
        EXPECT_EQ (bypassListener.calls, 0) << locked;
        // The mix is reported to the host only in the unlocked pass, because only then does its
        // value change.
        const std::set<juce::String> expected = locked ? std::set<juce::String> { "Probe1Level" }
                                                       : std::set<juce::String> { kParameter_GlobalMix, "Probe1Level" };
        EXPECT_EQ (host.announced, expected) << locked;

        // Both spies are detached before the next pass rebuilds the core.
        core->getParameterTree().removeParameterListener (kParameter_GlobalBypass, &bypassListener);
        processor->removeListener (&host);
    }
}

TEST_F (PresetApplicationTest, PresetWithoutParametersOnlyBecomesCurrent)
{
    // Per the check below, this reads back as raw 9.0 and stays there, because a preset with an
    // empty parameter list changes no value; only the current preset path moves to the file.
    setParameter ("Probe1Level", 0.9f);
    const auto file = core->getPresetManager().getUserPresetDirectory().getChildFile ("Empty.hlx");
    writeFile (file, presetText (""));

    core->getPresetManager().loadPreset (file);

    EXPECT_EQ (raw ("Probe1Level"), 9.0f);
    EXPECT_EQ (core->getPresetManager().getPresetPath(), file.getFullPathName());
}

TEST_F (PresetApplicationTest, HostStateTakesEveryGlobal)
{
    // Host state uses a Parameters element of PARAM children with id and value attributes, unlike
    // the preset-file layout built by paramElement.
    juce::XmlElement state ("Nuvra");
    auto* parameters = state.createNewChildElement ("Parameters");
    for (const auto& [id, value] : { std::pair<juce::String, const char*> { kParameter_GlobalBypass, "1.0" }, { kParameter_GlobalMix, "0.8" },
                                     { kParameter_GlobalMixLock, "1.0" }, { kParameter_GlobalUISize, "2.0" } })
    {
        auto* element = parameters->createNewChildElement ("PARAM");
        element->setAttribute ("id", id);
        element->setAttribute ("value", value);
    }

    core->handlePresetLoad (&state, true);

    EXPECT_EQ (raw (kParameter_GlobalBypass), 1.0f);
    EXPECT_EQ (raw (kParameter_GlobalMix), 0.8f);
    EXPECT_EQ (raw (kParameter_GlobalMixLock), 1.0f);
    EXPECT_EQ (raw (kParameter_GlobalUISize), 2.0f);
    // 2.5 is the value Probe1Level starts with on a new core; parameters the state does not name
    // are left unchanged.
    EXPECT_EQ (raw ("Probe1Level"), 2.5f); // not named: kept
}

TEST_F (PresetApplicationTest, NullRootsAreIgnored)
{
    // Null roots are ignored by both calls, so the mix keeps its starting raw value of 1.0.
    core->handlePresetLoad (nullptr, true);
    core->handlePresetSave (nullptr, true);
    EXPECT_EQ (raw (kParameter_GlobalMix), 1.0f);
}

} // namespace
