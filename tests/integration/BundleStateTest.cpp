// The host state as a DAW stores it: through JUCE's VST3 hosting.

#include "HostedParameterAccess.h"
#include "support/HostedPlugin.h"
#include "common/CoreConstants.h"
#include "NuvraParameters.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

//==============================================================================
// A session as a host keeps it: every parameter at a random value, switches
// and choices often between their steps, saved; other values set; the saved
// state restored. Each session is its own test, named by its seed.

constexpr int kFirstSessionSeed = 4100;
constexpr int kNumSessions = 32;

/** Every parameter the host sees: the globals, then the product's. */
std::vector<juce::String> everyParameterId()
{
    std::vector<juce::String> ids { halcyra::kParameter_GlobalUISize, halcyra::kParameter_GlobalMixLock,
                                    halcyra::kParameter_GlobalMix, halcyra::kParameter_GlobalBypass };
    for (int i = 0; i < halcyra::kNumNuvraParameters; ++i)
        ids.push_back (parameterIdOf (halcyra::nuvraParameterAt (i)));
    return ids;
}

/** A normalised value as a host may set one: mostly anywhere, sometimes
    an end of the range. */
float randomHostValue (juce::Random& random)
{
    switch (random.nextInt (8))
    {
        case 0:  return 0.0f;
        case 1:  return 1.0f;
        default: return random.nextFloat();
    }
}

/** The plain values in the plug-in's chunk, by parameter ID. */
std::map<juce::String, float> savedPlainValues (const juce::MemoryBlock& chunk)
{
    std::map<juce::String, float> values;
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    if (xml != nullptr)
        if (auto* tree = xml->getChildByName (halcyra::kParameterTreeId))
            for (auto* param : tree->getChildIterator())
                values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");
    return values;
}

class HostStateSession : public testing::TestWithParam<int> {};

TEST_P (HostStateSession, RestoringGivesTheHostEverySavedValue)
{
    juce::Random random (GetParam());

    // The plug-in's own parameters, in process: their ranges tell what the
    // bundle makes of a host's value.
    HalcyraNuvraAudioProcessor reference;
    auto& ranges = reference.getCore().getParameterTree();

    HostedPlugin plugin (48000.0, 256);
    ASSERT_TRUE (plugin.isLoaded());
    juce::AudioBuffer<float> block (2, 256);

    struct Entry
    {
        juce::String id;
        juce::AudioProcessorParameter* hosted;
        juce::RangedAudioParameter* range;
        float saved; // the host's value when the state was saved
    };
    std::vector<Entry> entries;
    for (const auto& id : everyParameterId())
    {
        entries.push_back ({ id, halcyra::test::hostedParameter (plugin, id), ranges.getParameter (id), 0.0f });
        ASSERT_NE (entries.back().hosted, nullptr) << id;
        ASSERT_NE (entries.back().range, nullptr) << id;
    }

    auto setEveryParameter = [&]
    {
        for (auto& e : entries)
            e.hosted->setValueNotifyingHost (randomHostValue (random));
        block.clear();
        plugin.process (block); // the values reach the plug-in with a block
    };

    setEveryParameter();
    for (auto& e : entries)
        e.saved = e.hosted->getValue();
    const auto saved = plugin.getState();
    const auto savedPlain = savedPlainValues (componentChunk (plugin)); // the same state again

    setEveryParameter();
    plugin.setState (saved);

    for (const auto& e : entries)
    {
        SCOPED_TRACE (e.id + " saved at " + juce::String (e.saved, 9));

        // The plug-in's plain value: the host's value mapped to the range
        // (snapped to a step for switches and choices), back to a proportion
        // for the parameter, and to the range again for the state.
        const auto plain = e.range->convertFrom0to1 (e.range->convertTo0to1 (e.range->convertFrom0to1 (e.saved)));

        // The state's text keeps every bit of that float.
        ASSERT_EQ (savedPlain.count (e.id), 1u);
        EXPECT_EQ (savedPlain.at (e.id), plain);

        // A host state restores every parameter, the ones a preset file keeps
        // (bypass, mix lock, UI size) included. The host reads the restored
        // value's proportion: the step of a switch or choice, and for the
        // others its own value up to the rounding of the range's mapping
        // (largest at the steep low end of the filter frequencies).
        EXPECT_EQ (e.hosted->getValue(), e.range->convertTo0to1 (plain));
    }
}

INSTANTIATE_TEST_SUITE_P (HostState, HostStateSession, testing::Range (kFirstSessionSeed, kFirstSessionSeed + kNumSessions),
                          [] (const testing::TestParamInfo<int>& info) { return "Seed" + std::to_string (info.param); });

//==============================================================================
// pluginval's "Plugin state restoration" as its randomised runs meet it, on
// one instance whose earlier tests (automation, parameter fuzzing) left the
// host's values where they fell, switches and choices between their steps:
// the state is read; then, one parameter after the other, the host sets a
// random value, restores the state and must read the value it held before,
// within 0.1. Twenty seeds in a row, the first three ones that pluginval
// failed with.

const int kRestorationSeeds[] = { 0x4393b5f, 0x4aa0fb4, 0x7a448c7, 0x1f2e3d4, 0x51c0ffe, 0x2345678, 0x6d5e4f3,
                                  0x0badcab, 0x3c3c3c3, 0x7fedcba, 0x1234567, 0x5a5a5a5, 0x0c0ffee, 0x6a6b6c6,
                                  0x2e2e2e2, 0x7777777, 0x4b1d4b1, 0x0000101, 0x3f00f3f, 0x6abcdef };

/** pluginval's parameters: the automatable ones but the host's bypass. */
juce::Array<juce::AudioProcessorParameter*> nonBypassAutomatableParameters (HostedPlugin& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin.get().getParameters())
        if (parameter->isAutomatable() && parameter != plugin.get().getBypassParameter())
            parameters.add (parameter);
    return parameters;
}

TEST (HostStateRestoration, EveryParameterComesBackForTwentySeedsInARow)
{
    HostedPlugin plugin (48000.0, 256);
    ASSERT_TRUE (plugin.isLoaded());
    const auto parameters = nonBypassAutomatableParameters (plugin);
    ASSERT_EQ (parameters.size(), halcyra::kNumNuvraParameters + 3);
    juce::AudioBuffer<float> block (2, 256);

    for (const int seed : kRestorationSeeds)
    {
        SCOPED_TRACE ("seed 0x" + juce::String::toHexString (seed));
        juce::Random random (seed);

        // What an earlier test leaves: every value set at random, in blocks.
        for (auto* parameter : parameters)
            parameter->setValue (random.nextFloat());
        block.clear();
        plugin.process (block);

        const auto state = plugin.getState();
        for (auto* parameter : parameters)
        {
            const auto original = parameter->getValue();
            parameter->setValue (random.nextFloat());
            plugin.setState (state);
            EXPECT_NEAR (parameter->getValue(), original, 0.1f) << parameter->getName (1024) << " not restored";
        }
    }
}

} // namespace
