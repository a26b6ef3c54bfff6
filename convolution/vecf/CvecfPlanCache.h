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
    //  kEmbedded: from the FFTW wisdom measured when the project was built
    //    and embedded in it (vecfEmbeddedWisdom), without timing anything;
    //    a size the wisdom cannot serve on this processor is estimated. What
    //    the engine uses: every process of a build on the same processor gets
    //    the same plans, so renders are bit-identical from run to run, and
    //    the plans run as fast as measured ones.
    //  kEstimated: FFTW's fixed heuristics (FFTW_ESTIMATE); deterministic as
    //    well, slower at most sizes.
    //  kMeasured: the fastest plan by timing now (FFTW_MEASURE). The choice
    //    can differ from run to run and with it the rounding of the output.
    // The last two are there for benchmarks to compare.
    enum class Planner
    {
        kEmbedded = 0,
        kEstimated = 1,
        kMeasured = 2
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

    // The planner of the transform objects created from now on (kEmbedded
    // unless changed). For benchmarks: measured plans make renders differ
    // between processes.
    void SetPlanner(Planner planner);
    Planner GetPlanner() const;

    // For benchmarks that compare the planners: plans every size with each
    // planner from a clean slate. FFTW plans from any wisdom it holds for
    // the same problem, so without this the estimated and the measured plans
    // would follow the embedded wisdom. Forgets FFTW's wisdom, which every
    // FFTW user of the process shares; call it before any other planning.
    void PlanEverySizeForComparison();

    // Sizes whose kEmbedded plans came from the embedded wisdom (the rest
    // were estimated).
    int GetNumEmbeddedPlans() const;

    // Number of sizes planned so far in this process, over both planners.
    int GetNumPlannedSizes() const;
    // The largest size planned so far; 0 before the first.
    int GetLargestPlannedSize() const;

private:
    static constexpr int kNumSizes = 17;  // 2^0 .. 2^16
    static constexpr int kNumPlanners = 3;

    CvecfPlanCache() = default;

    // Under m_Mutex.
    bool Plan(int size, Planner planner, PlanPair& pair);

    mutable std::mutex m_Mutex;
    PlanPair m_aPlans[kNumPlanners][kNumSizes] = {};
    int m_iNumPlannedSizes = 0;
    int m_iLargestPlannedSize = 0;
    int m_iNumEmbeddedPlans = 0;
    bool m_bWisdomImported = false;
    std::atomic<Planner> m_Planner{Planner::kEmbedded};
};
