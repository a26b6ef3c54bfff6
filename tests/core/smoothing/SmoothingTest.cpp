/*
 * Tests the linear smoother's ramps, sample by sample and across sample rates. It also tests
 * MixFader, whose getSmoother exposes the same countdown, and BufferedSmoother, which fills one
 * value per sample. The tests read the smoothers' fields directly and compare floats exactly, so
 * they pin down the arithmetic and not just the shape of the ramp.
 */
#include "dsp/BufferedSmoother.h"
#include "dsp/LinearSmoother.h"
#include "smoothing/MixFader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halcyra;

namespace
{

TEST (LinearSmoother, FirstTargetIsTakenAtOnce)
{
    LinearSmoother smoother;
    smoother.prepare (48000.0);
    // With no earlier target the value jumps straight there and no ramp starts.
    smoother.setTarget (0.3f);

    EXPECT_TRUE (smoother.advance()); // the first step still reports a change
    EXPECT_EQ (smoother.current, 0.3f);
    EXPECT_FALSE (smoother.advance());
    EXPECT_EQ (smoother.current, 0.3f);
}

TEST (LinearSmoother, RampFromOneToZeroLandsExactlyOnTheTarget)
{
    LinearSmoother smoother;
    smoother.prepare (44100.0);
    smoother.setTarget (1.0f);
    smoother.advance();

    smoother.setTarget (0.0f);
    ASSERT_EQ (smoother.countdown, 661);
    // expected is built by adding the same float step 661 times, so the smoother must accumulate
    // its step the same way; recomputing each value from the start would miss these exact values.
    const float step = -1.0f / 661.0f;

    float expected = 1.0f;
    for (int k = 1; k <= 661; ++k)
    {
        expected += step;
        ASSERT_TRUE (smoother.advance()) << k;
        ASSERT_EQ (smoother.current, expected) << k;
    }

    EXPECT_FALSE (smoother.advance()); // only the very first target sets the "smoothing" flag
    EXPECT_EQ (smoother.current, 0.0f);
    for (int k = 0; k < 100; ++k)
    {
        EXPECT_FALSE (smoother.advance());
        EXPECT_EQ (smoother.current, 0.0f);
    }
}

TEST (LinearSmoother, RampLengthFollowsTheSampleRate)
{
    // The length grows with the rate: 88200 gives 1322, twice the 661 of 44100.
    const std::pair<double, int> cases[] = { { 44100.0, 661 }, { 48000.0, 719 }, { 88200.0, 1322 },
                                             { 96000.0, 1439 }, { 192000.0, 2879 } };
    for (const auto& [rate, length] : cases)
    {
        LinearSmoother smoother;
        smoother.prepare (rate);
        smoother.setTarget (0.0f);
        // The first setTarget only jumps, so the second is the one that starts a ramp of the
        // measured length.
        smoother.setTarget (1.0f);
        EXPECT_EQ (smoother.countdown, length) << rate;
    }
}

TEST (LinearSmoother, NewTargetMidRampRestartsAFullRampFromThePresentValue)
{
    LinearSmoother smoother;
    smoother.prepare (44100.0);
    smoother.setTarget (1.0f);
    smoother.setTarget (0.0f);
    for (int k = 0; k < 300; ++k)
        smoother.advance();

    const float present = smoother.current;
    // The ramp restarts with the full count of 661 from the present value instead of keeping the
    // 361 steps that remained.
    smoother.setTarget (0.5f);

    EXPECT_EQ (smoother.countdown, 661);
    EXPECT_EQ (smoother.step, (0.5f - present) / 661.0f);
    smoother.advance();
    EXPECT_EQ (smoother.current, present + smoother.step);
}

TEST (LinearSmoother, SameTargetChangesNothingButNaNCountsAsNew)
{
    LinearSmoother smoother;
    smoother.prepare (44100.0);
    smoother.setTarget (0.5f);
    smoother.setTarget (0.5f);
    EXPECT_EQ (smoother.countdown, 0);

    // NaN compares unequal even to itself, so it always counts as a new target and starts a full
    // ramp.
    smoother.setTarget (std::nanf (""));
    EXPECT_EQ (smoother.countdown, 661);
}

TEST (LinearSmoother, ResetMakesTheNextTargetJump)
{
    LinearSmoother smoother;
    smoother.prepare (44100.0);
    smoother.setTarget (1.0f);
    smoother.setTarget (0.0f);
    // reset keeps the sample rate but forgets the last target, so the next setTarget acts like the
    // first.
    smoother.reset();

    EXPECT_EQ (smoother.sampleRate, 44100.0);
    smoother.setTarget (0.25f);
    EXPECT_EQ (smoother.countdown, 0);
    EXPECT_EQ (smoother.current, 0.25f);
}

TEST (MixFader, CrossfadesWithTheWeightAdvancedBeforeEachSample)
{
    MixFader fader;
    fader.prepare (44100.0);
    fader.setMix (1.0f);
    fader.setMix (0.0f); // ramp from 1 down

    juce::AudioBuffer<float> dry (2, 4), wet (2, 4);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
        {
            dry.setSample (c, i, 0.25f * static_cast<float> (c + 1));
            wet.setSample (c, i, -1.0f);
        }

    juce::AudioBuffer<float> out (dry);
    RenderInfo info { 4, false };
    // out serves as both the dry input and the output, so render must read each dry sample before
    // writing it.
    fader.render (out, out, wet, info);

    float w = 1.0f;
    for (int i = 0; i < 4; ++i)
    {
        // The weight steps before it is used, so the first sample already mixes at 1 - 1/661 and
        // not at 1.
        w += -1.0f / 661.0f;
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (out.getSample (c, i), wet.getSample (c, i) * w + dry.getSample (c, i) * (1.0f - w));
    }
}

TEST (MixFader, WithNoChannelsStillAdvancesOncePerSample)
{
    MixFader fader;
    fader.prepare (44100.0);
    fader.setMix (1.0f);
    fader.setMix (0.0f);

    juce::AudioBuffer<float> none (0, 100);
    RenderInfo info { 100, false };
    fader.render (none, none, none, info);

    // 100 samples with no channels still take 100 steps: 661 - 100 = 561.
    EXPECT_EQ (fader.getSmoother().countdown, 561);
}

TEST (BufferedSmoother, FillsOneValuePerSample)
{
    BufferedSmoother smoother;
    smoother.prepare (44100.0);
    smoother.allocate (8);
    smoother.setTarget (2.0f);

    // The first target jumps, so all 8 values equal it; the second fill reports no change.
    EXPECT_TRUE (smoother.fill (8));
    for (float v : smoother.values)
        EXPECT_EQ (v, 2.0f);
    EXPECT_FALSE (smoother.fill (8));
}

} // namespace
