#include "engine/CSplitTransform.h"

#include "quorinResultCodes.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecLib.h"

#include <emmintrin.h>

#include <algorithm>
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

// The bin of each half spectrum at `even` and at `odd`.
inline void StoreBin(const SplitBin& bin, float* even, float* odd)
{
    even[0] = bin.evenRe;
    even[1] = bin.evenIm;
    odd[0] = bin.oddRe;
    odd[1] = bin.oddIm;
}

// Two complex values at a time, as re, im, re, im, with SSE. Only exact
// operations and the scalar code's own products and sums, in the same
// order: the results are the scalar code's to the bit.
inline __m128 Load(const float* p)
{
    return _mm_loadu_ps(p);
}

inline void Store(float* p, __m128 v)
{
    _mm_storeu_ps(p, v);
}

// The two values in the other order.
inline __m128 Reverse(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
}

inline __m128 DuplicateRe(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 0, 0));
}

inline __m128 DuplicateIm(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 1, 1));
}

inline __m128 SwapReIm(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));
}

// The real parts of `re`, the imaginary parts of `im`.
inline __m128 Blend(__m128 re, __m128 im)
{
    const __m128 realLanes = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0));
    return _mm_or_ps(_mm_and_ps(realLanes, re), _mm_andnot_ps(realLanes, im));
}

// Twiddles k and k + 1 of a table read every `stride` floats.
inline __m128 LoadTwiddles(const float* w, int stride, int k)
{
    if (stride == 2)
        return Load(w + 2 * k);
    return _mm_shuffle_ps(Load(w + stride * k), Load(w + stride * (k + 1)), _MM_SHUFFLE(1, 0, 1, 0));
}

// w times o: (wRe oRe - wIm oIm, wRe oIm + wIm oRe).
inline __m128 Multiply(__m128 w, __m128 o)
{
    const __m128 a = _mm_mul_ps(DuplicateRe(w), o);
    const __m128 b = _mm_mul_ps(DuplicateIm(w), SwapReIm(o));
    return Blend(_mm_sub_ps(a, b), _mm_add_ps(a, b));
}

// SplitOneBin for two bins: a = X(k), b = X(size/2 - k), w = W^k.
inline void SplitTwoBins(__m128 a, __m128 b, __m128 w, __m128& even, __m128& odd)
{
    const __m128 sum = _mm_add_ps(a, b);
    const __m128 difference = _mm_sub_ps(a, b);
    even = Blend(sum, difference);
    const __m128 d = Blend(difference, sum);
    const __m128 p = _mm_mul_ps(d, DuplicateRe(w));
    const __m128 q = _mm_mul_ps(SwapReIm(d), DuplicateIm(w));
    odd = Blend(_mm_add_ps(p, q), _mm_sub_ps(p, q));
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

void CSplitTransform::ForwardPiece(float* spectrum, const float* chunk, int piece, float* scratch, bool combineWhole)
{
    const int pieceSize = GetPieceSize();
    const int largest = combineWhole ? m_iSize : m_iSize / 2;
    ForwardStrided(spectrum + piece * pieceSize, chunk, GetPieceOffset(piece), scratch);
    // Every pair of neighbours that this piece completes, the smaller first.
    for (int size = 2 * pieceSize; size <= largest && (piece + 1) % (size / pieceSize) == 0; size *= 2)
        Combine(spectrum + (piece + 1) * pieceSize - size, size);
}

void CSplitTransform::CombineWhole(float* spectrum) const
{
    Combine(spectrum, m_iSize);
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

void CSplitTransform::SplitWhole(const float* spectrum, float* tree) const
{
    Split(spectrum, m_iSize, tree, tree + m_iSize / 2);
}

void CSplitTransform::InverseLeaf(float* samples, int piece, float* tree)
{
    // The halves below the whole that start at this piece are split here.
    const int pieceSize = GetPieceSize();
    float* spectrum = tree + piece * pieceSize;
    const int largest = piece == 0 ? m_iSize / 2 : std::min(m_iSize / 2, pieceSize << TrailingZeros(piece));
    for (int size = largest; size > pieceSize; size /= 2)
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
    int k = 1;
    // Two bins and their partners at a time while the four stay apart.
    for (; k + 1 < quarter - k - 1; k += 2)
    {
        const int j = quarter - k - 1;
        const __m128 ek = Load(even + 2 * k);
        const __m128 ok = Load(odd + 2 * k);
        const __m128 ej = Load(even + 2 * j);
        const __m128 oj = Load(odd + 2 * j);
        const __m128 tk = Multiply(LoadTwiddles(w, stride, k), ok);
        const __m128 tj = Multiply(LoadTwiddles(w, stride, j), oj);
        Store(even + 2 * k, _mm_add_ps(ek, tk));
        Store(odd + 2 * j, Reverse(Blend(_mm_sub_ps(ek, tk), _mm_sub_ps(tk, ek))));
        Store(even + 2 * j, _mm_add_ps(ej, tj));
        Store(odd + 2 * k, Reverse(Blend(_mm_sub_ps(ej, tj), _mm_sub_ps(tj, ej))));
    }
    for (; 2 * k <= quarter; ++k)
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
    int k = 1;
    for (; k + 1 < quarter; k += 2)
    {
        __m128 even;
        __m128 odd;
        SplitTwoBins(Load(spectrum + 2 * k), Reverse(Load(spectrum + size - 2 * k - 2)),
                     LoadTwiddles(w, stride, k), even, odd);
        Store(evenSpectrum + 2 * k, even);
        Store(oddSpectrum + 2 * k, odd);
    }
    for (; k < quarter; ++k)
    {
        // X(S/2 - k) sits at 2(S/2 - k) = S - 2k.
        StoreBin(SplitOneBin(spectrum[2 * k], spectrum[2 * k + 1], spectrum[size - 2 * k], spectrum[size - 2 * k + 1],
                             w[stride * k], w[stride * k + 1]),
                 evenSpectrum + 2 * k, oddSpectrum + 2 * k);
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
    int k = 1;
    // Two bins and their partners at a time while the four stay apart.
    for (; k + 1 < quarter - k - 1; k += 2)
    {
        const int j = quarter - k - 1;
        __m128 evenK;
        __m128 oddK;
        __m128 evenJ;
        __m128 oddJ;
        SplitTwoBins(Load(spectrum + 2 * k), Reverse(Load(spectrum + size - 2 * k - 2)),
                     LoadTwiddles(w, stride, k), evenK, oddK);
        SplitTwoBins(Load(spectrum + 2 * j), Reverse(Load(odd + 2 * k)), LoadTwiddles(w, stride, j), evenJ, oddJ);
        Store(spectrum + 2 * k, evenK);
        Store(odd + 2 * k, oddK);
        Store(spectrum + 2 * j, evenJ);
        Store(odd + 2 * j, oddJ);
    }
    for (; 2 * k <= quarter; ++k)
    {
        const int j = quarter - k;
        const SplitBin binK = SplitOneBin(spectrum[2 * k], spectrum[2 * k + 1], spectrum[size - 2 * k],
                                          spectrum[size - 2 * k + 1], w[stride * k], w[stride * k + 1]);
        const SplitBin binJ = SplitOneBin(spectrum[2 * j], spectrum[2 * j + 1], spectrum[size - 2 * j],
                                          spectrum[size - 2 * j + 1], w[stride * j], w[stride * j + 1]);
        StoreBin(binK, spectrum + 2 * k, odd + 2 * k);
        if (j != k)
            StoreBin(binJ, spectrum + 2 * j, odd + 2 * j);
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
