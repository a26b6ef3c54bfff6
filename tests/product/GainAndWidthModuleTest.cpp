/*
 * Tests the gain and width modules on their own, each wrapped in DirectModule, which prepares it
 * in stereo, renders whole buffers as single blocks and sets its parameter through
 * test::DirectParameters. Gain is checked as a plain decibel factor and for its ramp: the first
 * target after prepare takes effect at once, and later changes ramp linearly over 661 samples.
 * Width is checked as mid/side scaling of constant stereo input, and mono buffers must pass
 * through unchanged without moving the ramp forward. Each test prepares its module before setting
 * the parameter and rendering.
 */
#include "support/ModuleTestSupport.h"

#include "Nuvra_GainModule.h"
#include "Nuvra_WidthModule.h"

#include <gtest/gtest.h>

using namespace halcyra;
using halcyra::test::identical;
using halcyra::test::noiseBuffer;

namespace
{

/** A module rendered directly on full buffers, its parameter held by the test. */
template <typename Module>
struct DirectModule
{
    // Forwards any constructor arguments to the module: gain takes two names and a parameter,
    // width takes none.
    template <typename... Args>
    explicit DirectModule (Args&&... args) : module (std::forward<Args> (args)...) {}

    void prepare (double sampleRate, int maxBlockSize)
    {
        // Fields are sample rate, two channels and the largest block size.
        RenderSpec spec { sampleRate, 2, maxBlockSize };
        module.prepare (spec);
    }

    void render (juce::AudioBuffer<float>& buffer)
    {
        RenderInfo info { buffer.getNumSamples(), false };
        module.render (buffer, info);
    }

    Module module;
    // Declared after module, so the module is already built when it is handed to DirectParameters.
    test::DirectParameters parameter { module };
};

// Fills both channels with constants, which gives fixed mid (L+R) and side (L-R) values for every
// sample.
juce::AudioBuffer<float> constantBuffer (int numSamples, float left, float right)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, numSamples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, numSamples);
    return buffer;
}

//==============================================================================

struct GainCase
{
    float decibels;
    float factor;
};

// Lets gtest name each parametrised case by its dB value.
void PrintTo (const GainCase& c, std::ostream* os) { *os << c.decibels << " dB"; }

class GainFactorTest : public testing::TestWithParam<GainCase> {};

TEST_P (GainFactorTest, EverySampleIsScaledByTheFactor)
{
    const auto& c = GetParam();
    DirectModule<Nuvra_GainModule> gain ("Input", "Input", NuvraParameter::inputGain);
    gain.prepare (44100.0, 512);
    gain.parameter.set (0, c.decibels);

    const auto input = noiseBuffer (2, 512, 1);
    auto output = input;
    gain.render (output);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            // The factor is 10^(dB/20), e.g. 10 dB gives 3.1622777. The tolerance scales with the
            // expected value, so at -100 dB the expected value is 0 and every output sample must
            // be exactly zero.
            const double expected = (double) input.getSample (ch, i) * c.factor;
            ASSERT_NEAR (output.getSample (ch, i), expected, 1.0e-6 * std::abs (expected)) << ch << " " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Gains, GainFactorTest, testing::Values (
    GainCase { 0.0f, 1.0f },           // the tolerance is 0 here: bit exact
    GainCase { 10.0f, 3.1622777f },
    GainCase { -10.0f, 0.31622776f },
    GainCase { -100.0f, 0.0f }));      // at or below -100 dB: silence

// Traced: the first target after prepare is 10 dB, so sample 0 is already 3.1622777. A second
// prepare makes 0 dB jump straight to 1. Then -10 dB ramps: sample i is 1 +
// (i+1)(0.31622776-1)/661, so sample 0 is about 0.99897, sample 660 reaches the target, and every
// sample from 661 on equals it exactly.
TEST (GainRamp, FirstTargetJumpsLaterChangesRampOver661BufferSamples)
{
    DirectModule<Nuvra_GainModule> gain ("Output", "Output", NuvraParameter::outputGain);
    gain.prepare (44100.0, 1024);

    gain.parameter.set (0, 10.0f);
    auto block = constantBuffer (1024, 1.0f, 1.0f);
    gain.render (block);
    EXPECT_EQ (block.getSample (0, 0), 3.1622777f);

    // prepare makes the next target jump again.
    gain.prepare (44100.0, 1024);
    gain.parameter.set (0, 0.0f);
    block = constantBuffer (1024, 1.0f, 1.0f);
    gain.render (block);
    EXPECT_EQ (block.getSample (0, 0), 1.0f);

    gain.parameter.set (0, -10.0f);
    block = constantBuffer (1024, 1.0f, 1.0f);
    gain.render (block);

    const float target = 0.31622776f;
    for (int i = 0; i < 661; ++i)
        ASSERT_NEAR (block.getSample (1, i), 1.0 + (i + 1) * (target - 1.0) / 661.0, 1.0e-5) << i;
    // One step before the end, the ramp must still sit above the target. This catches a ramp that
    // finishes a sample early.
    EXPECT_GT (block.getSample (1, 659), target);
    for (int i = 661; i < 1024; ++i)
        ASSERT_EQ (block.getSample (1, i), target) << i;
}

//==============================================================================

struct WidthCase
{
    float amount;
    float left, right;
    float expectedLeft, expectedRight;
};

void PrintTo (const WidthCase& c, std::ostream* os)
{
    *os << "amount " << c.amount << " on (" << c.left << ", " << c.right << ")";
}

class WidthAmountTest : public testing::TestWithParam<WidthCase> {};

// The cases fit L' = (L+R) + a(L-R) and R' = (L+R) - a(L-R). With a = 0.5 on (1, 0): mid 1 and
// side 1 give (1.5, 0.5). With a = 1 on (0.3, -0.2): mid 0.1 and side 0.5 give (0.6, -0.4).
TEST_P (WidthAmountTest, SideIsScaledAndMidIsTheFullSum)
{
    const auto& c = GetParam();
    DirectModule<Nuvra_WidthModule> width;
    width.prepare (44100.0, 256);
    width.parameter.set (0, c.amount);

    auto block = constantBuffer (256, c.left, c.right);
    width.render (block);

    for (int i = 0; i < 256; ++i)
    {
        ASSERT_FLOAT_EQ (block.getSample (0, i), c.expectedLeft) << i;
        ASSERT_FLOAT_EQ (block.getSample (1, i), c.expectedRight) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Amounts, WidthAmountTest, testing::Values (
    WidthCase { 1.0f, 0.3f, -0.2f, 0.6f, -0.4f },   // default: +6 dB on each channel
    WidthCase { 0.0f, 1.0f, 0.0f, 1.0f, 1.0f },
    WidthCase { 0.5f, 1.0f, 0.0f, 1.5f, 0.5f }));

TEST (WidthChannels, MonoBlocksPassUnchangedAndHoldTheRamp)
{
    DirectModule<Nuvra_WidthModule> width;
    width.prepare (44100.0, 1024);

    auto stereo = constantBuffer (1024, 1.0f, 0.0f);
    // The default amount of 1 applies at once, so (1, 0) becomes (1+1, 1-1), and the left channel
    // reads 2.
    width.render (stereo); // amount 1 taken at once
    ASSERT_EQ (stereo.getSample (0, 1023), 2.0f);

    width.parameter.set (0, 0.0f);
    const auto monoInput = noiseBuffer (1, 1024, 4);
    for (int block = 0; block < 3; ++block)
    {
        auto mono = monoInput;
        width.render (mono);
        EXPECT_TRUE (identical (mono, monoInput)) << block;
    }

    // 3072 mono samples later the 661-sample ramp has not begun.
    stereo = constantBuffer (1024, 1.0f, 0.0f);
    width.render (stereo);
    // The ramp from 1 to 0 starts only on this stereo block. Sample 0 uses an amount of 1 - 1/661,
    // so left is 1 + (1 - 1/661). From sample 661 on, both channels are the mid value, 1.
    EXPECT_NEAR (stereo.getSample (0, 0), 2.0 - 1.0 / 661.0, 1.0e-5);
    EXPECT_EQ (stereo.getSample (0, 661), 1.0f);
    EXPECT_EQ (stereo.getSample (1, 661), 1.0f);
}

} // namespace
