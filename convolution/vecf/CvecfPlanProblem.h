#pragma once

#include <fftw3.h>

// The one transform problem the kit plans per size: an out-of-place r2c
// (input preserved) and an out-of-place c2r, on arrays of FFTW's SIMD
// alignment, which execution later uses too. Shared by the plan cache and by
// the build tool that makes the embedded wisdom, so that the wisdom always
// describes exactly the problems the cache plans.
struct CvecfPlanProblem
{
    static constexpr unsigned kForwardFlags = FFTW_PRESERVE_INPUT;
    static constexpr unsigned kInverseFlags = FFTW_DESTROY_INPUT;

    // Plans both directions of `size` points with `rigor` (FFTW_ESTIMATE,
    // FFTW_MEASURE, optionally with FFTW_WISDOM_ONLY). True with both plans
    // made; false with neither (nothing to destroy).
    static bool Plan(int size, unsigned rigor, fftwf_plan& forward, fftwf_plan& inverse);
};
