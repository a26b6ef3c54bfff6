#pragma once

#include "PreDelayLine.h"
#include "ShimmerDelayTime.h"
#include "ShimmerPitchShifter.h"

#include <array>
#include <cstddef>
#include <vector>

/** One channel of the "Shimmer" reverb: a two-second pre-delay, then eight
    delay lines fed back through the unnormalised 8 x 8 Hadamard matrix. Line
    0 carries a pitch shifter (0.15 dry, 0.85 pitched) and a low-pass pair in
    its feedback, so each pass shifts part of the tail. The output is 0.2 x
    the sum of the lines.

    Line times come from shimmerDelayTime with a stride: line k uses entry
    7 + k x stride, so line 0 is always 19 ms.
*/
class ShimmerReverb8x8
{
public:
    static constexpr int numLines = 8;

    /** Starts with a pre-delay for 44.1 kHz and no line buffers. */
    ShimmerReverb8x8();

    /** Allocates and clears every buffer for the rate; all write positions
        restart at 0. */
    void setSampleRate (float sampleRate);

    /** Silences the lines, the matrix inputs, the pre-delay, the low-pass
        states and the pitch shifter's window. Write positions and the
        shifter's head phases stay. */
    void reset() noexcept;

    /** reset in two steps: the buffers a slice at a time (clearSlice),
        then the rest of the state. */
    void clearSlice (std::size_t& skip, std::size_t& budget) noexcept;
    void resetState() noexcept;

    /** Needs a setSampleRate first. Pre-delay, stride, pitch, damping (0..1)
        and the line time offset hold for the block; feedback[i] and
        modulation[i] (s) are per sample. input and output may be the same
        array; output also holds the pre-delayed input during the call. */
    void processBlock (const float* input,
                       float preDelaySeconds,
                       int stride,
                       const float* feedback,
                       float semitones,
                       const float* modulation,
                       float damping,
                       float offsetSeconds,
                       float* output,
                       int sampleCount) noexcept;

    /** The base time of one line for a stride. */
    static float lineDelaySeconds (int stride, int line) noexcept
    {
        return shimmerDelayTime[7 + line * stride];
    }

private:
    struct Line
    {
        std::vector<float> buffer;
        int length = 0;
        int writeIndex = 0;
        float sampleRate = 44100.0f;
    };

    PreDelayLine preDelay;
    std::array<Line, numLines> lines;
    float dampingCoefficient = 0.0f;
    float dampingState1 = 0.0f;
    float dampingState2 = 0.0f;
    float dampingSampleRate = 44100.0f;
    ShimmerPitchShifter pitchShifter;
    std::array<float, numLines> previousOutputs {};
};
