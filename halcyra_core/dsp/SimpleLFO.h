#pragma once

#include "WaveTable.h"

/** A table sine oscillator whose frequency is given per sample, with an
    optional per-sample phase offset. Its phase survives prepare.
*/
class SimpleLFO
{
public:
    void prepare (double sampleRate) noexcept { inverseSampleRate = static_cast<float> (1.0 / sampleRate); }

    /** frequency[i] in Hz for sample i; phaseOffset may be null, otherwise
        phaseOffset[i] in cycles, in [0, 1]. Each output is the sine of the
        phase before that sample's increment. */
    void generateBlock (const float* frequency, const float* phaseOffset, float* output, int sampleCount) noexcept;

    /** Position in the period, in [0, 1). */
    float getPhase() const noexcept { return phase; }

private:
    float phase = 0.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    WaveTable table;
};
