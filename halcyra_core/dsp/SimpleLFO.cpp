/*
 * Renders the table sine one sample at a time, reading at the phase plus any offset, then stepping
 * the phase by frequency over the sample rate.
 */
#include "SimpleLFO.h"

void SimpleLFO::generateBlock (const float* frequency, const float* phaseOffset, float* output, int sampleCount) noexcept
{
    for (int i = 0; i < sampleCount; ++i)
    {
        float q = phase;
        if (phaseOffset != nullptr)
        {
            q = phase + phaseOffset[i];
            if (q >= 1.0f)
                q -= 1.0f;
        }

        // q x 2 pi x lookupScale is q x 2048, so q = 0.25 reads entry 512 with no fraction.
        const float t = (q * WaveTable::twoPi) * WaveTable::lookupScale;
        const int k = static_cast<int> (t);
        output[i] = WaveTable::interpolate (table.sine, k, t - static_cast<float> (k));

        phase += frequency[i] * inverseSampleRate;
        if (phase >= 1.0f)
            phase -= 1.0f;
        else if (phase < 0.0f)
            phase += 1.0f;
    }
}
