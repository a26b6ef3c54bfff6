#pragma once

#include "quorinResultCodes.h"
#include "vecf/vecAllocator.h"

#include <memory>

// Analysis of a stored impulse: the trim range, the early/late split and the
// decay points of its backward-integrated energy, all in samples at the
// impulse's rate. The working buffers come from the kit's allocator and are
// released with the analysis, so a failed allocation is a result code, never
// an exception or a leak.
class CImpulseAnalysis
{
public:
    // impulse: numChannels buffers of `length` samples at sampleRate. A level
    // counts as sound from startThreshold x peak at the start and from
    // endThreshold x peak at the end. An impulse without samples or channels
    // gives the result of an all-zero one. kQuorinNoError or
    // kQuorinOutOfMemory (the results are then undefined).
    int Analyze(const float* const* impulse, int numChannels, int length, float sampleRate, float startThreshold,
                float endThreshold);

    // 2 ms before the analysed start, and 400 ms after its end.
    int GetTrimStart() const { return m_iStart - m_iFrameRounded; }
    int GetTrimEnd() const { return m_iEnd + m_iEndMargin; }
    // The early/late split, from the stored impulse's start.
    int GetSplit() const { return m_iStart + m_iSplitOffset; }
    // Where the integrated energy has fallen by 5 and by 35 dB, from the
    // analysed start.
    int GetDecay5dB() const { return m_iFrame5dB * m_iFrameRounded; }
    int GetDecay35dB() const { return m_iFrame35dB * m_iFrameRounded; }

private:
    template <typename T>
    using Buffer = std::unique_ptr<T[], vecAllocatorDeleter>;

    void SetGrid(float sampleRate);
    // The steps, in order; each works on what the previous ones left.
    float MeasureLevels(const float* const* impulse, int numChannels);
    void FindAnalysedRange(float startLevel, float endLevel);
    void SquareLevels();
    void IntegrateFrameEnergies();
    void NormaliseDecay();
    int MeasureStatistic();
    int MeasureWindowStatistics(int numWindows);
    void MeasureWholeStatistic();
    void FindDecayPoints();
    void FindSplit();

    // The grid: 2 ms frames, 300 ms statistic windows.
    float m_fSampleRate = 0.0f;
    float m_fFrame = 0.0f;
    int m_iFrameStep = 0;
    int m_iFrameRounded = 0;
    int m_iWindowLength = 0;
    int m_iEndMargin = 0;

    int m_iLength = 0;
    int m_iNumFrames = 0;
    int m_iAnalysed = 0;
    int m_iNumDecayFrames = 0;

    // Per-sample level, then energy; decay per frame; statistic per window.
    Buffer<float> m_Levels;
    Buffer<float> m_Decay;
    Buffer<float> m_Statistic;

    int m_iStart = 0;
    int m_iEnd = 0;
    int m_iSplitOffset = 0;
    int m_iFrame5dB = 0;
    int m_iFrame30dB = 0;
    int m_iFrame35dB = 0;
    int m_iFrame60dB = 0;
};
