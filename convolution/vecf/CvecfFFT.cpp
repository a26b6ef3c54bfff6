#include "vecf/CvecfFFT.h"

#include "quorinResultCodes.h"
#include "vecf/vecLib.h"

#include <cstring>
#include <new>

namespace
{
bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// The plans were made on arrays of FFTW's SIMD alignment; the new-array
// execute functions need the same alignment.
bool HasPlanAlignment(const float* p)
{
    return fftwf_alignment_of(const_cast<float*>(p)) == 0;
}
} // namespace

CvecfFFT::CvecfFFT(int size)
    : m_iSize(size)
{
}

CvecfFFT::~CvecfFFT()
{
    vecfFree(m_pfTimeScratch);
    vecfFree(m_pfFreqScratch);
}

int CvecfFFT::Init()
{
    m_pPlans = CvecfPlanCache::GetInstance().GetPlans(m_iSize);
    // Cleared (and so faulted in) here: the audio thread never takes the
    // first touch of a page.
    m_pfTimeScratch = vecfCalloc(static_cast<std::size_t>(m_iSize));
    m_pfFreqScratch = vecfCalloc(static_cast<std::size_t>(m_iSize) + 2);
    if (m_pPlans == nullptr || m_pfTimeScratch == nullptr || m_pfFreqScratch == nullptr)
        return kQuorinOutOfMemory;
    return kQuorinNoError;
}

void CvecfFFT::vecfFFT(float* spectrum, const float* time)
{
    const std::size_t bytes = static_cast<std::size_t>(m_iSize) * sizeof(float);
    const float* input = time;
    if (!HasPlanAlignment(time))
    {
        std::memcpy(m_pfTimeScratch, time, bytes);
        input = m_pfTimeScratch;
    }
    // r2c writes size + 2 floats, so it always goes to the scratch and only
    // the packed size floats reach the caller's spectrum.
    fftwf_execute_dft_r2c(m_pPlans->forward, const_cast<float*>(input),
                          reinterpret_cast<fftwf_complex*>(m_pfFreqScratch));
    std::memcpy(spectrum, m_pfFreqScratch, bytes);
    spectrum[1] = m_pfFreqScratch[m_iSize];
}

void CvecfFFT::vecfIFFT(float* time, const float* spectrum)
{
    // c2r destroys its input: unpack into the scratch so the caller's
    // spectrum stays intact.
    float* freq = m_pfFreqScratch;
    freq[0] = spectrum[0];
    freq[1] = 0.0f;
    std::memcpy(freq + 2, spectrum + 2, static_cast<std::size_t>(m_iSize - 2) * sizeof(float));
    freq[m_iSize] = spectrum[1];
    freq[m_iSize + 1] = 0.0f;

    float* output = HasPlanAlignment(time) ? time : m_pfTimeScratch;
    fftwf_execute_dft_c2r(m_pPlans->inverse, reinterpret_cast<fftwf_complex*>(freq), output);
    if (output != time)
        std::memcpy(time, output, static_cast<std::size_t>(m_iSize) * sizeof(float));
}

int vecfFFTCreateInstance(CvecfFFT_If*& fft, int size, int numChannels, int window)
{
    fft = nullptr;
    if (size < kvecfMinFFTSize || size > kvecfMaxFFTSize || !IsPowerOfTwo(size) || numChannels != 1 ||
        window != kvecfNoWindow)
        return kQuorinInvalidArgument;

    vecLibDispatcher(kvecLibBest);
    CvecfFFT* instance = new (std::nothrow) CvecfFFT(size);
    if (instance == nullptr)
        return kQuorinOutOfMemory;
    const int result = instance->Init();
    if (result != kQuorinNoError)
    {
        delete instance;
        return result;
    }
    fft = instance;
    return kQuorinNoError;
}

int vecfFFTDestroyInstance(CvecfFFT_If*& fft)
{
    delete fft;
    fft = nullptr;
    return kQuorinNoError;
}
