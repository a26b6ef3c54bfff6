/*
 * Runs one phaser per channel over the wet buffer in place, fed by the smoothed base, feedback,
 * rate and depth arrays.
 */
#include "PhaserEffect.h"

namespace halcyra
{

void PhaserEffect::prepareEffect (double sampleRate, int)
{
    for (auto& phaser : phasers)
        phaser.prepare (sampleRate);
}

void PhaserEffect::processWet (int numSamples, bool stereo) noexcept
{
    // The left phaser gets no phase offset, and the right one gets the spread array; in mono only
    // the first is used.
    const float* const offsets[] { nullptr, spread.values.data() };

    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        float* const samples = wetChannel (c);
        phasers[static_cast<size_t> (c)].processBlock (samples, base.values.data(), feedback.values.data(), stages,
                                                       rate.values.data(), depth.values.data(), offsets[c], samples,
                                                       numSamples);
    }
}

} // namespace halcyra
