#pragma once

#include <fftw3.h>

#include <atomic>
#include <mutex>

// Process-wide cache of FFTW plans, one r2c/c2r pair per size and planner.
//
// FFTW's planner and plan destruction are not thread-safe and measured
// planning costs up to a second per size, so each size is planned once per
// process, under one lock, and its plans live until the process ends.
// Executing a plan with the new-array functions is thread-safe, so any number
// of transform objects share one pair.
class CvecfPlanCache
{
public:
    // How a size's plans are chosen.
    //  kEstimated: FFTW's fixed heuristics (FFTW_ESTIMATE). Every process of
    //    the same build on the same processor gets the same plans, so renders
    //    are bit-identical from run to run. What the engine uses.
    //  kMeasured: the fastest plan by timing (FFTW_MEASURE). The choice can
    //    differ from run to run and with it the rounding of the output; kept
    //    only so that benchmarks can compare.
    enum class Planner
    {
        kEstimated = 0,
        kMeasured = 1
    };

    struct PlanPair
    {
        fftwf_plan forward;  // out-of-place r2c, input preserved
        fftwf_plan inverse;  // out-of-place c2r
    };

    static CvecfPlanCache& GetInstance();

    // The plans for a power-of-two size within the kit's range, made by the
    // current planner; null when FFTW could not plan. Planning happens on the
    // first request of a size and planner.
    const PlanPair* GetPlans(int size);
    const PlanPair* GetPlans(int size, Planner planner);

    // The planner of the transform objects created from now on
    // (kEstimated unless changed). For benchmarks: measured plans make
    // renders differ between processes. Plan the estimated sizes first:
    // FFTW estimates from measured wisdom of the same size where it has it.
    void SetPlanner(Planner planner);
    Planner GetPlanner() const;

    // Number of sizes planned so far in this process, over both planners.
    int GetNumPlannedSizes() const;
    // The largest size planned so far; 0 before the first.
    int GetLargestPlannedSize() const;

private:
    static constexpr int kNumSizes = 17;  // 2^0 .. 2^16
    static constexpr int kNumPlanners = 2;

    CvecfPlanCache() = default;

    static bool Plan(int size, Planner planner, PlanPair& pair);

    mutable std::mutex m_Mutex;
    PlanPair m_aPlans[kNumPlanners][kNumSizes] = {};
    int m_iNumPlannedSizes = 0;
    int m_iLargestPlannedSize = 0;
    std::atomic<Planner> m_Planner{Planner::kEstimated};
};
