#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
constexpr int kBlock = 256;

// Largest |output[t] - input[t - delay]|, with zeros before the delay.
double DelayError(const std::vector<float>& output, const std::vector<float>& input, int delay)
{
    double worst = 0.0;
    for (std::size_t t = 0; t < output.size(); ++t)
    {
        const float expected = t < static_cast<std::size_t>(delay) ? 0.0f : input[t - delay];
        worst = std::max(worst, std::fabs(static_cast<double>(output[t]) - expected));
    }
    return worst;
}
} // namespace

// With a unit impulse response every path is a pure delay: B for the wet and
// the dry path, plus the pre-delay on the wet path.
TEST(ConvolverPathsTest, UnitImpulseDelays)
{
    struct Case
    {
        const char* name;
        int rate;
        float mix;
        bool dryOnly;
        bool normalize;  // on: a gain ramp towards 0.71 runs
        float preDelayMs;
        int delay;
        double tolerance;
    };
    const Case cases[] = {
        {"wet", 48000, 1.0f, false, false, 0.0f, kBlock, 1e-6},
        {"dry through the mix", 48000, 0.0f, false, false, 0.0f, kBlock, 0.0},
        {"dry only at mix 1", 48000, 1.0f, true, true, 0.0f, kBlock, 0.0},
        {"dry only at mix 0.3", 48000, 0.3f, true, true, 100.0f, kBlock, 0.0},
        {"dry unaffected by the pre-delay", 44100, 0.0f, false, false, 20.0f, kBlock, 0.0},
        {"300 ms at 48 kHz", 48000, 1.0f, false, false, 300.0f, kBlock + 14400, 1e-6},
        {"20 ms at 44.1 kHz", 44100, 1.0f, false, false, 20.0f, kBlock + 882, 1e-6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(c.rate, 2, kBlock), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinNormalize, c.normalize ? 1.0f : 0.0f), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinMix, c.mix), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinDryOnly, c.dryOnly ? 1.0f : 0.0f), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinPreDelayMs, c.preDelayMs), kQuorinNoError);
        ASSERT_EQ(LoadImpulse(engine.get(), {UnitImpulse(1), UnitImpulse(1)}), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);

        const Planar input = RandomPlanar(2, 14400 + 5000, 41);
        const Planar output = ProcessInBlocks(engine.get(), input, {100});
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LE(DelayError(output[channel], input[channel], c.delay), c.tolerance) << "channel " << channel;
    }
}

// Normalisation rises to a higher target by a tenth of the distance per call
// and snaps to it within 0.01; a lower target is taken at once. An engine's
// first impulse starts at its target: nothing was heard at another gain.
TEST(ConvolverPathsTest, GainStepsOncePerCall)
{
    struct Case
    {
        const char* name;
        std::vector<float> before;  // an impulse made current first, if any
        std::vector<float> impulse;
        bool normalize;
        float gainAtAdoption;
        std::vector<double> gains;  // after each call
    };
    std::vector<double> rising;
    for (int k = 1; k <= 44; ++k)
        rising.push_back(2.0 - std::pow(0.9, k));
    rising.push_back(2.0);
    rising.push_back(2.0);
    const Case cases[] = {
        {"after target 1, energy 0.1: rises to the cap of 2", {0.01f, 0.01f}, {std::sqrt(0.1f)}, true, 1.0f, rising},
        {"first impulse, energy 0.1: at the cap of 2 at once", {}, {std::sqrt(0.1f)}, true, 2.0f, {2.0, 2.0}},
        {"energy 2: target 0.5", {}, {1.0f, 1.0f}, true, 0.5f, {0.5, 0.5}},
        {"nearly silent: target 1", {}, {0.01f, 0.01f}, true, 1.0f, {1.0, 1.0}},
        {"normalisation off", {}, {std::sqrt(0.1f)}, false, 1.0f, {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(48000, 1, kBlock), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinNormalize, c.normalize ? 1.0f : 0.0f), kQuorinNoError);
        const Planar input = RandomPlanar(1, 64, 42);
        if (!c.before.empty())
        {
            ASSERT_EQ(LoadImpulse(engine.get(), {c.before}), kQuorinNoError);
            ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
            ProcessInBlocks(engine.get(), input, {64});
        }
        ASSERT_EQ(LoadImpulse(engine.get(), {c.impulse}), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
        EXPECT_EQ(Access::Gain(engine.get()), c.gainAtAdoption);  // the adoption call steps no ramp
        for (std::size_t k = 0; k < c.gains.size(); ++k)
        {
            ProcessInBlocks(engine.get(), input, {64});
            EXPECT_NEAR(Access::Gain(engine.get()), c.gains[k], 1e-5) << "call " << k + 1;
        }
        // The last value is exact: the ramp has snapped to the target.
        EXPECT_EQ(Access::Gain(engine.get()), static_cast<float>(c.gains.back()));
    }
}

// A mono impulse on mono input is convolved once per block and copied; both
// channels, dry path included, carry what a stereo run on the mean gives.
TEST(ConvolverPathsTest, MonoImpulseWithMonoInputRunsOnce)
{
    const std::vector<float> impulse = RandomSignal(3000, 51);
    const Planar input = RandomPlanar(2, 12000, 52);
    std::vector<float> mean(input[0].size());
    for (std::size_t i = 0; i < mean.size(); ++i)
        mean[i] = (input[0][i] + input[1][i]) * 0.5f;

    EngineHandle mono;
    ASSERT_EQ(mono->Initialize(48000, 2, kBlock), kQuorinNoError);
    ASSERT_EQ(mono->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    ASSERT_EQ(mono->SetParameter(kQuorinMix, 0.6f), kQuorinNoError);
    ASSERT_EQ(mono->SetParameter(kQuorinMonoInput, 1.0f), kQuorinNoError);
    ASSERT_EQ(LoadImpulse(mono.get(), {impulse}), kQuorinNoError);
    ASSERT_EQ(Adopt(mono.get()), kQuorinInvalidArgument);
    const Planar output = ProcessInBlocks(mono.get(), input, {kBlock});
    EXPECT_EQ(Access::CoreRuns(mono.get()), static_cast<long>(input[0].size() / kBlock));
    EXPECT_TRUE(output[0] == output[1]);

    EngineHandle stereo;
    ASSERT_EQ(stereo->Initialize(48000, 2, kBlock), kQuorinNoError);
    ASSERT_EQ(stereo->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    ASSERT_EQ(stereo->SetParameter(kQuorinMix, 0.6f), kQuorinNoError);
    ASSERT_EQ(LoadImpulse(stereo.get(), {impulse, impulse}), kQuorinNoError);
    ASSERT_EQ(Adopt(stereo.get()), kQuorinInvalidArgument);
    const Planar expected = ProcessInBlocks(stereo.get(), {mean, mean}, {kBlock});
    EXPECT_EQ(Access::CoreRuns(stereo.get()), 2 * static_cast<long>(input[0].size() / kBlock));
    EXPECT_TRUE(output[0] == expected[0]);
}

// Without mono input a mono impulse convolves every channel.
TEST(ConvolverPathsTest, MonoImpulseConvolvesEachChannel)
{
    const std::vector<float> impulse = RandomSignal(3000, 53);
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(48000, 3, kBlock), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    ASSERT_EQ(LoadImpulse(engine.get(), {impulse}), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    const Planar input = RandomPlanar(3, 8000, 54);
    const Planar output = ProcessInBlocks(engine.get(), input, {kBlock});
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_LT(RelativeConvolutionError(output[channel], input[channel], impulse, kBlock), 1e-5) << channel;
}
