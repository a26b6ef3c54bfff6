#pragma once

class CvecfFFT_If;

// A real transform of N points, zero padded in its second half, run as P = 2
// or 4 transforms of N/P points (decimation in time): one on every P-th
// sample from each offset, and combination passes. The inverse runs the
// other way round: splits of the spectrum, then P inverse transforms of N/P
// points that give every P-th output sample. So the work of one large
// transform can be spread over P blocks, a piece in each.
//
// Spectra are in the kit's packed layout (DC and Nyquist in the first two
// floats, then the bins as re, im), forward and inverse unscaled like the
// kit's own.
class CSplitTransform
{
public:
    static constexpr int kMaxPieces = 4;

    // halfTransform: the kit's transform of N/2 points, N at least 8; it
    // stays the caller's. 0, or 1000001 when memory is missing.
    static int CreateInstance(CSplitTransform*& transform, CvecfFFT_If* halfTransform);
    // The same in numPieces (2 or 4) pieces on pieceTransform, the kit's
    // transform of N/numPieces points (at least 4).
    static int CreateInstance(CSplitTransform*& transform, CvecfFFT_If* pieceTransform, int numPieces);
    static void DestroyInstance(CSplitTransform*& transform);

    int GetSize() const { return m_iSize; }
    int GetNumPieces() const { return m_iNumPieces; }
    // Floats a piece's scratch, and the pieces' hold between the first
    // inverse piece and the last, take.
    int GetPieceSize() const { return m_iSize / m_iNumPieces; }
    int GetHoldLength() const { return m_iSize - m_iSize / m_iNumPieces; }
    // The output samples of inverse piece `piece` are those at
    // GetPieceOffset(piece) + numPieces·n.
    int GetPieceOffset(int piece) const;

    // Forward piece `piece` (0 .. numPieces - 1, in order) of the transform
    // of `chunk` (N/2 samples, then N/2 zeros) into spectrum (N floats); the
    // last piece leaves the whole spectrum there, or, without combineWhole,
    // the spectra of the even and the odd samples for CombineWhole. scratch
    // holds N/P floats.
    void ForwardPiece(float* spectrum, const float* chunk, int piece, float* scratch, bool combineWhole = true);
    void CombineWhole(float* spectrum) const;

    // The first inverse piece of `spectrum` (which it only reads) into
    // samples (N/P of them): evenScratch holds N/2 floats for this call,
    // hold (GetHoldLength floats) keeps what the later pieces need.
    void InverseFirst(float* samples, const float* spectrum, float* evenScratch, float* hold);
    // Inverse piece `piece` (1 .. numPieces - 1, in order) from the hold.
    void InversePiece(float* samples, int piece, float* hold);

    // The same with the first split on its own: SplitWhole puts the even
    // and the odd half spectra of `spectrum` into tree (N floats), and
    // InverseLeaf(piece) for every piece in order gives its samples from
    // there.
    void SplitWhole(const float* spectrum, float* tree) const;
    void InverseLeaf(float* samples, int piece, float* tree);

    // The halves as single steps (two pieces): ForwardEven leaves the
    // transform of the even samples in spectrum[0, N/2); ForwardOdd puts
    // that of the odd samples into spectrum[N/2, N) and combines both into
    // the whole spectrum. scratch holds N/2 floats.
    void ForwardEven(float* spectrum, const float* chunk, float* scratch);
    void ForwardOdd(float* spectrum, const float* chunk, float* scratch);

    // The half spectra (N/2 floats each) whose inverse transforms are the
    // even and the odd samples of the inverse transform of `spectrum`.
    void SplitSpectrum(const float* spectrum, float* evenSpectrum, float* oddSpectrum) const;
    // Inverse transform of a half spectrum into N/2 samples (two pieces).
    void InverseHalf(float* samples, const float* halfSpectrum);

    CSplitTransform(const CSplitTransform&) = delete;
    CSplitTransform& operator=(const CSplitTransform&) = delete;

private:
    CSplitTransform(int size, int numPieces, CvecfFFT_If* pieceTransform);
    ~CSplitTransform();

    // The piece transform of every P-th chunk sample from `first` on.
    void ForwardStrided(float* spectrum, const float* chunk, int first, float* scratch);
    // Spectrum (`size` floats) of the even samples in [0, size/2), of the
    // odd ones in [size/2, size): the spectrum of all, in place.
    void Combine(float* spectrum, int size) const;
    // The even and odd half spectra of a spectrum of `size` floats: apart,
    // or in place (the even half into [0, size/2), the odd into the rest).
    void Split(const float* spectrum, int size, float* evenSpectrum, float* oddSpectrum) const;
    void SplitInPlace(float* spectrum, int size) const;

    const int m_iSize;
    const int m_iNumPieces;
    CvecfFFT_If* const m_pPieceTransform;
    // exp(-2·pi·i·k / N) for k in [0, N/4), as re, im; a combination or a
    // split of a smaller size takes every (N / size)-th.
    float* m_pfTwiddles = nullptr;
};
