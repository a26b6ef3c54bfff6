/*
 * Runs the product's gain, EQ and width modules inside a PluginCore, which gets its chain from a
 * test factory. ModuleChainFactory hands the core whatever chain a maker function returns.
 * CoreWithModules holds the test processor, the factory and the core in that order, because the
 * core is constructed from the first two. One parameterised test checks each module parameter's
 * chain position, ID, name, range, default, midpoint mapping and value texts through the core's
 * parameter tree. Another shows that gain and width ramps move forward by the core's 512-sample
 * buffer on each render, not by the 64 samples in each block.
 */
#include "support/TestFactory.h"
#include "support/TestProcessor.h"

#include "plugin/PluginCore.h"
#include "Nuvra_EQModule.h"
#include "Nuvra_GainModule.h"
#include "Nuvra_WidthModule.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace halcyra;

namespace
{

/** The test product identity with a chain of the product's modules. */
class ModuleChainFactory : public test::TestFactory
{
public:
    // Stores the maker function. Each createSignalChain call invokes it again, so every call
    // returns a newly built chain.
    explicit ModuleChainFactory (std::function<SignalChain()> chainMaker) : makeChain (std::move (chainMaker)) {}

    SignalChain createSignalChain() override { return makeChain(); }

private:
    std::function<SignalChain()> makeChain;
};

// The order here (input gain, EQ, width, output gain) is what the module indices 0 to 3 in the
// ParameterCase table refer to.
SignalChain moduleChain()
{
    SignalChain chain;
    chain.push_back (std::make_unique<Nuvra_GainModule> ("Input", "Input", NuvraParameter::inputGain));
    chain.push_back (std::make_unique<Nuvra_EQModule>());
    chain.push_back (std::make_unique<Nuvra_WidthModule>());
    chain.push_back (std::make_unique<Nuvra_GainModule> ("Output", "Output", NuvraParameter::outputGain));
    return chain;
}

// Single-module chains make the stepping test's output reflect that one module's ramp alone.
SignalChain inputGainOnly()
{
    SignalChain chain;
    chain.push_back (std::make_unique<Nuvra_GainModule> ("Input", "Input", NuvraParameter::inputGain));
    return chain;
}

SignalChain widthOnly()
{
    SignalChain chain;
    chain.push_back (std::make_unique<Nuvra_WidthModule>());
    return chain;
}

/** A core over a chain of product modules, driven as the processor would. */
struct CoreWithModules
{
    // processor and factory are declared before core, so both are fully built before the core's
    // constructor receives them.
    explicit CoreWithModules (std::function<SignalChain()> makeChain)
        : factory (std::move (makeChain)), core (processor, factory)
    {
    }

    // Looks the ID up in the core's parameter tree. A missing ID is recorded as a test failure.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = core.getParameterTree().getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    test::TestProcessor processor;
    ModuleChainFactory factory;
    PluginCore core;
};

//==============================================================================

struct ParameterCase
{
    size_t module;   // position in the chain
    size_t index;    // position in the module's parameter list
    juce::String id;
    const char* name;
    float start, end, defaultValue;
    // For frequency, 644.375 at 0.5, against a linear midpoint of 10010 for the range 20 to 20000,
    // shows that the range is skewed.
    float valueAtHalf; // shows the mapping
    std::vector<std::pair<float, const char*>> texts;
};

void PrintTo (const ParameterCase& c, std::ostream* os) { *os << c.id; }

class ModuleParameterTest : public testing::TestWithParam<ParameterCase> {};

TEST_P (ModuleParameterTest, ParameterHasItsIdNameRangeDefaultAndTexts)
{
    const auto& c = GetParam();
    CoreWithModules chain (moduleChain);

    const auto list = chain.core.getSignalChain()[c.module]->getParameterList();
    ASSERT_LT (c.index, list.parameters.size());
    EXPECT_EQ (list.parameters[c.index]->getParameterID(), c.id);

    auto& parameter = chain.parameter (c.id);
    EXPECT_EQ (parameter.getName (100), c.name);
    EXPECT_EQ (parameter.getNormalisableRange().start, c.start);
    EXPECT_EQ (parameter.getNormalisableRange().end, c.end);
    // The default is compared in real units, after mapping the normalised default back, and only
    // within 1e-3.
    EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getDefaultValue()), c.defaultValue, 1.0e-3f);
    EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (0.5f), c.valueAtHalf);

    for (const auto& [value, text] : c.texts)
        EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (value), 0), text) << value;
}

// Texts of values through the parameter's normalised round trip, as a host
// asks for them. The mapping round trip is only float-exact: exactly 150 comes
// back a hair below and still reads "150 Hz"; 150.5 reads "150 Hz".
const std::vector<std::pair<float, const char*>> frequencyTexts { { 150.0f, "150 Hz" }, { 150.5f, "150 Hz" },
                                                                  { 20000.0f, "20000 Hz" } };
// Gain texts use one decimal and keep the sign of small negatives, so -0.04 reads "-0.0 dB".
const std::vector<std::pair<float, const char*>> gainTexts { { -10.0f, "-10.0 dB" }, { 0.0f, "0.0 dB" }, { -0.04f, "-0.0 dB" } };
// The width amount runs from 0 to 1 and is shown as a whole percentage.
const std::vector<std::pair<float, const char*>> amountTexts { { 1.0f, "100 %" }, { 0.0f, "0 %" } };

INSTANTIATE_TEST_SUITE_P (Chain, ModuleParameterTest, testing::Values (
    ParameterCase { 0, 0, parameterIdOf (NuvraParameter::inputGain), "Gain", -10.0f, 10.0f, 0.0f, 0.0f, gainTexts },
    ParameterCase { 1, 0, parameterIdOf (NuvraParameter::eqFrequency1), "Freq1", 20.0f, 20000.0f, 150.0f, 644.375f, frequencyTexts },
    ParameterCase { 1, 1, parameterIdOf (NuvraParameter::eqGain1), "Gain1", -10.0f, 10.0f, 0.0f, 0.0f, gainTexts },
    ParameterCase { 1, 2, parameterIdOf (NuvraParameter::eqFrequency2), "Freq2", 20.0f, 20000.0f, 1000.0f, 644.375f, frequencyTexts },
    ParameterCase { 1, 3, parameterIdOf (NuvraParameter::eqGain2), "Gain2", -10.0f, 10.0f, 0.0f, 0.0f, gainTexts },
    ParameterCase { 1, 4, parameterIdOf (NuvraParameter::eqFrequency3), "Freq3", 20.0f, 20000.0f, 3000.0f, 644.375f, frequencyTexts },
    ParameterCase { 1, 5, parameterIdOf (NuvraParameter::eqGain3), "Gain3", -10.0f, 10.0f, 0.0f, 0.0f, gainTexts },
    ParameterCase { 2, 0, parameterIdOf (NuvraParameter::widthAmount), "Amount", 0.0f, 1.0f, 1.0f, 0.5f, amountTexts },
    ParameterCase { 3, 0, parameterIdOf (NuvraParameter::outputGain), "Gain", -10.0f, 10.0f, 0.0f, 0.0f, gainTexts }));

//==============================================================================
// Gain and width step through the core's full wet buffer (maxBlockSize), not
// through the block's samples: with 64-sample blocks in a 512-sample buffer a
// 661-sample ramp is over by the third block.

struct SteppingCase
{
    const char* name;
    std::function<SignalChain()> makeChain;
    juce::String parameterId;
    float targetValue;
    float inputLeft, inputRight;
    float targetLeft, targetRight;
};

void PrintTo (const SteppingCase& c, std::ostream* os) { *os << c.name; }

class FullBufferSteppingTest : public testing::TestWithParam<SteppingCase> {};

// The first render takes the defaults at once. The parameter is then set, and three 64-sample
// blocks are rendered. The first two blocks must still differ from the target, and every sample of
// the third must equal it exactly. If the ramp stepped by block samples, the third block would end
// at only 192 of 661 ramp samples.
TEST_P (FullBufferSteppingTest, RampEndsAfterTwoShortBlocks)
{
    const auto& c = GetParam();
    CoreWithModules chain (c.makeChain);
    // A maximum block of 512 is the buffer size the ramps step through on each render.
    RenderSpec spec { 44100.0, 2, 512 };
    chain.core.prepare (spec);

    auto renderBlock = [&]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::FloatVectorOperations::fill (block.getWritePointer (0), c.inputLeft, 64);
        juce::FloatVectorOperations::fill (block.getWritePointer (1), c.inputRight, 64);
        RenderInfo info { 64, false };
        chain.core.render (block, info);
        return block;
    };

    renderBlock(); // the defaults, taken at once

    auto& parameter = chain.parameter (c.parameterId);
    // Host-style change: the target in real units is converted to the normalised value the
    // parameter stores.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (c.targetValue));

    const auto first = renderBlock();
    const auto second = renderBlock();
    const auto third = renderBlock();

    EXPECT_NE (first.getSample (0, 0), c.targetLeft) << c.name;
    EXPECT_NE (second.getSample (0, 63), c.targetLeft) << c.name << ": still ramping after 1024 buffer samples";
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (third.getSample (0, i), c.targetLeft) << c.name << " sample " << i;
        ASSERT_EQ (third.getSample (1, i), c.targetRight) << c.name << " sample " << i;
    }
}

// Gain at -10 dB on (1, 1) gives 0.31622776 on both channels. Width 0 on (1, 0) leaves only the
// mid value, 1, on both channels.
INSTANTIATE_TEST_SUITE_P (GainAndWidth, FullBufferSteppingTest, testing::Values (
    SteppingCase { "gain", inputGainOnly, parameterIdOf (NuvraParameter::inputGain), -10.0f, 1.0f, 1.0f, 0.31622776f, 0.31622776f },
    SteppingCase { "width", widthOnly, parameterIdOf (NuvraParameter::widthAmount), 0.0f, 1.0f, 0.0f, 1.0f, 1.0f }));

} // namespace
