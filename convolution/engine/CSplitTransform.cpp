#include "engine/CSplitTransform.h"

#include "quorinResultCodes.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecLib.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Bins k and size/4 - k of a split: from X(k) = (aRe, aIm) and
// X(size/2 - k) = (bRe, bIm), E'(k) = X(k) + conj(X(size/2 - k)) and
// O'(k) = (X(k) - conj(X(size/2 - k))) times conj(W^k), W^k = (wRe, wIm).
struct SplitBin
{
    float evenRe, evenIm, oddRe, oddIm;
};

inline SplitBin SplitOneBin(float aRe, float aIm, float bRe, float bIm, float wRe, float wIm)
{
    const float dRe = aRe - bRe;
    const float dIm = aIm + bIm;
    return {aRe + bRe, aIm - bIm, dRe * wRe + dIm * wIm, dIm * wRe - dRe * wIm};
}

int TrailingZeros(int n)
{
    int zeros = 0;
    while (n > 0 && (n & 1) == 0)
    {
        n >>= 1;
        ++zeros;
    }
    return zeros;
}
} // namespace

int CSplitTransform::CreateInstance(CSplitTransform*& transform, CvecfFFT_If* halfTransform)
{
    return CreateInstance(transform, halfTransform, 2);
}

int CSplitTransform::CreateInstance(CSplitTransform*& transform, CvecfFFT_If* pieceTransform, int numPieces)
{
    transform = nullptr;
    if (pieceTransform == nullptr || pieceTransform->GetSize() < 4 || (numPieces != 2 && numPieces != kMaxPieces))
        return kQuorinInvalidArgument;
    CSplitTransform* instance =
        new (std::nothrow) CSplitTransform(numPieces * pieceTransform->GetSize(), numPieces, pieceTransform);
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

CSplitTransform::CSplitTransform(int size, int numPieces, CvecfFFT_If* pieceTransform)
    : m_iSize(size)
    , m_iNumPieces(numPieces)
    , m_pPieceTransform(pieceTransform)
{
}

CSplitTransform::~CSplitTransform()
{
    vecfFree(m_pfTwiddles);
}

int CSplitTransform::GetPieceOffset(int piece) const
{
    // The bits of the piece reversed: the first split picks the even or odd
    // samples by the piece's highest bit, the next by the one below.
    int offset = 0;
    for (int bit = 1, reversed = m_iNumPieces / 2; bit < m_iNumPieces; bit <<= 1, reversed >>= 1)
        if ((piece & bit) != 0)
            offset |= reversed;
    return offset;
}

void CSplitTransform::ForwardPiece(float* spectrum, const float* chunk, int piece, float* scratch)
{
    const int pieceSize = GetPieceSize();
    ForwardStrided(spectrum + piece * pieceSize, chunk, GetPieceOffset(piece), scratch);
    // Every pair of neighbours that this piece completes, the smaller first.
    for (int size = 2 * pieceSize; size <= m_iSize && (piece + 1) % (size / pieceSize) == 0; size *= 2)
        Combine(spectrum + (piece + 1) * pieceSize - size, size);
}

void CSplitTransform::InverseFirst(float* samples, const float* spectrum, float* evenScratch, float* hold)
{
    const int pieceSize = GetPieceSize();
    const int half = m_iSize / 2;
    // The odd half waits in the hold where its pieces' spectra belong; the
    // even half splits on down to the first piece, whose neighbours follow it.
    Split(spectrum, m_iSize, evenScratch, hold + half - pieceSize);
    for (int size = half; size > pieceSize; size /= 2)
        SplitInPlace(evenScratch, size);
    if (half > pieceSize)
        std::memcpy(hold, evenScratch + pieceSize, static_cast<std::size_t>(half - pieceSize) * sizeof(float));
    m_pPieceTransform->vecfIFFT(samples, evenScratch);
}

void CSplitTransform::InversePiece(float* samples, int piece, float* hold)
{
    const int pieceSize = GetPieceSize();
    float* spectrum = hold + (piece - 1) * pieceSize;
    // The pieces from this one on that are still one spectrum split here.
    for (int size = pieceSize << TrailingZeros(piece); size > pieceSize; size /= 2)
        SplitInPlace(spectrum, size);
    m_pPieceTransform->vecfIFFT(samples, spectrum);
}

void CSplitTransform::ForwardEven(float* spectrum, const float* chunk, float* scratch)
{
    ForwardStrided(spectrum, chunk, 0, scratch);
}

void CSplitTransform::ForwardOdd(float* spectrum, const float* chunk, float* scratch)
{
    ForwardStrided(spectrum + m_iSize / 2, chunk, 1, scratch);
    Combine(spectrum, m_iSize);
}

void CSplitTransform::ForwardStrided(float* spectrum, const float* chunk, int first, float* scratch)
{
    // N/(2P) samples of the chunk's N/2, then the zero padding.
    const int length = m_iSize / (2 * m_iNumPieces);
    const int stride = m_iNumPieces;
    for (int n = 0; n < length; ++n)
        scratch[n] = chunk[stride * n + first];
    vecfSetZero(scratch + length, static_cast<std::size_t>(length));
    m_pPieceTransform->vecfFFT(spectrum, scratch);
}

void CSplitTransform::Combine(float* spectrum, int size) const
{
    // X(k) = E(k) + W^k O(k) and X(S/2 - k) = conj(E(k) - W^k O(k)) for
    // W = exp(-2 pi i / S). Bins k and S/4 - k are done together: their four
    // results land exactly where their four inputs were.
    const int half = size / 2;
    const int quarter = size / 4;
    const int stride = 2 * (m_iSize / size);
    float* even = spectrum;
    float* odd = spectrum + half;
    const float* w = m_pfTwiddles;
    const float evenDc = even[0];
    const float evenLast = even[1];  // E(S/4), real
    const float oddDc = odd[0];
    const float oddLast = odd[1];    // O(S/4), real
    for (int k = 1; 2 * k <= quarter; ++k)
    {
        const int j = quarter - k;
        const float wkRe = w[stride * k], wkIm = w[stride * k + 1];
        const float wjRe = w[stride * j], wjIm = w[stride * j + 1];
        const float ekRe = even[2 * k], ekIm = even[2 * k + 1];
        const float okRe = odd[2 * k], okIm = odd[2 * k + 1];
        const float ejRe = even[2 * j], ejIm = even[2 * j + 1];
        const float ojRe = odd[2 * j], ojIm = odd[2 * j + 1];
        const float tkRe = wkRe * okRe - wkIm * okIm;
        const float tkIm = wkRe * okIm + wkIm * okRe;
        const float tjRe = wjRe * ojRe - wjIm * ojIm;
        const float tjIm = wjRe * ojIm + wjIm * ojRe;
        even[2 * k] = ekRe + tkRe;       // X(k)
        even[2 * k + 1] = ekIm + tkIm;
        odd[2 * j] = ekRe - tkRe;        // X(S/2 - k)
        odd[2 * j + 1] = tkIm - ekIm;
        if (j != k)
        {
            even[2 * j] = ejRe + tjRe;   // X(j)
            even[2 * j + 1] = ejIm + tjIm;
            odd[2 * k] = ejRe - tjRe;    // X(S/2 - j)
            odd[2 * k + 1] = tjIm - ejIm;
        }
    }
    spectrum[0] = evenDc + oddDc;        // X(0)
    spectrum[1] = evenDc - oddDc;        // X(S/2)
    odd[0] = evenLast;                   // X(S/4) = E(S/4) - i O(S/4)
    odd[1] = -oddLast;
}

void CSplitTransform::SplitSpectrum(const float* spectrum, float* evenSpectrum, float* oddSpectrum) const
{
    Split(spectrum, m_iSize, evenSpectrum, oddSpectrum);
}

void CSplitTransform::Split(const float* spectrum, int size, float* evenSpectrum, float* oddSpectrum) const
{
    // The inverse transforms of size/2 points of E' and O' are the even and
    // the odd samples of the inverse transform of X, at the same
    // (unnormalised) scale.
    const int half = size / 2;
    const int quarter = size / 4;
    const int stride = 2 * (m_iSize / size);
    const float* w = m_pfTwiddles;
    const float* upper = spectrum + half;  // bins from S/4 on
    evenSpectrum[0] = spectrum[0] + spectrum[1];
    evenSpectrum[1] = 2.0f * upper[0];
    oddSpectrum[0] = spectrum[0] - spectrum[1];
    oddSpectrum[1] = -2.0f * upper[1];
    for (int k = 1; k < quarter; ++k)
    {
        // X(S/2 - k) sits at 2(S/2 - k) = S - 2k.
        const SplitBin bin = SplitOneBin(spectrum[2 * k], spectrum[2 * k + 1], spectrum[size - 2 * k],
                                         spectrum[size - 2 * k + 1], w[stride * k], w[stride * k + 1]);
        evenSpectrum[2 * k] = bin.evenRe;
        evenSpectrum[2 * k + 1] = bin.evenIm;
        oddSpectrum[2 * k] = bin.oddRe;
        oddSpectrum[2 * k + 1] = bin.oddIm;
    }
}

void CSplitTransform::SplitInPlace(float* spectrum, int size) const
{
    // Bins k and j = S/4 - k read and write the same four places: X(k) and
    // E'(k) at 2k, X(S/2 - j) and O'(k) at S/2 + 2k, and so for j.
    const int half = size / 2;
    const int quarter = size / 4;
    const int stride = 2 * (m_iSize / size);
    const float* w = m_pfTwiddles;
    float* odd = spectrum + half;
    const float dc = spectrum[0];
    const float nyquist = spectrum[1];
    const float middleRe = odd[0];
    const float middleIm = odd[1];
    for (int k = 1; 2 * k <= quarter; ++k)
    {
        const int j = quarter - k;
        const SplitBin binK = SplitOneBin(spectrum[2 * k], spectrum[2 * k + 1], spectrum[size - 2 * k],
                                          spectrum[size - 2 * k + 1], w[stride * k], w[stride * k + 1]);
        const SplitBin binJ = SplitOneBin(spectrum[2 * j], spectrum[2 * j + 1], spectrum[size - 2 * j],
                                          spectrum[size - 2 * j + 1], w[stride * j], w[stride * j + 1]);
        spectrum[2 * k] = binK.evenRe;
        spectrum[2 * k + 1] = binK.evenIm;
        odd[2 * k] = binK.oddRe;
        odd[2 * k + 1] = binK.oddIm;
        if (j != k)
        {
            spectrum[2 * j] = binJ.evenRe;
            spectrum[2 * j + 1] = binJ.evenIm;
            odd[2 * j] = binJ.oddRe;
            odd[2 * j + 1] = binJ.oddIm;
        }
    }
    spectrum[0] = dc + nyquist;
    spectrum[1] = 2.0f * middleRe;
    odd[0] = dc - nyquist;
    odd[1] = -2.0f * middleIm;
}

void CSplitTransform::InverseHalf(float* samples, const float* halfSpectrum)
{
    m_pPieceTransform->vecfIFFT(samples, halfSpectrum);
}
