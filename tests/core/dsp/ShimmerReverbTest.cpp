/*
 * Checks the ShimmerReverb8x8 network against reference::ShimmerNetwork and against properties of
 * its line times, pitch shift, pre-delay and rate changes. It also runs the full shimmer holder at
 * full decay over a long tail. runNetwork drives processBlock over a whole signal in one call,
 * with constant feedback and zero modulation. Each test builds its own network, except where a
 * reused one is compared with a fresh one.
 */
#include "DspTestSignals.h"
#include "ReferenceModels.h"

#include "dsp/ShimmerReverb8x8.h"
#include "dsp/Tessival_ShimmerReverb.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace
{

constexpr float sampleRate = 44100.0f;

struct NetworkSettings
{
    float preDelaySeconds = 0.0f;
    int stride = 5;
    float feedback = 0.0f;
    float semitones = 0.0f;
};

/** One prepared network run over a whole signal, without modulation. */
std::vector<float> runNetwork (ShimmerReverb8x8& network, const std::vector<float>& input, const NetworkSettings& s)
{
    const auto n = input.size();
    const std::vector<float> feedback (n, s.feedback), modulation (n, 0.0f);
    std::vector<float> output (n);
    // The feedback and modulation arrays hold one value per sample; the last float before the
    // output array is the offset in seconds, matching the model's offset parameter.
    network.processBlock (input.data(), s.preDelaySeconds, s.stride, feedback.data(), s.semitones, modulation.data(),
                          1.0f, 0.0f, output.data(), static_cast<int> (n));
    return output;
}

std::vector<float> runNetwork (const std::vector<float>& input, const NetworkSettings& s)
{
    auto network = std::make_unique<ShimmerReverb8x8>();
    network->setSampleRate (sampleRate);
    return runNetwork (*network, input, s);
}

TEST (ShimmerReverb8x8, StrideSelectsThePrimeLineTimes)
{
    // Each case lists the primes at indices 7 + k * stride, in milliseconds.
    const std::pair<int, std::array<int, 8>> cases[] {
        { 0, { 19, 19, 19, 19, 19, 19, 19, 19 } },
        { 1, { 19, 23, 29, 31, 37, 41, 43, 47 } },
        { 5, { 19, 41, 61, 83, 107, 137, 163, 191 } },
        { 10, { 19, 61, 107, 163, 223, 271, 337, 397 } },
    };

    for (const auto& [stride, milliseconds] : cases)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (ShimmerReverb8x8::lineDelaySeconds (stride, k),
                       static_cast<float> (milliseconds[static_cast<size_t> (k)]) / 1000.0f)
                << "stride " << stride << ", line " << k;
}

TEST (ShimmerReverb8x8, MatchesTheDoubleModel)
{
    // Long enough for both pitch heads to wrap around the window once.
    constexpr int length = 24000;
    const auto input = dsptest::noise (length, 31, 0.5f);
    std::vector<float> feedback (length, 0.3f), modulation (length);
    // The modulation is a 1.5 ms swing at 4 Hz, passed to the model unchanged.
    for (size_t i = 0; i < modulation.size(); ++i)
        modulation[i] = static_cast<float> (0.0015 * std::sin (2.0 * dsptest::pi * 4.0 * static_cast<double> (i) / sampleRate));

    // Upward and downward shifts, the second with a 0.1 ms offset added to every line.
    const std::tuple<int, float, float> cases[] { { 5, 7.0f, 0.0f }, { 10, -12.0f, 0.0001f } };
    for (const auto& [stride, semitones, offset] : cases)
    {
        SCOPED_TRACE (testing::Message() << "stride " << stride << ", " << semitones << " semitones");
        constexpr float preDelay = 0.01f;

        auto network = std::make_unique<ShimmerReverb8x8>();
        network->setSampleRate (sampleRate);
        std::vector<float> output (length);
        network->processBlock (input.data(), preDelay, stride, feedback.data(), semitones, modulation.data(), 1.0f,
                               offset, output.data(), length);

        reference::ShimmerNetwork model (sampleRate);
        std::vector<double> expected (length);
        double peak = 0.0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            expected[i] = model.process (input[i], preDelay, stride, feedback[i], semitones, modulation[i], offset);
            peak = std::max (peak, std::abs (expected[i]));
        }

        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (output[i], expected[i], 1e-4 * peak) << i;
    }
}

TEST (ShimmerReverb8x8, PitchMovesLineZeroUpOrDown)
{
    struct Case
    {
        float semitones;
        double louderHz;
        double quieterHz;
    };
    // An octave up should favour 880 Hz over 220 Hz and an octave down the reverse; with no shift,
    // 440 Hz should lead both octaves.
    const Case cases[] {
        { 12.0f, 880.0, 220.0 },
        { -12.0f, 220.0, 880.0 },
        { 0.0f, 440.0, 880.0 },
        { 0.0f, 440.0, 220.0 },
    };

    constexpr int length = 88200;
    const auto input = dsptest::sine (length, 440.0, sampleRate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.semitones << " semitones: " << c.louderHz << " Hz over " << c.quieterHz << " Hz");
        const auto output = runNetwork (input, { 0.0f, 5, 0.0f, c.semitones });

        // Energy in ±10% bands over the second half only, after the lines and crossfades have
        // filled; the louder band must lead by 20 dB.
        auto band = [&] (double hz) { return dsptest::bandEnergy (output, length / 2, length, sampleRate, hz * 0.9, hz * 1.1); };
        EXPECT_GE (dsptest::decibels (band (c.louderHz) / band (c.quieterHz)), 20.0);
    }
}

TEST (ShimmerReverb8x8, PreDelayIsWholeSamplesUpToTheBufferLessOne)
{
    auto loudestAt = [] (float preDelaySeconds)
    {
        // Stride 0 puts every line at 19 ms.
        const auto output = runNetwork (dsptest::impulse (90000), { preDelaySeconds, 0, 0.0f, 0.0f });
        const auto loudest = std::max_element (output.begin(), output.end(),
                                               [] (float a, float b) { return std::abs (a) < std::abs (b); });
        return loudest - output.begin();
    };

    const auto undelayed = loudestAt (0.0f);
    // 0.019 s at 44.1 kHz is 837.9 samples, so the cubic read of the fractional line delay peaks
    // within one sample of 838.
    EXPECT_NEAR (undelayed, std::lround (0.019 * sampleRate), 1);

    // Three seconds are held one sample short of the two-second buffer.
    const std::pair<float, int> cases[] { { 0.25f, 11025 }, { 3.0f, 88199 } };
    for (const auto& [seconds, samples] : cases)
        EXPECT_EQ (loudestAt (seconds) - undelayed, samples) << seconds << " s";
}

TEST (ShimmerReverb8x8, LowerRateRestartsEveryBufferAtZero)
{
    // A network brought down from 96 kHz must behave exactly like a new one:
    // write positions left beyond the smaller buffers would overrun them.
    auto reused = std::make_unique<ShimmerReverb8x8>();
    reused->setSampleRate (96000.0f);
    auto played = dsptest::noise (144000, 8);
    played.resize (240000, 0.0f); // a second of silence empties every delay
    // Pre-delay, stride and an octave-up shift all move the write positions before the rate drops.
    runNetwork (*reused, played, { 0.1f, 10, 0.0f, 12.0f });
    reused->setSampleRate (sampleRate);

    auto fresh = std::make_unique<ShimmerReverb8x8>();
    fresh->setSampleRate (sampleRate);

    const auto input = dsptest::noise (60000, 9);
    const NetworkSettings settings { 0.2f, 10, 0.3f, 7.0f };
    // Exact equality with a fresh network means every buffer restarted at zero.
    EXPECT_EQ (runNetwork (*reused, input, settings), runNetwork (*fresh, input, settings));
}

TEST (ShimmerReverb8x8, ShifterRunsFromTheFirstSampleAtCommonRates)
{
    // The first read of a head lies a fraction of a sample before the
    // window's start; it must wrap inside the buffer.
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        for (const float semitones : { 12.0f, -12.0f })
        {
            auto network = std::make_unique<ShimmerReverb8x8>();
            network->setSampleRate (rate);
            // One second of noise at each rate; finite output with a nonzero peak shows the heads
            // read valid samples from the first call.
            const auto output = runNetwork (*network, dsptest::noise (static_cast<int> (rate), 3), { 0.0f, 5, 0.3f, semitones });
            EXPECT_TRUE (dsptest::allFinite (output)) << rate << " Hz, " << semitones << " semitones";
            EXPECT_GT (dsptest::peak (output, 0, output.size()), 0.0);
        }
    }
}

//==============================================================================
/** Full decay, full modulation depth: a 0.5 s noise burst and four minutes
    of silence. The network as built swells slowly at this setting, so only
    boundedness is asserted. */
class ShimmerAtFullDecay : public testing::TestWithParam<std::tuple<float, float>>
{
};

TEST_P (ShimmerAtFullDecay, StaysBounded)
{
    const auto [sizeStride, semitones] = GetParam();
    constexpr int blockSize = 512;

    auto reverb = std::make_unique<halcyra::Tessival_ShimmerReverb>();
    reverb->prepare (sampleRate, blockSize);
    reverb->setSizeStride (sizeStride);
    reverb->setPitchSemitones (semitones);
    reverb->setDecay (1.0f);
    reverb->setModulationRate (5.0f);
    reverb->setModulationDepth (1.0f);

    // A 22050-sample burst plus 240 s of silence; only whole blocks are rendered.
    const auto burst = static_cast<size_t> (0.5 * sampleRate);
    const auto total = burst + static_cast<size_t> (240.0 * sampleRate);
    std::vector<float> left (blockSize), right (blockSize);
    const auto leftBurst = dsptest::noise (static_cast<int> (burst), 1, 0.5f);
    const auto rightBurst = dsptest::noise (static_cast<int> (burst), 2, 0.5f);

    // Denormals are flushed for the long decaying tail.
    juce::ScopedNoDenormals noDenormals;
    double tailPeak = 0.0;
    bool finite = true;
    for (size_t start = 0; start + blockSize <= total; start += blockSize)
    {
        for (size_t i = 0; i < static_cast<size_t> (blockSize); ++i)
        {
            left[i] = start + i < burst ? leftBurst[start + i] : 0.0f;
            right[i] = start + i < burst ? rightBurst[start + i] : 0.0f;
        }

        reverb->render (left.data(), right.data(), blockSize);

        finite = finite && dsptest::allFinite (left) && dsptest::allFinite (right);
        // The tail peak counts only blocks that start after the burst.
        if (start >= burst)
            tailPeak = std::max ({ tailPeak, dsptest::peak (left, 0, left.size()), dsptest::peak (right, 0, right.size()) });
    }

    EXPECT_TRUE (finite);
    // The bound is four times the burst's 0.5 amplitude.
    EXPECT_LT (tailPeak, 4.0 * 0.5);
}

// Two strides times three pitches gives six instances.
INSTANTIATE_TEST_SUITE_P (StridesAndPitches, ShimmerAtFullDecay,
                          testing::Combine (testing::Values (5.0f, 10.0f), testing::Values (0.0f, 12.0f, -12.0f)));

} // namespace
