/*
 * Exercises the state-variable filter and its EQ band through their public calls: a settled sine
 * against the analytic magnitude of the same design, exact silence for unlisted types, processing
 * limited to prepared channels, a gain ramp checked sample by sample against a double-precision
 * model, and a cutoff at Nyquist. Most tests follow one call order: construct with a type, prepare
 * with a RenderSpec, set the targets, then render a buffer with a RenderInfo. The
 * unprepared-channel test deliberately renders once before prepare.
 */
#include "support/ModuleTestSupport.h"

#include "filters/SVFilter.h"
#include "filters/SVFilterEQ.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halcyra;
using halcyra::test::identical;
using halcyra::test::noiseBuffer;

namespace
{

//==============================================================================
// Settled response against the analytic response of the same TPT filter.

struct ResponseCase
{
    // One of the four SVFilter type constants; it also indexes the four-entry name table in
    // responseCaseName, so only 0 to 3 are valid here.
    int type;
    double sampleRate;
    double cutoff;
    // Frequency of the test sine, which is either the cutoff itself or a decade away from it.
    double frequency;
};

// Uses the prewarped ratio omega = tan(pi f / fs) / tan(pi fc / fs). Because (1 - omega^2)^2 + (2
// omega)^2 = (1 + omega^2)^2, each magnitude is a ratio over 1 + omega^2 and needs no square root.
// At f == fc, omega is 1 and the denominator is 2, so low-, high- and band-pass give 0.5 and the
// notch gives 0.
double analyticResponse (const ResponseCase& c)
{
    const double pi = juce::MathConstants<double>::pi;
    const double omega = std::tan (pi * c.frequency / c.sampleRate) / std::tan (pi * c.cutoff / c.sampleRate);
    const double denominator = 1.0 + omega * omega;

    switch (c.type)
    {
        case SVFilter::lowPass:  return 1.0 / denominator;
        case SVFilter::highPass: return omega * omega / denominator;
        case SVFilter::bandPass: return omega / denominator;
        case SVFilter::notch:    return std::abs (1.0 - omega * omega) / denominator;
        // Only reached by types outside the four listed, which responseCases never produces.
        default:                 return 0.0;
    }
}

std::vector<ResponseCase> responseCases()
{
    std::vector<ResponseCase> cases;
    // 4 types, 2 rates, 3 cutoffs and 2 sine frequencies give 48 cases.
    for (int type : { SVFilter::lowPass, SVFilter::highPass, SVFilter::bandPass, SVFilter::notch })
        for (double rate : { 44100.0, 96000.0 })
            for (double cutoff : { 100.0, 1000.0, 10000.0 })
            {
                cases.push_back ({ type, rate, cutoff, cutoff });
                // A decade away: above where it fits below Nyquist, else below.
                const double decade = cutoff * 10.0 < 0.45 * rate ? cutoff * 10.0 : cutoff / 10.0;
                cases.push_back ({ type, rate, cutoff, decade });
            }
    return cases;
}

class SVFilterResponseTest : public testing::TestWithParam<ResponseCase> {};

TEST_P (SVFilterResponseTest, SettledSineMatchesAnalyticResponse)
{
    const auto& c = GetParam();
    // A quarter second is left for the filter to settle, and the next quarter second is measured.
    // At 44100 Hz that is 11025 samples settling out of 22050.
    const int settle = static_cast<int> (0.25 * c.sampleRate);
    const int total = settle + static_cast<int> (0.25 * c.sampleRate);

    SVFilter filter (c.type);
    // The block size is the whole signal, so a single render call covers every sample.
    filter.prepare ({ c.sampleRate, 1, total });
    filter.setCutoff (static_cast<float> (c.cutoff));

    auto buffer = test::sineBuffer (1, total, c.frequency, c.sampleRate);
    filter.render (buffer, RenderInfo { total, false });

    // Only the window from settle to total is passed, so the start-up transient is excluded from
    // the amplitude.
    const double amplitude = test::sineAmplitude (buffer.getReadPointer (0), settle, total, c.frequency, c.sampleRate);
    const double expected = analyticResponse (c);

    // At the cutoff the values are checked directly, independently of analyticResponse: a notch
    // depth below 1e-4 and half amplitude for the other types.
    if (c.frequency == c.cutoff)
    {
        if (c.type == SVFilter::notch)
            EXPECT_LT (amplitude, 1.0e-4);
        else
            EXPECT_NEAR (amplitude, 0.5, 5.0e-4);
    }

    // A relative 0.1 % tolerance plus an absolute 1e-5. The absolute part keeps expectations near
    // zero, such as the notch at its cutoff, from needing an exact match. For example, an expected
    // 0.5 allows 5.1e-4.
    EXPECT_NEAR (amplitude, expected, 1.0e-3 * expected + 1.0e-5);
}

// Produces names such as LowPass_44100_cutoff1000_sine10000. The sine frequency keeps the two
// cases of each cutoff distinct.
std::string responseCaseName (const testing::TestParamInfo<ResponseCase>& info)
{
    const char* types[] = { "LowPass", "HighPass", "BandPass", "Notch" };
    const auto& c = info.param;
    return std::string (types[c.type]) + "_" + std::to_string ((int) c.sampleRate) + "_cutoff"
           + std::to_string ((int) c.cutoff) + "_sine" + std::to_string ((int) c.frequency);
}

INSTANTIATE_TEST_SUITE_P (TypesRatesCutoffs, SVFilterResponseTest, testing::ValuesIn (responseCases()), responseCaseName);

//==============================================================================

TEST (SVFilterTypes, TypesOutsideTheListedOnesGiveExactSilence)
{
    const RenderSpec spec { 44100.0, 2, 512 };
    const RenderInfo info { 512, false };

    // 4 and 7 lie outside the four SVFilter types, and the output must be exactly zero, not merely
    // small.
    for (int type : { 4, 7 })
    {
        SVFilter filter (type);
        filter.prepare (spec);
        filter.setCutoff (1000.0f);
        auto buffer = noiseBuffer (2, 512, type);
        filter.render (buffer, info);
        EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "SVFilter type " << type;
    }

    // For the EQ band the test treats 3 and 5 as outside its types, with a nonzero gain set so
    // that a pass-through would fail.
    for (int type : { 3, 5 })
    {
        SVFilterEQ band (type);
        band.prepare (spec);
        band.setFrequency (1000.0f);
        band.setGain (6.0f);
        auto buffer = noiseBuffer (2, 512, type);
        band.render (buffer, info);
        EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "SVFilterEQ type " << type;
    }
}

//==============================================================================
// Only the channels whose state prepare sized are processed.

template <typename Filter, typename SetTargets>
void expectOnlyPreparedChannelsChange (Filter filter, SetTargets setTargets)
{
    // The same noise feeds both renders, and the filter is taken by value so each call works on
    // its own copy.
    const auto input = noiseBuffer (2, 256, 3);
    const RenderInfo info { 256, false };

    auto unprepared = input;
    setTargets (filter);
    filter.render (unprepared, info);
    // Targets are set but prepare has not been called, and the block must come back bit for bit.
    EXPECT_TRUE (identical (unprepared, input)) << "a filter never prepared must leave the block alone";

    // Prepared for one channel while the block carries two.
    filter.prepare ({ 44100.0, 1, 256 });
    setTargets (filter);
    auto block = input;
    filter.render (block, info);
    EXPECT_NE (block.getSample (0, 100), input.getSample (0, 100)) << "the prepared channel is filtered";
    // memcmp compares the raw bytes, a stricter check than comparing floats.
    EXPECT_EQ (std::memcmp (block.getReadPointer (1), input.getReadPointer (1), sizeof (float) * 256), 0)
        << "a channel beyond those prepared stays as it was";
}

TEST (SVFilterChannels, RendersOnlyTheChannelsItWasPreparedFor)
{
    expectOnlyPreparedChannelsChange (SVFilter (SVFilter::lowPass), [] (SVFilter& f) { f.setCutoff (500.0f); });
    expectOnlyPreparedChannelsChange (SVFilterEQ (SVFilterEQ::bell), [] (SVFilterEQ& f)
    {
        f.setFrequency (500.0f);
        f.setGain (10.0f);
    });
}

//==============================================================================
// A gain ramp, sample by sample, against a double model that recomputes its
// coefficients on every ramp sample and on the landing sample.

struct BellModel
{
    // K is the linear gain minus one, rounded through float. At 0 dB K is 0, so process returns
    // its input unchanged; at 10 dB K is about 2.162. h = 1 / (1 + g)^2 is the feedback
    // normaliser.
    void setCoefficients (double frequency, float gainDecibels, double sampleRate)
    {
        K = static_cast<float> (std::pow (10.0, gainDecibels / 20.0) - 1.0);
        g = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
        h = 1.0 / (g * g + 2.0 * g + 1.0);
    }

    double process (double x)
    {
        // Solves the zero-delay feedback loop for the high-pass output, then derives band- and
        // low-pass and updates both integrator states.
        const double hp = (x - 2.0 * s1 - g * s1 - s2) * h;
        const double bp = s1 + g * hp;
        const double lp = s2 + g * bp;
        s1 = bp + g * hp;
        s2 = lp + g * bp;
        // The band-pass term has gain 0.5 at the centre, so 2K times it brings the centre gain to
        // 1 + K, which equals the decibel gain as a linear factor.
        return x + 2.0 * K * bp;
    }

    double g = 0.0, h = 0.0, K = 0.0, s1 = 0.0, s2 = 0.0;
};

TEST (SVFilterEQRamp, GainRampMatchesPerSampleDoubleModel)
{
    constexpr double rate = 44100.0;
    constexpr double frequency = 1000.0;
    constexpr int rampLength = 661;
    constexpr int blockSize = 128;
    constexpr int steadyBlocks = 2;
    constexpr int rampBlocks = 8; // 1024 samples: the ramp, the landing and beyond

    SVFilterEQ band (SVFilterEQ::bell);
    band.prepare ({ rate, 1, blockSize });

    // A sine at the centre, small enough that float rounding of the output
    // stays well below the tolerance.
    const int total = (steadyBlocks + rampBlocks) * blockSize;
    const auto input = test::sineBuffer (1, total, frequency, rate, 0.25);

    BellModel model;
    // Starts at 0 dB, matching the two steady blocks rendered before the target changes.
    model.setCoefficients (frequency, 0.0f, rate);

    // The model's ramp: the float step accumulated, then exactly the target.
    const float step = 10.0f / static_cast<float> (rampLength);
    float modelGain = 0.0f;
    int rampSamplesDone = 0;

    for (int block = 0; block < steadyBlocks + rampBlocks; ++block)
    {
        // Ramping begins at block 2, that is at sample 256. Both targets are set again before
        // every block, but only the gain target ever changes.
        const bool ramping = block >= steadyBlocks;
        band.setFrequency (static_cast<float> (frequency));
        band.setGain (ramping ? 10.0f : 0.0f);

        juce::AudioBuffer<float> buffer (1, blockSize);
        buffer.copyFrom (0, 0, input, 0, block * blockSize, blockSize);
        band.render (buffer, RenderInfo { blockSize, false });

        for (int i = 0; i < blockSize; ++i)
        {
            // Updates the model for 662 samples: 661 accumulated steps and then the landing
            // sample. After that the coefficients hold. Landing falls at sample 917, inside the
            // 1024 ramp samples.
            if (ramping && rampSamplesDone <= rampLength)
            {
                // The landing sets exactly 10 dB instead of the accumulated sum, which float
                // rounding can leave slightly off.
                modelGain = rampSamplesDone < rampLength ? modelGain + step : 10.0f;
                ++rampSamplesDone;
                model.setCoefficients (frequency, modelGain, rate);
            }

            const double expected = model.process (input.getSample (0, block * blockSize + i));
            // ASSERT stops at the first mismatch and reports the block and sample where the band
            // left the model.
            ASSERT_NEAR (buffer.getSample (0, i), expected, 1.0e-6) << "block " << block << " sample " << i;
        }
    }
}

//==============================================================================
// At exactly half the sample rate g is about 1.6e16: the low-pass passes
// everything and the bell does nothing, without overflow.

TEST (SVFilterNyquist, CutoffAtHalfTheSampleRateStaysFiniteAndPassesTheInput)
{
    const RenderSpec spec { 32000.0, 2, 4096 };
    const RenderInfo info { 4096, false };
    const auto input = noiseBuffer (2, 4096, 11);

    SVFilter lowPass (SVFilter::lowPass);
    lowPass.prepare (spec);
    // 16000 Hz is exactly half of 32000 Hz.
    lowPass.setCutoff (16000.0f);
    auto filtered = input;
    lowPass.render (filtered, info);

    SVFilterEQ band (SVFilterEQ::bell);
    band.prepare (spec);
    band.setFrequency (16000.0f);
    band.setGain (10.0f);
    auto equalised = input;
    band.render (equalised, info);

    for (const auto* output : { &filtered, &equalised })
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4096; ++i)
            {
                ASSERT_TRUE (std::isfinite (output->getSample (c, i)));
                // The tolerance of 1e-6 requires the low-pass to pass the input and the bell to
                // leave it unchanged.
                ASSERT_NEAR (output->getSample (c, i), input.getSample (c, i), 1.0e-6) << c << " " << i;
            }
}

} // namespace
