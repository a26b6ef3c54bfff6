/*
 * Plans the r2c and c2r pair of one size on temporary aligned arrays and then frees them. The
 * plans are later run with the new-array execute functions, so the arrays are not kept.
 */
#include "vecf/CvecfPlanProblem.h"

bool CvecfPlanProblem::Plan(int size, unsigned rigor, fftwf_plan& forward, fftwf_plan& inverse)
{
    // Measuring overwrites the arrays it plans on, so plan on scratch arrays.
    float* time = fftwf_alloc_real(static_cast<size_t>(size));
    fftwf_complex* freq = fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1));
    forward = nullptr;
    inverse = nullptr;
    if (time != nullptr && freq != nullptr)
    {
        forward = fftwf_plan_dft_r2c_1d(size, time, freq, rigor | kForwardFlags);
        inverse = fftwf_plan_dft_c2r_1d(size, freq, time, rigor | kInverseFlags);
    }
    fftwf_free(time);
    fftwf_free(freq);

    if (forward != nullptr && inverse != nullptr)
        return true;
    // Half a pair is destroyed, so a caller never holds one plan without the other.
    if (forward != nullptr)
        fftwf_destroy_plan(forward);
    if (inverse != nullptr)
        fftwf_destroy_plan(inverse);
    forward = nullptr;
    inverse = nullptr;
    return false;
}
