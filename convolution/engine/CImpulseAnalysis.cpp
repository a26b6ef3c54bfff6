#include "engine/CImpulseAnalysis.h"

#include "vecf/vecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kDecay30dB = 0.001f;
constexpr float kDecay60dB = 0.000001f;
constexpr float kDecay5dB = 0.31622776f;
constexpr float kDecay35dB = 0.00031622776f;

// Zeroed array of count elements (at least one) from the kit's allocator;
// null on failure.
template <typename T>
T* AllocZeroed(int count)
{
    const std::size_t bytes = static_cast<std::size_t>(std::max(count, 1)) * sizeof(T);
    void* p = vecAllocator::malloc(bytes, alignof(T));
    if (p != nullptr)
        std::memset(p, 0, bytes);
    return static_cast<T*>(p);
}

// About 3 for noise-like reverberation, larger for sparse, impulsive content.
float WindowStatistic(double sum, double sumOfSquares, int count)
{
    if (sum == 0.0)
        return 0.0f;
    const double m = static_cast<double>(count);
    return static_cast<float>(m * m * sumOfSquares / (std::max(m - 1.0, 1.0) * sum * sum));
}

// First k in [first, end) with curve[k] <= level, or end; 0 when end <= 0.
int FirstAtOrBelow(const float* curve, int first, int end, float level)
{
    if (end <= 0)
        return 0;
    for (int k = first; k < end; ++k)
        if (curve[k] <= level)
            return k;
    return end;
}
} // namespace

int CImpulseAnalysis::Analyze(const float* const* impulse, int numChannels, int length, float sampleRate,
                              float startThreshold, float endThreshold)
{
    SetGrid(sampleRate);
    m_iLength = length;
    m_iStart = 0;
    m_iEnd = length;
    m_iSplitOffset = 0;
    m_iFrame5dB = 0;
    m_iFrame35dB = 0;
    if (length < 1 || numChannels < 1)
        return kQuorinNoError;

    m_iNumFrames = std::max(static_cast<int>((static_cast<float>(length) - m_fFrame) / m_fFrame), 1);
    // Both are requested before either is checked: the allocation order is
    // part of what the out-of-memory tests replay.
    m_Levels.reset(vecfMalloc(static_cast<std::size_t>(length)));
    m_Decay.reset(AllocZeroed<float>(m_iNumFrames));
    if (m_Levels == nullptr || m_Decay == nullptr)
        return kQuorinOutOfMemory;

    const float peak = MeasureLevels(impulse, numChannels);
    FindAnalysedRange(startThreshold * peak, endThreshold * peak);
    SquareLevels();
    IntegrateFrameEnergies();
    NormaliseDecay();
    if (MeasureStatistic() != kQuorinNoError)
        return kQuorinOutOfMemory;
    FindDecayPoints();
    FindSplit();
    return kQuorinNoError;
}

void CImpulseAnalysis::SetGrid(float sampleRate)
{
    m_fSampleRate = sampleRate;
    m_fFrame = 0.002f * sampleRate;
    m_iFrameStep = static_cast<int>(m_fFrame);
    m_iFrameRounded = static_cast<int>(m_fFrame + 0.5f);
    m_iWindowLength = static_cast<int>(0.3f * sampleRate);
    m_iEndMargin = static_cast<int>(0.4f * sampleRate + 0.5f);
}

// The channel sum without its mean, per channel; returns the peak.
float CImpulseAnalysis::MeasureLevels(const float* const* impulse, int numChannels)
{
    float* levels = m_Levels.get();
    double total = 0.0;
    for (int i = 0; i < m_iLength; ++i)
    {
        float sum = 0.0f;
        for (int channel = 0; channel < numChannels; ++channel)
            sum += impulse[channel][i];
        levels[i] = sum;
        total += static_cast<double>(sum);
    }
    const float mean = static_cast<float>(total / static_cast<double>(m_iLength));
    const float gain = 1.0f / static_cast<float>(numChannels);
    float peak = 0.0f;
    for (int i = 0; i < m_iLength; ++i)
    {
        levels[i] = std::fabs((levels[i] - mean) * gain);
        peak = std::max(peak, levels[i]);
    }
    return peak;
}

// The first sample up to the start level (one before it) and the last one
// up to the end level; a level of exactly 0 never qualifies.
void CImpulseAnalysis::FindAnalysedRange(float startLevel, float endLevel)
{
    const float* levels = m_Levels.get();
    for (int i = 0; i < m_iLength; ++i)
        if (levels[i] != 0.0f && levels[i] >= startLevel)
        {
            m_iStart = std::max(i - 1, 0);
            break;
        }
    for (int i = m_iLength - 1; i >= 1; --i)
        if (levels[i] != 0.0f && levels[i] >= endLevel)
        {
            m_iEnd = i;
            break;
        }
    m_iAnalysed = m_iEnd - m_iStart;
}

void CImpulseAnalysis::SquareLevels()
{
    float* levels = m_Levels.get();
    for (int i = 0; i < m_iLength; ++i)
        levels[i] *= levels[i];
}

// Frame energies from the analysed start, integrated backward (entry 0
// holds the total).
void CImpulseAnalysis::IntegrateFrameEnergies()
{
    const float* energy = m_Levels.get();
    float* decay = m_Decay.get();
    if (m_iAnalysed >= m_iFrameStep && m_iFrameStep > 0)
    {
        const int last = std::min(static_cast<int>((static_cast<float>(m_iAnalysed) - m_fFrame) / m_fFrame - 1.0f),
                                  m_iNumFrames - 1);
        for (int k = 0; k <= last; ++k)
        {
            float sum = 0.0f;
            const float* samples = energy + m_iStart + k * m_iFrameStep;
            for (int i = 0; i < m_iFrameStep; ++i)
                sum += samples[i];
            decay[k] = sum;
        }
        for (int k = last - 1; k >= 0; --k)
            decay[k] += decay[k + 1];
    }
    else if (m_iAnalysed > 0)
    {
        float sum = 0.0f;
        for (int i = m_iStart; i < m_iStart + m_iAnalysed; ++i)
            sum += energy[i];
        decay[0] = sum;
    }
}

// Normalised decay over the frames that begin at least 300 ms before the
// analysed end.
void CImpulseAnalysis::NormaliseDecay()
{
    float* decay = m_Decay.get();
    m_iNumDecayFrames = std::min(
        static_cast<int>((static_cast<float>(m_iAnalysed) - 0.3f * m_fSampleRate) / m_fFrame), m_iNumFrames);
    if (decay[0] > 0.0f && m_iNumDecayFrames > 0)
        for (int k = m_iNumDecayFrames - 1; k >= 0; --k)
            decay[k] /= decay[0];
}

// The statistic per 300 ms window, stepping by one frame, or over the whole
// analysed range when it holds no window. The searches read up to entry
// m_iNumDecayFrames.
int CImpulseAnalysis::MeasureStatistic()
{
    int numWindows = 1;
    const bool sliding = m_iWindowLength + m_iFrameStep <= m_iAnalysed && m_iFrameStep > 0;
    if (sliding)
        numWindows =
            static_cast<int>((static_cast<float>(m_iAnalysed) - 0.3f * m_fSampleRate) / m_fFrame - 1.0f);
    m_Statistic.reset(AllocZeroed<float>(std::max({numWindows, m_iNumDecayFrames + 1, 1})));
    if (m_Statistic == nullptr)
        return kQuorinOutOfMemory;
    if (sliding && numWindows > 0)
        return MeasureWindowStatistics(numWindows);
    if (!sliding && m_iAnalysed > 0)
        MeasureWholeStatistic();
    return kQuorinNoError;
}

// Each window is whole frames plus the head of the next one; the sums of
// all-positive terms in double precision keep the quiet windows of a long
// decay exact.
int CImpulseAnalysis::MeasureWindowStatistics(int numWindows)
{
    const int wholeFrames = m_iWindowLength / m_iFrameStep;
    const int remainder = m_iWindowLength % m_iFrameStep;
    const int numParts = numWindows + wholeFrames;
    const Buffer<double> sums(AllocZeroed<double>(4 * numParts));
    if (sums == nullptr)
        return kQuorinOutOfMemory;
    double* frameSums = sums.get();
    double* frameSquares = frameSums + numParts;
    double* headSums = frameSquares + numParts;
    double* headSquares = headSums + numParts;

    const float* energy = m_Levels.get();
    for (int j = 0; j < numParts; ++j)
    {
        const float* samples = energy + m_iStart + j * m_iFrameStep;
        // The last part is only ever needed as a head.
        const int count = j + 1 < numParts ? m_iFrameStep : remainder;
        double sum = 0.0;
        double squares = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const double e = samples[i];
            sum += e;
            squares += e * e;
            if (i + 1 == remainder)
            {
                headSums[j] = sum;
                headSquares[j] = squares;
            }
        }
        frameSums[j] = sum;
        frameSquares[j] = squares;
    }

    float* statistic = m_Statistic.get();
    for (int k = 0; k < numWindows; ++k)
    {
        double sum = headSums[k + wholeFrames];
        double squares = headSquares[k + wholeFrames];
        for (int j = k; j < k + wholeFrames; ++j)
        {
            sum += frameSums[j];
            squares += frameSquares[j];
        }
        statistic[k] = WindowStatistic(sum, squares, m_iWindowLength);
    }
    return kQuorinNoError;
}

void CImpulseAnalysis::MeasureWholeStatistic()
{
    const float* energy = m_Levels.get();
    double sum = 0.0;
    double squares = 0.0;
    for (int i = m_iStart; i < m_iEnd; ++i)
    {
        const double e = energy[i];
        sum += e;
        squares += e * e;
    }
    m_Statistic[0] = WindowStatistic(sum, squares, m_iAnalysed);
}

void CImpulseAnalysis::FindDecayPoints()
{
    const float* decay = m_Decay.get();
    m_iFrame30dB = FirstAtOrBelow(decay, 0, m_iNumDecayFrames, kDecay30dB);
    m_iFrame60dB = FirstAtOrBelow(decay, m_iFrame30dB, m_iNumDecayFrames, kDecay60dB);
    m_iFrame5dB = FirstAtOrBelow(decay, 0, m_iNumDecayFrames, kDecay5dB);
    m_iFrame35dB = FirstAtOrBelow(decay, 0, m_iNumDecayFrames, kDecay35dB);
}

// The split: where the statistic crosses its mean over the first 30 dB of
// decay, from the analysed start.
void CImpulseAnalysis::FindSplit()
{
    const float* statistic = m_Statistic.get();
    float meanStatistic = 0.0f;
    for (int k = 0; k < m_iFrame30dB; ++k)
        meanStatistic += statistic[k];
    meanStatistic /= static_cast<float>(std::max(m_iFrame30dB, 1));
    int firstBelow = m_iFrame60dB;
    for (int k = 0; k < m_iFrame60dB; ++k)
        if (statistic[k] <= meanStatistic)
        {
            firstBelow = k;
            break;
        }
    int lastAbove = 0;
    for (int k = m_iFrame60dB; k >= 1; --k)
        if (statistic[k] >= meanStatistic)
        {
            lastAbove = k;
            break;
        }
    if (firstBelow <= m_iFrame30dB && lastAbove < m_iFrame30dB)
        m_iSplitOffset = static_cast<int>(static_cast<float>(firstBelow + lastAbove) * 0.5f * m_fFrame + 0.5f);
    else if (firstBelow <= m_iFrame30dB)
        m_iSplitOffset = static_cast<int>(static_cast<float>(firstBelow) * m_fFrame + 0.5f);
    else if (lastAbove <= m_iFrame30dB)
        m_iSplitOffset = static_cast<int>(static_cast<float>(lastAbove) * m_fFrame + 0.5f);
    else
        m_iSplitOffset = std::max(m_iLength / 2 - m_iStart, 0);
}
