/*
 * Tests the kit's vector allocator from several sides. Buffers from vecfMalloc and
 * vecAllocator::malloc are released through the other function, float buffers are checked for FFTW
 * and 32-byte alignment, and cleared buffers must read zero both with and without a counting hook.
 * Impossible sizes must give null without throwing, and the hook counts allocations and fails the
 * chosen one. The last test moves the failure point forward through transform creation until
 * creation completes, so every allocation that creation makes has been failed once.
 */
#include "support/AllocationFailer.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecAllocator.h"
#include "vecf/vecLib.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cstdint>
#include <cstring>
#include <optional>

TEST(VecAllocatorTest, BuffersMayBeReleasedThroughEitherFunction)
{
    float* floats = vecfMalloc(1000);
    ASSERT_NE(floats, nullptr);
    // Writing every requested byte checks that the buffer really is as long as asked.
    std::memset(floats, 0x5a, 1000 * sizeof(float));
    vecAllocator::free(floats);

    void* bytes = vecAllocator::malloc(4000, 8);
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0x5a, 4000);
    vecfFree(bytes);
}

// The transforms run FFTW's SIMD codelets straight on kit buffers.
TEST(VecAllocatorTest, FloatBuffersHaveFFTWAlignment)
{
    for (std::size_t n : {1u, 3u, 17u, 4096u})
    {
        float* p = vecfMalloc(n);
        ASSERT_NE(p, nullptr);
        // fftwf_alignment_of gives 0 when the pointer has the alignment FFTW's SIMD codelets need;
        // the modulo adds a 32-byte requirement on top.
        EXPECT_EQ(fftwf_alignment_of(p), 0) << n;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u) << n;
        vecfFree(p);
    }
}

// Cleared buffers read as zero whoever serves them: the default allocator
// (a small block of the C library that held other data before, a fresh
// mapping) and a hook, which clears what it returns.
TEST(VecAllocatorTest, ClearedBuffersReadAsZeroFromTheDefaultAndFromAHook)
{
    const auto allZero = [](const float* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] != 0.0f)
                return false;
        return true;
    };
    for (int hooked = 0; hooked < 2; ++hooked)
    {
        // The first pass runs with the default allocator; the second installs a failer with failAt
        // 0, which only counts and never fails.
        std::optional<AllocationFailer> counter;
        if (hooked != 0)
            counter.emplace(0);
        for (std::size_t n : {16u, 1000u, 1u << 16, 3u << 20})
        {
            // The buffer is filled with nonzero bytes and freed first, so if vecfCalloc is handed
            // the same memory again, only its clearing can make it read zero.
            float* dirty = vecfMalloc(n);
            ASSERT_NE(dirty, nullptr);
            std::memset(dirty, 0x5a, n * sizeof(float));
            vecfFree(dirty);
            float* p = vecfCalloc(n);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(allZero(p, n)) << n << (hooked != 0 ? " through a hook" : "");
            vecfFree(p);
        }
    }
}

TEST(VecAllocatorTest, ImpossibleRequestsReturnNull)
{
    // Wrapping in EXPECT_NO_THROW requires failure to show as null, never as an exception.
    EXPECT_NO_THROW({
        EXPECT_EQ(vecAllocator::malloc(SIZE_MAX, 8), nullptr);
        EXPECT_EQ(vecAllocator::malloc(SIZE_MAX / 2, 64), nullptr);
        EXPECT_EQ(vecfMalloc(SIZE_MAX / 2), nullptr); // bytes overflow
        EXPECT_EQ(vecfMalloc(SIZE_MAX / 8), nullptr);
    });
}

TEST(VecAllocatorTest, HookCountsAllocationsAndFailsTheNth)
{
    float* p[4] = {};
    {
        // With failAt 3 only the third vecfMalloc returns null, and counting carries on after the
        // failure, so the count reaches 4.
        AllocationFailer failer(3);
        for (float*& q : p)
            q = vecfMalloc(16);
        EXPECT_EQ(failer.GetCount(), 4);
        EXPECT_TRUE(failer.HasFailed());
    }
    EXPECT_NE(p[0], nullptr);
    EXPECT_NE(p[1], nullptr);
    EXPECT_EQ(p[2], nullptr);
    EXPECT_NE(p[3], nullptr);
    for (float* q : p)
        vecfFree(q);

    // The default pair is back.
    float* after = vecfMalloc(16);
    // The failer's destructor put the default hooks back, so this allocation is neither counted
    // nor failed.
    EXPECT_NE(after, nullptr);
    vecfFree(after);
}

TEST(VecAllocatorTest, TransformCreationFailsCleanlyAtEveryAllocation)
{
    // Each pass fails allocation number failAt; once creation finishes without reaching that
    // number, every allocation it makes has been failed once.
    for (long failAt = 1;; ++failAt)
    {
        CvecfFFT_If* fft = nullptr;
        int result;
        bool failed;
        {
            // The failer lives in its own scope, so its hook is gone before the instance is
            // destroyed or the results are checked.
            AllocationFailer failer(failAt);
            result = vecfFFTCreateInstance(fft, 256, 1, kvecfNoWindow);
            failed = failer.HasFailed();
        }
        if (!failed)
        {
            EXPECT_EQ(result, kQuorinNoError);
            EXPECT_NE(fft, nullptr);
            vecfFFTDestroyInstance(fft);
            break;
        }
        EXPECT_EQ(result, kQuorinOutOfMemory) << "allocation " << failAt;
        EXPECT_EQ(fft, nullptr);
        // The cap of 100 ends the loop if creation never stops failing.
        ASSERT_LT(failAt, 100);
    }
}
