/*
 * Checks SimpleDelay against exact expectations: whole-sample delays copy the input shifted,
 * feedback builds echoes that shrink by 0.4 each time, the DC blocker removes a constant, an
 * unprepared line outputs nothing, and cubic reads follow a delayed sine. makeLine sets the
 * maximum delay and the blocker before prepare at 48 kHz. Most tests compare every output sample,
 * so the first sample that differs is reported.
 */
#include "DspTestSignals.h"

#include "dsp/SimpleDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;

// Settings go in before prepare, which takes the sample rate. The line is returned by value, so
// SimpleDelay has to be movable or copyable.
SimpleDelay makeLine (float maxDelaySeconds, bool dcBlock = false)
{
    SimpleDelay line;
    line.setMaxDelaySeconds (maxDelaySeconds);
    line.setDcBlockerEnabled (dcBlock);
    line.prepare (sampleRate);
    return line;
}

// interpolation is handed straight to processFrame. The case names call 1 cubic and 0 linear.
struct WholeSampleCase
{
    const char* name;
    int interpolation;
    float delaySeconds;
    int expectedDelaySamples;
};

TEST (SimpleDelay, WholeSampleDelaysAreExact)
{
    // The line holds 0.01 s: 480 samples.
    const WholeSampleCase cases[] {
        { "cubic at 0 s passes the input", 1, 0.0f, 0 },
        { "cubic below 0 s acts as 0 s", 1, -0.5f, 0 },
        { "cubic above the maximum holds the maximum", 1, 1.0f, 480 },
        { "linear at 0 s returns the previous input", 0, 0.0f, 1 },
        { "cubic at 1/16 s within a longer line", 1, 0.0625f, 3000 },
    };

    const auto input = dsptest::noise (4000, 7);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only the 3000-sample case needs more than the 480 samples of a 0.01 s line. It gets 0.1
        // s, which is 4800 samples at 48 kHz, since 0.0625 s × 48000 = 3000.
        auto line = makeLine (c.expectedDelaySamples > 480 ? 0.1f : 0.01f);

        for (int i = 0; i < static_cast<int> (input.size()); ++i)
        {
            // Zeros until the line has filled, then the input shifted by the whole delay. For the
            // linear case at 0 s, output 0 is 0 and output 1 is input[0].
            const float expected = i >= c.expectedDelaySamples ? input[static_cast<size_t> (i - c.expectedDelaySamples)] : 0.0f;
            // Exact float equality: a whole-sample delay must copy samples with no interpolation
            // error.
            ASSERT_EQ (line.processFrame (input[static_cast<size_t> (i)], c.delaySeconds, c.interpolation), expected) << i;
        }
    }
}

TEST (SimpleDelay, FeedbackRepeatsEachEchoAtFourTenths)
{
    // Echo k leaves the line after k delays plus k samples: the feedback is
    // written together with the next input sample.
    constexpr int delay = 3000;
    // 4 × 3001 + 10 = 12014 samples. This holds echoes at 3000, 6001, 9002 and 12003 with gains 1,
    // 0.4, 0.16 and 0.064.
    constexpr int length = 4 * (delay + 1) + 10;
    auto line = makeLine (0.1f);

    auto signal = dsptest::impulse (length);
    const std::vector<float> delays (length, 0.0625f);
    const std::vector<float> feedback (length, 0.4f);
    // The output is written over the input buffer, so signal holds the echoes afterwards.
    line.processBlock (signal.data(), delays.data(), feedback.data(), 1, signal.data(), length);

    for (int i = 0; i < length; ++i)
    {
        // For example, i = 6001 gives (6001 − 3000) % 3001 = 0 and exponent 1, so the expected
        // value is 0.4.
        const bool isEcho = i >= delay && (i - delay) % (delay + 1) == 0;
        const double expected = isEcho ? std::pow (0.4, (i - delay) / (delay + 1)) : 0.0;
        // The tolerance is relative to the echo, but never below an absolute 1e-6.
        ASSERT_NEAR (signal[static_cast<size_t> (i)], expected, 1e-6 * std::max (expected, 1.0)) << i;
    }
}

TEST (SimpleDelay, DcBlockerRemovesAConstantWithinATenthOfASecond)
{
    // 4800 samples, a tenth of a second at 48 kHz.
    constexpr int length = static_cast<int> (sampleRate / 10);
    auto line = makeLine (0.01f, true);

    std::vector<float> signal (length, 1.0f);
    const std::vector<float> delays (length, 0.0f);
    const std::vector<float> feedback (length, 0.0f);
    line.processBlock (signal.data(), delays.data(), feedback.data(), 1, signal.data(), length);

    // The first sample passes almost whole because the blocker has not yet adapted.
    EXPECT_NEAR (signal[0], 1.0f, 0.01f);
    EXPECT_LT (std::abs (signal.back()), 1e-3f);
}

TEST (SimpleDelay, UnpreparedLineProducesNothing)
{
    SimpleDelay line;
    // Without prepare, the line returns 0 and leaves the output buffer untouched. The -3 filler
    // shows any write.
    EXPECT_EQ (line.processFrame (1.0f, 0.0f, 1), 0.0f);

    const std::vector<float> input (16, 1.0f);
    const std::vector<float> delays (16, 0.0f);
    std::vector<float> output (16, -3.0f);
    line.processBlock (input.data(), delays.data(), delays.data(), 1, output.data(), 16);
    EXPECT_EQ (output, std::vector<float> (16, -3.0f));
}

TEST (SimpleDelay, FractionalDelayFollowsTheDelayedSine)
{
    // A sign error in a Hermite coefficient gives errors near the signal's
    // size; the interpolation itself stays far below 1e-4 at 1 kHz.
    constexpr double rate = 44100.0;
    SimpleDelay line;
    line.setMaxDelaySeconds (0.01f);
    line.prepare (rate);

    const auto delaySeconds = static_cast<float> (10.3 / rate);
    // The delay in samples is recomputed through the same float product, so the reference sine is
    // shifted by the delay the line actually sees, close to 10.3.
    const double delaySamples = static_cast<double> (delaySeconds * static_cast<float> (rate));
    const double omega = 2.0 * dsptest::pi * 1000.0 / rate;

    double worst = 0.0;
    for (int i = 0; i < 2000; ++i)
    {
        const float y = line.processFrame (static_cast<float> (std::sin (omega * i)), delaySeconds, 1);
        // The first 20 outputs are skipped while the line fills past the 10.3-sample delay and the
        // cubic's neighbours.
        if (i >= 20)
            worst = std::max (worst, std::abs (y - std::sin (omega * (i - delaySamples))));
    }
    EXPECT_LT (worst, 1e-4);
}

} // namespace
