#pragma once

#include "DcBlocker.h"

#include <cstddef>
#include <vector>

/** A one-channel fractional delay line, read with cubic (Hermite) or linear
    interpolation, with optional feedback from its own last output and an
    optional 40 Hz DC blocker on its output.

    The owner sets the maximum delay and the DC blocker, then prepares the
    line for the sample rate (the only allocation). An unprepared line has no
    buffer and processes nothing.
*/
class SimpleDelay
{
public:
    /** The longest delay the next prepare makes room for (1 s by default). */
    void setMaxDelaySeconds (float seconds) noexcept { maxDelaySeconds = seconds; }

    void setDcBlockerEnabled (bool shouldBlock) noexcept { dcBlock = shouldBlock; }

    /** Allocates a zeroed buffer for the rate and restarts at position 0.
        The DC blocker's state is kept. */
    void prepare (double sampleRate);

    /** Back to silence without reallocating. */
    void clear() noexcept;

    /** Silences a slice of the buffer (clearSlice); restartPosition then
        does the rest of clear. */
    void clearSlice (std::size_t& skip, std::size_t& budget) noexcept;
    void restartPosition() noexcept;

    /** One sample in, one out, without feedback. Returns 0 when unprepared. */
    float processFrame (float input, float delaySeconds, int interpolation) noexcept;

    /** Per sample i: delaySeconds[i] and the feedback gain feedback[i] on the
        last output. interpolation != 0 reads cubic. input and output may be
        the same array. */
    void processBlock (const float* input,
                       const float* delaySeconds,
                       const float* feedback,
                       int interpolation,
                       float* output,
                       int sampleCount) noexcept;

    int getMaxDelaySamples() const noexcept { return maxDelaySamples; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    float step (float input, float delaySeconds, int interpolation) noexcept;

    std::vector<float> buffer;
    int size = 0;
    int writeIndex = 0;
    float sampleRate = 44100.0f;
    int maxDelaySamples = 0;
    float maxDelaySeconds = 1.0f;
    float lastOutput = 0.0f;
    bool dcBlock = false;
    DcBlocker dcBlocker;
};
