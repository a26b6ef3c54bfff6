#include "vecf/CvecfFFT_If.h"
#include "vecf/CvecfPlanCache.h"
#include "vecf/vecLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kNumThreads = 8;
constexpr int kRoundsPerThread = 24;
const int kSizes[] = {64, 128, 256, 512, 1024, 2048, 4096};

// Creates a transform, checks one round trip and destroys it; false on any
// failure.
bool RoundTripOnce(int size, std::mt19937& random)
{
    CvecfFFT_If* fft = nullptr;
    if (vecfFFTCreateInstance(fft, size, 1, kvecfNoWindow) != kQuorinNoError)
        return false;
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> input(size), spectrum(size), output(size);
    for (float& x : input)
        x = uniform(random);
    fft->vecfFFT(spectrum.data(), input.data());
    fft->vecfIFFT(output.data(), spectrum.data());
    bool correct = true;
    for (int i = 0; i < size; ++i)
        correct = correct && std::fabs(output[i] / size - input[i]) <= 1e-5f;
    vecfFFTDestroyInstance(fft);
    return correct;
}
} // namespace

// Run under ThreadSanitizer: planning, executing and destroying from many
// threads at once must neither race nor give wrong results.
TEST(PlanCacheThreadTest, ConcurrentTransformsOfMixedSizes)
{
    vecLibDispatcher(kvecLibBest);
    std::atomic<int> failures{0};
    std::atomic<bool> start{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kNumThreads; ++t)
    {
        threads.emplace_back([t, &failures, &start] {
            std::mt19937 random(static_cast<unsigned>(t));
            while (!start.load())
                std::this_thread::yield();
            const int numSizes = static_cast<int>(sizeof(kSizes) / sizeof(kSizes[0]));
            for (int round = 0; round < kRoundsPerThread; ++round)
            {
                if (!RoundTripOnce(kSizes[(t + round) % numSizes], random))
                    failures.fetch_add(1);
            }
        });
    }
    start.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(PlanCacheThreadTest, EachSizeIsPlannedOncePerProcess)
{
    CvecfPlanCache& cache = CvecfPlanCache::GetInstance();
    const int before = cache.GetNumPlannedSizes();

    CvecfFFT_If* first = nullptr;
    ASSERT_EQ(vecfFFTCreateInstance(first, 2048, 1, kvecfNoWindow), kQuorinNoError);
    const int afterFirst = cache.GetNumPlannedSizes();
    EXPECT_LE(afterFirst - before, 1);

    CvecfFFT_If* second = nullptr;
    ASSERT_EQ(vecfFFTCreateInstance(second, 2048, 1, kvecfNoWindow), kQuorinNoError);
    EXPECT_EQ(cache.GetNumPlannedSizes(), afterFirst);

    // Destroying objects keeps the plans for the next one.
    vecfFFTDestroyInstance(first);
    vecfFFTDestroyInstance(second);
    ASSERT_EQ(vecfFFTCreateInstance(first, 2048, 1, kvecfNoWindow), kQuorinNoError);
    EXPECT_EQ(cache.GetNumPlannedSizes(), afterFirst);
    vecfFFTDestroyInstance(first);
}

// The wisdom measured when the project was built serves every size the kit
// offers on the machine that built it: the engine's plans then involve no
// timing at all, so every process plans alike.
TEST(PlanCacheThreadTest, TheEmbeddedWisdomServesEverySize)
{
    CvecfPlanCache& cache = CvecfPlanCache::GetInstance();
    ASSERT_EQ(cache.GetPlanner(), CvecfPlanCache::Planner::kEmbedded);
    int sizes = 0;
    for (int size = kvecfMinFFTSize; size <= kvecfMaxFFTSize; size *= 2, ++sizes)
    {
        CvecfFFT_If* fft = nullptr;
        ASSERT_EQ(vecfFFTCreateInstance(fft, size, 1, kvecfNoWindow), kQuorinNoError) << size;
        vecfFFTDestroyInstance(fft);
    }
    EXPECT_EQ(cache.GetNumEmbeddedPlans(), sizes);
}
