#pragma once

#include "timestretch/CTimeStretchMCIf.h"

namespace RubberBand
{
class RubberBandStretcher;
}

// CTimeStretchMCIf over Rubber Band's real-time R2 engine. The library's
// output collects in a FIFO of our own, from which every call takes exactly
// one block; GetFramesNeeded keeps a margin of frames buffered so that no
// call runs short while input remains. The start pad the library prefers is
// fed before the first input and its start delay (with a correction for the
// library's frame steering) dropped from the output, which keeps the output
// aligned with the input at frame 0.
class CTimeStretchMC : public CTimeStretchMCIf
{
public:
    static constexpr int kMaxBlockSize = 16384;

    CTimeStretchMC(int blockSize, int numChannels, float sampleRate);
    ~CTimeStretchMC() override;

    // Creates the library instance and the buffers; kQuorinNoError or
    // kQuorinOutOfMemory.
    int Init();

    int SetStretchQPitchFactor(float& stretch, float pitch, bool preserveFormant) override;
    int GetFramesNeeded() override;
    int ProcessData(const float* const* input, int frames, float* const* output) override;
    int Reset() override;

    // Calls since creation that ran short of output while input remained.
    long GetNumShortCalls() const { return m_lShortCalls; }

    CTimeStretchMC(const CTimeStretchMC&) = delete;
    CTimeStretchMC& operator=(const CTimeStretchMC&) = delete;

private:
    // Output frames kept buffered beyond one block while input remains.
    static constexpr int kMargin = 4096;
    // Input is handed to the library in pieces of at most this many frames.
    static constexpr int kFeedLength = 4096;

    void FeedStartPad();
    void Feed(const float* const* input, int frames);
    // Moves what the library has ready into the FIFO, as far as it fits,
    // dropping the start delay first.
    void Drain();
    // One block from the FIFO, zero-padded when it holds less.
    void PopBlock(float* const* output);
    void QueryStartAlignment();

    const int m_iBlockSize;
    const int m_iNumChannels;
    const float m_fSampleRate;
    RubberBand::RubberBandStretcher* m_pStretcher = nullptr;
    float m_fStretch = 1.0f;
    float m_fPitch = 1.0f;

    // Per channel m_iFifoCapacity frames; the data lies at [start, start + fill).
    float** m_ppfFifo = nullptr;
    int m_iFifoCapacity = 0;
    int m_iFifoStart = 0;
    int m_iFifoFill = 0;
    // kFeedLength zeros, and per-channel pointers to them.
    float* m_pfZeros = nullptr;
    const float** m_ppfZeroInputs = nullptr;
    const float** m_ppfInputs = nullptr;
    float** m_ppfOutputs = nullptr;

    int m_iStartPadPending = 0;
    int m_iStartDelayPending = 0;
    bool m_bStarted = false;
    bool m_bFlushing = false;
    long m_lShortCalls = 0;
};
