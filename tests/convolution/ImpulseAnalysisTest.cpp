#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
// Magnitude exactly exp-shaped, falling by 60 dB over decaySeconds, with
// random signs; every channel the same.
Planar ExponentialDecay(int rate, double decaySeconds, double lengthSeconds, int channels)
{
    const int length = static_cast<int>(lengthSeconds * rate);
    std::mt19937 random(17);
    std::vector<float> signal(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        const double magnitude = std::pow(10.0, -3.0 * i / (decaySeconds * rate));
        signal[static_cast<std::size_t>(i)] = static_cast<float>((random() & 1) != 0 ? magnitude : -magnitude);
    }
    return Planar(static_cast<std::size_t>(channels), signal);
}

// Sign-alternating run of `count` samples (count even keeps the mean at 0).
void Alternate(std::vector<float>& signal, int start, int count, float amplitude)
{
    for (int i = 0; i < count; ++i)
        signal[static_cast<std::size_t>(start + i)] = i % 2 == 0 ? amplitude : -amplitude;
}
} // namespace

// The decay time of an exact exponential decay, at the usual rates; a short
// decay is quantised to 2 ms frames.
TEST(ImpulseAnalysisTest, DecayTimeOfAnExponentialDecay)
{
    struct Case
    {
        int rate;
        double decaySeconds;
        double tolerance;
    };
    const Case cases[] = {{44100, 2.0, 0.01}, {48000, 2.0, 0.01}, {96000, 2.0, 0.01},
                          {44100, 0.5, 0.02}, {48000, 0.5, 0.02}, {96000, 0.5, 0.02}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.decaySeconds << " s");
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(c.rate, 2, 512), kQuorinNoError);
        ASSERT_EQ(SetImpulse(engine.get(), ExponentialDecay(c.rate, c.decaySeconds, c.decaySeconds + 0.6, 2), c.rate),
                  kQuorinNoError);
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        EXPECT_NEAR(engine->GetParameter(kQuorinRT60), c.decaySeconds, c.tolerance * c.decaySeconds);
    }
}

TEST(ImpulseAnalysisTest, DecayTimeFollowsTheStretch)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(48000, 1, 512), kQuorinNoError);
    ASSERT_EQ(SetImpulse(engine.get(), ExponentialDecay(48000, 1.0, 1.6, 1), 48000), kQuorinNoError);
    ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
    const float unstretched = engine->GetParameter(kQuorinRT60);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    ASSERT_EQ(engine->SetStretchnPitch(1.5f, 1.0f, kIRPartEarly), kQuorinNoError);
    ASSERT_EQ(engine->SetStretchnPitch(1.5f, 1.0f, kIRPartLate), kQuorinNoError);
    ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
    EXPECT_NEAR(engine->GetParameter(kQuorinRT60) / unstretched, 1.5, 0.002);
}

// Small impulses with known results at 44.1 kHz, where a frame is 88.2
// samples (step 88, rounded 88), a window 13230 and the end margin 17640.
TEST(ImpulseAnalysisTest, HandMadeImpulses)
{
    struct Case
    {
        const char* name;
        std::function<Planar()> impulse;
        float thresholdDb;  // -120: off
        int start;          // analysed start and end
        int end;
        int split;
        int decay;          // -5 and -35 dB points
    };
    const auto zeros = [](int length) { return Planar(1, std::vector<float>(static_cast<std::size_t>(length), 0.0f)); };
    const auto bordered = []() {
        Planar impulse(1, std::vector<float>(1000, 0.0f));
        Alternate(impulse[0], 50, 50, 0.005f);
        Alternate(impulse[0], 100, 400, 1.0f);
        Alternate(impulse[0], 500, 100, 0.005f);
        return impulse;
    };
    // A loud block in frame 9 and quiet pairs after the windows that hold
    // it: the windows up to the -30 dB frame have equal statistics whose
    // mean rounds just below them, so no window before it lies at or below
    // the mean and the split falls on half the length.
    const auto halfLength = []() {
        Planar impulse(1, std::vector<float>(20000, 0.0f));
        Alternate(impulse[0], 1, 2, 1e-10f);
        Alternate(impulse[0], 792, 6, 1.0f);
        Alternate(impulse[0], 14030, 2, 0.01f);
        Alternate(impulse[0], 16030, 2, 0.001f);
        return impulse;
    };
    const Case cases[] = {
        {"all zero", [&] { return zeros(1000); }, -120.0f, 0, 1000, 0, 0},
        {"DC offset alone", [] { return Planar(1, std::vector<float>(1000, 0.5f)); }, -120.0f, 0, 1000, 0, 0},
        {"cancelling channels",
         [] {
             Planar impulse = RandomPlanar(1, 1000, 21);
             impulse.push_back(impulse[0]);
             for (float& x : impulse[1])
                 x = -x;
             return impulse;
         },
         -120.0f, 0, 1000, 0, 0},
        {"one sample", [] { return Planar(1, std::vector<float>(1, 0.7f)); }, -120.0f, 0, 1, 0, 0},
        {"leading and trailing zeros",
         [] {
             Planar impulse(1, std::vector<float>(1000, 0.0f));
             Alternate(impulse[0], 100, 400, 1.0f);
             return impulse;
         },
         -120.0f, 99, 499, 99, 0},
        {"quiet borders, threshold 0", bordered, -120.0f, 49, 599, 49, 0},
        {"quiet borders, threshold -40 dB", bordered, -40.0f, 99, 499, 99, 0},
        {"split at half the length", halfLength, -120.0f, 0, 16031, 10000, 880},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Planar impulse = c.impulse();
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, static_cast<int>(impulse.size()), 512), kQuorinNoError);
        ASSERT_EQ(SetImpulse(engine.get(), impulse, 44100), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinThresholdDb, c.thresholdDb), kQuorinNoError);
        ASSERT_EQ(Access::Analyze(engine.get()), kQuorinNoError);
        EXPECT_EQ(Access::TrimStart(engine.get()), c.start - 88);
        EXPECT_EQ(Access::TrimEnd(engine.get()), c.end + 17640);
        EXPECT_EQ(Access::Split(engine.get()), c.split);
        EXPECT_EQ(Access::Decay5dB(engine.get()), c.decay);
        EXPECT_EQ(Access::Decay35dB(engine.get()), c.decay);
    }
}
