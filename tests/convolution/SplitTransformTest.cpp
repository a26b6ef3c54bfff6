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

// The kit's spectrum of a signal over the whole size, and its inverse.
void SpectrumAndInverse(const Transform& whole, const std::vector<float>& noise, int size, Floats& spectrum,
                        Floats& inverse)
{
    Floats signal(size);
    std::copy(noise.begin(), noise.begin() + size, signal.data);
    whole.fft->vecfFFT(spectrum.data, signal.data);
    whole.fft->vecfIFFT(inverse.data, spectrum.data);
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
        Floats full(size);
        Floats wholeInverse(size);
        SpectrumAndInverse(whole, noise, size, full, wholeInverse);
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

// In two or four pieces, with the last combination and the first split
// joined to the pieces or on their own: the forward pieces give the kit's
// transform of the zero-padded chunk, the inverse pieces its inverse, every
// piece's samples at its offset and a stride of the piece count. In halves
// the pieces are the halves above to the bit.
TEST(SplitTransformTest, PiecesMatchTheWholeTransform)
{
    for (int pieces : {2, 4})
    {
        for (int size = 4 * pieces; size <= 32768; size *= 2)
        {
            SCOPED_TRACE(testing::Message() << pieces << " pieces, size " << size);
            Transform whole(size);
            Transform part(size / pieces);
            CSplitTransform* split = nullptr;
            ASSERT_EQ(CSplitTransform::CreateInstance(split, part.fft, pieces), 0);
            EXPECT_EQ(split->GetSize(), size);
            EXPECT_EQ(split->GetNumPieces(), pieces);

            const std::vector<float> noise = RandomSignal(size, static_cast<uint32_t>(size + pieces));
            Floats padded(size);
            std::copy(noise.begin(), noise.begin() + size / 2, padded.data);
            Floats expected(size);
            whole.fft->vecfFFT(expected.data, padded.data);
            Floats scratch(size / pieces);
            Floats joined(size);
            Floats apart(size);
            for (int piece = 0; piece < pieces; ++piece)
            {
                split->ForwardPiece(joined.data, padded.data, piece, scratch.data);
                split->ForwardPiece(apart.data, padded.data, piece, scratch.data, false);
            }
            split->CombineWhole(apart.data);
            EXPECT_LE(LargestDifference(joined.data, expected.data, size), 1e-5 * Peak(expected.data, size));
            EXPECT_TRUE(std::equal(joined.data, joined.data + size, apart.data));

            Floats full(size);
            Floats wholeInverse(size);
            SpectrumAndInverse(whole, noise, size, full, wholeInverse);
            Floats evenScratch(size / 2);
            Floats hold(split->GetHoldLength());
            Floats tree(size);
            Floats samples(size / pieces);
            Floats first(size);
            Floats second(size);
            split->SplitWhole(full.data, tree.data);
            for (int piece = 0; piece < pieces; ++piece)
            {
                if (piece == 0)
                    split->InverseFirst(samples.data, full.data, evenScratch.data, hold.data);
                else
                    split->InversePiece(samples.data, piece, hold.data);
                for (int n = 0; n < size / pieces; ++n)
                    first.data[split->GetPieceOffset(piece) + pieces * n] = samples.data[n];
                split->InverseLeaf(samples.data, piece, tree.data);
                for (int n = 0; n < size / pieces; ++n)
                    second.data[split->GetPieceOffset(piece) + pieces * n] = samples.data[n];
            }
            EXPECT_LE(LargestDifference(first.data, wholeInverse.data, size), 1e-5 * Peak(wholeInverse.data, size));
            EXPECT_TRUE(std::equal(first.data, first.data + size, second.data));

            if (pieces == 2)
            {
                Floats halves(size);
                split->ForwardEven(halves.data, padded.data, scratch.data);
                split->ForwardOdd(halves.data, padded.data, scratch.data);
                EXPECT_TRUE(std::equal(halves.data, halves.data + size, joined.data));
                Floats evenSpectrum(size / 2);
                Floats oddSpectrum(size / 2);
                split->SplitSpectrum(full.data, evenSpectrum.data, oddSpectrum.data);
                EXPECT_TRUE(std::equal(evenSpectrum.data, evenSpectrum.data + size / 2, tree.data));
                EXPECT_TRUE(std::equal(oddSpectrum.data, oddSpectrum.data + size / 2, tree.data + size / 2));
            }
            CSplitTransform::DestroyInstance(split);
        }
    }
}

TEST(SplitTransformTest, RefusesATransformTooSmallToSplit)
{
    Transform tiny(2);
    CSplitTransform* split = nullptr;
    EXPECT_EQ(CSplitTransform::CreateInstance(split, tiny.fft), kQuorinInvalidArgument);
    EXPECT_EQ(split, nullptr);
    EXPECT_EQ(CSplitTransform::CreateInstance(split, nullptr), kQuorinInvalidArgument);
    Transform small(8);
    EXPECT_EQ(CSplitTransform::CreateInstance(split, small.fft, 3), kQuorinInvalidArgument);
    EXPECT_EQ(CSplitTransform::CreateInstance(split, small.fft, 8), kQuorinInvalidArgument);
    EXPECT_EQ(split, nullptr);
}
