/*
 * Reads, writes and adjusts the processor's floating-point control word, choosing at compile time
 * between MXCSR through SSE intrinsics, FPCR through inline assembly on ARM64, or a fallback that
 * does nothing. WithFlushToZero only ORs mode bits into a given word; nothing takes effect until
 * Set is called with the result.
 */
#include "engine/CFloatControl.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define QUORIN_FLOAT_CONTROL_SSE 1
#elif defined(__aarch64__)
#define QUORIN_FLOAT_CONTROL_ARM64 1
#endif

namespace
{
#if QUORIN_FLOAT_CONTROL_SSE
constexpr CFloatControl::Word kFlushToZero = 0x8000;     // FTZ
constexpr CFloatControl::Word kDenormalsAreZero = 0x0040; // DAZ
#elif QUORIN_FLOAT_CONTROL_ARM64
constexpr CFloatControl::Word kFlushToZeroArm = CFloatControl::Word(1) << 24; // FZ
#endif
} // namespace

CFloatControl::Word CFloatControl::Get()
{
#if QUORIN_FLOAT_CONTROL_SSE
    return static_cast<Word>(_mm_getcsr());
#elif QUORIN_FLOAT_CONTROL_ARM64
    Word word = 0;
    asm volatile("mrs %0, fpcr" : "=r"(word));
    return word;
#else
    // On other targets the word always reads as 0 and Set discards its argument, so no mode is
    // ever changed there.
    return 0;
#endif
}

void CFloatControl::Set(Word word)
{
#if QUORIN_FLOAT_CONTROL_SSE
    _mm_setcsr(static_cast<unsigned int>(word));
#elif QUORIN_FLOAT_CONTROL_ARM64
    asm volatile("msr fpcr, %0" : : "r"(word));
#else
    (void)word;
#endif
}

CFloatControl::Word CFloatControl::WithFlushToZero(Word word)
{
#if QUORIN_FLOAT_CONTROL_SSE
    return word | kFlushToZero | kDenormalsAreZero;
#elif QUORIN_FLOAT_CONTROL_ARM64
    return word | kFlushToZeroArm;
#else
    return word;
#endif
}
