// Analysis of the stored impulse: trim range, early/late split and the
// decay points of its backward-integrated energy.
#include "engine/CConvolver.h"

#include "vecf/vecAllocator.h"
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

// Zeroed array of count elements from the kit's allocator; null on failure.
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

int CConvolver::AnalyzeImpulseResponse(int numChannels)
{
    const float sampleRate = m_fHostRate;
    const int length = m_iIRLength;
    const float frame = 0.002f * sampleRate;
    const int frameStep = static_cast<int>(frame);
    const int frameRounded = static_cast<int>(frame + 0.5f);
    const int windowLength = static_cast<int>(0.3f * sampleRate);
    const int endMargin = static_cast<int>(0.4f * sampleRate + 0.5f);

    // An impulse without samples gives the result of an all-zero one.
    int start = 0;
    int end = length;
    int splitOffset = 0;
    int frame5dB = 0;
    int frame35dB = 0;

    if (length >= 1 && numChannels >= 1)
    {
        const int numFrames = std::max(static_cast<int>((static_cast<float>(length) - frame) / frame), 1);
        float* levels = vecfMalloc(static_cast<std::size_t>(length));
        float* decay = AllocZeroed<float>(numFrames);
        if (levels == nullptr || decay == nullptr)
        {
            vecfFree(levels);
            vecAllocator::free(decay);
            return kQuorinOutOfMemory;
        }

        // 1. Level: the channel sum without its mean, per channel.
        double total = 0.0;
        for (int i = 0; i < length; ++i)
        {
            float sum = 0.0f;
            for (int channel = 0; channel < numChannels; ++channel)
                sum += m_ppfIR[channel][i];
            levels[i] = sum;
            total += static_cast<double>(sum);
        }
        const float mean = static_cast<float>(total / static_cast<double>(length));
        const float gain = 1.0f / static_cast<float>(numChannels);
        float peak = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            levels[i] = std::fabs((levels[i] - mean) * gain);
            peak = std::max(peak, levels[i]);
        }

        // 2, 3. Analysed start and end; a level of exactly 0 never qualifies.
        const float startLevel = m_fThreshold * peak;
        for (int i = 0; i < length; ++i)
            if (levels[i] != 0.0f && levels[i] >= startLevel)
            {
                start = std::max(i - 1, 0);
                break;
            }
        const float endLevel = m_fThresholdSet * peak;
        for (int i = length - 1; i >= 1; --i)
            if (levels[i] != 0.0f && levels[i] >= endLevel)
            {
                end = i;
                break;
            }
        const int analysed = end - start;

        // 4. Energy.
        for (int i = 0; i < length; ++i)
            levels[i] *= levels[i];
        const float* energy = levels;

        // 5. Frame energies, integrated backward (entry 0 holds the total).
        if (analysed >= frameStep && frameStep > 0)
        {
            const int last = std::min(static_cast<int>((static_cast<float>(analysed) - frame) / frame - 1.0f),
                                      numFrames - 1);
            for (int k = 0; k <= last; ++k)
            {
                float sum = 0.0f;
                const float* samples = energy + start + k * frameStep;
                for (int i = 0; i < frameStep; ++i)
                    sum += samples[i];
                decay[k] = sum;
            }
            for (int k = last - 1; k >= 0; --k)
                decay[k] += decay[k + 1];
        }
        else if (analysed > 0)
        {
            float sum = 0.0f;
            for (int i = start; i < start + analysed; ++i)
                sum += energy[i];
            decay[0] = sum;
        }

        // 6. Normalised decay over the frames that begin at least 300 ms
        // before the analysed end.
        const int numDecayFrames =
            std::min(static_cast<int>((static_cast<float>(analysed) - 0.3f * sampleRate) / frame), numFrames);
        if (decay[0] > 0.0f && numDecayFrames > 0)
            for (int k = numDecayFrames - 1; k >= 0; --k)
                decay[k] /= decay[0];

        // 7. Statistic per 300 ms window, stepping by one frame. The searches
        // below read up to entry numDecayFrames.
        int numWindows = 1;
        const bool sliding = windowLength + frameStep <= analysed && frameStep > 0;
        if (sliding)
            numWindows = static_cast<int>((static_cast<float>(analysed) - 0.3f * sampleRate) / frame - 1.0f);
        float* statistic = AllocZeroed<float>(std::max({numWindows, numDecayFrames + 1, 1}));
        if (statistic == nullptr)
        {
            vecfFree(levels);
            vecAllocator::free(decay);
            return kQuorinOutOfMemory;
        }
        if (sliding && numWindows > 0)
        {
            // Each window is whole frames plus the head of the next one; the
            // sums of all-positive terms in double precision keep the quiet
            // windows of a long decay exact.
            const int wholeFrames = windowLength / frameStep;
            const int remainder = windowLength % frameStep;
            const int numParts = numWindows + wholeFrames;
            double* frameSums = AllocZeroed<double>(4 * numParts);
            if (frameSums == nullptr)
            {
                vecfFree(levels);
                vecAllocator::free(decay);
                vecAllocator::free(statistic);
                return kQuorinOutOfMemory;
            }
            double* frameSquares = frameSums + numParts;
            double* headSums = frameSquares + numParts;
            double* headSquares = headSums + numParts;
            for (int j = 0; j < numParts; ++j)
            {
                const float* samples = energy + start + j * frameStep;
                // The last part is only ever needed as a head.
                const int count = j + 1 < numParts ? frameStep : remainder;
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
            for (int k = 0; k < numWindows; ++k)
            {
                double sum = headSums[k + wholeFrames];
                double squares = headSquares[k + wholeFrames];
                for (int j = k; j < k + wholeFrames; ++j)
                {
                    sum += frameSums[j];
                    squares += frameSquares[j];
                }
                statistic[k] = WindowStatistic(sum, squares, windowLength);
            }
            vecAllocator::free(frameSums);
        }
        else if (!sliding && analysed > 0)
        {
            double sum = 0.0;
            double squares = 0.0;
            for (int i = start; i < end; ++i)
            {
                const double e = energy[i];
                sum += e;
                squares += e * e;
            }
            statistic[0] = WindowStatistic(sum, squares, analysed);
        }

        // 8. Decay searches.
        const int frame30dB = FirstAtOrBelow(decay, 0, numDecayFrames, kDecay30dB);
        const int frame60dB = FirstAtOrBelow(decay, frame30dB, numDecayFrames, kDecay60dB);
        frame5dB = FirstAtOrBelow(decay, 0, numDecayFrames, kDecay5dB);
        frame35dB = FirstAtOrBelow(decay, 0, numDecayFrames, kDecay35dB);

        // 9. Split: where the statistic crosses its mean over the first 30 dB.
        float meanStatistic = 0.0f;
        for (int k = 0; k < frame30dB; ++k)
            meanStatistic += statistic[k];
        meanStatistic /= static_cast<float>(std::max(frame30dB, 1));
        int firstBelow = frame60dB;
        for (int k = 0; k < frame60dB; ++k)
            if (statistic[k] <= meanStatistic)
            {
                firstBelow = k;
                break;
            }
        int lastAbove = 0;
        for (int k = frame60dB; k >= 1; --k)
            if (statistic[k] >= meanStatistic)
            {
                lastAbove = k;
                break;
            }
        if (firstBelow <= frame30dB && lastAbove < frame30dB)
            splitOffset = static_cast<int>(static_cast<float>(firstBelow + lastAbove) * 0.5f * frame + 0.5f);
        else if (firstBelow <= frame30dB)
            splitOffset = static_cast<int>(static_cast<float>(firstBelow) * frame + 0.5f);
        else if (lastAbove <= frame30dB)
            splitOffset = static_cast<int>(static_cast<float>(lastAbove) * frame + 0.5f);
        else
            splitOffset = std::max(length / 2 - start, 0);

        vecfFree(levels);
        vecAllocator::free(decay);
        vecAllocator::free(statistic);
    }

    // 10, 11. 2 ms of lead-in and 400 ms of tail around the analysed range.
    m_iDecay5dB = frame5dB * frameRounded;
    m_iDecay35dB = frame35dB * frameRounded;
    m_iTrimStart = start - frameRounded;
    m_iTrimEnd = end + endMargin;
    m_iSplit = start + splitOffset;
    return kQuorinNoError;
}
