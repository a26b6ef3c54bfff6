/*
 * Hands out FFTW plan pairs from a fixed table indexed by planner and by log2 of the size. A slot
 * is planned on its first request, under the mutex, and is never freed. Plan picks the FFTW rigor
 * for each planner; for kEmbedded it imports the embedded wisdom once and falls back to an
 * estimate when that wisdom cannot serve a size. The counters change together with the table and
 * are read under the same lock.
 */
#include "vecf/CvecfPlanCache.h"

#include "vecf/CvecfFFT_If.h"
#include "vecf/CvecfPlanProblem.h"
#include "vecf/vecfEmbeddedWisdom.h"

namespace
{
// Exponent of a power of two: 1024 gives 10, so sizes 2 to 65536 land in slots 1 to 16.
int Log2(int size)
{
    int bits = 0;
    while ((1 << bits) < size)
        ++bits;
    return bits;
}
} // namespace

CvecfPlanCache& CvecfPlanCache::GetInstance()
{
    // The plans are never destroyed: destroying them would race other FFTW
    // users in the process, and objects may outlive static destruction.
    static CvecfPlanCache s_instance;
    return s_instance;
}

const CvecfPlanCache::PlanPair* CvecfPlanCache::GetPlans(int size)
{
    return GetPlans(size, GetPlanner());
}

const CvecfPlanCache::PlanPair* CvecfPlanCache::GetPlans(int size, Planner planner)
{
    if (size < kvecfMinFFTSize || size > kvecfMaxFFTSize || (size & (size - 1)) != 0)
        return nullptr;
    const int index = Log2(size);

    std::lock_guard<std::mutex> lock(m_Mutex);
    PlanPair& pair = m_aPlans[static_cast<int>(planner)][index];
    // A null forward plan marks an unplanned slot. A failed attempt leaves the slot null, so the
    // next request tries again.
    if (pair.forward == nullptr)
    {
        if (!Plan(size, planner, pair))
            return nullptr;
        // Counts each size and planner slot, so one size planned by two planners counts twice.
        ++m_iNumPlannedSizes;
        if (size > m_iLargestPlannedSize)
            m_iLargestPlannedSize = size;
    }
    return &pair;
}

void CvecfPlanCache::SetPlanner(Planner planner)
{
    m_Planner.store(planner, std::memory_order_relaxed);
}

CvecfPlanCache::Planner CvecfPlanCache::GetPlanner() const
{
    return m_Planner.load(std::memory_order_relaxed);
}

int CvecfPlanCache::GetNumPlannedSizes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_iNumPlannedSizes;
}

void CvecfPlanCache::PlanEverySizeForComparison()
{
    const auto planEverySize = [this](Planner planner) {
        for (int size = kvecfMinFFTSize; size <= kvecfMaxFFTSize; size *= 2)
            GetPlans(size, planner);
    };
    planEverySize(Planner::kEstimated);
    planEverySize(Planner::kMeasured);
    // Drops the wisdom the measured pass left behind, so the embedded pass plans only from the
    // wisdom it imports.
    fftwf_forget_wisdom();
    planEverySize(Planner::kEmbedded);
}

int CvecfPlanCache::GetNumEmbeddedPlans() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_iNumEmbeddedPlans;
}

int CvecfPlanCache::GetLargestPlannedSize() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_iLargestPlannedSize;
}

bool CvecfPlanCache::Plan(int size, Planner planner, PlanPair& pair)
{
    if (planner == Planner::kEmbedded)
    {
        // Into FFTW's wisdom once; other FFTW users of the process may plan
        // from it too, which only makes their plans faster.
        if (!m_bWisdomImported)
        {
            fftwf_import_wisdom_from_string(vecfEmbeddedWisdom);
            m_bWisdomImported = true;
        }
        // With FFTW_WISDOM_ONLY, planning fails instead of timing when the wisdom lacks the
        // problem, so control falls through to the estimate below.
        if (CvecfPlanProblem::Plan(size, FFTW_MEASURE | FFTW_WISDOM_ONLY, pair.forward, pair.inverse))
        {
            ++m_iNumEmbeddedPlans;
            return true;
        }
    }
    const unsigned rigor = planner == Planner::kMeasured ? FFTW_MEASURE : FFTW_ESTIMATE;
    return CvecfPlanProblem::Plan(size, rigor, pair.forward, pair.inverse);
}
