// Loads the built bundle through JUCE's VST3 hosting, as a DAW does.

#include "support/AudioTestUtilities.h"
#include "support/HostedPlugin.h"
#include "support/TestFactory.h"
#include "TemporaryUserFolders.h"

#include "preferences/PreferenceManager.h"
#include "dsp/RenderBlockLimit.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

using halcyra::test::HostedPlugin;
using halcyra::test::identical;
using halcyra::test::noise;
using halcyra::test::vst3IdFor;

namespace
{

TEST (HostContract, DescriptionNamesTheProduct)
{
    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());

    const auto& description = plugin.getDescription();
    EXPECT_EQ (description.name, "Halcyra Nuvra");
    EXPECT_EQ (description.manufacturerName, "Halcyra");
    // The description must give this exact version string.
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (description.isInstrument);
}

TEST (HostContract, ExposesTheGlobalParametersFirst)
{
    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());

    struct Expected
    {
        juce::String name;
        int vst3Id;
        float defaultValue;
    };
    // The first four parameters must be the globals in this order. Each VST3 ID comes from its
    // name through vst3IdFor, and the host must resolve that ID to the same parameter object. Only
    // the mix defaults to full (1.0).
    const Expected expected[] = {
        { halcyra::kParameter_GlobalUISize, 1668662840, 0.0f },
        { halcyra::kParameter_GlobalMixLock, 480790628, 0.0f },
        { halcyra::kParameter_GlobalMix, 244417433, 1.0f },
        { halcyra::kParameter_GlobalBypass, 1169894027, 0.0f },
    };

    const auto& parameters = plugin.get().getParameters();
    // Guards the loop below against indexing past a shorter list.
    ASSERT_GE (parameters.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (1024), expected[i].name);
        EXPECT_EQ (vst3IdFor (expected[i].name), expected[i].vst3Id);
        EXPECT_EQ (plugin.parameterWithVst3Id (expected[i].vst3Id), parameters[i]) << expected[i].name;
        EXPECT_FLOAT_EQ (parameters[i]->getDefaultValue(), expected[i].defaultValue) << expected[i].name;
    }

    // The host's own bypass control must drive the global bypass parameter.
    EXPECT_EQ (plugin.get().getBypassParameter(), plugin.parameter (halcyra::kParameter_GlobalBypass));
}

TEST (HostContract, StoredUISizeBecomesTheDefault)
{
    // The preference is stored before the instance loads, so the instance reads it when it is
    // built.
    halcyra::PreferenceManager (halcyra::test::productIdentity()).setPreference (halcyra::kParameter_GlobalUISize, "Large");

    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());
    EXPECT_FLOAT_EQ (plugin.parameter (halcyra::kParameter_GlobalUISize)->getDefaultValue(), 1.0f); // index 2 of 0..2

    halcyra::test::TemporaryUserFolders::clearCurrent(); // leave no preference behind
}

TEST (HostContract, BypassPassesAudioThroughBitForBit)
{
    // 0.3 lies between the switch's two steps, and it must bypass just as 1.0 does.
    for (float bypass : { 1.0f, 0.3f })
    {
        HostedPlugin plugin (48000.0, 256);
        HostedPlugin neverBypassed (48000.0, 256);
        ASSERT_TRUE (plugin.isLoaded() && neverBypassed.isLoaded());

        plugin.setParameter (halcyra::kParameter_GlobalBypass, bypass);
        for (int block = 0; block < 4; ++block)
        {
            // The same seed gives the same noise again, so processing in place can be checked
            // against a fresh copy of the input.
            auto buffer = noise (2, 256, 10 + block);
            plugin.process (buffer);
            EXPECT_TRUE (identical (buffer, noise (2, 256, 10 + block))) << bypass << " block " << block;
        }

        // Back on: the chain resumes where it stopped (here: untouched), and
        // the very next block is processed at the full mix, with no ramp. It
        // must equal the first block of an instance that was never bypassed.
        plugin.setParameter (halcyra::kParameter_GlobalBypass, 0.0f);
        auto resumed = noise (2, 256, 20);
        plugin.process (resumed);
        auto fresh = noise (2, 256, 20);
        neverBypassed.process (fresh);

        EXPECT_FALSE (identical (resumed, noise (2, 256, 20))) << bypass;
        EXPECT_TRUE (identical (resumed, fresh)) << bypass;
    }
}

TEST (HostContract, MixRampTakesFifteenMillisecondsInWholeSamples)
{
    // 15 ms is 661.5 samples at 44.1 kHz, and the first fully dry 1-based sample is 662. At 48 kHz
    // it is exactly 720 samples, so 0-based index 719 is the first dry sample and 718 is still
    // mixed.
    const std::pair<double, int> cases[] = { { 44100.0, 662 }, { 48000.0, 720 } };
    for (const auto& [rate, firstDrySample] : cases)
    {
        HostedPlugin plugin (rate, 1024);
        ASSERT_TRUE (plugin.isLoaded());

        // A block at full mix runs before the change, so the drop to 0 becomes a ramp inside the
        // next block.
        auto warmUp = noise (2, 1024, 1);
        plugin.process (warmUp);

        plugin.setParameter (halcyra::kParameter_GlobalMix, 0.0f);
        auto buffer = noise (2, 1024, 2);
        plugin.process (buffer);
        // Seed 2 again gives the dry input to compare against the processed buffer.
        const auto input = noise (2, 1024, 2);

        // 1-based sample numbers, as the ramp length is usually quoted.
        EXPECT_NE (buffer.getSample (0, firstDrySample - 2), input.getSample (0, firstDrySample - 2)) << rate;
        for (int i = firstDrySample - 1; i < 1024; ++i)
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << rate << " sample " << i;
    }
}

TEST (HostContract, BlockAboveTheCoresLimitEqualsTwoSmallerBlocks)
{
    constexpr int limit = halcyra::kMaxRenderBlockSize;
    // Both instances are prepared for blocks of twice the limit.
    HostedPlugin whole (48000.0, 2 * limit);
    HostedPlugin halves (48000.0, 2 * limit);
    ASSERT_TRUE (whole.isLoaded() && halves.isLoaded());

    // A mix ramp at the start checks that the fade carries across the chunks.
    for (auto* plugin : { &whole, &halves })
    {
        auto warmUp = noise (2, 512, 3);
        plugin->process (warmUp);
        plugin->setParameter (halcyra::kParameter_GlobalMix, 0.5f);
    }

    // expected starts as the input and is then overwritten half by half. The second half is read
    // only after the first half has been written back, so it is still untouched input when it is
    // read.
    auto input = noise (2, 2 * limit, 4);
    auto expected = input;
    whole.process (input);

    for (int start : { 0, limit })
    {
        juce::AudioBuffer<float> half (2, limit);
        for (int c = 0; c < 2; ++c)
            half.copyFrom (c, 0, expected, c, start, limit);
        halves.process (half);
        for (int c = 0; c < 2; ++c)
            expected.copyFrom (c, start, half, c, 0, limit);
    }

    // The single block above the limit must give the same bits as two limit-sized blocks,
    // including the mix ramp that runs across the boundary.
    EXPECT_TRUE (identical (input, expected));
}

} // namespace
