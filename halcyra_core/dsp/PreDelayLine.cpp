/*
 * Keeps a ring buffer one sample longer than the longest delay and, per block, writes each input
 * sample before reading the one that many samples older.
 */
#include "PreDelayLine.h"

#include "SliceClearing.h"

#include <algorithm>

void PreDelayLine::prepare (float rate, int maxDelay)
{
    sampleRate = rate;
    maxDelaySamples = maxDelay;
    // One spare sample: the longest delay reads the oldest sample, never the
    // one just written.
    size = maxDelay + 1;
    buffer = std::vector<float> (static_cast<size_t> (size), 0.0f);
    writeIndex = 0;
}

void PreDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void PreDelayLine::clearSlice (std::size_t& skip, std::size_t& budget) noexcept
{
    ::clearSlice (buffer.data(), buffer.size(), skip, budget);
}

void PreDelayLine::process (const float* input, float* output, float delaySeconds, int numSamples) noexcept
{
    // Truncated, so 0.5 s at 48 kHz gives 24000 samples; a negative time becomes 0.
    const int delay = std::clamp (static_cast<int> (delaySeconds * sampleRate), 0, maxDelaySamples);
    float* const ring = buffer.data();

    for (int i = 0; i < numSamples; ++i)
    {
        int readIndex = writeIndex - delay;
        if (readIndex < 0)
            readIndex += size;

        // The read index is found before this write but read after it, so a delay of 0 returns the
        // sample just written.
        ring[writeIndex] = input[i];
        if (++writeIndex >= size)
            writeIndex = 0;

        output[i] = ring[readIndex];
    }
}
