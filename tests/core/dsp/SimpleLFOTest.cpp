/*
 * Tests SimpleLFO through generateBlock, which takes a frequency and an optional phase offset per
 * sample and writes one output per sample, and through getPhase. The tests cover where offsets
 * land, the period and continuity at 1 Hz, holding still at frequency 0, and a whole-cycle offset
 * changing nothing. Several tests use the LFO without prepare.
 */
#include "DspTestSignals.h"

#include "dsp/SimpleLFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

TEST (SimpleLFO, PhaseOffsetsLandOnTheQuarterPoints)
{
    // Offsets are in cycles. From phase 0 the output is a sine, so a quarter cycle gives the peak
    // 1 and three quarters give -1.
    const std::pair<float, float> cases[] { { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.5f, 0.0f }, { 0.75f, -1.0f } };

    for (const auto& [offset, expected] : cases)
    {
        SimpleLFO lfo;
        // Frequency 0 keeps the phase at zero. The output starts at 2, so a missing write fails
        // the check.
        const float frequency = 0.0f;
        float output = 2.0f;
        lfo.generateBlock (&frequency, &offset, &output, 1);
        EXPECT_NEAR (output, expected, 1e-5f) << "offset " << offset;
    }
}

TEST (SimpleLFO, OneHertzRepeatsEverySecondWithoutAJump)
{
    constexpr int rate = 44100;
    // Three seconds plus two samples, enough for at least two wraps of a 1 Hz phase.
    constexpr int length = 3 * rate + 2;
    SimpleLFO lfo;
    lfo.prepare (rate);

    const std::vector<float> frequency (length, 1.0f);
    std::vector<float> output (length);
    std::vector<int> wraps;
    for (int i = 0; i < length; ++i)
    {
        const float before = lfo.getPhase();
        lfo.generateBlock (&frequency[static_cast<size_t> (i)], nullptr, &output[static_cast<size_t> (i)], 1);
        // A phase smaller than before means it wrapped during that sample.
        if (lfo.getPhase() < before)
            wraps.push_back (i);
    }

    // The phase accumulates in single precision, whose rounding of 1/44100
    // stretches the period by 23 samples.
    ASSERT_GE (wraps.size(), 2u);
    for (size_t k = 1; k < wraps.size(); ++k)
        EXPECT_NEAR (wraps[k] - wraps[k - 1], rate, rate / 1000);

    // A table that covered less than a period would jump at the wrap.
    const double largestStep = 1.01 * 2.0 * dsptest::pi / rate;
    for (size_t i = 1; i < output.size(); ++i)
        ASSERT_LE (std::abs (output[i] - output[i - 1]), largestStep) << i;
}

TEST (SimpleLFO, FrequencyZeroHoldsTheOutput)
{
    SimpleLFO lfo;
    const std::vector<float> running (1000, 3.0f);
    std::vector<float> output (1000);
    // Running at 3 first moves the phase away from zero, so the held value is not simply the start
    // value.
    lfo.generateBlock (running.data(), nullptr, output.data(), 1000);

    const std::vector<float> stopped (1000, 0.0f);
    lfo.generateBlock (stopped.data(), nullptr, output.data(), 1000);
    EXPECT_EQ (output, std::vector<float> (1000, output[0]));
}

TEST (SimpleLFO, OffsetOfOneCycleChangesNothing)
{
    SimpleLFO plain;
    SimpleLFO offset;
    const auto frequency = dsptest::noise (5000, 3, 20.0f);
    // An offset of 1.0 is a whole cycle, so it must give the same output as no offset, to within
    // float rounding.
    const std::vector<float> wholeCycle (5000, 1.0f);
    std::vector<float> a (5000), b (5000);
    plain.generateBlock (frequency.data(), nullptr, a.data(), 5000);
    offset.generateBlock (frequency.data(), wholeCycle.data(), b.data(), 5000);

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR (a[i], b[i], 1e-6f) << i;
}

} // namespace
