#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
constexpr int kHostRate = 48000;
constexpr int kBlock = 256;
constexpr int kChannels = 2;

// A stereo engine at 48 kHz convolving at `processingRate` with `impulse`.
void Prepare(quorinIf* engine, float processingRate, const Planar& impulse, float mix)
{
    ASSERT_EQ(engine->Initialize(kHostRate, kChannels, kBlock), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinMix, mix), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinProcessingRate, processingRate), kQuorinNoError);
    ASSERT_EQ(LoadImpulse(engine, impulse), kQuorinNoError);
    ASSERT_EQ(Adopt(engine), kQuorinInvalidArgument);
    ASSERT_EQ(Access::Resampling(engine), 1);
}

int ExpectedWetLatency(float processingRate)
{
    return static_cast<int>(std::lround((kBlock + 26) * static_cast<double>(kHostRate) / processingRate));
}

// Position of the largest magnitude in [from, to).
long PeakPosition(const std::vector<float>& signal, long from, long to)
{
    long best = from;
    for (long i = from; i < to; ++i)
        if (std::fabs(signal[i]) > std::fabs(signal[best]))
            best = i;
    return best;
}

// Random host blocks from 1 to 2000 samples.
std::vector<int> RandomPattern(uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> size(1, 2000);
    std::vector<int> pattern(257);
    for (int& n : pattern)
        n = size(random);
    return pattern;
}

class ConvolverResamplingRateTest : public testing::TestWithParam<float>
{
};
} // namespace

// A unit impulse response makes the wet path a pure delay: its peak comes
// (B + 26) x host / processing samples after the input's (the output ring's
// head start carried through the time-aligned converters), and the dry path,
// delayed by that amount rounded, peaks on the same sample.
TEST_P(ConvolverResamplingRateTest, WetLatencyAndDryPathAlign)
{
    const float processingRate = GetParam();
    const int latency = ExpectedWetLatency(processingRate);
    constexpr long kClick = 5000;
    constexpr long kLength = 20000;
    Planar input(kChannels, std::vector<float>(kLength, 0.0f));
    for (std::vector<float>& channel : input)
        channel[kClick] = 1.0f;

    std::vector<long> peaks;
    for (float mix : {1.0f, 0.0f, 0.5f})
    {
        SCOPED_TRACE(testing::Message() << "mix " << mix);
        EngineHandle engine;
        Prepare(engine.get(), processingRate, {UnitImpulse(1), UnitImpulse(1)}, mix);
        const Planar output = ProcessInBlocks(engine.get(), input, {333});
        for (int channel = 0; channel < kChannels; ++channel)
            peaks.push_back(PeakPosition(output[channel], 0, kLength) - kClick);
        EXPECT_EQ(Access::OutputShortfall(engine.get()), 0);
    }
    for (long peak : peaks)
        EXPECT_EQ(peak, peaks[2]);
    EXPECT_EQ(peaks[2], latency);
    EXPECT_NEAR(peaks[0], (kBlock + 26) * static_cast<double>(kHostRate) / processingRate, 1.0);
}

// The conversion and the carry make the output independent of the host's
// block sizes, and Reset restarts the stream like a fresh engine.
TEST_P(ConvolverResamplingRateTest, HostBlocksAndResetDoNotChangeTheOutput)
{
    const float processingRate = GetParam();
    const Planar impulse = RandomPlanar(kChannels, 5000, 21);
    const Planar input = RandomPlanar(kChannels, 40000, 22);

    EngineHandle fixed;
    Prepare(fixed.get(), processingRate, impulse, 0.6f);
    const Planar reference = ProcessInBlocks(fixed.get(), input, {kBlock});
    EXPECT_GT(PeakOf(reference[0]), 1.0f);

    EngineHandle random;
    Prepare(random.get(), processingRate, impulse, 0.6f);
    const Planar varied = ProcessInBlocks(random.get(), input, RandomPattern(23));
    // Streams that ran before a Reset and before a new preparation.
    EXPECT_EQ(random->Reset(), kQuorinNoError);
    const Planar afterReset = ProcessInBlocks(random.get(), input, {kBlock});
    ASSERT_EQ(LoadImpulse(random.get(), impulse), kQuorinNoError);
    ASSERT_EQ(Adopt(random.get()), kQuorinInvalidArgument);
    const Planar afterPreparation = ProcessInBlocks(random.get(), input, {kBlock});

    for (int channel = 0; channel < kChannels; ++channel)
    {
        SCOPED_TRACE(channel);
        for (const Planar* output : {&varied, &afterReset, &afterPreparation})
        {
            double worst = 0.0;
            for (std::size_t i = 0; i < input[channel].size(); ++i)
                worst = std::max(worst, std::fabs(static_cast<double>((*output)[channel][i]) - reference[channel][i]));
            EXPECT_LT(worst, 1e-6) << "output " << (output - &varied);
        }
    }
    EXPECT_EQ(Access::OutputShortfall(fixed.get()), 0);
    EXPECT_EQ(Access::OutputShortfall(random.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(ProcessingRates, ConvolverResamplingRateTest, testing::Values(24000.0f, 44100.0f));

// The longest dry delay, (16384 + 26) x 4 samples at a quarter of the host
// rate, stays inside the dry ring.
TEST(ConvolverResamplingTest, LongestDryDelayFitsTheDryRing)
{
    constexpr int kLargestBlock = 16384;
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(kHostRate, 1, kLargestBlock), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinProcessingRate, kHostRate / 4.0f), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinMix, 0.0f), kQuorinNoError);
    ASSERT_EQ(LoadImpulse(engine.get(), {UnitImpulse(1)}), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);

    const int delay = (kLargestBlock + 26) * 4;
    const Planar input = RandomPlanar(1, delay + 3 * kLargestBlock, 31);
    const Planar output = ProcessInBlocks(engine.get(), input, {kLargestBlock});
    int mismatches = 0;
    for (std::size_t t = 0; t < input[0].size(); ++t)
        mismatches += output[0][t] != (t < static_cast<std::size_t>(delay) ? 0.0f : input[0][t - delay]);
    EXPECT_EQ(mismatches, 0);
}
