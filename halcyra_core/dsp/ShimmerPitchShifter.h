#pragma once

#include <cstddef>
#include <memory>

/** The two-head pitch shifter in line 0 of the Shimmer network. Two read
    heads sweep a window of recent input at the pitch ratio, half a window
    apart, and crossfade so that each head is silent while it jumps.

    Without a buffer (before setSampleRate, or when it could not be
    allocated) the shifter produces silence.
*/
class ShimmerPitchShifter
{
public:
    /** Allocates and clears the window for the rate; both heads start again
        from their initial phases. */
    void setSampleRate (float sampleRate);

    /** Stores one input sample and returns the pitched sample. ratio > 1
        shifts up, ratio < 1 down; at 1 the heads stand still. */
    float process (float input, float ratio) noexcept;

    /** Silences the window; the heads keep their phases. */
    void clear() noexcept;

    /** Silences a slice of the window (clearSlice). */
    void clearSlice (std::size_t& skip, std::size_t& budget) noexcept;

    bool hasBuffer() const noexcept { return buffer != nullptr; }

private:
    float readHead (float phaseSeconds) const noexcept;
    float wrapPhase (float phaseSeconds) const noexcept;

    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float windowSeconds = 0.05f;
    float inverseWindowSeconds = 20.0f;
    std::unique_ptr<float[]> buffer;
    int writeIndex = 0;
    int windowSamples = 0;
    float headPhase1 = 0.0f;
    float headPhase2 = 0.0f;
};
