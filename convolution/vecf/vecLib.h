#pragma once

#include "quorinResultCodes.h"

#include <cstddef>

// The vector kit "vecf": float vector arithmetic and aligned float buffers
// for the convolution engine and its sample-rate converter. Spectra passed to
// vecfCompMac_I are in the packed layout of CvecfFFT_If.

// Implementations the dispatcher can select.
enum vecLibImplementation
{
    kvecLibBest = -1,   // one-time set-up, then the best routines for this processor
    kvecLibGeneric = 0, // portable loops (baseline x86-64)
    kvecLibAvx2 = 1     // AVX2/FMA multiply-accumulate, when the processor has it
};

// Must be called (with kvecLibBest) before any other kit call. Thread-safe; the
// set-up runs once per process. Returns kQuorinNoError, or
// kQuorinInvalidArgument for an implementation this processor cannot run (the
// selection then stays as it was).
int vecLibDispatcher(int implementation);

// The implementation currently selected.
int vecLibGetImplementation();

// n floats aligned for the vector routines, from vecAllocator; null on
// failure. Release with vecfFree or vecAllocator::free.
float* vecfMalloc(std::size_t n);
// The same, reading as zero.
float* vecfCalloc(std::size_t n);
void vecfFree(void* p);

void vecfSetZero(float* p, std::size_t n);

// acc += a * b over n complex bins of packed spectra (n = transform size / 2).
// Bin 0 holds the real DC and Nyquist values, which multiply as real numbers.
void vecfCompMac_I(float* acc, const float* a, const float* b, int n);

// p[k] *= c for n floats.
void vecfRealMulC_I(float* p, float c, int n);

// dst[k] += src[k] for n floats.
void vecfRealAdd_I(float* dst, const float* src, int n);
