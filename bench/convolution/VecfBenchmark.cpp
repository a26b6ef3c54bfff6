// Prints the cost of the kit's transforms (with the deterministic plans the
// engine uses and with measured ones) and multiply-accumulate, and of the
// real-time sample-rate conversion, on this machine.
#include "resample/Resample.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/CvecfPlanCache.h"
#include "vecf/vecLib.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Results are written to a volatile, so the timed work has an effect the compiler must keep.
volatile float g_sink = 0.0f;

// Best nanoseconds per call over a few rounds of `calls` calls.
template <typename Function>
double NanosecondsPerCall(Function function, long calls)
{
    // Starts far above any real figure, so the first round always replaces it.
    double best = 1e300;
    for (int round = 0; round < 5; ++round)
    {
        const Clock::time_point start = Clock::now();
        // Each round times calls back to back and divides by their count, so one slow call is
        // spread over the round.
        for (long i = 0; i < calls; ++i)
            function();
        const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        // Takes the fastest of the five rounds, which discounts rounds disturbed by other load.
        best = std::min(best, elapsed / static_cast<double>(calls));
    }
    return best;
}

long CallsFor(int size)
{
    // This keeps the elements processed per round near 20 million. For example, size 128 gives
    // 156250 calls and size 65536 gives 305; the 200-call floor applies only above size 100000.
    return std::max(200L, 20000000L / size);
}

void FillRandom(float* p, int n)
{
    // The fixed seed makes every call fill the same values.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        p[i] = uniform(random);
}

// Each size with the plans the engine uses (from the embedded wisdom), with
// estimated and with measured plans, as forward plus inverse nanoseconds.
void BenchTransforms()
{
    using Planner = CvecfPlanCache::Planner;
    constexpr int kMinSize = 128;
    // Sizes are kMinSize << i: 128 at i 0 and 65536 at i 9.
    constexpr int kNumSizes = 10;  // 128 .. 65536
    constexpr int kNumPlanners = 3;
    // The rows of transforms are indexed by each planner's enum value, not by its position in this
    // array.
    const Planner order[kNumPlanners] = {Planner::kEstimated, Planner::kEmbedded, Planner::kMeasured};
    CvecfFFT_If* transforms[kNumPlanners][kNumSizes] = {};
    CvecfPlanCache& plans = CvecfPlanCache::GetInstance();
    plans.PlanEverySizeForComparison();
    for (const Planner planner : order)
    {
        // The planner must be set before each creation, because a transform takes its plan when it
        // is created.
        plans.SetPlanner(planner);
        for (int i = 0; i < kNumSizes; ++i)
            vecfFFTCreateInstance(transforms[static_cast<int>(planner)][i], kMinSize << i, 1, kvecfNoWindow);
    }
    // Puts the cache back on the embedded planner that the engine uses.
    plans.SetPlanner(Planner::kEmbedded);
    std::printf("sizes planned from the embedded wisdom: %d\n", plans.GetNumEmbeddedPlans());

    std::printf("%8s %14s %14s %14s %10s %10s\n", "size", "embedded ns", "estimated ns", "measured ns", "emb/meas",
                "est/meas");
    for (int i = 0; i < kNumSizes; ++i)
    {
        const int size = kMinSize << i;
        float* time = vecfMalloc(size);
        float* spectrum = vecfMalloc(size);
        FillRandom(time, size);
        // Both entries start huge, so each minimum over the two turns replaces them.
        double figures[kNumPlanners][2] = {{1e300, 1e300}, {1e300, 1e300}, {1e300, 1e300}};
        // The planners take turns, so a busy spell of the machine falls on all.
        for (int turn = 0; turn < 2; ++turn)
            for (int planner = 0; planner < kNumPlanners; ++planner)
            {
                CvecfFFT_If* fft = transforms[planner][i];
                if (fft == nullptr)
                    continue;
                // An untimed warm-up call before the measurements.
                fft->vecfFFT(spectrum, time);
                // Forward and inverse are timed separately. Each keeps its best figure across both
                // turns.
                figures[planner][0] =
                    std::min(figures[planner][0], NanosecondsPerCall([&] { fft->vecfFFT(spectrum, time); }, CallsFor(size)));
                figures[planner][1] =
                    std::min(figures[planner][1], NanosecondsPerCall([&] { fft->vecfIFFT(time, spectrum); }, CallsFor(size)));
            }
        // Feeds the buffers into the sink so the transforms' results are observed.
        g_sink = g_sink + time[0] + spectrum[0];
        // Sums a planner's forward and inverse times.
        const auto total = [&](Planner planner) {
            return figures[static_cast<int>(planner)][0] + figures[static_cast<int>(planner)][1];
        };
        // A ratio above 1 means that planner is slower than the measured plans at this size.
        std::printf("%8d %14.0f %14.0f %14.0f %10.2f %10.2f\n", size, total(Planner::kEmbedded),
                    total(Planner::kEstimated), total(Planner::kMeasured),
                    total(Planner::kEmbedded) / total(Planner::kMeasured),
                    total(Planner::kEstimated) / total(Planner::kMeasured));
        vecfFree(time);
        vecfFree(spectrum);
        // Frees this size's transform from every planner row once its row is printed.
        for (CvecfFFT_If*(&planned)[kNumSizes] : transforms)
            vecfFFTDestroyInstance(planned[i]);
    }
}

void BenchMac()
{
    constexpr int kBins = 4096;
    // Each buffer holds kBins complex values as 2 * kBins floats.
    float* acc = vecfMalloc(2 * kBins);
    float* a = vecfMalloc(2 * kBins);
    float* b = vecfMalloc(2 * kBins);
    FillRandom(a, 2 * kBins);
    FillRandom(b, 2 * kBins);
    vecfSetZero(acc, 2 * kBins);

    // The current implementation is saved so the dispatcher can be restored after the loop.
    const int original = vecLibGetImplementation();
    const struct
    {
        int implementation;
        const char* name;
    } implementations[] = {{kvecLibGeneric, "generic"}, {kvecLibAvx2, "AVX2/FMA"}};
    for (const auto& entry : implementations)
    {
        // A dispatcher error means that implementation is skipped; it is not timed.
        if (vecLibDispatcher(entry.implementation) != kQuorinNoError)
        {
            std::printf("MAC %-9s not available on this processor\n", entry.name);
            continue;
        }
        const double perCall = NanosecondsPerCall([&] { vecfCompMac_I(acc, a, b, kBins); }, 20000);
        // Divides the per-call time by kBins to give a cost per complex bin.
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
    // If the converter cannot be created, the benchmark prints nothing.
    if (ResampleCreateInstance(&handle, 5, 16384, 1, kResampleFloat32, 1) != kQuorinNoError)
        return;
    // Output has room for twice the block. Converting 44.1 to 48 kHz yields about 557 frames per
    // 512 input frames.
    std::vector<float> input(kBlock), output(2 * kBlock);
    FillRandom(input.data(), kBlock);
    int produced = 0;
    const double perCall = NanosecondsPerCall(
        [&] { produced = Resample(handle, input.data(), output.data(), 44100.0f, 48000.0f, 1, kBlock); }, 2000);
    // The divisor is the frame count from the last call; std::max keeps it at least 1 when nothing
    // was produced.
    std::printf("Converter q5 44.1 -> 48 kHz: %.1f ns per output frame\n", perCall / std::max(1, produced));
    ResampleDestroyInstance(&handle);
}
} // namespace

int main()
{
    // Selects the best implementation before the transforms are timed. BenchMac later restores
    // this choice.
    vecLibDispatcher(kvecLibBest);
    BenchTransforms();
    BenchMac();
    BenchConverter();
    return 0;
}
