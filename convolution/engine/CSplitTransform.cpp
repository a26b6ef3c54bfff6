#include "engine/CSplitTransform.h"

#include "quorinResultCodes.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecLib.h"

#include <cmath>
#include <cstring>
#include <new>

int CSplitTransform::CreateInstance(CSplitTransform*& transform, CvecfFFT_If* halfTransform)
{
    transform = nullptr;
    if (halfTransform == nullptr || halfTransform->GetSize() < 4)
        return kQuorinInvalidArgument;
    CSplitTransform* instance = new (std::nothrow) CSplitTransform(2 * halfTransform->GetSize(), halfTransform);
    if (instance == nullptr)
        return kQuorinOutOfMemory;
    const int quarter = instance->m_iSize / 4;
    instance->m_pfTwiddles = vecfMalloc(2 * static_cast<std::size_t>(quarter));
    if (instance->m_pfTwiddles == nullptr)
    {
        delete instance;
        return kQuorinOutOfMemory;
    }
    const double step = -2.0 * 3.14159265358979323846 / instance->m_iSize;
    for (int k = 0; k < quarter; ++k)
    {
        instance->m_pfTwiddles[2 * k] = static_cast<float>(std::cos(step * k));
        instance->m_pfTwiddles[2 * k + 1] = static_cast<float>(std::sin(step * k));
    }
    transform = instance;
    return kQuorinNoError;
}

void CSplitTransform::DestroyInstance(CSplitTransform*& transform)
{
    delete transform;
    transform = nullptr;
}

CSplitTransform::CSplitTransform(int size, CvecfFFT_If* halfTransform)
    : m_iSize(size)
    , m_pHalfTransform(halfTransform)
{
}

CSplitTransform::~CSplitTransform()
{
    vecfFree(m_pfTwiddles);
}

void CSplitTransform::ForwardEven(float* spectrum, const float* chunk, float* scratch)
{
    ForwardHalf(spectrum, chunk, 0, scratch);
}

void CSplitTransform::ForwardOdd(float* spectrum, const float* chunk, float* scratch)
{
    ForwardHalf(spectrum + m_iSize / 2, chunk, 1, scratch);
    Combine(spectrum);
}

void CSplitTransform::ForwardHalf(float* spectrum, const float* chunk, int first, float* scratch)
{
    // N/4 samples of the chunk's N/2, then the zero padding.
    const int quarter = m_iSize / 4;
    for (int n = 0; n < quarter; ++n)
        scratch[n] = chunk[2 * n + first];
    vecfSetZero(scratch + quarter, static_cast<std::size_t>(quarter));
    m_pHalfTransform->vecfFFT(spectrum, scratch);
}

void CSplitTransform::Combine(float* spectrum) const
{
    // X(k) = E(k) + W^k O(k) and X(N/2 - k) = conj(E(k) - W^k O(k)) for
    // W = exp(-2 pi i / N). Bins k and N/4 - k are done together: their four
    // results land exactly where their four inputs were.
    const int half = m_iSize / 2;
    const int quarter = m_iSize / 4;
    float* even = spectrum;
    float* odd = spectrum + half;
    const float* w = m_pfTwiddles;
    const float evenDc = even[0];
    const float evenLast = even[1];  // E(N/4), real
    const float oddDc = odd[0];
    const float oddLast = odd[1];    // O(N/4), real
    for (int k = 1; 2 * k <= quarter; ++k)
    {
        const int j = quarter - k;
        const float ekRe = even[2 * k], ekIm = even[2 * k + 1];
        const float okRe = odd[2 * k], okIm = odd[2 * k + 1];
        const float ejRe = even[2 * j], ejIm = even[2 * j + 1];
        const float ojRe = odd[2 * j], ojIm = odd[2 * j + 1];
        const float tkRe = w[2 * k] * okRe - w[2 * k + 1] * okIm;
        const float tkIm = w[2 * k] * okIm + w[2 * k + 1] * okRe;
        const float tjRe = w[2 * j] * ojRe - w[2 * j + 1] * ojIm;
        const float tjIm = w[2 * j] * ojIm + w[2 * j + 1] * ojRe;
        even[2 * k] = ekRe + tkRe;       // X(k)
        even[2 * k + 1] = ekIm + tkIm;
        odd[2 * j] = ekRe - tkRe;        // X(N/2 - k)
        odd[2 * j + 1] = tkIm - ekIm;
        if (j != k)
        {
            even[2 * j] = ejRe + tjRe;   // X(j)
            even[2 * j + 1] = ejIm + tjIm;
            odd[2 * k] = ejRe - tjRe;    // X(N/2 - j)
            odd[2 * k + 1] = tjIm - ejIm;
        }
    }
    spectrum[0] = evenDc + oddDc;        // X(0)
    spectrum[1] = evenDc - oddDc;        // X(N/2)
    odd[0] = evenLast;                   // X(N/4) = E(N/4) - i O(N/4)
    odd[1] = -oddLast;
}

void CSplitTransform::SplitSpectrum(const float* spectrum, float* evenSpectrum, float* oddSpectrum) const
{
    // E'(k) = X(k) + conj(X(N/2 - k)) and O'(k) = (X(k) - conj(X(N/2 - k))) W^-k:
    // their inverse transforms of N/2 points are the even and the odd samples
    // of the inverse transform of X, at the same (unnormalised) scale.
    const int half = m_iSize / 2;
    const int quarter = m_iSize / 4;
    const float* w = m_pfTwiddles;
    const float* upper = spectrum + half;  // bins from N/4 on
    evenSpectrum[0] = spectrum[0] + spectrum[1];
    evenSpectrum[1] = 2.0f * upper[0];
    oddSpectrum[0] = spectrum[0] - spectrum[1];
    oddSpectrum[1] = -2.0f * upper[1];
    for (int k = 1; k < quarter; ++k)
    {
        const float aRe = spectrum[2 * k], aIm = spectrum[2 * k + 1];
        // X(N/2 - k) sits at 2(N/2 - k) = N - 2k.
        const float bRe = spectrum[m_iSize - 2 * k], bIm = spectrum[m_iSize - 2 * k + 1];
        evenSpectrum[2 * k] = aRe + bRe;
        evenSpectrum[2 * k + 1] = aIm - bIm;
        const float dRe = aRe - bRe;
        const float dIm = aIm + bIm;
        // times conj(W^k)
        oddSpectrum[2 * k] = dRe * w[2 * k] + dIm * w[2 * k + 1];
        oddSpectrum[2 * k + 1] = dIm * w[2 * k] - dRe * w[2 * k + 1];
    }
}

void CSplitTransform::InverseHalf(float* samples, const float* halfSpectrum)
{
    m_pHalfTransform->vecfIFFT(samples, halfSpectrum);
}
