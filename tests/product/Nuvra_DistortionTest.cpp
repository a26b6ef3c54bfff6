/*
 * Tests the distortion against a double-precision copy of its waveshaper, on a stereo instance
 * prepared at 44.1 kHz for 512-sample blocks. bufferOf fills both channels of a zeroed buffer, and
 * process can pass a block shorter than its buffer. The cases cover drive and blend for each
 * amount, a bit-exact bypass at zero, the pace of the two ramps, and oversized blocks.
 */
#include "core/dsp/DspTestSignals.h"

#include "dsp/LinearSmoother.h"
#include "Nuvra_Distortion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halcyra;

namespace
{

constexpr int maxBlockSize = 512;

/** The waveshaper in double at drive k. */
double shaped (double x, double k)
{
    // The curve is odd: 0.5 at drive 10.5 gives (1 - e^-5.25) x e^-1.575, and -0.5 gives its
    // negative. The e^(-0.15k) factor lowers the level as the drive rises.
    const double y = x * k;
    const double gain = std::exp (-0.15 * k);
    return y > 0.0 ? (1.0 - std::exp (-y)) * gain : (std::exp (y) - 1.0) * gain;
}

class DistortionTest : public testing::Test
{
protected:
    DistortionTest() { distortion.prepare ({ 44100.0, 2, maxBlockSize }); }

    /** A buffer of the prepared size holding samples in both channels. */
    static juce::AudioBuffer<float> bufferOf (const std::vector<float>& samples, int bufferLength = maxBlockSize)
    {
        juce::AudioBuffer<float> buffer (2, bufferLength);
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, samples.data(), static_cast<int> (samples.size()));
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        RenderInfo info;
        info.numSamples = numSamples;
        distortion.process (buffer, info);
    }

    Nuvra_Distortion distortion;
};

TEST_F (DistortionTest, AmountSetsDriveAndBlend)
{
    struct Case
    {
        const char* name;
        float amount;
        float input;
        double expected;
    };
    // As the expected values encode it, amount 0.1 means drive 1.95 with 40 % shaped and 60 % dry,
    // 0.25 means drive 3.375 fully shaped, and 1.0 means drive 10.5.
    const Case cases[] {
        { "0.1 blends 40 % at drive 1.95", 0.1f, 0.3f, 0.4 * shaped (0.3, 1.95) + 0.6 * 0.3 },
        { "0.1 on a negative sample", 0.1f, -0.8f, 0.4 * shaped (-0.8, 1.95) + 0.6 * -0.8 },
        { "1.0 on 0.5", 1.0f, 0.5f, (1.0 - std::exp (-5.25)) * std::exp (-1.575) },
        { "1.0 on -0.5 mirrors it", 1.0f, -0.5f, -(1.0 - std::exp (-5.25)) * std::exp (-1.575) },
        { "0.25 is fully distorted", 0.25f, 0.2f, shaped (0.2, 3.375) },
    };

    for (const auto& c : cases)
    {
        // Every sample from the first must match, so reset then setAmount must leave no ramp from
        // the previous case.
        distortion.reset();
        distortion.setAmount (c.amount);
        auto buffer = bufferOf (std::vector<float> (maxBlockSize, c.input));
        process (buffer, maxBlockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < maxBlockSize; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), c.expected, 1e-6) << c.name << ", sample " << i;
    }
}

TEST_F (DistortionTest, ZeroIsABitExactIdentity)
{
    auto samples = dsptest::noise (maxBlockSize, 3, 4.0f);
    samples[0] = 0.0f;
    samples[1] = 1e-40f;
    samples[2] = -1e-40f;
    // Zero, two subnormal values and a far out-of-range sample must also pass through untouched at
    // amount 0.
    samples[3] = 1000.0f;

    distortion.setAmount (0.0f);
    auto buffer = bufferOf (samples);
    const auto original = bufferOf (samples);
    process (buffer, maxBlockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < maxBlockSize; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << i;
}

TEST_F (DistortionTest, BlendStepsTheWholeBufferWhileDriveStepsTheBlock)
{
    // 64-sample blocks in a 512-sample buffer. Amount 0 -> 0.1: the blend
    // ramp of 661 samples is over after two blocks, since it steps 512 per
    // block; the drive steps 64 per block and is still ramping.
    LinearSmoother drive;
    drive.prepare (44100.0);
    // A reference for the module's drive ramp: amount 0 sits at drive 1 and amount 0.1 at 1.95.
    drive.setTarget (1.0f);

    distortion.setAmount (0.0f);
    const auto input = dsptest::noise (64, 5);
    for (int block = 0; block < 4; ++block)
    {
        if (block == 1)
        {
            distortion.setAmount (0.1f);
            drive.setTarget (1.95f);
        }

        auto buffer = bufferOf (input);
        process (buffer, 64);

        for (int i = 0; i < 64; ++i)
        {
            // Advanced once for each sample of every block, checked or not, so it stays in step
            // with the module's drive.
            drive.advance();
            // Only block 3 is checked. By then the blend has stepped 1024 samples past its
            // 661-sample ramp and rests at 0.4, while the drive has stepped only 128.
            if (block < 3)
                continue;

            const double x = input[static_cast<size_t> (i)];
            const double expected = 0.4 * shaped (x, drive.current) + 0.6 * x;
            ASSERT_NEAR (buffer.getSample (0, i), expected, 1e-6) << i;
        }
    }
    // After 192 ramp samples the drive is still short of 1.95, so block 3 did test a moving drive.
    EXPECT_LT (drive.current, 1.95f);
}

TEST_F (DistortionTest, BlockBeyondItsBufferIsLeftUnchanged)
{
    struct Case
    {
        const char* name;
        int bufferLength;
        int numSamples;
    };
    // Each case breaks one limit: a block over 512, a buffer over 512, or a block longer than its
    // buffer. At amount 1, any processing would change the noise.
    const Case cases[] {
        { "block longer than the prepared maximum", 1024, 600 },
        { "buffer longer than the prepared maximum", 1024, 256 },
        { "block count beyond the buffer", maxBlockSize, maxBlockSize + 1 },
    };

    distortion.setAmount (1.0f);
    for (const auto& c : cases)
    {
        const auto samples = dsptest::noise (c.bufferLength, 4);
        auto buffer = bufferOf (samples, c.bufferLength);
        process (buffer, c.numSamples);

        for (int i = 0; i < c.bufferLength; ++i)
            ASSERT_EQ (buffer.getSample (0, i), samples[static_cast<size_t> (i)]) << c.name << ", sample " << i;
    }
}

} // namespace
