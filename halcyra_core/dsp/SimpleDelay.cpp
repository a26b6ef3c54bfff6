/*
 * Implements a ring-buffer delay line read at a fractional delay, linear or cubic, with an
 * optional dcBlocker on the output. step is the shared core: it writes the input, clamps the delay
 * to [0, maxDelaySamples], reads behind the write position, stores lastOutput and advances.
 * processFrame serves callers that do their own feedback, while processBlock feeds lastOutput back
 * itself. Before prepare allocates the buffer, processFrame returns 0 and processBlock writes
 * nothing.
 */
#include "SimpleDelay.h"

#include "RingInterpolation.h"
#include "SliceClearing.h"

#include <algorithm>

void SimpleDelay::prepare (double rate)
{
    sampleRate = static_cast<float> (rate);
    // Truncated; with maxDelaySeconds of 1 at 48 kHz this is 48000 and the buffer holds 48002.
    maxDelaySamples = static_cast<int> (maxDelaySeconds * sampleRate);
    // Two spare samples: the cubic read at the longest delay still finds all
    // four neighbours without touching the sample just written.
    size = maxDelaySamples + 2;

    // A fresh buffer of exactly this size (assign would keep a larger one).
    buffer = std::vector<float> (static_cast<size_t> (size), 0.0f);
    // dcBlocker is given the sample period (1 / rate), not the rate itself.
    dcBlocker.setSampleRate (1.0f / sampleRate);
    writeIndex = 0;
    lastOutput = 0.0f;
}

void SimpleDelay::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    restartPosition();
}

void SimpleDelay::clearSlice (std::size_t& skip, std::size_t& budget) noexcept
{
    ::clearSlice (buffer.data(), buffer.size(), skip, budget);
}

void SimpleDelay::restartPosition() noexcept
{
    writeIndex = 0;
    lastOutput = 0.0f;
}

float SimpleDelay::processFrame (float input, float delaySeconds, int interpolation) noexcept
{
    if (buffer.empty())
        return 0.0f;

    return step (input, delaySeconds, interpolation);
}

void SimpleDelay::processBlock (const float* input,
                                const float* delaySeconds,
                                const float* feedback,
                                int interpolation,
                                float* output,
                                int sampleCount) noexcept
{
    if (buffer.empty() || sampleCount < 1)
        return;

    for (int i = 0; i < sampleCount; ++i)
    {
        // With zero gain the input is passed alone, so a non-finite lastOutput cannot reach it
        // through 0 x NaN.
        const float x = feedback[i] != 0.0f ? input[i] + feedback[i] * lastOutput : input[i];
        output[i] = step (x, delaySeconds[i], interpolation);
    }
}

float SimpleDelay::step (float input, float delaySeconds, int interpolation) noexcept
{
    float* const ring = buffer.data();
    ring[writeIndex] = input;

    const float longest = static_cast<float> (maxDelaySamples);
    float delaySamples = delaySeconds * sampleRate;
    if (delaySamples < 0.0f)
        delaySamples = 0.0f;
    else if (delaySamples > longest)
        delaySamples = longest;

    // With size 48002, writeIndex 10 and a delay of 100.5 samples, this gives -90.5, wrapped to
    // 47911.5.
    float position = static_cast<float> (writeIndex) - delaySamples;
    if (position < 0.0f)
        position += static_cast<float> (size);

    float y = interpolation != 0 ? RingInterpolation::cubic (ring, size, position)
                                 : RingInterpolation::linear (ring, size, position);
    if (dcBlock)
        y = dcBlocker.process (y);

    // lastOutput holds the value after dcBlocker, so processBlock's feedback has passed the
    // blocker as well.
    lastOutput = y;
    if (++writeIndex >= size)
        writeIndex = 0;

    return y;
}
