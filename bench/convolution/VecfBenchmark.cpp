// Prints the cost of the kit's transforms and multiply-accumulate, and of the
// real-time sample-rate conversion, on this machine.
#include "resample/Resample.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecLib.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

volatile float g_sink = 0.0f;

// Best nanoseconds per call over a few rounds of `calls` calls.
template <typename Function>
double NanosecondsPerCall(Function function, long calls)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round)
    {
        const Clock::time_point start = Clock::now();
        for (long i = 0; i < calls; ++i)
            function();
        const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, elapsed / static_cast<double>(calls));
    }
    return best;
}

long CallsFor(int size)
{
    return std::max(200L, 20000000L / size);
}

void FillRandom(float* p, int n)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        p[i] = uniform(random);
}

void BenchTransforms()
{
    std::printf("%8s %14s %14s\n", "size", "forward ns", "inverse ns");
    for (int size = 128; size <= 32768; size *= 2)
    {
        CvecfFFT_If* fft = nullptr;
        if (vecfFFTCreateInstance(fft, size, 1, kvecfNoWindow) != kQuorinNoError)
        {
            std::printf("%8d  (no transform)\n", size);
            continue;
        }
        float* time = vecfMalloc(size);
        float* spectrum = vecfMalloc(size);
        FillRandom(time, size);
        fft->vecfFFT(spectrum, time);
        const double forward = NanosecondsPerCall([&] { fft->vecfFFT(spectrum, time); }, CallsFor(size));
        const double inverse = NanosecondsPerCall([&] { fft->vecfIFFT(time, spectrum); }, CallsFor(size));
        g_sink = g_sink + time[0] + spectrum[0];
        std::printf("%8d %14.0f %14.0f\n", size, forward, inverse);
        vecfFree(time);
        vecfFree(spectrum);
        vecfFFTDestroyInstance(fft);
    }
}

void BenchMac()
{
    constexpr int kBins = 4096;
    float* acc = vecfMalloc(2 * kBins);
    float* a = vecfMalloc(2 * kBins);
    float* b = vecfMalloc(2 * kBins);
    FillRandom(a, 2 * kBins);
    FillRandom(b, 2 * kBins);
    vecfSetZero(acc, 2 * kBins);

    const int original = vecLibGetImplementation();
    const struct
    {
        int implementation;
        const char* name;
    } implementations[] = {{kvecLibGeneric, "generic"}, {kvecLibAvx2, "AVX2/FMA"}};
    for (const auto& entry : implementations)
    {
        if (vecLibDispatcher(entry.implementation) != kQuorinNoError)
        {
            std::printf("MAC %-9s not available on this processor\n", entry.name);
            continue;
        }
        const double perCall = NanosecondsPerCall([&] { vecfCompMac_I(acc, a, b, kBins); }, 20000);
        std::printf("MAC %-9s %6.3f ns per complex bin\n", entry.name, perCall / kBins);
    }
    vecLibDispatcher(original);
    g_sink = g_sink + acc[0];
    vecfFree(acc);
    vecfFree(a);
    vecfFree(b);
}

void BenchConverter()
{
    constexpr int kBlock = 512;
    void* handle = nullptr;
    if (ResampleCreateInstance(&handle, 5, 16384, 1, kResampleFloat32, 1) != kQuorinNoError)
        return;
    std::vector<float> input(kBlock), output(2 * kBlock);
    FillRandom(input.data(), kBlock);
    int produced = 0;
    const double perCall = NanosecondsPerCall(
        [&] { produced = Resample(handle, input.data(), output.data(), 44100.0f, 48000.0f, 1, kBlock); }, 2000);
    std::printf("Converter q5 44.1 -> 48 kHz: %.1f ns per output frame\n", perCall / std::max(1, produced));
    ResampleDestroyInstance(&handle);
}
} // namespace

int main()
{
    vecLibDispatcher(kvecLibBest);
    BenchTransforms();
    BenchMac();
    BenchConverter();
    return 0;
}
