/*
 * Tests the three-band EQ with its six parameters set directly by the fixture, rendering each
 * buffer in place in blocks of up to 512 samples. A settled sine at a band's frequency must come
 * out at that band's gain. At 0 dB the output must equal the input bit for bit, even while
 * frequencies ramp. Frequencies act as whole hertz, held at half the sample rate.
 */
#include "support/ModuleTestSupport.h"

#include "Nuvra_EQModule.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halcyra;
using halcyra::test::identical;
using halcyra::test::noiseBuffer;

namespace
{

/** The module rendered directly, its six parameters held by the test. */
class EQModuleTest : public testing::Test
{
protected:
    void prepare (double sampleRate)
    {
        RenderSpec spec { sampleRate, 2, blockSize };
        module.prepare (spec);
    }

    void setBand (int band, float frequency, float gain)
    {
        // Band b's frequency sits at index 2(b - 1) and its gain right after it, so band 3 uses
        // indices 4 and 5.
        parameters.set ((size_t) (2 * (band - 1)), frequency);
        parameters.set ((size_t) (2 * (band - 1) + 1), gain);
    }

    /** Renders the whole buffer in blocks of blockSize. */
    void render (juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block takes what is left: a 22050-sample buffer runs as 43 full blocks and
            // then one of 34.
            const int length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            // This block points into the buffer's own channels from start, so the module writes
            // its result in place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            RenderInfo info { length, false };
            module.render (block, info);
        }
    }

    static constexpr int blockSize = 512;
    Nuvra_EQModule module;
    test::DirectParameters parameters { module };
};

struct BandCase
{
    int band;
    float frequency;
    float gain;
    double sampleRate;
};

void PrintTo (const BandCase& c, std::ostream* os)
{
    *os << "band " << c.band << ", " << c.frequency << " Hz, " << c.gain << " dB at " << c.sampleRate;
}

class EQBandGainTest : public EQModuleTest,
                       public testing::WithParamInterface<BandCase> {};

TEST_P (EQBandGainTest, SineAtTheBandFrequencyTakesTheBandGain)
{
    const auto& c = GetParam();
    prepare (c.sampleRate);
    // Index 2b - 1 is band b's gain, so every band starts flat and only the band under test shapes
    // the sine.
    for (int band = 1; band <= 3; ++band)
        parameters.set ((size_t) (2 * band - 1), 0.0f);
    setBand (c.band, c.frequency, c.gain);

    // The first quarter second lets the filters settle. The amplitude is read over the second
    // quarter, samples 11025 to 22050 at 44.1 kHz.
    const int settle = static_cast<int> (0.25 * c.sampleRate);
    const int total = settle + static_cast<int> (0.25 * c.sampleRate);
    auto buffer = test::sineBuffer (2, total, c.frequency, c.sampleRate);
    render (buffer);

    // Decibels to linear: +10 dB gives 10^0.5, about 3.162, and -10 dB about 0.316. Each is held
    // to within 0.1 % of itself.
    const double expected = std::pow (10.0, c.gain / 20.0);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR (test::sineAmplitude (buffer.getReadPointer (channel), settle, total, c.frequency, c.sampleRate),
                     expected, 1.0e-3 * expected);
}

INSTANTIATE_TEST_SUITE_P (Bands, EQBandGainTest, testing::Values (
    BandCase { 1, 150.0f, 10.0f, 44100.0 },
    BandCase { 1, 150.0f, -10.0f, 44100.0 },
    BandCase { 2, 1000.0f, 6.0f, 44100.0 },
    BandCase { 3, 3000.0f, -10.0f, 44100.0 },
    BandCase { 3, 3000.0f, -10.0f, 96000.0 }));

TEST_F (EQModuleTest, ZeroDecibelsIsAnExactIdentityAlsoWhileFrequenciesMove)
{
    prepare (44100.0);
    const auto input = noiseBuffer (2, 4 * blockSize, 5);

    // Defaults: every gain at 0 dB.
    auto output = input;
    render (output);
    EXPECT_TRUE (identical (output, input));

    // Every band ramps to a new frequency over the next blocks.
    setBand (1, 20.0f, 0.0f);
    setBand (2, 20000.0f, 0.0f);
    setBand (3, 5000.0f, 0.0f);
    output = input;
    render (output);
    EXPECT_TRUE (identical (output, input));
}

struct FrequencyCase
{
    double sampleRate;
    float setting;
    float actsAs;
    float neighbour; // a nearby whole frequency that must sound different
};

void PrintTo (const FrequencyCase& c, std::ostream* os)
{
    *os << c.setting << " Hz at " << c.sampleRate;
}

class EQFrequencyTest : public EQModuleTest,
                        public testing::WithParamInterface<FrequencyCase>
{
protected:
    juce::AudioBuffer<float> renderBandOne (float frequency)
    {
        // Every render prepares the module again and feeds the same seeded noise, so the frequency
        // is the only input that changes between calls.
        prepare (GetParam().sampleRate);
        setBand (1, frequency, 10.0f);
        auto buffer = noiseBuffer (2, 2 * blockSize, 9);
        render (buffer);
        return buffer;
    }
};

TEST_P (EQFrequencyTest, FrequencyIsTruncatedToWholeHertzAndHeldAtHalfTheSampleRate)
{
    const auto& c = GetParam();
    const auto output = renderBandOne (c.setting);
    EXPECT_TRUE (identical (output, renderBandOne (c.actsAs)));
    EXPECT_FALSE (identical (output, renderBandOne (c.neighbour)));
}

// 1000.9 Hz must match 1000 yet differ from 1001, so the fraction is dropped, not rounded. At 32
// kHz a 20000 Hz setting acts as 16000, half the rate, while 15999 still differs.
INSTANTIATE_TEST_SUITE_P (Frequencies, EQFrequencyTest, testing::Values (
    FrequencyCase { 44100.0, 1000.9f, 1000.0f, 1001.0f },
    FrequencyCase { 32000.0, 20000.0f, 16000.0f, 15999.0f }));

} // namespace
