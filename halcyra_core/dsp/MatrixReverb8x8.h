#pragma once

#include "SimpleDelay.h"

#include <array>
#include <cstddef>

/** One channel of the "Matrix" reverb: eight modulated delay lines whose
    outputs return to their inputs through the unnormalised 8 x 8 Hadamard
    matrix, scaled by a per-sample feedback gain. Line 0 passes a damping
    high-pass and low-pass; its filtered output, times 0.35, is the output.
*/
class MatrixReverb8x8
{
public:
    static constexpr int numLines = 8;

    /** Allocates the lines (1 s each) for the rate and silences the network. */
    void setSampleRate (float sampleRate);

    /** Silences the lines, the matrix inputs and the filter states. */
    void reset() noexcept;

    /** reset in two steps: the lines a slice at a time (clearSlice), then
        the rest of the state. */
    void clearSlice (std::size_t& skip, std::size_t& budget) noexcept;
    void resetState() noexcept;

    /** Per sample i: size control (0..1), feedback gain, modulation (s) and
        damping (-1..1). The right channel's network gets the opposite
        offsetSeconds of the left one. interpolation != 0 reads the lines
        cubic. input and output may be the same array. */
    void processBlock (const float* input,
                       const float* size,
                       const float* feedback,
                       const float* modulation,
                       const float* damping,
                       float offsetSeconds,
                       int interpolation,
                       float* output,
                       int sampleCount) noexcept;

    /** How often each damping filter has computed its coefficient. */
    int getHighPassCoefficientUpdates() const noexcept { return highPass.coefficientUpdates; }
    int getLowPassCoefficientUpdates() const noexcept { return lowPass.coefficientUpdates; }

private:
    /** A one-pole low-pass whose coefficient follows its cutoff, recomputed
        only when the cutoff changes. */
    struct DampingFilter
    {
        void setCutoff (float hz) noexcept;
        float process (float x) noexcept
        {
            state += (x - state) * coefficient;
            return state;
        }

        float state = 0.0f;
        float coefficient = 0.0f;
        float cutoff = -1.0f; // no cutoff yet: the first sample computes one
        float omegaPerHertz = 0.0f;
        int coefficientUpdates = 0;
    };

    std::array<SimpleDelay, numLines> lines;
    DampingFilter lowPass;
    DampingFilter highPass;
    std::array<float, numLines> previousOutputs {};
    float sizeRange = 1.0f;
};
