#pragma once

class CvecfFFT_If;

// A real transform of N points, zero padded in its second half, run as two
// transforms of N/2 points (decimation in time): one on the even samples,
// one on the odd samples, and a combination pass. The inverse runs the other
// way round: a split of the spectrum, then two inverse transforms of N/2
// points that give the even and the odd output samples. So the work of one
// large transform can be spread over two blocks.
//
// Spectra are in the kit's packed layout (DC and Nyquist in the first two
// floats, then the bins as re, im), forward and inverse unscaled like the
// kit's own.
class CSplitTransform
{
public:
    // halfTransform: the kit's transform of N/2 points, N at least 8; it
    // stays the caller's. 0, or 1000001 when memory is missing.
    static int CreateInstance(CSplitTransform*& transform, CvecfFFT_If* halfTransform);
    static void DestroyInstance(CSplitTransform*& transform);

    int GetSize() const { return m_iSize; }

    // The transform of `chunk` (N/2 samples, then N/2 zeros) into spectrum
    // (N floats). ForwardEven leaves the transform of the even samples in
    // spectrum[0, N/2); ForwardOdd puts that of the odd samples into
    // spectrum[N/2, N) and combines both into the whole spectrum. scratch
    // holds N/2 floats.
    void ForwardEven(float* spectrum, const float* chunk, float* scratch);
    void ForwardOdd(float* spectrum, const float* chunk, float* scratch);

    // The half spectra (N/2 floats each) whose inverse transforms are the
    // even and the odd samples of the inverse transform of `spectrum`.
    void SplitSpectrum(const float* spectrum, float* evenSpectrum, float* oddSpectrum) const;
    // Inverse transform of a half spectrum into N/2 samples.
    void InverseHalf(float* samples, const float* halfSpectrum);

    CSplitTransform(const CSplitTransform&) = delete;
    CSplitTransform& operator=(const CSplitTransform&) = delete;

private:
    CSplitTransform(int size, CvecfFFT_If* halfTransform);
    ~CSplitTransform();

    // The half transform of every second chunk sample from `first` on.
    void ForwardHalf(float* spectrum, const float* chunk, int first, float* scratch);
    // Spectrum of the even samples in [0, N/2), of the odd ones in [N/2, N):
    // the spectrum of all, in place.
    void Combine(float* spectrum) const;

    const int m_iSize;
    CvecfFFT_If* const m_pHalfTransform;
    // exp(-2·pi·i·k / N) for k in [0, N/4), as re, im.
    float* m_pfTwiddles = nullptr;
};
