#pragma once

#include <fftw3.h>

#include <mutex>

// Process-wide cache of FFTW plans, one r2c/c2r pair per size.
//
// FFTW's planner and plan destruction are not thread-safe and planning costs
// up to a second per size, so each size is planned once per process, under
// one lock, and its plans live until the process ends. Executing a plan with
// the new-array functions is thread-safe, so any number of transform objects
// share one pair.
class CvecfPlanCache
{
public:
    struct PlanPair
    {
        fftwf_plan forward;  // out-of-place r2c, input preserved
        fftwf_plan inverse;  // out-of-place c2r
    };

    static CvecfPlanCache& GetInstance();

    // The plans for a power-of-two size within the kit's range; null when
    // FFTW could not plan. Planning happens on the first request of a size.
    const PlanPair* GetPlans(int size);

    // Number of sizes planned so far in this process.
    int GetNumPlannedSizes() const;

private:
    static constexpr int kNumSizes = 17; // 2^0 .. 2^16

    CvecfPlanCache() = default;

    static bool Plan(int size, PlanPair& pair);

    mutable std::mutex m_Mutex;
    PlanPair m_aPlans[kNumSizes] = {};
    int m_iNumPlannedSizes = 0;
};
