/*
 * Exercises the plugin core through CoreFixture: createCore builds a core with probe modules,
 * prepare and render drive it, setParameter changes its tree, and probe() reads what a module saw.
 * The audio tests cover the dry/wet mix ramp, bypass fading, splitting oversized host blocks into
 * prepared chunks, and empty, unprepared, silent, mono and extra-channel blocks. The wiring tests
 * check that module parameters sit in the tree in order and reach modules as plain values, and
 * that nothing reaches a module once the core is gone. The construction tests cover the stored UI
 * size and the preset folders.
 */
#include "support/AudioTestUtilities.h"
#include "support/CoreFixture.h"

#include "common/CoreConstants.h"
#include "plugin/PluginCore.h"
#include "preferences/PreferenceManager.h"
#include "preferences/UserFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace halcyra;
using halcyra::test::identical;
using halcyra::test::noise;
using halcyra::test::ProbeModule;

namespace
{

class CoreTest : public test::CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        createCore();
    }
};

// With silent input and a probe writing 1.0, each output sample is the fade weight.

TEST_F (CoreTest, FirstBlockAfterPrepareUsesTheMixAtOnce)
{
    // With no earlier block to ramp from, every sample of the first block is exactly 0.3.
    setParameter (kParameter_GlobalMix, 0.3f);
    prepare (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    render (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.3f) << i;
}

TEST_F (CoreTest, MixStepFadesToDryOverOneRamp)
{
    // Ramp length in samples for each sample rate. The core is rebuilt for each rate, so each case
    // starts from a fresh state.
    const std::pair<double, int> cases[] = { { 44100.0, 661 }, { 48000.0, 719 } };
    for (const auto& [rate, rampLength] : cases)
    {
        createCore();
        prepare (rate, 1024);
        juce::AudioBuffer<float> buffer (2, 1024);
        buffer.clear();
        // The first block takes the default mix of 1.0 at once, so the change below starts a ramp
        // from weight 1.
        render (buffer);

        setParameter (kParameter_GlobalMix, 0.0f);
        buffer.clear();
        render (buffer);

        // ASSERT_EQ needs bit-equal floats, so the expected weight is summed one step at a time,
        // for example 1 - 1/661 for the first sample at 44100 Hz.
        const float step = -1.0f / static_cast<float> (rampLength);
        float weight = 1.0f;
        for (int i = 0; i < rampLength; ++i)
        {
            weight += step;
            ASSERT_EQ (buffer.getSample (0, i), weight) << rate << " sample " << i;
        }
        // After the ramp the weight stays at 0, which is checked on the second channel.
        for (int i = rampLength; i < 1024; ++i)
            ASSERT_EQ (buffer.getSample (1, i), 0.0f) << rate << " sample " << i;
    }
}

TEST_F (CoreTest, BypassFadesOutWhileTheChainRunsThenPassesInputUntouched)
{
    prepare (44100.0, 512);
    auto block = noise (2, 512, 1);
    render (block);

    setParameter (kParameter_GlobalBypass, 1.0f);
    // Counting renders from this point shows when the chain stops.
    const int rendersBefore = probe().renders;

    // 661 samples of ramp: the next two blocks still run the chain.
    auto fading = noise (2, 512, 2);
    render (fading);
    auto landing = noise (2, 512, 3);
    render (landing);
    EXPECT_EQ (probe().renders, rendersBefore + 2);

    // Still fading at its start, the first block differs from its input.
    EXPECT_FALSE (identical (fading, noise (2, 512, 2)));

    // Idle at weight 0: output is input, bit for bit, and the chain stops.
    auto bypassed = noise (2, 512, 4);
    render (bypassed);
    EXPECT_TRUE (identical (bypassed, noise (2, 512, 4)));
    EXPECT_EQ (probe().renders, rendersBefore + 2);

    auto again = noise (2, 512, 5);
    render (again);
    EXPECT_TRUE (identical (again, noise (2, 512, 5)));
    EXPECT_EQ (probe().renders, rendersBefore + 2);
}

TEST_F (CoreTest, BypassInTheFirstBlockNeverRunsTheChain)
{
    setParameter (kParameter_GlobalBypass, 1.0f);
    prepare (44100.0, 512);

    auto block = noise (2, 512, 7);
    render (block);

    EXPECT_TRUE (identical (block, noise (2, 512, 7)));
    EXPECT_EQ (probe().renders, 0);
}

TEST_F (CoreTest, PartialBypassScalesTheMix)
{
    setParameter (kParameter_GlobalMix, 0.8f);
    setParameter (kParameter_GlobalBypass, 0.5f);
    prepare (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    render (buffer);

    // Bypass scales the mix by (1 - bypass), so 0.5 × 0.8 = 0.4, and the first block applies it at
    // once.
    EXPECT_EQ (buffer.getSample (0, 0), (1.0f - 0.5f) * 0.8f);
    EXPECT_EQ (buffer.getSample (1, 63), (1.0f - 0.5f) * 0.8f);
}

TEST_F (CoreTest, OversizedBlockEqualsTheSameAudioInPreparedBlocks)
{
    // The mix ramp runs across the chunk boundaries.
    auto renderWith = [this] (int hostBlock)
    {
        createCore();
        prepare (44100.0, 512);
        juce::AudioBuffer<float> first (2, 512);
        first.clear();
        render (first);
        setParameter (kParameter_GlobalMix, 0.25f);

        auto input = noise (2, 4096, 11);
        // Each view points into input, so rendering writes back into it and input ends up holding
        // the output.
        for (int start = 0; start < 4096; start += hostBlock)
        {
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start, hostBlock);
            render (view);
        }
        return input;
    };

    const auto chunked = renderWith (4096);
    // One 512-sample block from the warm-up render, then the 4096-sample host block split into
    // eight 512-sample chunks.
    EXPECT_EQ (probe().renderedSampleCounts, std::vector<int> ({ 512, 512, 512, 512, 512, 512, 512, 512, 512 }));
    // The two calls differ only in how the audio is blocked, so their outputs must match bit for
    // bit.
    EXPECT_TRUE (identical (chunked, renderWith (512)));
}

TEST_F (CoreTest, EmptyBlockTakesTheMixTargetAndLeavesTheBufferAlone)
{
    setParameter (kParameter_GlobalMix, 0.3f);
    prepare (44100.0, 512);

    // A zero-length block renders nothing but still sets the mix target.
    juce::AudioBuffer<float> empty (2, 0);
    render (empty);

    // The 0.3 was taken as the first target: a new value now ramps.
    setParameter (kParameter_GlobalMix, 0.6f);
    juce::AudioBuffer<float> buffer (2, 1);
    buffer.clear();
    render (buffer);
    // One step of a 661-sample ramp from 0.3 toward 0.6.
    EXPECT_EQ (buffer.getSample (0, 0), 0.3f + (0.6f - 0.3f) / 661.0f);
}

TEST_F (CoreTest, RenderBeforePrepareLeavesTheBufferUntouched)
{
    auto block = noise (2, 300, 3);
    render (block);

    EXPECT_TRUE (identical (block, noise (2, 300, 3)));
    EXPECT_EQ (probe().renders, 0);
}

TEST_F (CoreTest, SilentHostBufferReachesTheChainAsSilence)
{
    // This probe leaves its buffer untouched, so lastInputPeak shows what the chain was given.
    createCore ({ ProbeModule::Output::untouched });
    prepare (44100.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    render (buffer);

    EXPECT_EQ (probe().renders, 1);
    EXPECT_EQ (probe().lastInputPeak, 0.0f);
}

// The stereo render leaves data in the wet buffer's second channel. A mono block rendered after it
// must equal the same block on a fresh core, so that stale channel never reaches the output.
TEST_F (CoreTest, MonoBlockNeverReadsAStaleSecondWetChannel)
{
    const auto mono = noise (1, 256, 21);

    createCore ({ ProbeModule::Output::leftPlusRight });
    prepare (44100.0, 256);
    auto stereo = noise (2, 256, 20);
    render (stereo);
    auto afterStereo = mono;
    render (afterStereo);

    createCore ({ ProbeModule::Output::leftPlusRight });
    prepare (44100.0, 256);
    auto fresh = mono;
    render (fresh);

    EXPECT_TRUE (identical (afterStereo, fresh));
}

TEST_F (CoreTest, ChannelsBeyondTheWetBufferStayDry)
{
    prepare (44100.0, 64);
    auto block = noise (3, 64, 5);
    render (block);

    const auto input = noise (3, 64, 5);
    // At full mix, channel 0 holds the probe's 1.0; channel 2 lies beyond the two prepared
    // channels and must equal the input byte for byte.
    EXPECT_EQ (block.getSample (0, 10), 1.0f);
    EXPECT_EQ (0, std::memcmp (block.getReadPointer (2), input.getReadPointer (2), 64 * sizeof (float)));
}

TEST_F (CoreTest, PrepareReachesEveryModuleAndResetReachesThemAll)
{
    createCore ({ ProbeModule::Output::ones, ProbeModule::Output::untouched });
    // Each module records exactly one spec, carrying the rate, two channels and the block size
    // given to prepare.
    prepare (96000.0, 333);

    for (size_t m = 0; m < 2; ++m)
    {
        ASSERT_EQ (probe (m).specs.size(), 1u);
        EXPECT_EQ (probe (m).specs[0].sampleRate, 96000.0);
        EXPECT_EQ (probe (m).specs[0].numChannels, 2);
        EXPECT_EQ (probe (m).specs[0].maxBlockSize, 333);
    }

    core->reset();
    EXPECT_EQ (probe (0).resets, 1);
    EXPECT_EQ (probe (1).resets, 1);
}

//==============================================================================
// Module wiring

TEST_F (CoreTest, ModulesAreWiredToTheirLiveValues)
{
    createCore ({ ProbeModule::Output::ones, ProbeModule::Output::ones });
    auto& tree = core->getParameterTree();

    for (size_t m = 0; m < 2; ++m)
    {
        auto& module = probe (m);
        const auto prefix = module.getModuleInfo().id;
        const juce::StringArray ids { prefix + "Level", prefix + "Enabled" };

        // The number of parameter-list calls is fixed, so extra or missing calls during
        // construction fail the test.
        EXPECT_EQ (module.parameterListCalls, 4);

        const auto& values = module.getModuleInfo().parameterValues;
        ASSERT_EQ (values.size(), 2u);
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ (values[(size_t) i], tree.getRawParameterValue (ids[i]));

        // One initial call per parameter, with the tree's value.
        ASSERT_EQ (module.changes.size(), 2u);
        for (int i = 0; i < ids.size(); ++i)
        {
            EXPECT_EQ (module.changes[(size_t) i].id, ids[i]);
            EXPECT_EQ (module.changes[(size_t) i].value, tree.getRawParameterValue (ids[i])->load());
        }
    }
}

TEST_F (CoreTest, ParameterChangesReachTheModuleOnTheCallingThreadAsPlainValues)
{
    auto& module = probe();
    module.changes.clear();

    // Set from a second thread, the normalised 0.5 arrives at the module as plain 5.0, and the
    // recorded thread is that writer thread.
    auto* level = core->getParameterTree().getParameter ("Probe1Level");
    std::thread::id writer;
    std::thread thread ([&] {
        writer = std::this_thread::get_id();
        level->setValueNotifyingHost (0.5f);
    });
    thread.join();

    ASSERT_EQ (module.changes.size(), 1u);
    EXPECT_EQ (module.changes[0].id, "Probe1Level");
    EXPECT_EQ (module.changes[0].value, 5.0f);
    EXPECT_EQ (module.changes[0].thread, writer);
    EXPECT_EQ (module.getModuleInfo().parameterValues[0]->load(), 5.0f);
}

TEST_F (CoreTest, ParameterTreeHoldsTheGlobalsThenOneGroupPerModule)
{
    createCore ({ ProbeModule::Output::ones, ProbeModule::Output::untouched });

    // The globals come first, then each module's parameters in module order; each ID also serves
    // as the display name.
    const juce::StringArray expectedOrder { kParameter_GlobalUISize, kParameter_GlobalMixLock, kParameter_GlobalMix, kParameter_GlobalBypass,
                                            "Probe1Level", "Probe1Enabled", "Probe2Level", "Probe2Enabled" };
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), expectedOrder.size());
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expectedOrder[i]);
        EXPECT_EQ (ranged->getName (100), expectedOrder[i]);
    }

    const auto groups = processor->getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 2);
    for (int g = 0; g < 2; ++g)
    {
        const auto id = "Probe" + juce::String (g + 1);
        EXPECT_EQ (groups[g]->getID(), id);
        EXPECT_EQ (groups[g]->getName(), id + " module");
        EXPECT_EQ (groups[g]->getSeparator(), ":");
        EXPECT_EQ (groups[g]->getParameters (false).size(), 2);
    }

    auto* mix = dynamic_cast<juce::AudioParameterFloat*> (core->getParameterTree().getParameter (kParameter_GlobalMix));
    ASSERT_NE (mix, nullptr);
    EXPECT_EQ (mix->get(), 1.0f);
    // The mix defaults to 1.0, which shows as 100 %.
    EXPECT_EQ (mix->getCurrentValueAsText(), "100 %");
    auto* bypass = dynamic_cast<juce::AudioParameterFloat*> (core->getParameterTree().getParameter (kParameter_GlobalBypass));
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->get(), 0.0f);
    EXPECT_EQ (bypass->range.end, 1.0f);
}

TEST_F (CoreTest, NoCallbackReachesAModuleAfterTheCoreIsGone)
{
    auto* level = core->getParameterTree().getParameter ("Probe1Level");
    core.reset();
    // changesToAnyProbe is shared by all probes, so it can still be read after the core and its
    // modules are destroyed.
    const int changesBefore = ProbeModule::changesToAnyProbe.load();

    // The processor still owns the parameter; a change must not reach the
    // destroyed module (AddressSanitizer would also report it).
    level->setValueNotifyingHost (0.9f);
    EXPECT_EQ (ProbeModule::changesToAnyProbe.load(), changesBefore);
}

//==============================================================================
// Construction

TEST_F (CoreTest, StoredUISizeMustMatchAChoiceExactly)
{
    // The stored text must match a choice exactly, including case; anything else falls back to
    // index 0. The default value is checked too, so a reset returns to the stored size.
    const std::pair<const char*, int> cases[] = { { "Large", 2 }, { "Medium", 1 }, { "large", 0 }, { "Huge", 0 } };
    for (const auto& [stored, index] : cases)
    {
        core.reset();
        // The preference is written before the core is built, so the new core sees it when it
        // creates the parameter.
        PreferenceManager (UserFolders::userSettingsFile (factory->createProductInfo()), {})
            .setPreference (kParameter_GlobalUISize, stored);

        createCore();
        auto* size = dynamic_cast<juce::AudioParameterChoice*> (core->getParameterTree().getParameter (kParameter_GlobalUISize));
        ASSERT_NE (size, nullptr);
        EXPECT_EQ (size->getIndex(), index) << stored;
        EXPECT_EQ (size->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (size)->getDefaultValue()), static_cast<float> (index)) << stored;
    }
}

TEST_F (CoreTest, ConstructionPreparesFoldersAndTheDefaultPresetPath)
{
    // The preset root under the user data home. Construction creates its Factory and User folders
    // and points the default preset at Clean Hall.
    const auto root = UserFolders::dataHome().getChildFile ("Audio/Presets/Halcyra/Halcyra Nuvra");

    EXPECT_TRUE (root.getChildFile ("Factory").isDirectory());
    EXPECT_TRUE (root.getChildFile ("User").isDirectory());
    EXPECT_EQ (core->getPresetManager().getPresetPath(), root.getChildFile ("Factory/Clean Hall.hlx").getFullPathName());
    EXPECT_EQ (core->getPresetManager().getPresetName(), "Clean Hall");

    // Headless: no display, so no high-resolution images.
    EXPECT_FALSE (core->getImageManager().isHighResolution());
}

} // namespace
