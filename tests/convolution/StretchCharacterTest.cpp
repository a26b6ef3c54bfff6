// The time stretch may get faster, but a stretched impulse must keep its
// character: its decay time (T30) and its third-octave band energies are
// compared with the figures the stretch gave before it was reworked.
#include "support/ConvolutionTestSignals.h"
#include "support/EngineHandle.h"

#include "vecf/CvecfFFT_If.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <vector>

namespace
{
// At 48000 Hz a transform of 65536 points gives bins of 48000 / 65536 ≈ 0.732 Hz. That is narrow
// enough for the lowest band, 125 Hz (about 111 to 140 Hz), to span 39 bins.
constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr int kFftSize = 65536;

// Third-octave centres from 125 Hz to 16 kHz.
constexpr std::array<double, 22> kBandCentres = {125,  160,  200,  250,  315,  400,  500,  630,
                                                 800,  1000, 1250, 1600, 2000, 2500, 3150, 4000,
                                                 5000, 6300, 8000, 10000, 12500, 16000};
constexpr int kNumBands = static_cast<int>(kBandCentres.size());

// One measurement of an impulse, in the same form as the recorded figures in kCases, so the two
// compare field by field.
struct Character
{
    double t30 = 0.0;                       // seconds
    std::array<double, kNumBands> bands{};  // dB, all channels summed
};

struct StretchCase
{
    const char* impulse;
    float stretch;
    Character recorded;
};

// Stereo Gaussian noise falling by 60 dB over `decay` seconds, with a
// brighter onset so that the early part differs from the late one.
Planar ShapedNoise(double lengthSeconds, double decaySeconds, uint32_t seed)
{
    // The amplitude factor 10^(-3 i / (decay · rate)) reaches 10^-3, that is -60 dB, at i = decay
    // · rate; for the long impulse that is 4.5 s into its 6 s. Both channels draw in turn from the
    // one generator, so they differ.
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, 0.3f);
    const int length = static_cast<int>(lengthSeconds * kRate);
    Planar impulse(2, std::vector<float>(static_cast<std::size_t>(length)));
    for (std::vector<float>& channel : impulse)
    {
        float previous = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            // A one-pole low-pass whose cut-off falls with time: the tail darkens.
            const float t = static_cast<float>(i) / static_cast<float>(length);
            // The smoothing rises from 0.2 at the first sample to just under 0.8 at the last. At
            // the midpoint it is 0.5, so each output is half the previous one plus half a new
            // draw.
            const float smoothing = 0.2f + 0.6f * t;
            previous = smoothing * previous + (1.0f - smoothing) * gauss(random);
            channel[static_cast<std::size_t>(i)] =
                previous * static_cast<float>(std::pow(10.0, -3.0 * i / (decaySeconds * kRate)));
        }
    }
    return impulse;
}

const Planar& LongImpulse()
{
    // A function-local static: it is built on first use and then shared by every case that names
    // this impulse, so the noise is generated once per run.
    static const Planar impulse = ShapedNoise(6.0, 4.5, 0x10e6);
    return impulse;
}

const Planar& ShortImpulse()
{
    static const Planar impulse = ShapedNoise(1.0, 0.7, 0x5407);
    return impulse;
}

// Prepares `impulse` as the loader does for a Size setting, without filters
// or pre-delay, and returns the processed impulse.
Planar Stretched(const Planar& impulse, float stretch)
{
    // Any failure while setting up or applying the engine returns an empty impulse, which the test
    // rejects with ASSERT_FALSE before measuring.
    EngineHandle engine;
    if (engine.get() == nullptr || engine->Initialize(kRate, 2, kBlock) != kQuorinNoError)
        return {};
    engine->SetParameter(kQuorinBlockSize, static_cast<float>(kBlock));
    engine->SetParameter(kQuorinNormalize, 0.0f);
    // The same stretch, with a pitch factor of 1, is set for both the early and the late part.
    if (SetImpulse(engine.get(), impulse, kRate) != kQuorinNoError ||
        engine->SetStretchnPitch(stretch, 1.0f, kIRPartEarly) != kQuorinNoError ||
        engine->SetStretchnPitch(stretch, 1.0f, kIRPartLate) != kQuorinNoError ||
        engine->ApplyParameterChanges(nullptr, nullptr) != kQuorinNoError)
        return {};
    Adopt(engine.get());
    return ReadProcessedImpulse(engine.get());
}

// Decay time from the Schroeder curve of the summed channels: the straight
// line through its -5 dB to -35 dB stretch, extrapolated to 60 dB.
double T30(const Planar& impulse)
{
    const std::size_t length = impulse[0].size();
    // remaining[i] is the energy of all channels summed from sample i to the end. The extra zero
    // at index length lets the backward loop start without a special case.
    std::vector<double> remaining(length + 1, 0.0);
    for (std::size_t i = length; i-- > 0;)
    {
        double energy = 0.0;
        for (const std::vector<float>& channel : impulse)
            energy += static_cast<double>(channel[i]) * channel[i];
        remaining[i] = remaining[i + 1] + energy;
    }
    double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    long count = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        // The level is relative to the total energy in remaining[0]; the 1e-300 keeps log10 finite
        // where the tail has run out.
        const double level = 10.0 * std::log10(remaining[i] / remaining[0] + 1e-300);
        if (level > -5.0 || level < -35.0)
            continue;
        const double t = static_cast<double>(i) / kRate;
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
        ++count;
    }
    // If fewer than two samples fall in the -5 to -35 dB range, or the fitted level does not fall,
    // the result is 0.
    if (count < 2)
        return 0.0;
    // Least-squares slope of level against time, in dB per second. For example, a slope of -14.34
    // dB/s gives 60 / 14.34 ≈ 4.18 s, near the long impulse's recorded 4.1845 s at stretch 1.
    const double slope = (count * sumTL - sumT * sumL) / (count * sumTT - sumT * sumT);
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

// Energy per third-octave band in dB: power spectra of consecutive
// rectangular segments, summed over segments and channels.
std::array<double, kNumBands> BandEnergies(const Planar& impulse)
{
    std::array<double, kNumBands> energies{};
    CvecfFFT_If* fft = nullptr;
    // If the transform cannot be created, every band stays 0 and is returned without the dB
    // conversion below.
    if (vecfFFTCreateInstance(fft, kFftSize, 1, kvecfNoWindow) != kQuorinNoError)
        return energies;
    std::vector<float> segment(kFftSize);
    std::vector<float> spectrum(kFftSize);
    const double binHz = static_cast<double>(kRate) / kFftSize;
    for (const std::vector<float>& channel : impulse)
        for (std::size_t start = 0; start < channel.size(); start += kFftSize)
        {
            // A final segment shorter than the transform leaves the rest zero from the fill. A 1 s
            // channel of 48000 samples is thus one segment padded with 17536 zeros.
            const std::size_t count = std::min<std::size_t>(kFftSize, channel.size() - start);
            std::fill(segment.begin(), segment.end(), 0.0f);
            std::copy_n(channel.begin() + static_cast<long>(start), count, segment.begin());
            fft->vecfFFT(spectrum.data(), segment.data());
            for (int band = 0; band < kNumBands; ++band)
            {
                // Band edges lie a sixth of an octave either side of the centre. For 1000 Hz they
                // are about 890.9 and 1122.5 Hz, so the loop sums bins 1217 to 1532.
                const double low = kBandCentres[static_cast<std::size_t>(band)] / std::pow(2.0, 1.0 / 6.0);
                const double high = kBandCentres[static_cast<std::size_t>(band)] * std::pow(2.0, 1.0 / 6.0);
                // The range starts at bin 1 and stops below kFftSize / 2, so spectrum entries 0
                // and 1 are never read. Each bin k is read as the pair at 2k and 2k+1.
                for (int k = std::max(1, static_cast<int>(std::ceil(low / binHz)));
                     k < std::min(kFftSize / 2, static_cast<int>(std::ceil(high / binHz))); ++k)
                {
                    const double re = spectrum[static_cast<std::size_t>(2 * k)];
                    const double im = spectrum[static_cast<std::size_t>(2 * k + 1)];
                    energies[static_cast<std::size_t>(band)] += re * re + im * im;
                }
            }
        }
    vecfFFTDestroyInstance(fft);
    for (double& energy : energies)
        energy = 10.0 * std::log10(energy / kFftSize + 1e-30);
    return energies;
}

Character Measure(const Planar& impulse)
{
    return {T30(impulse), BandEnergies(impulse)};
}

void Print(const char* name, float stretch, const Character& measured)
{
    // Prints one row in the same form as kCases, so newly measured figures can be pasted into the
    // table.
    std::printf("    {\"%s\", %.1ff, {%.4f, {", name, stretch, measured.t30);
    for (int band = 0; band < kNumBands; ++band)
        std::printf("%s%.2f", band == 0 ? "" : ", ", measured.bands[static_cast<std::size_t>(band)]);
    std::printf("}}},\n");
}

// Recorded from the stretch as it was before its preparation was made faster.
const StretchCase kCases[] = {
    {"long", 0.5f, {2.0925, {-3.83, -3.75, -1.97, -0.83, -0.08, 1.14, 1.31, 3.93, 4.99, 5.51, 5.65, 7.99, 8.25, 9.18, 10.18, 11.06, 11.80, 12.37, 13.19, 13.54, 13.79, 14.16}}},
    {"long", 1.0f, {4.1845, {1.30, 3.80, 4.74, 5.19, 6.74, 7.62, 8.24, 9.51, 10.71, 11.32, 11.62, 13.46, 14.19, 15.11, 15.91, 16.92, 17.62, 18.19, 18.88, 19.29, 19.55, 20.00}}},
    {"long", 1.5f, {6.2747, {0.08, 2.98, 4.17, 4.92, 5.68, 6.81, 7.16, 8.88, 10.76, 11.69, 12.01, 13.72, 14.49, 15.41, 16.30, 17.23, 17.88, 18.47, 19.25, 19.62, 19.90, 20.25}}},
    {"short", 0.5f, {0.3276, {-9.78, -13.93, -8.43, -6.83, -7.82, -5.77, -6.68, -7.52, -3.23, -1.21, -2.22, -1.05, 0.03, 1.05, 1.86, 2.63, 4.04, 3.99, 4.62, 4.89, 5.34, 5.55}}},
    {"short", 1.0f, {0.6544, {-4.39, -7.01, -3.61, -1.01, -1.53, -0.98, -0.04, -1.09, 2.07, 3.97, 3.47, 4.47, 6.14, 6.92, 8.36, 8.76, 10.29, 9.99, 10.69, 11.20, 11.47, 11.94}}},
    {"short", 1.5f, {0.9827, {-3.37, -7.68, -3.06, -0.42, -0.48, -1.06, 0.13, -1.53, 2.79, 5.00, 3.97, 5.13, 6.64, 7.73, 9.07, 9.65, 10.99, 10.73, 11.38, 11.89, 12.29, 12.75}}},
};

// Lets googletest show a case by its impulse and stretch in failure messages instead of raw bytes.
void PrintTo(const StretchCase& c, std::ostream* os)
{
    *os << c.impulse << " impulse, stretch " << c.stretch;
}

class StretchCharacterTest : public testing::TestWithParam<StretchCase>
{
};

TEST_P(StretchCharacterTest, DecayTimeAndBandEnergiesStayAsRecorded)
{
    const StretchCase& c = GetParam();
    // Any name other than "long" selects the short impulse.
    const Planar& impulse = std::string(c.impulse) == "long" ? LongImpulse() : ShortImpulse();
    const Planar stretched = Stretched(impulse, c.stretch);
    ASSERT_FALSE(stretched.empty());
    const Character measured = Measure(stretched);
    // The decay time may differ by 5 % of the recorded value, for example ±0.21 s for the 4.1845 s
    // case. Each band may differ by 1 dB.
    EXPECT_NEAR(measured.t30, c.recorded.t30, 0.05 * c.recorded.t30);
    for (int band = 0; band < kNumBands; ++band)
        EXPECT_NEAR(measured.bands[static_cast<std::size_t>(band)], c.recorded.bands[static_cast<std::size_t>(band)],
                    1.0)
            << kBandCentres[static_cast<std::size_t>(band)] << " Hz band";
    // The measured figures in the table's form, for a deliberate re-recording.
    if (HasFailure() || std::getenv("HALCYRA_PRINT_STRETCH_CHARACTER") != nullptr)
        Print(c.impulse, c.stretch, measured);
}

INSTANTIATE_TEST_SUITE_P(Recorded, StretchCharacterTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StretchCase>& info) {
                             // Names each case by its impulse and ten times the stretch, rounded:
                             // 1.5 gives long_stretch15 and 0.5 gives short_stretch5. The +0.5
                             // keeps a product such as 14.9999 from truncating to 14.
                             return std::string(info.param.impulse) + "_stretch" +
                                    std::to_string(static_cast<int>(info.param.stretch * 10.0f + 0.5f));
                         });
} // namespace
