/*
 * Tests the Resample converter as a stream: how many frames each call returns, how its held-back
 * history grows, and whether the output is independent of how the input is cut into blocks. It
 * also measures accuracy against a sine at the output rate and the 0.99 gain on constant input.
 * Further tests check that ResampleReset gives a fresh stream and that the 16-bit variant
 * saturates and tracks the float one. ConvertInBlocks drives most tests: it feeds one mono signal
 * in the given block lengths and concatenates only the counted output.
 */
#include "resample/CResampleBase.h"
#include "resample/Resample.h"
#include "support/ConverterHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kQuality = 7;
// For quality 7 this is 16: the history length a new converter reports, and the frames the first
// equal-rate call holds back (1024 − 16 = 1008).
constexpr int kTaps = 2 * kQuality + 2;
constexpr int kBlock = 1024;
// Constant input comes out scaled by this factor, so the accuracy tests divide by it or multiply
// their expectation by it.
constexpr float kGain = 0.99f;

std::vector<float> Sine(int frames, double frequency, double rate, double amplitude)
{
    std::vector<float> signal(frames);
    for (int i = 0; i < frames; ++i)
        signal[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * i / rate));
    return signal;
}

// Converts a mono signal in blocks of the given lengths; returns the whole
// output and, optionally, the count of each call.
std::vector<float> ConvertInBlocks(void* handle, const std::vector<float>& input, const std::vector<int>& blocks,
                                   float inRate, float outRate, std::vector<int>* counts = nullptr)
{
    std::vector<float> output;
    // Room for 16 times a full block of mono output plus slack; only the first count values of
    // each call are kept.
    std::vector<float> block(16 * kBlock + 64);
    std::size_t position = 0;
    for (int frames : blocks)
    {
        const int count = Resample(handle, input.data() + position, block.data(), inRate, outRate, 1, frames);
        output.insert(output.end(), block.begin(), block.begin() + count);
        if (counts != nullptr)
            counts->push_back(count);
        // Input advances by the frames consumed, whatever count came back, so the blocks together
        // cover the input exactly once.
        position += static_cast<std::size_t>(frames);
    }
    return output;
}
} // namespace

// ---------------------------------------------------------------------------
// Output counts per call, stereo, with a check that exactly the counted
// frames are written.

struct CountCase
{
    const char* name;
    float inRate;
    float outRate;
    int firstCount;
    int laterMin;
    int laterMax;
};

class ResampleCountTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(ResampleCountTest, CountsMatchTheRateRatio)
{
    const CountCase& c = GetParam();
    constexpr int kChannels = 2;
    constexpr int kCalls = 60;
    constexpr float kSentinel = 12345.0f;
    ConverterHandle converter(kQuality, kBlock, kChannels);
    ASSERT_EQ(converter.GetCreationResult(), kQuorinNoError);

    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> input(kChannels * kBlock);
    std::vector<float> output(kChannels * 3 * kBlock);
    long total = 0;
    for (int call = 0; call < kCalls; ++call)
    {
        for (float& x : input)
            x = uniform(random);
        std::fill(output.begin(), output.end(), kSentinel);
        const int count = Resample(converter.get(), input.data(), output.data(), c.inRate, c.outRate, kChannels, kBlock);
        if (call == 0)
            EXPECT_EQ(count, c.firstCount);
        else
        {
            EXPECT_GE(count, c.laterMin) << "call " << call;
            EXPECT_LE(count, c.laterMax) << "call " << call;
        }
        // Inputs stay within ±1, so no written value can equal the sentinel and every changed
        // value is counted.
        const long written =
            std::count_if(output.begin(), output.end(), [](float x) { return x != kSentinel; });
        // The first kChannels × count values must be the written ones, with nothing changed after
        // them.
        const bool writtenInFront = std::all_of(output.begin() + kChannels * count, output.end(),
                                                [](float x) { return x == kSentinel; });
        EXPECT_EQ(written, kChannels * count) << "call " << call;
        EXPECT_TRUE(writtenInFront) << "call " << call;
        total += count;
    }
    // The counts add up to the input less the held-back look-ahead, within
    // the couple of outputs by which a count decided on hundredths of each
    // window may run ahead.
    const double ratio = static_cast<double>(c.outRate) / c.inRate;
    const auto* base = static_cast<const CResampleBase*>(converter.get());
    // History is read after the calls, so downsampling pairs use the widened length. Up44To48: (60
    // × 1024 − 16) × 48000 / 44100 ≈ 66856, and the total must lie within 3 of it.
    EXPECT_NEAR(static_cast<double>(total), (kCalls * kBlock - base->GetHistoryLength()) * ratio, 3.0);
}

// Later counts bracket 1024 × outRate / inRate: 1114.6 for 44.1 to 48 kHz, 940.8 for 48 to 44.1,
// 470.4 for 96 to 44.1. The first call falls short by the held-back frames; equal rates give 1008,
// then exactly 1024.
INSTANTIATE_TEST_SUITE_P(
    RatePairs, ResampleCountTest,
    ::testing::Values(CountCase{"Up44To48", 44100.0f, 48000.0f, 1098, 1114, 1115},
                      CountCase{"Down48To44", 48000.0f, 44100.0f, 927, 940, 941},
                      CountCase{"Down96To44", 96000.0f, 44100.0f, 463, 470, 471},
                      CountCase{"EqualRates", 48000.0f, 48000.0f, kBlock - kTaps, kBlock, kBlock}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(ResampleHistoryTest, DownSamplingWidensTheHistoryOnTheFirstCall)
{
    ConverterHandle converter(kQuality, kBlock, 1);
    const auto* base = static_cast<const CResampleBase*>(converter.get());
    // A new quality-7 converter holds kTaps = 16 frames.
    EXPECT_EQ(base->GetHistoryLength(), 16);
    std::vector<float> input(kBlock, 0.0f), output(kBlock);
    Resample(converter.get(), input.data(), output.data(), 96000.0f, 44100.0f, 1, kBlock);
    // One call at 96 to 44.1 kHz widens it to 18.
    EXPECT_EQ(base->GetHistoryLength(), 18);
}

// ---------------------------------------------------------------------------
// Continuity: any block pattern gives the stream of one large block.

struct StreamCase
{
    const char* name;
    float inRate;
    float outRate;
};

class ResampleContinuityTest : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(ResampleContinuityTest, RandomBlocksGiveTheStreamOfOneBlock)
{
    const StreamCase& c = GetParam();
    constexpr int kTotal = 12000;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> input(kTotal);
    for (float& x : input)
        x = uniform(random);

    // Created with a maximum block of kTotal so that the reference is a single call over all 12000
    // frames.
    ConverterHandle whole(kQuality, kTotal, 1);
    const std::vector<float> reference = ConvertInBlocks(whole.get(), input, {kTotal}, c.inRate, c.outRate);

    // The first block carries the look-ahead; later ones are anything from
    // a single frame to a full block.
    std::vector<int> blocks{64};
    std::uniform_int_distribution<int> length(1, kBlock);
    int used = blocks[0];
    while (used < kTotal)
    {
        // Clamped so the blocks sum to exactly kTotal and no call reads past the input.
        blocks.push_back(std::min(length(random), kTotal - used));
        used += blocks.back();
    }
    ConverterHandle pieces(kQuality, kBlock, 1);
    const std::vector<float> chunked = ConvertInBlocks(pieces.get(), input, blocks, c.inRate, c.outRate);

    // Guards against a near-empty reference: for 44.1 to 48 kHz it must exceed 0.9 × 12000 × 1.088
    // ≈ 11755 outputs.
    ASSERT_GT(reference.size(), static_cast<std::size_t>(0.9 * kTotal * c.outRate / c.inRate));
    // The chunked stream may end up to two outputs short, since each call decides its own count;
    // only the common prefix is compared.
    ASSERT_GE(chunked.size(), reference.size() - 2);
    const std::size_t common = std::min(reference.size(), chunked.size());
    float worst = 0.0f;
    for (std::size_t k = 0; k < common; ++k)
        worst = std::max(worst, std::fabs(chunked[k] - reference[k]));
    // Any block pattern must reproduce every common output to within 1e-6.
    EXPECT_LE(worst, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(RatePairs, ResampleContinuityTest,
                         ::testing::Values(StreamCase{"Up44To48", 44100.0f, 48000.0f},
                                           StreamCase{"Down48To44", 48000.0f, 44100.0f},
                                           StreamCase{"Down96To44", 96000.0f, 44100.0f},
                                           StreamCase{"EqualRates", 48000.0f, 48000.0f}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Accuracy

struct SineCase
{
    const char* name;
    float inRate;
    float outRate;
};

class ResampleSineTest : public ::testing::TestWithParam<SineCase>
{
};

// Output k sits at input time k * inRate / outRate: no delay.
TEST_P(ResampleSineTest, SineMatchesTheSineAtTheOutputRate)
{
    const SineCase& c = GetParam();
    constexpr double kFrequency = 1000.0;
    constexpr int kCalls = 12;
    const std::vector<float> input = Sine(kCalls * kBlock, kFrequency, c.inRate, 1.0);
    ConverterHandle converter(kQuality, kBlock, 1);
    const std::vector<float> output =
        ConvertInBlocks(converter.get(), input, std::vector<int>(kCalls, kBlock), c.inRate, c.outRate);

    const auto* base = static_cast<const CResampleBase*>(converter.get());
    double worst = 0.0;
    // Skips the first history-length outputs, where the kernel still reaches back before the
    // stream's first sample.
    for (std::size_t k = base->GetHistoryLength(); k < output.size(); ++k)
    {
        // Input sample i is sin(2π f i / inRate); at input time i = k × inRate / outRate this
        // becomes sin(2π f k / outRate), so any delay in the converter shows up as error.
        const double expected = std::sin(2.0 * kPi * kFrequency * static_cast<double>(k) / c.outRate);
        worst = std::max(worst, std::fabs(output[k] / kGain - expected));
    }
    // 1e-3 of full scale is −60 dB; the message prints the measured level.
    EXPECT_LE(worst, 1e-3) << "error " << 20.0 * std::log10(worst) << " dB";
}

INSTANTIATE_TEST_SUITE_P(RatePairs, ResampleSineTest,
                         ::testing::Values(SineCase{"Up44To48", 44100.0f, 48000.0f},
                                           SineCase{"Down48To44", 48000.0f, 44100.0f}),
                         [](const ::testing::TestParamInfo<SineCase>& info) { return std::string(info.param.name); });

TEST(ResampleAccuracyTest, ConstantInputGivesPointNineNineTimesIt)
{
    // Upsampling, equal rates and a 22050 to 96000 ratio of about 4.35, each at qualities 5 and 7.
    const std::pair<float, float> pairs[] = {{44100.0f, 48000.0f}, {48000.0f, 48000.0f}, {22050.0f, 96000.0f}};
    for (int quality : {5, 7})
    {
        for (const auto& rates : pairs)
        {
            constexpr int kCalls = 8;
            ConverterHandle converter(quality, kBlock, 1);
            const std::vector<float> input(kCalls * kBlock, 0.5f);
            const std::vector<float> output = ConvertInBlocks(converter.get(), input, std::vector<int>(kCalls, kBlock),
                                                              rates.first, rates.second);
            // Far from the start, where the kernel sees no zeros before the stream.
            for (std::size_t k = 100; k < output.size(); ++k)
                ASSERT_NEAR(output[k], 0.5f * kGain, 0.0002f * kGain * 0.5f)
                    << "q " << quality << " " << rates.first << " -> " << rates.second << " at " << k;
        }
    }
}

TEST(ResampleResetTest, ResetStartsANewStream)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> first(3000), second(5000);
    for (float& x : first)
        x = uniform(random);
    for (float& x : second)
        x = uniform(random);
    // These sum to 5000, the length of second, mixing full and partial blocks.
    const std::vector<int> blocks{1000, 700, 1024, 900, 1024, 352};

    ConverterHandle used(kQuality, kBlock, 1);
    // Leaves three blocks of stream state from another rate pair for the reset to clear.
    ConvertInBlocks(used.get(), first, {1000, 1000, 1000}, 96000.0f, 44100.0f); // widens H as well
    EXPECT_EQ(ResampleReset(used.get()), kQuorinNoError);
    const std::vector<float> afterReset = ConvertInBlocks(used.get(), second, blocks, 44100.0f, 48000.0f);

    ConverterHandle fresh(kQuality, kBlock, 1);
    const std::vector<float> reference = ConvertInBlocks(fresh.get(), second, blocks, 44100.0f, 48000.0f);
    // The reset stream must equal a fresh converter's bit for bit, so no history length or state
    // from the earlier rate pair may survive ResampleReset.
    EXPECT_EQ(afterReset, reference);
}

// ---------------------------------------------------------------------------
// 16-bit variant

TEST(ResampleInt16Test, FullScaleSquareIsSaturatedNotWrapped)
{
    constexpr float kInRate = 44100.0f;
    constexpr float kOutRate = 48000.0f;
    constexpr int kHalfPeriod = 20;
    constexpr int kCalls = 6;
    // Alternates 32767 and -32768 every 20 input samples, so overshoot at the edges goes past the
    // 16-bit range.
    std::vector<std::int16_t> input(kCalls * kBlock);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = (i / kHalfPeriod) % 2 == 0 ? 32767 : -32768;

    ConverterHandle converter(kQuality, kBlock, 1, kResampleInt16);
    ASSERT_EQ(converter.GetCreationResult(), kQuorinNoError);
    std::vector<std::int16_t> output;
    std::vector<std::int16_t> block(2 * kBlock);
    for (int call = 0; call < kCalls; ++call)
    {
        const int count =
            Resample(converter.get(), input.data() + call * kBlock, block.data(), kInRate, kOutRate, 1, kBlock);
        output.insert(output.end(), block.begin(), block.begin() + count);
    }

    // Away from the edges (the overshoot peaks about one input sample after
    // an edge) every output keeps the sign of the square wave.
    int checked = 0;
    for (std::size_t k = 40; k < output.size(); ++k)
    {
        // The output's position in input samples, the same no-delay mapping the sine test uses.
        const double time = static_cast<double>(k) * kInRate / kOutRate;
        const double phase = std::fmod(time, kHalfPeriod);
        if (phase < 1.0 || phase > kHalfPeriod - 1.0)
            continue;
        // Even half-periods hold 32767, odd ones -32768.
        const bool high = static_cast<long>(time / kHalfPeriod) % 2 == 0;
        // A sum that wrapped instead of saturating would flip the sign near the peaks and fail
        // here.
        ASSERT_EQ(output[k] > 0, high) << "output " << k << " = " << output[k];
        ++checked;
    }
    // About 6 × 1024 × 48000 / 44100 ≈ 6687 outputs, less about a tenth skipped near edges, leaves
    // roughly 6000; more than 4000 shows the loop did not skip nearly everything.
    EXPECT_GT(checked, 4000);
}

TEST(ResampleInt16Test, MatchesTheFloatVariant)
{
    const std::pair<float, float> pairs[] = {{44100.0f, 48000.0f}, {48000.0f, 44100.0f}, {96000.0f, 44100.0f}};
    for (const auto& rates : pairs)
    {
        // Irregular blocks, including a single frame, 5674 frames in all.
        const std::vector<int> blocks{1024, 500, 1024, 1, 777, 1024, 1024, 300};
        int total = 0;
        for (int frames : blocks)
            total += frames;
        const std::vector<float> signal = Sine(total, 997.0, rates.first, 0.5);
        std::vector<std::int16_t> signal16(total);
        for (int i = 0; i < total; ++i)
            signal16[i] = static_cast<std::int16_t>(std::lrint(signal[i] * 32768.0f));

        ConverterHandle floatConverter(kQuality, kBlock, 1, kResampleFloat32);
        ConverterHandle intConverter(kQuality, kBlock, 1, kResampleInt16);
        std::vector<float> floatBlock(2 * kBlock + 64);
        std::vector<std::int16_t> intBlock(2 * kBlock + 64);
        int position = 0;
        double worst = 0.0;
        for (int frames : blocks)
        {
            const int floatCount = Resample(floatConverter.get(), signal.data() + position, floatBlock.data(),
                                            rates.first, rates.second, 1, frames);
            const int intCount = Resample(intConverter.get(), signal16.data() + position, intBlock.data(), rates.first,
                                          rates.second, 1, frames);
            // The integer variant must return the same count on every call, not just in total.
            ASSERT_EQ(intCount, floatCount) << rates.first << " -> " << rates.second;
            for (int k = 0; k < intCount; ++k)
                worst = std::max(worst, std::fabs(intBlock[k] - floatBlock[k] * 32768.0));
            position += frames;
        }
        // Table and tap rounding of the integer sums stay within a few LSB.
        EXPECT_LE(worst, 10.0) << rates.first << " -> " << rates.second;
    }
}
