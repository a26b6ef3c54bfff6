#include "engine/CSplitTransform.h"
#include "support/ConvolutionTestSignals.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Owns a kit transform of one size.
struct Transform
{
    explicit Transform(int size) { vecfFFTCreateInstance(fft, size, 1, kvecfNoWindow); }
    ~Transform() { vecfFFTDestroyInstance(fft); }
    CvecfFFT_If* fft = nullptr;
};

// Aligned floats from the kit, as the engine hands them over.
struct Floats
{
    explicit Floats(int n)
        : data(vecfMalloc(static_cast<std::size_t>(n)))
        , size(n)
    {
        vecfSetZero(data, static_cast<std::size_t>(n));
    }
    ~Floats() { vecfFree(data); }
    float* data;
    int size;
};

double LargestDifference(const float* a, const float* b, int n)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    return worst;
}

double Peak(const float* a, int n)
{
    double peak = 0.0;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(a[i])));
    return peak;
}
} // namespace

// The two halves of the forward transform give the kit's transform of the
// zero-padded chunk, bin for bin in the packed layout; the split spectrum's
// two inverse halves give the kit's inverse, sample for sample interleaved.
TEST(SplitTransformTest, HalvesMatchTheWholeTransform)
{
    for (int size = 8; size <= 32768; size *= 2)
    {
        SCOPED_TRACE(testing::Message() << "size " << size);
        Transform whole(size);
        Transform half(size / 2);
        ASSERT_NE(whole.fft, nullptr);
        ASSERT_NE(half.fft, nullptr);
        CSplitTransform* split = nullptr;
        ASSERT_EQ(CSplitTransform::CreateInstance(split, half.fft), 0);
        EXPECT_EQ(split->GetSize(), size);

        // Forward: a chunk of size/2 samples, then zeros.
        const std::vector<float> noise = RandomSignal(size, static_cast<uint32_t>(size));
        Floats padded(size);
        std::copy(noise.begin(), noise.begin() + size / 2, padded.data);
        Floats expected(size);
        whole.fft->vecfFFT(expected.data, padded.data);
        Floats spectrum(size);
        Floats scratch(size / 2);
        split->ForwardEven(spectrum.data, padded.data, scratch.data);
        split->ForwardOdd(spectrum.data, padded.data, scratch.data);
        EXPECT_LE(LargestDifference(spectrum.data, expected.data, size), 1e-5 * Peak(expected.data, size));

        // Inverse of the spectrum of a signal over the whole size.
        Floats signal(size);
        std::copy(noise.begin(), noise.end(), signal.data);
        Floats full(size);
        whole.fft->vecfFFT(full.data, signal.data);
        Floats wholeInverse(size);
        whole.fft->vecfIFFT(wholeInverse.data, full.data);
        Floats evenSpectrum(size / 2);
        Floats oddSpectrum(size / 2);
        split->SplitSpectrum(full.data, evenSpectrum.data, oddSpectrum.data);
        Floats even(size / 2);
        Floats odd(size / 2);
        split->InverseHalf(even.data, evenSpectrum.data);
        split->InverseHalf(odd.data, oddSpectrum.data);
        Floats interleaved(size);
        for (int n = 0; n < size / 2; ++n)
        {
            interleaved.data[2 * n] = even.data[n];
            interleaved.data[2 * n + 1] = odd.data[n];
        }
        EXPECT_LE(LargestDifference(interleaved.data, wholeInverse.data, size), 1e-5 * Peak(wholeInverse.data, size));

        CSplitTransform::DestroyInstance(split);
        EXPECT_EQ(split, nullptr);
    }
}

TEST(SplitTransformTest, RefusesATransformTooSmallToSplit)
{
    Transform tiny(2);
    CSplitTransform* split = nullptr;
    EXPECT_EQ(CSplitTransform::CreateInstance(split, tiny.fft), kQuorinInvalidArgument);
    EXPECT_EQ(split, nullptr);
    EXPECT_EQ(CSplitTransform::CreateInstance(split, nullptr), kQuorinInvalidArgument);
}
