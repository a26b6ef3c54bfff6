#include "vecf/CvecfPlanCache.h"

#include "vecf/CvecfFFT_If.h"

namespace
{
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
    if (pair.forward == nullptr)
    {
        if (!Plan(size, planner, pair))
            return nullptr;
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

int CvecfPlanCache::GetLargestPlannedSize() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_iLargestPlannedSize;
}

bool CvecfPlanCache::Plan(int size, Planner planner, PlanPair& pair)
{
    // Measuring overwrites the arrays it plans on, so plan on scratch arrays
    // of FFTW's own SIMD alignment; execution later uses arrays with the same
    // alignment.
    float* time = fftwf_alloc_real(static_cast<size_t>(size));
    fftwf_complex* freq = fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1));
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    if (time != nullptr && freq != nullptr)
    {
        const unsigned rigor = planner == Planner::kMeasured ? FFTW_MEASURE : FFTW_ESTIMATE;
        forward = fftwf_plan_dft_r2c_1d(size, time, freq, rigor | FFTW_PRESERVE_INPUT);
        inverse = fftwf_plan_dft_c2r_1d(size, freq, time, rigor | FFTW_DESTROY_INPUT);
    }
    fftwf_free(time);
    fftwf_free(freq);

    if (forward == nullptr || inverse == nullptr)
    {
        if (forward != nullptr)
            fftwf_destroy_plan(forward);
        if (inverse != nullptr)
            fftwf_destroy_plan(inverse);
        return false;
    }
    pair.forward = forward;
    pair.inverse = inverse;
    return true;
}
