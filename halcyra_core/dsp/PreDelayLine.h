#pragma once

#include <cstddef>
#include <vector>

/** A whole-sample delay applied to a block: the reverbs' pre-delay. The
    delay is set per block and jumps; it is not smoothed.
*/
class PreDelayLine
{
public:
    /** A new zeroed buffer with room for delays up to maxDelaySamples; the
        write position restarts at 0, since the old one may lie outside the
        new buffer. */
    void prepare (float sampleRate, int maxDelaySamples);

    /** Silences the line; the write position stays. */
    void clear() noexcept;

    /** Silences a slice of the line (clearSlice). */
    void clearSlice (std::size_t& skip, std::size_t& budget) noexcept;

    /** Delays the block by delaySeconds x the rate, truncated and clamped to
        [0, maximum]. A delay of 0 passes each input sample at once. input and
        output may be the same array. */
    void process (const float* input, float* output, float delaySeconds, int numSamples) noexcept;

    int getMaxDelaySamples() const noexcept { return maxDelaySamples; }

private:
    std::vector<float> buffer;
    int size = 0;
    int writeIndex = 0;
    float sampleRate = 44100.0f;
    int maxDelaySamples = 0;
};
