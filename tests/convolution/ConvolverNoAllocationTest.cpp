// Replaces the global allocation operators for the whole test binary, so it
// stands alone: every allocation made while Process runs is counted, through
// operator new as well as through the kit's allocator.
#include "support/ConvolutionTestSignals.h"
#include "support/EngineHandle.h"
#include "vecf/vecAllocator.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace
{
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void Count()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t bytes)
{
    Count();
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* CountingKitMalloc(std::size_t bytes, std::size_t alignment)
{
    Count();
    return vecAllocator::DefaultMalloc(bytes, alignment);
}

// Minor page faults of the calling thread so far.
long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Counts the allocations of one Process call.
int CountedProcess(quorinIf* engine, const float** input, float** output, int numSamples)
{
    g_counting.store(true);
    const int result = engine->Process(input, output, numSamples);
    g_counting.store(false);
    return result;
}
} // namespace

void* operator new(std::size_t bytes)
{
    void* p = Allocate(bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* operator new[](std::size_t bytes)
{
    return operator new(bytes);
}

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return Allocate(bytes);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return Allocate(bytes);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// Every block pattern, an adoption, mono input, dry only, the real-time
// conversion and a layout of many levels: Process allocates nothing.
TEST(ConvolverNoAllocationTest, ProcessNeverAllocates)
{
    vecAllocator::SetHooks(&CountingKitMalloc, &vecAllocator::DefaultFree);
    for (float processingRate : {48000.0f, 44100.0f})
    {
        SCOPED_TRACE(processingRate);
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(48000, 2, 256), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinProcessingRate, processingRate), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinPreDelayMs, 25.0f), kQuorinNoError);
        ASSERT_EQ(LoadImpulse(engine.get(), RandomPlanar(2, 9000, 81)), kQuorinNoError);

        Planar buffers = RandomPlanar(2, 16384, 82);
        float* pointers[2] = {buffers[0].data(), buffers[1].data()};
        const float** input = const_cast<const float**>(pointers);
        g_allocations.store(0);
        EXPECT_EQ(CountedProcess(engine.get(), nullptr, nullptr, 0), kQuorinInvalidArgument);
        const int pattern[] = {256, 32, 1500, 1, 7, 512, 3, 16384, 4000, 255, 257};
        for (int round = 0; round < 3; ++round)
        {
            ASSERT_EQ(engine->SetParameter(kQuorinMonoInput, round == 1 ? 1.0f : 0.0f), kQuorinNoError);
            ASSERT_EQ(engine->SetParameter(kQuorinDryOnly, round == 2 ? 1.0f : 0.0f), kQuorinNoError);
            for (int n : pattern)
                EXPECT_EQ(CountedProcess(engine.get(), input, pointers, n), kQuorinNoError) << n;
        }
        // A mono impulse, adopted by a call with audio.
        ASSERT_EQ(LoadImpulse(engine.get(), RandomPlanar(1, 3000, 83)), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinMonoInput, 1.0f), kQuorinNoError);
        for (int n : pattern)
            EXPECT_EQ(CountedProcess(engine.get(), input, pointers, n), kQuorinNoError) << n;
        EXPECT_EQ(g_allocations.load(), 0);
    }

    // Many levels whose transforms run in blocks of their own, with the top
    // level's multiply-accumulates spread over its period.
    {
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(48000, 2, 64), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinPreDelayMs, 300.0f), kQuorinNoError);
        ASSERT_EQ(LoadImpulse(engine.get(), RandomPlanar(2, 40000, 84), 200000), kQuorinNoError);
        Planar buffers = RandomPlanar(2, 16384, 85);
        float* pointers[2] = {buffers[0].data(), buffers[1].data()};
        const float** input = const_cast<const float**>(pointers);
        g_allocations.store(0);
        EXPECT_EQ(CountedProcess(engine.get(), nullptr, nullptr, 0), kQuorinInvalidArgument);
        const int pattern[] = {64, 32, 1500, 1, 7, 512, 3, 16384, 4000, 63, 65};
        for (int round = 0; round < 2; ++round)
            for (int n : pattern)
                EXPECT_EQ(CountedProcess(engine.get(), input, pointers, n), kQuorinNoError) << n;
        EXPECT_EQ(g_allocations.load(), 0);
    }
    vecAllocator::SetHooks(nullptr, nullptr);
}

// After every kind of pass (a new impulse, one converted from another rate,
// a longer and a shorter stretch that lay the partitions out again, a
// pre-delay with the stored impulse released, a stretch that hands it back,
// new filters, a new pre-delay, the reverse, another processing rate and
// block size), the adoption and the blocks after it neither allocate nor
// touch a page for the first time: the preparation has written every page
// Process reads or writes. A shorter impulse runs first, uncounted, so that
// the code of Process and of the transforms has run once in the process.
TEST(ConvolverNoAllocationTest, ProcessTouchesNoNewPageAfterAnyPass)
{
    vecAllocator::SetHooks(&CountingKitMalloc, &vecAllocator::DefaultFree);
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(48000, 2, 256), kQuorinNoError);
    void* filter = nullptr;
    struct Pass
    {
        const char* name;
        std::function<int()> change;
    };
    const Planar impulse = DecayingNoise(3 * 48000, 86);
    const Pass passes[] = {
        {"new impulse", [&] { return SetImpulse(engine.get(), impulse, 48000); }},
        {"longer stretch", [&] { return engine->SetStretchnPitch(1.5f, 1.0f, kIRPartLate) |
                                        engine->SetStretchnPitch(1.5f, 1.0f, kIRPartEarly); }},
        {"shorter stretch", [&] { return engine->SetStretchnPitch(0.7f, 1.0f, kIRPartLate) |
                                         engine->SetStretchnPitch(0.8f, 1.0f, kIRPartEarly); }},
        {"pre-delay with the stored impulse released",
         [&] { return engine->ReleaseStoredImpulse() | engine->SetParameter(kQuorinPreDelayMs, 60.0f); }},
        {"stretch with the stored impulse handed back", [&] {
             const float* channels[2] = {impulse[0].data(), impulse[1].data()};
             int result = engine->SetStretchnPitch(0.9f, 1.0f, kIRPartLate) |
                          engine->SetStretchnPitch(0.9f, 1.0f, kIRPartEarly);
             if (engine->ApplyParameterChanges(nullptr, nullptr) != kQuorinImpulseNeeded)
                 result |= 1;
             return result |
                    engine->RestoreImpulseResponse(channels, static_cast<int>(impulse[0].size()), 2, 48000);
         }},
        {"new filters", [&] { return engine->CreateFilter(&filter, kFilterLowPass, kIRPartLate) |
                                     engine->SetFilterParameter(filter, 3000.0f, 0.0f, 0.7f); }},
        {"new pre-delay", [&] { return engine->SetParameter(kQuorinPreDelayMs, 120.0f); }},
        {"reverse", [&] { return engine->SetParameter(kQuorinReverse, 1.0f); }},
        {"processing rate", [&] { return engine->SetParameter(kQuorinProcessingRate, 24000.0f); }},
        {"block size", [&] { return engine->SetParameter(kQuorinBlockSize, 64.0f); }},
        {"impulse at another rate", [&] { return SetImpulse(engine.get(), impulse, 44100); }},
    };

    // The caller's buffers are written before anything is counted.
    Planar buffers = RandomPlanar(2, 512, 87);
    float* pointers[2] = {buffers[0].data(), buffers[1].data()};
    const float** input = const_cast<const float**>(pointers);
    const auto runBlocks = [&] {
        // Long enough for every level's transforms and products to run.
        for (int block = 0; block < 600; ++block)
            EXPECT_EQ(CountedProcess(engine.get(), input, pointers, 256), kQuorinNoError);
    };
    ASSERT_EQ(SetImpulse(engine.get(), DecayingNoise(2 * 48000, 88), 48000), kQuorinNoError);
    ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
    EXPECT_EQ(CountedProcess(engine.get(), nullptr, nullptr, 0), kQuorinInvalidArgument);
    runBlocks();
    for (const Pass& pass : passes)
    {
        SCOPED_TRACE(pass.name);
        ASSERT_EQ(pass.change(), kQuorinNoError);
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);

        g_allocations.store(0);
        const long faultsBefore = ThreadMinorFaults();
        EXPECT_EQ(CountedProcess(engine.get(), nullptr, nullptr, 0), kQuorinInvalidArgument);
        runBlocks();
        EXPECT_EQ(ThreadMinorFaults() - faultsBefore, 0);
        EXPECT_EQ(g_allocations.load(), 0);
    }
    vecAllocator::SetHooks(nullptr, nullptr);
}
