/*
 * Checks the kit's real FFT contract at every power-of-two size from 2 to 32768. Spectrum products
 * accumulated with vecfCompMac_I must invert to size times a double-precision sum of circular
 * convolutions. A round trip must return size times the input, and neither direction may change
 * its source. A one-float offset on input or output must give bit-identical results. KitBuffer and
 * Transform tie kit buffers and transform instances to scope. Further tests check that creation
 * refuses bad arguments and leaves the pointer null, and that the AVX2 complex multiply-accumulate
 * agrees with the generic one.
 */
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Using more than one product checks that vecfCompMac_I adds to the accumulator instead of
// overwriting it.
constexpr int kNumProducts = 3;

// Aligned float buffer from the kit.
class KitBuffer
{
public:
    explicit KitBuffer(std::size_t n)
        : m_p(vecfMalloc(n))
    {
        // Cleared here because the accumulator must start at zero for the multiply-accumulate.
        vecfSetZero(m_p, n);
    }
    ~KitBuffer() { vecfFree(m_p); }
    KitBuffer(const KitBuffer&) = delete;
    KitBuffer& operator=(const KitBuffer&) = delete;
    float* get() const { return m_p; }

private:
    float* m_p;
};

class Transform
{
public:
    // EXPECT is used because a constructor cannot return early; the test checks get() for null
    // afterwards.
    explicit Transform(int size) { EXPECT_EQ(vecfFFTCreateInstance(m_p, size, 1, kvecfNoWindow), kQuorinNoError); }
    ~Transform() { vecfFFTDestroyInstance(m_p); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    CvecfFFT_If* operator->() const { return m_p; }
    CvecfFFT_If* get() const { return m_p; }

private:
    CvecfFFT_If* m_p = nullptr;
};

void FillRandom(float* p, int n, std::mt19937& random)
{
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        p[i] = uniform(random);
}

// Output indices to check: all of them for small sizes, a prime stride plus
// both ends for large ones (each index costs a full O(S) reference sum).
std::vector<int> IndicesToCheck(int size)
{
    std::vector<int> indices;
    // For example, size 8192 uses stride 67, which gives indices 0 through 8174 (67 × 122); 8191
    // is then appended, for 124 indices.
    const int stride = size <= 4096 ? 1 : 67;
    for (int i = 0; i < size; i += stride)
        indices.push_back(i);
    // back() is valid because index 0 is always pushed when size is at least 1.
    if (indices.back() != size - 1)
        indices.push_back(size - 1);
    return indices;
}

double CircularConvolution(const float* a, const float* b, int size, int index)
{
    double sum = 0.0;
    for (int j = 0; j < size; ++j)
        sum += static_cast<double>(a[j]) * static_cast<double>(b[(index - j + size) % size]);
    return sum;
}
} // namespace

class TransformContractTest : public ::testing::TestWithParam<int>
{
};

TEST_P(TransformContractTest, ContractHolds)
{
    const int size = GetParam();
    std::mt19937 random(static_cast<unsigned>(size));
    Transform fft(size);
    ASSERT_NE(fft.get(), nullptr);
    EXPECT_EQ(fft->GetSize(), size);

    // Accumulated products invert to the sum of circular convolutions.
    std::vector<std::vector<float>> a(kNumProducts, std::vector<float>(size));
    std::vector<std::vector<float>> b(kNumProducts, std::vector<float>(size));
    KitBuffer accumulator(size);
    KitBuffer spectrumA(size);
    KitBuffer spectrumB(size);
    for (int p = 0; p < kNumProducts; ++p)
    {
        FillRandom(a[p].data(), size, random);
        FillRandom(b[p].data(), size, random);
        fft->vecfFFT(spectrumA.get(), a[p].data());
        fft->vecfFFT(spectrumB.get(), b[p].data());
        // A spectrum of size floats is taken as size/2 bins, so the real DC/Nyquist pair sits in
        // the first two floats, as ComplexMacTest checks.
        vecfCompMac_I(accumulator.get(), spectrumA.get(), spectrumB.get(), size / 2);
    }
    KitBuffer result(size);
    // The inverse is unnormalized, which is why every comparison below divides by size.
    fft->vecfIFFT(result.get(), accumulator.get());

    const std::vector<int> indices = IndicesToCheck(size);
    std::vector<double> reference;
    double peak = 0.0;
    for (int index : indices)
    {
        double sum = 0.0;
        for (int p = 0; p < kNumProducts; ++p)
            sum += CircularConvolution(a[p].data(), b[p].data(), size, index);
        reference.push_back(sum);
        peak = std::max(peak, std::fabs(sum));
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < indices.size(); ++i)
        worst = std::max(worst, std::fabs(result.get()[indices[i]] / static_cast<double>(size) - reference[i]));
    // The tolerance scales with the largest reference magnitude, so longer sums, which grow
    // larger, get a proportionally larger allowance.
    EXPECT_LE(worst, 1e-5 * peak) << "size " << size;

    // Round trip gives size times the input; neither direction touches its source.
    KitBuffer input(size);
    FillRandom(input.get(), size, random);
    const std::vector<float> inputCopy(input.get(), input.get() + size);
    KitBuffer spectrum(size);
    fft->vecfFFT(spectrum.get(), input.get());
    // memcmp compares exact bytes, so even a rounding-level write to the input fails.
    EXPECT_EQ(0, std::memcmp(input.get(), inputCopy.data(), size * sizeof(float))) << "forward changed its input";
    const std::vector<float> spectrumCopy(spectrum.get(), spectrum.get() + size);
    KitBuffer roundTrip(size);
    fft->vecfIFFT(roundTrip.get(), spectrum.get());
    EXPECT_EQ(0, std::memcmp(spectrum.get(), spectrumCopy.data(), size * sizeof(float)))
        << "inverse changed its spectrum";
    double roundTripError = 0.0;
    for (int i = 0; i < size; ++i)
        roundTripError =
            std::max(roundTripError, std::fabs(roundTrip.get()[i] / static_cast<double>(size) - inputCopy[i]));
    EXPECT_LE(roundTripError, 1e-5);

    // Misaligned input and output give the same values as aligned ones.
    KitBuffer offsetBuffer(size + 1);
    // Offsetting by one float breaks the 32-byte alignment that vecfMalloc gives; the extra
    // element keeps size floats available after the offset.
    float* offsetInput = offsetBuffer.get() + 1;
    std::memcpy(offsetInput, inputCopy.data(), size * sizeof(float));
    KitBuffer offsetSpectrum(size);
    fft->vecfFFT(offsetSpectrum.get(), offsetInput);
    // Compared bit for bit: misaligned buffers must not change the arithmetic at all.
    EXPECT_EQ(0, std::memcmp(offsetSpectrum.get(), spectrum.get(), size * sizeof(float)));
    // Reusing offsetBuffer overwrites the misaligned input, which the forward transform no longer
    // needs.
    float* offsetOutput = offsetBuffer.get() + 1;
    fft->vecfIFFT(offsetOutput, spectrum.get());
    EXPECT_EQ(0, std::memcmp(offsetOutput, roundTrip.get(), size * sizeof(float)));
}

// The name generator labels each case by its size, for example Size256.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, TransformContractTest,
                         ::testing::Values(2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768),
                         [](const ::testing::TestParamInfo<int>& info) { return "Size" + std::to_string(info.param); });

TEST(TransformCreationTest, RefusesUnsupportedArguments)
{
    struct Case
    {
        int size;
        int numChannels;
        int window;
    };
    // The cases cover size 0, size 1, the non-powers-of-two 3 and 1000, size 131072, a negative
    // size, two channels and window value 1.
    const Case cases[] = {{0, 1, kvecfNoWindow},    {1, 1, kvecfNoWindow},      {3, 1, kvecfNoWindow},
                          {1000, 1, kvecfNoWindow}, {131072, 1, kvecfNoWindow}, {-4, 1, kvecfNoWindow},
                          {64, 2, kvecfNoWindow},   {64, 1, 1}};
    for (const Case& c : cases)
    {
        CvecfFFT_If* fft = reinterpret_cast<CvecfFFT_If*>(&fft); // not null, to see it cleared
        EXPECT_EQ(vecfFFTCreateInstance(fft, c.size, c.numChannels, c.window), kQuorinInvalidArgument)
            << "size " << c.size;
        EXPECT_EQ(fft, nullptr);
    }
}

// The AVX2/FMA multiply-accumulate must agree with the portable loop,
// including the real DC/Nyquist pair and the tails after the vector loop.
TEST(ComplexMacTest, ImplementationsAgree)
{
    // The dispatcher is set to the best implementation before it is read, and that choice is
    // restored at the end.
    vecLibDispatcher(kvecLibBest);
    const int original = vecLibGetImplementation();
    if (vecLibDispatcher(kvecLibAvx2) != kQuorinNoError)
        GTEST_SKIP() << "no AVX2/FMA on this processor";

    std::mt19937 random(7);
    // The small bin counts hit the tail handling after the vector loop at several remainders; 1023
    // and 4096 add long runs.
    for (int bins : {1, 2, 3, 4, 5, 7, 8, 9, 16, 1023, 4096})
    {
        std::vector<float> a(2 * bins), b(2 * bins), start(2 * bins);
        FillRandom(a.data(), 2 * bins, random);
        FillRandom(b.data(), 2 * bins, random);
        FillRandom(start.data(), 2 * bins, random);

        std::vector<float> generic = start;
        std::vector<float> avx2 = start;
        ASSERT_EQ(vecLibDispatcher(kvecLibGeneric), kQuorinNoError);
        vecfCompMac_I(generic.data(), a.data(), b.data(), bins);
        ASSERT_EQ(vecLibDispatcher(kvecLibAvx2), kQuorinNoError);
        vecfCompMac_I(avx2.data(), a.data(), b.data(), bins);

        // The first pair is checked for exact equality because DC and Nyquist are multiplied as
        // two separate reals, not as one complex number.
        EXPECT_EQ(generic[0], start[0] + a[0] * b[0]) << bins;
        EXPECT_EQ(generic[1], start[1] + a[1] * b[1]) << bins;
        for (int i = 0; i < 2 * bins; ++i)
            EXPECT_NEAR(avx2[i], generic[i], 1e-6f) << "bins " << bins << " float " << i;
    }
    vecLibDispatcher(original);
}
