// The host state as a DAW stores it: through JUCE's VST3 hosting.

#include "support/HostedPlugin.h"
#include "common/CoreConstants.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

using halcyra::NuvraParameter;
using halcyra::parameterIdOf;
using halcyra::test::HostedPlugin;

namespace
{

/** The plug-in's own chunk, out of the host's wrapper around it. */
juce::MemoryBlock componentChunk (HostedPlugin& plugin)
{
    const auto state = plugin.getState();
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock chunk;
    if (xml != nullptr)
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}

TEST (HostState, ChunkIsTheStateFollowedByTheWrappersTrailer)
{
    HostedPlugin plugin (48000.0, 256);
    ASSERT_TRUE (plugin.isLoaded());

    const auto chunk = componentChunk (plugin);
    const auto* bytes = static_cast<const char*> (chunk.getData());
    ASSERT_GT (chunk.getSize(), 40u);

    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto n = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (chunk.getSize(), n + 40);

    const char zeros[16] = {};
    EXPECT_EQ (std::memcmp (bytes + 9 + n, zeros, 16), 0);
    EXPECT_EQ (std::memcmp (bytes + 25 + n, "JUCEPrivateData", 15), 0);
}

TEST (HostState, RestoringTheStateInAnotherInstanceGivesTheSameValuesAndChunk)
{
    HostedPlugin original (48000.0, 256);
    HostedPlugin restored (48000.0, 256);
    ASSERT_TRUE (original.isLoaded() && restored.isLoaded());

    original.setParameter (halcyra::kParameter_GlobalMix, 0.42f);
    original.setParameter (halcyra::kParameter_GlobalMixLock, 1.0f);
    original.setParameter (halcyra::kParameter_GlobalUISize, 0.5f);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    original.process (block); // parameter changes reach the plug-in with a block

    restored.setState (original.getState());

    for (const auto& name : { halcyra::kParameter_GlobalMix, halcyra::kParameter_GlobalMixLock, halcyra::kParameter_GlobalUISize, halcyra::kParameter_GlobalBypass })
        EXPECT_FLOAT_EQ (restored.parameter (name)->getValue(), original.parameter (name)->getValue()) << name;

    EXPECT_EQ (componentChunk (restored), componentChunk (original));
}

// A host may set a switch or a choice between its steps; the plug-in snaps it
// to a step, but the host holds the value it set. After a restore the host
// must read the restored step, even where the plug-in's step did not change.
struct BetweenStepsCase
{
    juce::String (*id)(); // read when the test runs, after every static ID exists
    float restored; // the value in the saved state
    float hostValue; // set between the steps after saving
};

class HostStateBetweenSteps : public testing::TestWithParam<BetweenStepsCase> {};

TEST_P (HostStateBetweenSteps, TheHostReadsTheRestoredStep)
{
    const auto& c = GetParam();
    HostedPlugin plugin (48000.0, 256);
    ASSERT_TRUE (plugin.isLoaded());
    juce::AudioBuffer<float> block (2, 256);
    block.clear();

    auto* parameter = plugin.parameterWithVst3Id (halcyra::test::vst3IdFor (c.id()));
    ASSERT_NE (parameter, nullptr);

    parameter->setValueNotifyingHost (c.restored);
    plugin.process (block);
    const auto saved = plugin.getState();

    parameter->setValueNotifyingHost (c.hostValue);
    plugin.process (block);
    ASSERT_FLOAT_EQ (parameter->getValue(), c.hostValue);

    plugin.setState (saved);
    EXPECT_EQ (parameter->getValue(), c.restored);
}

INSTANTIATE_TEST_SUITE_P (HostState, HostStateBetweenSteps, testing::Values (
    BetweenStepsCase { [] { return parameterIdOf (NuvraParameter::fxPreReverb); }, 0.0f, 0.112f },
    BetweenStepsCase { [] { return parameterIdOf (NuvraParameter::fxPreReverb); }, 1.0f, 0.6f },
    BetweenStepsCase { [] { return parameterIdOf (NuvraParameter::filterPreReverb); }, 0.0f, 0.4f },
    BetweenStepsCase { [] { return halcyra::kParameter_GlobalMixLock; }, 0.0f, 0.3f },
    BetweenStepsCase { [] { return halcyra::kParameter_GlobalUISize; }, 0.5f, 0.6f }));

} // namespace
