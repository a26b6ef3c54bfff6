#pragma once

#include "vecf/CvecfFFT_If.h"
#include "vecf/CvecfPlanCache.h"

// FFTW implementation of CvecfFFT_If. Shares the cached plans of its size and
// owns the aligned scratch that the plans run on, so objects of the same size
// can transform concurrently.
class CvecfFFT : public CvecfFFT_If
{
public:
    explicit CvecfFFT(int size);
    ~CvecfFFT() override;

    CvecfFFT(const CvecfFFT&) = delete;
    CvecfFFT& operator=(const CvecfFFT&) = delete;

    // Obtains the plans and the scratch; kQuorinNoError or kQuorinOutOfMemory.
    int Init();

    void vecfFFT(float* spectrum, const float* time) override;
    void vecfIFFT(float* time, const float* spectrum) override;
    int GetSize() const override { return m_iSize; }

private:
    const int m_iSize;
    const CvecfPlanCache::PlanPair* m_pPlans = nullptr;
    float* m_pfTimeScratch = nullptr;   // m_iSize floats
    float* m_pfFreqScratch = nullptr;   // m_iSize + 2 floats: FFTW's half-complex output
};
