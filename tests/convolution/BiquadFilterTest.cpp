/*
 * Tests the CEqIf filter against double-precision reference designs. Each case builds a filter at
 * 48 kHz and sends a unit impulse or noise through Process. It then compares the output with the
 * impulse response of coefficients from Design, or with the input itself where the filter should
 * pass the signal unchanged. Other tests cover a cut undoing the matching boost, the frequency
 * edges of the low-pass and high-pass, the values the filter reports, processing in place, reset,
 * interleaved frames, stability under out-of-range settings, and destruction.
 */
#include "filter/CEqIf.h"
#include "support/ConvolutionTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

using quorin::CEqIf;

namespace
{
constexpr int kRate = 48000;

// Lets unique_ptr free the filter through the library's DestroyInstance rather than delete.
struct FilterDeleter
{
    void operator()(CEqIf* filter) const { CEqIf::DestroyInstance(filter); }
};
using FilterPtr = std::unique_ptr<CEqIf, FilterDeleter>;

// EXPECT_EQ reports a failed creation without returning, because gtest's ASSERT macros can only be
// used in functions that return void.
FilterPtr MakeFilter(CEqIf::_EQ_Modes mode, int channels = 1)
{
    CEqIf* filter = nullptr;
    EXPECT_EQ(CEqIf::CreateInstance(filter, kRate, channels, mode), kQuorinNoError);
    return FilterPtr(filter);
}

// Filters the local copy in place, with the single input and output pointer on the same buffer,
// and returns it, so the caller's vector is untouched. Only one channel is passed, so it is used
// with one-channel filters.
std::vector<float> Filtered(CEqIf& filter, std::vector<float> signal)
{
    const float* in[1] = {signal.data()};
    float* out[1] = {signal.data()};
    filter.Process(in, out, static_cast<int>(signal.size()));
    return signal;
}

// The coefficients of H(z) = (b0 + b1/z + b2/z^2) / (1 + a1/z + a2/z^2), from
// the design formulas in double precision.
struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

// f is the frequency as a share of the rate. k = tan(πf) is the prewarped bilinear-transform
// frequency, v is the linear gain and w is its inverse, so each cut branch is its boost formula
// with numerator and denominator swapped.
Coefficients Design(CEqIf::_EQ_Modes mode, double f, double gainDb, double q)
{
    const double k = std::tan(M_PI * f);
    const double k2 = k * k;
    const double v = std::pow(10.0, gainDb / 20.0);
    const double w = 1.0 / v;
    const double r2 = std::sqrt(2.0);
    switch (mode)
    {
    case CEqIf::kLowShelf:
        if (gainDb > 0)
        {
            const double d = 1 + r2 * k + k2;
            return {(1 + r2 * std::sqrt(v) * k + v * k2) / d, 2 * (v * k2 - 1) / d, (1 - r2 * std::sqrt(v) * k + v * k2) / d,
                    2 * (k2 - 1) / d, (1 - r2 * k + k2) / d};
        }
        else
        {
            const double d = 1 + r2 * std::sqrt(w) * k + w * k2;
            return {(1 + r2 * k + k2) / d, 2 * (k2 - 1) / d, (1 - r2 * k + k2) / d, 2 * (w * k2 - 1) / d,
                    (1 - r2 * std::sqrt(w) * k + w * k2) / d};
        }
    case CEqIf::kHighShelf:
        if (gainDb > 0)
        {
            const double d = 1 + r2 * k + k2;
            return {(v + r2 * std::sqrt(v) * k + k2) / d, 2 * (k2 - v) / d, (v - r2 * std::sqrt(v) * k + k2) / d,
                    2 * (k2 - 1) / d, (1 - r2 * k + k2) / d};
        }
        else
        {
            const double db = w + r2 * std::sqrt(w) * k + k2;
            // da equals db / w, so a1 and a2 come out as 2(k² − w)/db and (w − √2·√w·k + k²)/db:
            // the denominator is normalised by the same leading term as the b coefficients.
            const double da = 1 + r2 / std::sqrt(w) * k + k2 / w;
            return {(1 + r2 * k + k2) / db, 2 * (k2 - 1) / db, (1 - r2 * k + k2) / db, 2 * (k2 / w - 1) / da,
                    (1 - r2 / std::sqrt(w) * k + k2 / w) / da};
        }
    case CEqIf::kPeak:
        if (gainDb > 0)
        {
            const double d = 1 + k / q + k2;
            return {(1 + v * k / q + k2) / d, 2 * (k2 - 1) / d, (1 - v * k / q + k2) / d, 2 * (k2 - 1) / d,
                    (1 - k / q + k2) / d};
        }
        else
        {
            const double d = 1 + w * k / q + k2;
            return {(1 + k / q + k2) / d, 2 * (k2 - 1) / d, (1 - k / q + k2) / d, 2 * (k2 - 1) / d,
                    (1 - w * k / q + k2) / d};
        }
    case CEqIf::kLowPass:
    {
        // Second-order Butterworth, d = 1 + √2·k + k². Design ignores q here, so the q of these
        // cases does not affect the reference.
        const double d = 1 + r2 * k + k2;
        return {k2 / d, 2 * k2 / d, k2 / d, 2 * (k2 - 1) / d, (1 - r2 * k + k2) / d};
    }
    case CEqIf::kHighPass:
    {
        const double d = 1 + r2 * k + k2;
        return {1 / d, -2 / d, 1 / d, 2 * (k2 - 1) / d, (1 - r2 * k + k2) / d};
    }
    case CEqIf::kBandPass:
    {
        // Unlike the other modes, this one uses ω = 2πf without tan prewarping. With s = sin ω /
        // (2q), b0 = s/(1 + s) and b2 = −b0, which gives unit gain at f.
        const double s = std::sin(2 * M_PI * f) / (2 * q);
        return {s / (1 + s), 0, -s / (1 + s), -2 * std::cos(2 * M_PI * f) / (1 + s), (1 - s) / (1 + s)};
    }
    default:
    {
        // Reached only by kOnePoleLowPass among the cases. p solves p² − 2(2 − c)p + 1 = 0 below
        // 1, which puts the half-power point of y = (1 − p)x + p·y1 at f. At 4000 Hz, c = cos(π/6)
        // ≈ 0.866, giving p ≈ 1.134 − 0.535 ≈ 0.599.
        const double c = std::cos(2 * M_PI * f);
        const double p = (2 - c) - std::sqrt((c - 2) * (c - 2) - 1);
        return {1 - p, 0, 0, -p, 0};
    }
    }
}

std::vector<double> ImpulseResponse(const Coefficients& c, int length)
{
    std::vector<double> y(static_cast<std::size_t>(length));
    // The direct-form recursion on a unit impulse. The a terms are subtracted to match the
    // denominator 1 + a1/z + a2/z².
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < length; ++n)
    {
        const double x = n == 0 ? 1.0 : 0.0;
        const double out = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        y[static_cast<std::size_t>(n)] = out;
    }
    return y;
}

// |H| in dB at normalised frequency f of a finite impulse response.
double MagnitudeDb(const std::vector<float>& h, double f)
{
    // Sums h[n]·e^(−2πifn) directly, so the result is exact only insofar as the response has died
    // out within h's length.
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double>(h[n]) * std::polar(1.0, -2.0 * M_PI * f * static_cast<double>(n));
    return 20.0 * std::log10(std::abs(sum));
}

bool Identical(const std::vector<float>& a, const std::vector<float>& b)
{
    // Exact element-wise equality: a filter that passes the signal must return it bit for bit, not
    // merely close.
    return a == b;
}
} // namespace

// Every mode and gain sign against the design formulas: the filter's impulse
// response follows the recursion of the reference coefficients.
TEST(BiquadFilterTest, CoefficientsFollowTheFormulas)
{
    struct Case
    {
        CEqIf::_EQ_Modes mode;
        float frequency;
        float gainDb;
        float q;
    };
    // Both gain signs for each gain mode, since Design takes separate boost and cut branches; the
    // q of 4 on the peak cut gives a narrow band.
    const Case cases[] = {
        {CEqIf::kLowShelf, 1000.0f, 6.0f, 0.7f},   {CEqIf::kLowShelf, 1000.0f, -9.0f, 0.7f},
        {CEqIf::kHighShelf, 3000.0f, 6.0f, 0.7f},  {CEqIf::kHighShelf, 3000.0f, -9.0f, 0.7f},
        {CEqIf::kPeak, 2000.0f, 6.0f, 0.7f},       {CEqIf::kPeak, 2000.0f, -9.0f, 4.0f},
        {CEqIf::kLowPass, 5000.0f, 0.0f, 1.0f},    {CEqIf::kHighPass, 600.0f, 0.0f, 1.0f},
        {CEqIf::kBandPass, 1500.0f, 0.0f, 2.0f},   {CEqIf::kOnePoleLowPass, 4000.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", gain " << c.gainDb);
        FilterPtr filter = MakeFilter(c.mode);
        ASSERT_EQ(filter->SetFilterParameter(c.frequency, c.gainDb, c.q), kQuorinNoError);
        const std::vector<float> response = Filtered(*filter, UnitImpulse(256));
        const std::vector<double> expected = ImpulseResponse(Design(c.mode, c.frequency / kRate, c.gainDb, c.q), 256);
        // The 2e-5 bound allows for the filter's float output against the double reference.
        for (int n = 0; n < 256; ++n)
            ASSERT_NEAR(response[static_cast<std::size_t>(n)], expected[static_cast<std::size_t>(n)], 2e-5) << "sample " << n;
        // The filter must also report the mode it was created with.
        EXPECT_EQ(filter->GetFilterType(), c.mode);
    }
}

// A cut undoes the boost of the same magnitude.
TEST(BiquadFilterTest, BoostThenCutIsFlat)
{
    for (const CEqIf::_EQ_Modes mode : {CEqIf::kLowShelf, CEqIf::kHighShelf, CEqIf::kPeak})
    {
        SCOPED_TRACE(mode);
        FilterPtr boost = MakeFilter(mode);
        FilterPtr cut = MakeFilter(mode);
        boost->SetFilterParameter(2000.0f, 6.0f, 1.0f);
        cut->SetFilterParameter(2000.0f, -6.0f, 1.0f);
        // Because each cut design swaps the boost's numerator and denominator, the two responses
        // multiply to a flat one, checked to within 1e-4 dB.
        const std::vector<float> response = Filtered(*cut, Filtered(*boost, UnitImpulse(4096)));
        // Probes 22 frequencies, from 0.001 to about 0.486 of the rate, in steps of 0.0231.
        for (double f = 0.001; f < 0.5; f += 0.0231)
            EXPECT_NEAR(MagnitudeDb(response, f), 0.0, 1e-4) << "at " << f;
        // And the boost alone is not flat.
        FilterPtr single = MakeFilter(mode);
        single->SetFilterParameter(2000.0f, 6.0f, 1.0f);
        // At 2000 Hz, the filters' own frequency, the lone boost must depart from 0 dB by more
        // than 3 dB, so a filter that changed nothing could not pass the flat check above.
        EXPECT_GT(std::fabs(MagnitudeDb(Filtered(*single, UnitImpulse(4096)), 2000.0 / kRate)), 3.0);
    }
}

// Where the low-pass and high-pass pass the signal unchanged; new ones pass it
// until they are moved into range.
TEST(BiquadFilterTest, BypassEdges)
{
    struct Case
    {
        CEqIf::_EQ_Modes mode;
        bool setFrequency;
        float share;  // of the rate
        bool bypassed;
    };
    // New low-pass and high-pass filters pass the signal until a frequency is set. A low-pass at
    // 0.45 of the rate (21600 Hz) filters and one just above it passes. A high-pass at 0.01 (480
    // Hz) filters and one just below it passes.
    const Case cases[] = {
        {CEqIf::kLowPass, false, 0.0f, true},         {CEqIf::kHighPass, false, 0.0f, true},
        {CEqIf::kLowPass, true, 0.45f, false},        {CEqIf::kLowPass, true, 0.4500001f, true},
        {CEqIf::kHighPass, true, 0.0099f, true},      {CEqIf::kHighPass, true, 0.01f, false},
    };
    const std::vector<float> noise = RandomSignal(512, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.share);
        FilterPtr filter = MakeFilter(c.mode);
        if (c.setFrequency)
            filter->SetFilterParameter(c.share * kRate, 0.0f, 0.7071f);
        EXPECT_EQ(Identical(Filtered(*filter, noise), noise), c.bypassed);
    }
}

TEST(BiquadFilterTest, ReportsTheValuesLastApplied)
{
    FilterPtr lowPass = MakeFilter(CEqIf::kLowPass);
    // Sentinels of −1, so a getter that wrote nothing fails the checks.
    float frequency = -1.0f, gain = -1.0f, q = -1.0f;
    // Setting the values does not apply them: until a block is processed, the getter still reports
    // the state the filter was created with.
    lowPass->SetFilterParameter(1000.0f, 3.0f, 0.7f);
    // Before processing: the initial values, and a bypassed low-pass reports half the rate.
    lowPass->GetFilterParameter(&frequency, &gain, &q);
    // Half of kRate, reported while the new low-pass still passes the signal.
    EXPECT_EQ(frequency, 24000.0f);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_EQ(q, 1.0f);
    Filtered(*lowPass, RandomSignal(16, 1));
    lowPass->GetFilterParameter(&frequency, &gain, &q);
    EXPECT_NEAR(frequency, 1000.0f, 1e-2);
    EXPECT_EQ(gain, 3.0f);
    EXPECT_EQ(q, 0.7f);
    // 23000 Hz is about 0.479 of the rate, past the 0.45 edge, so after the next block the
    // low-pass passes the signal and reports half the rate again. Null pointers skip gain and q.
    lowPass->SetFilterParameter(23000.0f, 0.0f, 0.7f);
    Filtered(*lowPass, RandomSignal(16, 1));
    lowPass->GetFilterParameter(&frequency, nullptr, nullptr);
    EXPECT_EQ(frequency, 24000.0f);

    FilterPtr highPass = MakeFilter(CEqIf::kHighPass);
    highPass->GetFilterParameter(&frequency, &gain, &q);
    // A new high-pass reports 0 Hz, the other end of the range from the low-pass.
    EXPECT_EQ(frequency, 0.0f);
}

TEST(BiquadFilterTest, PeakWithoutPositiveQPasses)
{
    const std::vector<float> noise = RandomSignal(512, 4);
    FilterPtr peak = MakeFilter(CEqIf::kPeak);
    // Q 0 makes the peak a pass-through, where Design would divide by q.
    peak->SetFilterParameter(1000.0f, 6.0f, 0.0f);
    EXPECT_TRUE(Identical(Filtered(*peak, noise), noise));
    peak->SetFilterParameter(1000.0f, 6.0f, 1.0f);
    const std::vector<float> filtered = Filtered(*peak, noise);
    EXPECT_FALSE(Identical(filtered, noise));
    // Freshly computed coefficients: as a new filter with these settings.
    FilterPtr fresh = MakeFilter(CEqIf::kPeak);
    fresh->SetFilterParameter(1000.0f, 6.0f, 1.0f);
    // The earlier pass-through block left no history behind: the output matches that of a filter
    // that has never run.
    EXPECT_EQ(filtered, Filtered(*fresh, noise));
}

TEST(BiquadFilterTest, InPlaceAndResetAndInterleaved)
{
    const std::vector<float> loud = RandomSignal(1000, 5);
    const std::vector<float> next = RandomSignal(300, 6);

    // Out of place equals in place.
    FilterPtr a = MakeFilter(CEqIf::kPeak);
    FilterPtr b = MakeFilter(CEqIf::kPeak);
    a->SetFilterParameter(3000.0f, -6.0f, 2.0f);
    b->SetFilterParameter(3000.0f, -6.0f, 2.0f);
    std::vector<float> separate(loud.size());
    const float* in[1] = {loud.data()};
    float* out[1] = {separate.data()};
    a->Process(in, out, static_cast<int>(loud.size()));
    // Separate input and output buffers must give the same samples as processing in place.
    EXPECT_EQ(separate, Filtered(*b, loud));

    // After Reset the next block starts as from silence.
    FilterPtr fresh = MakeFilter(CEqIf::kPeak);
    fresh->SetFilterParameter(3000.0f, -6.0f, 2.0f);
    const std::vector<float> fromSilence = Filtered(*fresh, next);
    // Filter a still holds the loud block's state, so its output differs from a new filter's. b,
    // once reset, must match the new filter exactly.
    EXPECT_NE(Filtered(*a, next), fromSilence);
    b->Reset();
    EXPECT_EQ(Filtered(*b, next), fromSilence);

    // The interleaved form filters each channel like the planar one.
    FilterPtr planar = MakeFilter(CEqIf::kLowPass, 2);
    FilterPtr interleaved = MakeFilter(CEqIf::kLowPass, 2);
    planar->SetFilterParameter(5000.0f, 0.0f, 0.7071f);
    interleaved->SetFilterParameter(5000.0f, 0.0f, 0.7071f);
    Planar channels = RandomPlanar(2, 500, 7);
    std::vector<float> frames(1000);
    for (int k = 0; k < 500; ++k)
        for (int c = 0; c < 2; ++c)
            frames[static_cast<std::size_t>(2 * k + c)] = channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
    float* pointers[2] = {channels[0].data(), channels[1].data()};
    // The planar form takes arrays of channel pointers. Here the input and output arrays point at
    // the same buffers, so it runs in place.
    planar->Process(const_cast<const float**>(pointers), pointers, 500);
    // The plain-pointer form takes frames as L, R, L, R, …: 500 frames of two channels in 1000
    // floats.
    interleaved->Process(frames.data(), frames.data(), 500);
    for (int k = 0; k < 500; ++k)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(frames[static_cast<std::size_t>(2 * k + c)],
                        channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)], 1e-6f);
}

// Frequencies at or past half the rate, and a band-pass without a positive Q,
// leave the filter stable.
TEST(BiquadFilterTest, OutOfRangeSettingsStayBounded)
{
    struct Case
    {
        CEqIf::_EQ_Modes mode;
        float frequency;
        float q;
    };
    // Frequencies above half the rate (28800 Hz and 33600 Hz), exactly at it (24000 Hz) and below
    // zero, and a band-pass at q 0, where Design would divide by zero.
    const Case cases[] = {{CEqIf::kHighPass, 0.6f * kRate, 0.7f}, {CEqIf::kBandPass, 1000.0f, 0.0f},
                          {CEqIf::kBandPass, 0.7f * kRate, 1.0f},  {CEqIf::kLowShelf, 0.5f * kRate, 0.7f},
                          {CEqIf::kPeak, -100.0f, 1.0f}};
    const std::vector<float> noise = RandomSignal(48000, 8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.frequency);
        FilterPtr filter = MakeFilter(c.mode);
        filter->SetFilterParameter(c.frequency, 6.0f, c.q);
        const std::vector<float> output = Filtered(*filter, noise);
        // Over 48000 samples, one second at kRate, an unstable recursion would grow past 20 or to
        // infinity.
        for (float y : output)
            ASSERT_TRUE(std::isfinite(y) && std::fabs(y) < 20.0f) << y;
    }
}

TEST(BiquadFilterTest, DestroyInstance)
{
    CEqIf* filter = nullptr;
    // A null pointer is refused with kQuorinInvalidArgument instead of being ignored.
    EXPECT_EQ(CEqIf::DestroyInstance(filter), kQuorinInvalidArgument);
    ASSERT_EQ(CEqIf::CreateInstance(filter, kRate, 2, CEqIf::kPeak), kQuorinNoError);
    EXPECT_EQ(CEqIf::DestroyInstance(filter), kQuorinNoError);
    // DestroyInstance takes the pointer by reference and sets it to null after freeing.
    EXPECT_EQ(filter, nullptr);
}
