/*
 * Vector helpers of the kit: aligned float allocation over vecAllocator, simple real loops, and a
 * complex multiply-accumulate on packed spectra whose implementation is chosen at run time.
 * vecLibDispatcher first runs a one-time setup, which makes FFTW planning thread-safe and picks
 * the best implementation for the processor, and only then honours a request. vecfCompMac_I calls
 * whatever function the atomic pointer holds.
 */
#include "vecf/vecLib.h"

#include "quorinResultCodes.h"
#include "vecf/vecAllocator.h"

#include <fftw3.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VECLIB_HAS_X86_DISPATCH 1
#endif

namespace
{
typedef void (*CompMacFunction)(float*, const float*, const float*, int);

// Wide enough for AVX-512 loads and one cache line.
constexpr std::size_t kFloatAlignment = 64;

// Multiply-accumulates n packed bins, which is 2n floats. Bin 0 holds DC and Nyquist as two reals
// and is multiplied lane by lane; the other bins are complex. For example, a=(1,2) and b=(3,4) add
// 3-8=-5 and 4+6=10.
void CompMacGeneric(float* acc, const float* a, const float* b, int n)
{
    if (n < 1)
        return;
    acc[0] += a[0] * b[0];
    acc[1] += a[1] * b[1];
    for (int k = 1; k < n; ++k)
    {
        const float ar = a[2 * k];
        const float ai = a[2 * k + 1];
        const float br = b[2 * k];
        const float bi = b[2 * k + 1];
        acc[2 * k] += ar * br - ai * bi;
        acc[2 * k + 1] += ar * bi + ai * br;
    }
}

#if VECLIB_HAS_X86_DISPATCH
__attribute__((target("avx2,fma"))) void CompMacAvx2(float* acc, const float* a, const float* b, int n)
{
    if (n < 1)
        return;
    // Bin 0 packs two real values; the vector loop treats it as complex and
    // the two sums are put right afterwards.
    const float dcAndNyquist[2] = {acc[0] + a[0] * b[0], acc[1] + a[1] * b[1]};
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const __m256 va = _mm256_loadu_ps(a + 2 * k);
        const __m256 vb = _mm256_loadu_ps(b + 2 * k);
        const __m256 bRe = _mm256_moveldup_ps(vb);
        const __m256 bIm = _mm256_movehdup_ps(vb);
        // 0xB1 swaps each real and imaginary pair, so aSwapped*bIm gives ai*bi in even lanes and
        // ar*bi in odd lanes. fmaddsub then subtracts in the even lanes and adds in the odd lanes.
        const __m256 aSwapped = _mm256_permute_ps(va, 0xB1);
        // even lanes: ar*br - ai*bi, odd lanes: ai*br + ar*bi
        const __m256 product = _mm256_fmaddsub_ps(va, bRe, _mm256_mul_ps(aSwapped, bIm));
        // Handles four complex bins per iteration with unaligned loads and stores, so the arrays
        // need no particular alignment.
        _mm256_storeu_ps(acc + 2 * k, _mm256_add_ps(_mm256_loadu_ps(acc + 2 * k), product));
    }
    for (; k < n; ++k)
    {
        const float ar = a[2 * k];
        const float ai = a[2 * k + 1];
        const float br = b[2 * k];
        const float bi = b[2 * k + 1];
        acc[2 * k] += ar * br - ai * bi;
        acc[2 * k + 1] += ar * bi + ai * br;
    }
    // Overwrites the complex result that the vector loop wrote into bin 0.
    acc[0] = dcAndNyquist[0];
    acc[1] = dcAndNyquist[1];
}

bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    // Both features are required, because the kernel uses FMA instructions.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

std::atomic<CompMacFunction> g_compMac{&CompMacGeneric};
std::atomic<int> g_implementation{kvecLibGeneric};
std::once_flag g_setUpOnce;

int Select(int implementation)
{
    // For an unknown or unsupported implementation it returns kQuorinInvalidArgument and keeps the
    // current choice.
    switch (implementation)
    {
    case kvecLibGeneric:
        g_compMac.store(&CompMacGeneric, std::memory_order_relaxed);
        g_implementation.store(kvecLibGeneric, std::memory_order_relaxed);
        return kQuorinNoError;
#if VECLIB_HAS_X86_DISPATCH
    case kvecLibAvx2:
        if (!ProcessorHasAvx2())
            return kQuorinInvalidArgument;
        g_compMac.store(&CompMacAvx2, std::memory_order_relaxed);
        g_implementation.store(kvecLibAvx2, std::memory_order_relaxed);
        return kQuorinNoError;
#endif
    default:
        return kQuorinInvalidArgument;
    }
}

void SetUpOnce()
{
    // FFTW's planner is shared by everything in the process that links it
    // (other plug-ins included); this serialises all planning within FFTW.
    fftwf_make_planner_thread_safe();
#if VECLIB_HAS_X86_DISPATCH
    Select(ProcessorHasAvx2() ? kvecLibAvx2 : kvecLibGeneric);
#else
    Select(kvecLibGeneric);
#endif
}
} // namespace

int vecLibDispatcher(int implementation)
{
    std::call_once(g_setUpOnce, &SetUpOnce);
    // kvecLibBest keeps what the setup or an earlier Select chose.
    if (implementation == kvecLibBest)
        return kQuorinNoError;
    return Select(implementation);
}

int vecLibGetImplementation()
{
    return g_implementation.load(std::memory_order_relaxed);
}

float* vecfMalloc(std::size_t n)
{
    // Rejects counts whose byte size would overflow size_t.
    if (n > SIZE_MAX / sizeof(float))
        return nullptr;
    return static_cast<float*>(vecAllocator::malloc(n * sizeof(float), kFloatAlignment));
}

float* vecfCalloc(std::size_t n)
{
    if (n > SIZE_MAX / sizeof(float))
        return nullptr;
    return static_cast<float*>(vecAllocator::calloc(n * sizeof(float), kFloatAlignment));
}

void vecfFree(void* p)
{
    vecAllocator::free(p);
}

void vecfSetZero(float* p, std::size_t n)
{
    if (n > 0)
        std::memset(p, 0, n * sizeof(float));
}

void vecfCompMac_I(float* acc, const float* a, const float* b, int n)
{
    // A relaxed load is enough, because only the pointer value is needed and both targets are
    // static functions.
    g_compMac.load(std::memory_order_relaxed)(acc, a, b, n);
}

void vecfRealMulC_I(float* p, float c, int n)
{
    for (int k = 0; k < n; ++k)
        p[k] *= c;
}

void vecfRealAdd_I(float* dst, const float* src, int n)
{
    for (int k = 0; k < n; ++k)
        dst[k] += src[k];
}
