/*
 * Checks ImpulseDecayRamp::apply by running it on a stereo buffer of ones, so each sample reads
 * back as the gain the ramp gave that frame. Each case pairs a decay and a length with its own
 * check. Every case first requires both channels to match frame by frame. rampLength is checked
 * where the glide's end frame matters.
 */
#include "reverb/ImpulseDecayRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace halcyra;

namespace
{

constexpr double kRate = 44100.0;
// 1 - e^-5. The glide's coefficient is divided by it so that the curve lands exactly on its target
// at the ramp's end frame.
constexpr double kOneMinusEMinus5 = 0.993262053001672;

/** The gain the ramp gives each frame, read from a buffer of ones. */
struct RampedOnes
{
    RampedOnes (float decay, int numFrames) : buffer (2, numFrames)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, numFrames);

        ImpulseDecayRamp().apply (buffer, decay, kRate);
    }

    float gain (int frame) const { return buffer.getSample (0, frame); }

    juce::AudioBuffer<float> buffer;
};

struct RampCase
{
    const char* name;
    float decay;
    int numFrames;
    std::function<void (const RampedOnes&)> check;
};

void PrintTo (const RampCase& c, std::ostream* os) { *os << c.name; }

class ImpulseDecayRampTest : public testing::TestWithParam<RampCase> {};

TEST_P (ImpulseDecayRampTest, GainsFollowTheRamp)
{
    const auto& c = GetParam();
    const RampedOnes ramped (c.decay, c.numFrames);

    // Both channels always get the same gain.
    for (int i = 0; i < c.numFrames; ++i)
        ASSERT_EQ (ramped.buffer.getSample (0, i), ramped.buffer.getSample (1, i)) << i;

    c.check (ramped);
}

INSTANTIATE_TEST_SUITE_P (Cases, ImpulseDecayRampTest, testing::Values (
    RampCase { "FullDecayLeavesTheImpulseUnchanged", 1.0f, 100000, [] (const RampedOnes& r)
    {
        for (int i = 0; i < 100000; ++i)
            ASSERT_EQ (r.gain (i), 1.0f) << i;
    } },
    RampCase { "HalfDecayOnTheHangarGlidesToAnEighth", 0.5f, 437858, [] (const RampedOnes& r)
    {
        constexpr int n = 229954;
        ASSERT_EQ (ImpulseDecayRamp::rampLength (437858, 0.5f, kRate), n);

        // With a target of 0.125, c0 = -0.875 / 0.99326. At frame n the gain is 1 + c0 (1 - e^-5)
        // = 0.125, and halfway it is 1 + c0 (1 - e^-2.5).
        const double c0 = (0.125 - 1.0) / kOneMinusEMinus5;
        EXPECT_NEAR (r.gain (n), 0.125, 1.0e-6);
        EXPECT_NEAR (r.gain (n / 2), 1.0 + c0 * (1.0 - std::exp (-2.5)), 1.0e-6);

        // Past the ramp's end frame the gain holds at the target.
        for (int i = n; i < 437858; ++i)
            ASSERT_EQ (r.gain (i), r.gain (n)) << i;
    } },
    RampCase { "NoDecaySilencesEverythingAfterHalfASecond", 0.0f, 88200, [] (const RampedOnes& r)
    {
        // Decay 0 gives a ramp of 22050 frames, half a second at 44100 Hz. Frame 22049 is still
        // gliding, and every frame from 22050 on is silent.
        EXPECT_GT (r.gain (22049), 0.0f); // still gliding
        for (int i = 22050; i < 88200; ++i)
            ASSERT_LE (std::abs (r.gain (i)), 1.0e-9f) << i;
    } },
    RampCase { "AnImpulseShorterThanHalfASecondNeverReachesTheTarget", 0.5f, 10000, [] (const RampedOnes& r)
    {
        // The ramp keeps its 22050-frame length even when the buffer has only 10000 frames, so the
        // last frame is still above the target and still falling.
        ASSERT_EQ (ImpulseDecayRamp::rampLength (10000, 0.5f, kRate), 22050);
        EXPECT_GT (r.gain (9999), 0.125f + 0.05f);
        EXPECT_LT (r.gain (9999), r.gain (9998));
    } }));

} // namespace
