/*
 * Tests the 8x8 matrix network and the Tessival_MatrixReverb that holds it. The network tests
 * compare its output sample by sample with a double-precision reference model. They also check
 * where the impulse response's energy lands without feedback, how damping at and beyond its limits
 * shapes the tone, and that steady damping computes its filter coefficients once. The MatrixTail
 * fixture renders a stereo noise burst followed by silence through the holder, in whole blocks,
 * and checks how the tail decays over time.
 */
#include "DspTestSignals.h"
#include "ReferenceModels.h"

#include "dsp/MatrixReverb8x8.h"
#include "dsp/Tessival_MatrixReverb.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr float sampleRate = 44100.0f;

/** One network with constant controls, run over a whole signal. */
std::vector<float> runNetwork (const std::vector<float>& input, float size, float damping)
{
    MatrixReverb8x8 network;
    network.setSampleRate (sampleRate);

    const auto n = input.size();
    const std::vector<float> sizes (n, size), zero (n, 0.0f), dampings (n, damping);
    std::vector<float> output (n);
    network.processBlock (input.data(), sizes.data(), zero.data(), zero.data(), dampings.data(), 0.0f, 1,
                          output.data(), static_cast<int> (n));
    return output;
}

TEST (MatrixReverb8x8, MatchesTheDoubleModel)
{
    constexpr int length = 8192;
    const auto input = dsptest::noise (length, 21, 0.5f);
    std::vector<float> size (length, 0.3f), feedback (length, 0.3f), modulation (length), damping (length);
    // Damping ramps linearly from -0.8 to just under 0.8, and modulation is a 3 Hz sine of
    // amplitude 0.001, so the comparison covers moving controls.
    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        modulation[i] = static_cast<float> (0.001 * std::sin (2.0 * dsptest::pi * 3.0 * t));
        damping[i] = static_cast<float> (-0.8 + 1.6 * static_cast<double> (i) / length);
    }

    // Both signs of the offset, each with interpolation on and off.
    const std::pair<float, int> cases[] { { 0.0005f, 1 }, { -0.0005f, 1 }, { 0.0005f, 0 }, { -0.0005f, 0 } };
    for (const auto& [offset, interpolation] : cases)
    {
        SCOPED_TRACE (testing::Message() << "offset " << offset << ", interpolation " << interpolation);

        MatrixReverb8x8 network;
        network.setSampleRate (sampleRate);
        std::vector<float> output (length);
        network.processBlock (input.data(), size.data(), feedback.data(), modulation.data(), damping.data(), offset,
                              interpolation, output.data(), length);

        reference::MatrixNetwork model (sampleRate);
        std::vector<double> expected (length);
        // The tolerance is 1e-4 of the model's peak, so it scales with the output level.
        double peak = 0.0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            expected[i] = model.process (input[i], size[i], feedback[i], modulation[i], damping[i], offset,
                                         interpolation != 0);
            peak = std::max (peak, std::abs (expected[i]));
        }

        // ASSERT_NEAR stops at the first sample out of tolerance and reports its index.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (output[i], expected[i], 1e-4 * peak) << i;
    }
}

TEST (MatrixReverb8x8, WithoutFeedbackTheOutputIsLineZeroDelayed)
{
    // The 20 Hz high-pass that damping 0 leaves in place takes about 2.5 %
    // from the samples around the peak; its negative tail lies beyond them.
    const std::pair<float, double> cases[] { { 0.0f, 0.007 }, { 1.0f, 0.07 } };

    for (const auto& [size, seconds] : cases)
    {
        SCOPED_TRACE (testing::Message() << "size " << size);
        const auto output = runNetwork (dsptest::impulse (8000), size, 0.0f);

        // Energy-weighted mean sample index of the response. It must fall within one sample of
        // 0.007 × 44100 ≈ 309 for size 0, and of about 3087 for size 1.
        double weighted = 0.0;
        for (size_t i = 0; i < output.size(); ++i)
            weighted += static_cast<double> (i) * output[i] * output[i];
        const double centre = weighted / dsptest::energy (output, 0, output.size());
        EXPECT_NEAR (centre, seconds * sampleRate, 1.0);

        // The 17 samples from centre − 8 to centre + 8 are summed and must come within 3 % of
        // 0.35.
        double sum = 0.0;
        const auto middle = static_cast<size_t> (std::lround (centre));
        for (size_t i = middle - 8; i <= middle + 8; ++i)
            sum += output[i];
        EXPECT_NEAR (sum, 0.35, 0.35 * 0.03);
    }
}

TEST (MatrixReverb8x8, DampingExtremesShapeLineZero)
{
    struct Case
    {
        float damping;
        double hz;
        double minimumCutDb;
        double maximumCutDb;
    };
    // Damping -1 must cut 1 kHz by at least 30 dB. Damping 1 must cut 100 Hz by at least 20 dB and
    // leave 5 kHz within 3 dB.
    const Case cases[] {
        { -1.0f, 1000.0, 30.0, 200.0 },
        { 1.0f, 100.0, 20.0, 200.0 },
        { 1.0f, 5000.0, -3.0, 3.0 },
    };

    constexpr int length = 22050;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "damping " << c.damping << ", " << c.hz << " Hz");
        const auto input = dsptest::sine (length, c.hz, sampleRate);
        // RMS over the second half skips the start-up transient; the reference is the same network
        // with damping 0.
        const double open = dsptest::rms (runNetwork (input, 0.0f, 0.0f), length / 2, length);
        const double damped = dsptest::rms (runNetwork (input, 0.0f, c.damping), length / 2, length);
        // A ratio of amplitudes, hence 20 log10.
        const double cutDb = 20.0 * std::log10 (open / damped);
        EXPECT_GE (cutDb, c.minimumCutDb);
        EXPECT_LE (cutDb, c.maximumCutDb);
    }
}

TEST (MatrixReverb8x8, DampingBeyondOneActsAsOne)
{
    const auto input = dsptest::noise (4096, 4);
    // Exact equality requires damping of ±2 to give the same arithmetic as ±1.
    EXPECT_EQ (runNetwork (input, 0.5f, 2.0f), runNetwork (input, 0.5f, 1.0f));
    EXPECT_EQ (runNetwork (input, 0.5f, -2.0f), runNetwork (input, 0.5f, -1.0f));
}

TEST (MatrixReverb8x8, SteadyDampingComputesEachCoefficientOnce)
{
    MatrixReverb8x8 network;
    network.setSampleRate (sampleRate);

    constexpr int length = 512;
    const auto input = dsptest::noise (length, 9);
    const std::vector<float> size (length, 0.5f), feedback (length, 0.3f), zero (length, 0.0f), damping (length, 0.4f);
    std::vector<float> output (length);
    // Three blocks at constant damping must leave each coefficient counter at 1, so a value that
    // did not change is not computed again per block or per sample.
    for (int block = 0; block < 3; ++block)
        network.processBlock (input.data(), size.data(), feedback.data(), zero.data(), damping.data(), 0.0f, 1,
                              output.data(), length);

    EXPECT_EQ (network.getHighPassCoefficientUpdates(), 1);
    EXPECT_EQ (network.getLowPassCoefficientUpdates(), 1);
}

//==============================================================================
/** The holder, prepared at 44.1 kHz for blocks of 512, with a stereo noise
    burst followed by silence. */
class MatrixTail : public testing::Test
{
protected:
    static constexpr int blockSize = 512;

    // Left and right are rendered in place, so the returned left vector is the output. Only whole
    // blocks are rendered: a 0.5 s burst plus a 60 s tail is 2668050 samples, 5211 blocks cover
    // 2668032 of them, and the last 18 keep their input value of zero.
    std::vector<float> renderTail (float decay, double burstSeconds, double tailSeconds)
    {
        auto reverb = std::make_unique<halcyra::Tessival_MatrixReverb>();
        reverb->prepare (sampleRate, blockSize);
        reverb->setSize (1.0f);
        reverb->setDecay (decay);
        reverb->setDamping (0.0f);
        reverb->setModulationRate (5.0f);
        reverb->setModulationDepth (1.0f);

        const auto burst = static_cast<size_t> (burstSeconds * sampleRate);
        const auto total = burst + static_cast<size_t> (tailSeconds * sampleRate);
        auto left = dsptest::noise (static_cast<int> (total), 1, 0.5f);
        auto right = dsptest::noise (static_cast<int> (total), 2, 0.5f);
        std::fill (left.begin() + static_cast<long> (burst), left.end(), 0.0f);
        std::fill (right.begin() + static_cast<long> (burst), right.end(), 0.0f);

        // Denormals are flushed while the long, quiet tail is rendered.
        juce::ScopedNoDenormals noDenormals;
        for (size_t start = 0; start + blockSize <= total; start += blockSize)
            reverb->render (left.data() + start, right.data() + start, blockSize);

        return left;
    }

    // Truncates seconds to a sample index, e.g. at(0.5) = 22050.
    static size_t at (double seconds) { return static_cast<size_t> (seconds * sampleRate); }
};

TEST_F (MatrixTail, StillDecaysAtFullDecay)
{
    const auto output = renderTail (1.0f, 0.5, 60.0);

    ASSERT_TRUE (dsptest::allFinite (output));
    // Even at decay 1, no sample after the burst may reach 2.0, four times the burst amplitude of
    // 0.5.
    EXPECT_LT (dsptest::peak (output, at (0.5), output.size()), 4.0 * 0.5);
    // The energy from 50.5 to 60.5 s must stay below the energy from 0.5 to 10.5 s, so the tail
    // still falls at full decay.
    EXPECT_LT (dsptest::energy (output, at (50.5), at (60.5)), dsptest::energy (output, at (0.5), at (10.5)));
}

TEST_F (MatrixTail, HalfDecayFallsSixtyDecibelsInTenSeconds)
{
    const auto output = renderTail (0.5f, 0.5, 11.0);

    const double first = dsptest::energy (output, at (0.5), at (1.5));
    const double eleventh = dsptest::energy (output, at (10.5), at (11.5));
    // The eleventh second after the burst must carry at least 60 dB less energy than the first.
    EXPECT_LE (dsptest::decibels (eleventh / first), -60.0);
}

} // namespace
