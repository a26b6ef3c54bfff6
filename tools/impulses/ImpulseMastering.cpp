/*
 * Finishes a stereo impulse. master fades both channels' ends, then derives one gain from the
 * faded signal and applies it while quantising to 24-bit integers. The fade comes first so that
 * the gain is measured on what will be written. One shared gain keeps the balance between the
 * channels.
 */
#include "ImpulseMastering.h"

#include <algorithm>
#include <cmath>

namespace halcyra::impulses
{

void ImpulseMastering::applyEndFade (Channels& channels, double sampleRate)
{
    constexpr double pi = 3.14159265358979323846;

    for (auto& samples : channels)
    {
        const int numFrames = (int) samples.size();
        // At 44100 Hz the fade spans 882 frames; a channel shorter than that is faded over its
        // whole length.
        const int fadeFrames = std::min (numFrames, (int) std::lround (kFadeSeconds * sampleRate));
        const int fadeStart = numFrames - fadeFrames;

        for (int i = fadeStart; i < numFrames; ++i)
        {
            // Position runs from 0 to 1 across the fade, so the factor falls from 1 to 0. A
            // one-frame fade uses position 1.
            const double position = fadeFrames > 1 ? double (i - fadeStart) / (fadeFrames - 1) : 1.0;
            samples[(size_t) i] *= 0.5 * (1.0 + std::cos (pi * position));
        }

        if (numFrames > 0)
            samples.back() = 0.0;
    }
}

double ImpulseMastering::levelGain (const Channels& channels)
{
    double loudestEnergy = 0.0, peak = 0.0;

    for (const auto& samples : channels)
    {
        double energy = 0.0;
        for (double x : samples)
        {
            energy += x * x;
            peak = std::max (peak, std::abs (x));
        }
        loudestEnergy = std::max (loudestEnergy, energy);
    }

    // Silent input keeps unit gain instead of dividing by zero.
    if (loudestEnergy <= 0.0)
        return 1.0;

    const double gain = std::sqrt (kTargetEnergy / loudestEnergy);
    // For example, energy 2 gives gain 0.5. If the peak is 2, that gain would reach 1.0, above
    // 0.89, so the gain becomes 0.89 / 2 = 0.445.
    return peak * gain > kPeakLimit ? kPeakLimit / peak : gain;
}

int32_t ImpulseMastering::quantise (double sample) noexcept
{
    const double scaled = std::round (sample * 8388608.0);
    // Full scale 1.0 scales to 8388608, one step past the largest 24-bit value, so it clamps to
    // 8388607.
    return (int32_t) std::clamp (scaled, -8388608.0, 8388607.0);
}

ImpulseMastering::Quantised ImpulseMastering::master (Channels channels, double sampleRate)
{
    applyEndFade (channels, sampleRate);
    const double gain = levelGain (channels);

    Quantised result;
    for (size_t c = 0; c < channels.size(); ++c)
    {
        result[c].reserve (channels[c].size());
        for (double x : channels[c])
            result[c].push_back (quantise (x * gain));
    }

    return result;
}

} // namespace halcyra::impulses
