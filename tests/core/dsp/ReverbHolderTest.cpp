/*
 * Checks the Matrix and Shimmer reverb holders through the per-sample feedback and modulation
 * arrays they expose after each render. The factories prepare first and then apply fixed settings,
 * which the tests may override. Signals are rendered mono and in place with a null right channel.
 * The tests cover the mapping from decay to feedback gain, modulation depth and rate, whole-sample
 * pre-delay, a reset, blocks too long to process, and re-preparing at a lower rate.
 */
#include "DspTestSignals.h"

#include "dsp/Tessival_MatrixReverb.h"
#include "dsp/Tessival_ShimmerReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using halcyra::Tessival_MatrixReverb;
using halcyra::Tessival_ShimmerReverb;

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

struct MatrixSettings
{
    float decay = 0.5f;
    float depth = 1.0f;
    float damping = 0.0f;
};

// Size is fixed at 0 and the modulation rate at 5 Hz; the setters only take effect after prepare
// has sized the reverb.
std::unique_ptr<Tessival_MatrixReverb> makeMatrix (const MatrixSettings& settings, double rate = sampleRate,
                                                   int maxBlock = blockSize)
{
    auto reverb = std::make_unique<Tessival_MatrixReverb>();
    reverb->prepare (rate, maxBlock);
    reverb->setSize (0.0f);
    reverb->setDecay (settings.decay);
    reverb->setDamping (settings.damping);
    reverb->setModulationRate (5.0f);
    reverb->setModulationDepth (settings.depth);
    return reverb;
}

std::unique_ptr<Tessival_ShimmerReverb> makeShimmer (float decay, double rate = sampleRate, int maxBlock = blockSize)
{
    auto reverb = std::make_unique<Tessival_ShimmerReverb>();
    reverb->prepare (rate, maxBlock);
    reverb->setSizeStride (5.0f);
    reverb->setDecay (decay);
    reverb->setModulationRate (5.0f);
    reverb->setModulationDepth (1.0f);
    return reverb;
}

/** Renders a mono signal block by block; returns the samples. */
template <typename Reverb>
std::vector<float> renderMono (Reverb& reverb, std::vector<float> signal)
{
    // Only whole blocks are rendered, so a trailing partial block comes back as input. The signal
    // is taken by value, processed in place and returned.
    for (size_t start = 0; start + blockSize <= signal.size(); start += blockSize)
        reverb.render (signal.data() + start, nullptr, blockSize);
    return signal;
}

/** Renders about a second of silence; returns the modulation values it used. */
template <typename Reverb>
std::vector<float> modulationOverOneSecond (Reverb& reverb)
{
    std::vector<float> modulation;
    std::vector<float> silence (blockSize, 0.0f);
    // 44100 / 512 gives 86 blocks, or 44032 samples, just under a second. Each block's modulation
    // array is appended, so the result is one continuous sample run.
    for (int block = 0; block < static_cast<int> (sampleRate) / blockSize; ++block)
    {
        reverb.render (silence.data(), nullptr, blockSize);
        modulation.insert (modulation.end(), reverb.getModulationValues(), reverb.getModulationValues() + blockSize);
    }
    return modulation;
}

TEST (ReverbHolders, DecayBecomesTheFeedbackGain)
{
    // The gain is read at the last sample of the first block. At decay 0.5 the Matrix gain is
    // 0.2625, which is 0.75 of its 0.35 maximum.
    const std::pair<float, float> matrixCases[] { { 0.0f, 0.0f }, { 0.5f, 0.2625f }, { 1.0f, 0.35f } };
    for (const auto& [decay, gain] : matrixCases)
    {
        auto reverb = makeMatrix ({ decay });
        renderMono (*reverb, std::vector<float> (blockSize, 0.0f));
        EXPECT_NEAR (reverb->getFeedbackValues()[blockSize - 1], gain, 1e-4f) << "Matrix, decay " << decay;
    }

    const std::pair<float, float> shimmerCases[] { { 0.001f, 0.0888f }, { 0.5f, 0.3077f }, { 1.0f, 0.3535f } };
    for (const auto& [decay, gain] : shimmerCases)
    {
        auto reverb = makeShimmer (decay);
        renderMono (*reverb, std::vector<float> (blockSize, 0.0f));
        EXPECT_NEAR (reverb->getFeedbackValues()[blockSize - 1], gain, 1e-4f) << "Shimmer, decay " << decay;
    }
}

TEST (ReverbHolders, ModulationSwingsByTheDepthScale)
{
    // The Shimmer's quadrature oscillator starts at amplitude 0.75.
    auto matrix = makeMatrix ({});
    const auto matrixSwing = modulationOverOneSecond (*matrix);
    // The peak of the Matrix swing at depth 1 must be 0.001 s, within 1%.
    EXPECT_NEAR (dsptest::peak (matrixSwing, 0, matrixSwing.size()), 0.001, 0.001 * 0.01);

    auto shimmer = makeShimmer (0.5f);
    const auto shimmerSwing = modulationOverOneSecond (*shimmer);
    EXPECT_NEAR (dsptest::peak (shimmerSwing, 0, shimmerSwing.size()), 0.75 * 0.002, 0.75 * 0.002 * 0.01);
}

TEST (ReverbHolders, ShimmerOscillatorRunsAtTheRequestedRate)
{
    for (const float hz : { 0.5f, 2.0f, 5.0f })
    {
        auto reverb = makeShimmer (0.5f);
        reverb->setModulationRate (hz);

        std::vector<float> modulation;
        for (int second = 0; second < 10; ++second)
        {
            const auto part = modulationOverOneSecond (*reverb);
            modulation.insert (modulation.end(), part.begin(), part.end());
        }

        // Crossing times, interpolated between samples.
        std::vector<double> crossings;
        // Linear interpolation of each sign change: values 0.2 then -0.6 place the crossing at i -
        // 1 + 0.25.
        for (size_t i = 1; i < modulation.size(); ++i)
            if ((modulation[i - 1] < 0.0f) != (modulation[i] < 0.0f))
                crossings.push_back (static_cast<double> (i - 1) + modulation[i - 1] / (modulation[i - 1] - modulation[i]));

        ASSERT_GE (crossings.size(), 3u) << hz << " Hz";
        // N crossings span N - 1 half periods, so the frequency is half that count over the time
        // between the first and last crossings. At 5 Hz over ten seconds that is about 100
        // crossings.
        const double halfPeriods = static_cast<double> (crossings.size() - 1);
        const double measuredHz = halfPeriods / 2.0 / ((crossings.back() - crossings.front()) / sampleRate);
        EXPECT_NEAR (measuredHz, hz, hz * 0.005);
    }
}

TEST (ReverbHolders, MatrixPreDelayIsWholeSamples)
{
    auto peakOf = [] (float preDelaySeconds)
    {
        // Zero decay and zero depth leave the first arrival as the loudest sample, so its index
        // shifts exactly with the pre-delay.
        auto reverb = makeMatrix ({ 0.0f, 0.0f });
        reverb->setPreDelaySeconds (preDelaySeconds);
        const auto output = renderMono (*reverb, dsptest::impulse (blockSize * 24));
        return std::max_element (output.begin(), output.end()) - output.begin();
    };

    // 0.25 s at 44.1 kHz is exactly 11025 samples.
    EXPECT_EQ (peakOf (0.25f) - peakOf (0.0f), 11025);
}

/** Resets the reverb between two blocks of silence and checks the control
    arrays of the second block. */
template <typename Reverb>
void expectResetBlockWithoutFeedbackOrModulation (Reverb& reverb)
{
    // The first block runs before the reset so the holder has state to discard; the block after
    // the reset must show exactly zero feedback and modulation.
    renderMono (reverb, std::vector<float> (blockSize, 0.0f));
    reverb.reset();
    renderMono (reverb, std::vector<float> (blockSize, 0.0f));

    auto blockOf = [] (const float* values) { return std::vector<float> (values, values + blockSize); };
    const std::vector<float> zeros (blockSize, 0.0f);
    EXPECT_EQ (blockOf (reverb.getFeedbackValues()), zeros);
    EXPECT_EQ (blockOf (reverb.getModulationValues()), zeros);
}

TEST (ReverbHolders, FirstBlockAfterResetRunsWithoutFeedbackOrModulation)
{
    // At full decay the feedback would be nonzero unless the reset suppressed it.
    expectResetBlockWithoutFeedbackOrModulation (*makeMatrix ({ 1.0f }));
    expectResetBlockWithoutFeedbackOrModulation (*makeShimmer (1.0f));
}

TEST (ReverbHolders, OverlongBlocksPassUnchanged)
{
    struct Case
    {
        int preparedMaximum;
        int blockLength;
    };
    // Longer than the work arrays, or than the block size given to prepare.
    const Case cases[] { { 20000, 16385 }, { 20000, 20000 }, { 512, 1024 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "prepared for " << c.preparedMaximum << ", block of " << c.blockLength);
        const auto left = dsptest::noise (c.blockLength, 1);
        const auto right = dsptest::noise (c.blockLength, 2);

        auto matrixLeft = left, matrixRight = right;
        // Each reverb is temporary and exists for one render. An exact match means the block
        // passed through untouched.
        makeMatrix ({ 1.0f }, sampleRate, c.preparedMaximum)->render (matrixLeft.data(), matrixRight.data(), c.blockLength);
        EXPECT_EQ (matrixLeft, left);
        EXPECT_EQ (matrixRight, right);

        auto shimmerLeft = left, shimmerRight = right;
        makeShimmer (1.0f, sampleRate, c.preparedMaximum)->render (shimmerLeft.data(), shimmerRight.data(), c.blockLength);
        EXPECT_EQ (shimmerLeft, left);
        EXPECT_EQ (shimmerRight, right);
    }
}

TEST (ReverbHolders, MatrixBroughtDownFrom96kHzPlaysLikeANewOne)
{
    // The pre-delay lines shrink; their write positions must start again
    // inside the new buffers. The damping stays where it was, so the damping
    // filters must recompute their coefficients for the new rate by
    // themselves.
    auto reused = makeMatrix ({ 0.5f, 1.0f, 0.5f }, 96000.0);
    // Plays 300 blocks at 96 kHz with a 0.25 s pre-delay, so the buffers and write positions are
    // large before the rate drops.
    reused->setPreDelaySeconds (0.25f);
    renderMono (*reused, dsptest::noise (blockSize * 300, 5));

    reused->prepare (sampleRate, blockSize);
    auto fresh = std::make_unique<Tessival_MatrixReverb>();
    fresh->prepare (sampleRate, blockSize);

    // Without depth the oscillator, whose phase survives prepare, has no say.
    for (auto* reverb : { reused.get(), fresh.get() })
    {
        reverb->setSize (0.7f);
        reverb->setDecay (0.8f);
        reverb->setDamping (0.5f);
        reverb->setModulationRate (1.0f);
        reverb->setModulationDepth (0.0f);
        reverb->setPreDelaySeconds (0.25f);
    }

    const auto input = dsptest::noise (blockSize * 120, 6);
    // Bitwise equality over 120 blocks; any leftover state or stale coefficient would show up.
    EXPECT_EQ (renderMono (*reused, input), renderMono (*fresh, input));
}

} // namespace
