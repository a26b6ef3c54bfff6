/*
 * Wraps the shared state-variable core as an equaliser band, with smoothed frequency, resonance
 * and gain. Whenever a setting moves, updateCoefficients turns the gain into the factor K and
 * recomputes the core's coefficients. The output then adds K times one filter tap to the dry
 * input.
 */
#include "SVFilterEQ.h"

#include "AdvanceFilterSetting.h"

#include <cmath>

namespace halcyra
{

void SVFilterEQ::prepare (const RenderSpec& spec)
{
    sampleRate = spec.sampleRate;
    frequency.prepare (sampleRate);
    resonance.prepare (sampleRate);
    gain.prepare (sampleRate);
    core.prepare (spec.numChannels);
}

void SVFilterEQ::reset() noexcept
{
    frequency.reset();
    resonance.reset();
    gain.reset();
    core.clearState();
}

void SVFilterEQ::updateCoefficients() noexcept
{
    // Held at float precision, so that 0 dB gives exactly 0 and the band is
    // an exact identity.
    K = static_cast<float> (std::pow (10.0, static_cast<double> (gain.current) / 20.0) - 1.0);
    // K and the filter coefficients change together, so no sample mixes an old K with new
    // coefficients.
    core.setCoefficients (frequency.current, resonance.current, sampleRate);
}

double SVFilterEQ::output (double x, const SVFilterCore::Taps& taps) const noexcept
{
    switch (type)
    {
        // At 6 dB, K = 10^0.3 - 1 ≈ 0.995, which roughly doubles the low band; at -6 dB, K ≈
        // -0.499, which halves it.
        case lowShelf:  return x + K * taps.lowPass;
        // The band-pass tap is scaled by 2R so that the boost at the centre frequency is K.
        case bell:      return x + core.getTwoR() * K * taps.bandPass;
        case highShelf: return x + K * taps.highPass;
        default:        return 0.0;
    }
}

void SVFilterEQ::render (juce::AudioBuffer<float>& buffer, const RenderInfo& info) noexcept
{
    auto stepSettings = [this]
    {
        // All three settings step on every sample, whichever of them moves.
        const bool frequencyMoved = advanceFilterSetting (frequency);
        const bool resonanceMoved = advanceFilterSetting (resonance);
        const bool gainMoved = advanceFilterSetting (gain);

        // Until any setting moves, K keeps its last value, which is 0 right after construction.
        if (frequencyMoved || resonanceMoved || gainMoved)
            updateCoefficients();
    };

    core.process (buffer, info.numSamples, stepSettings,
                  [this] (double x, const SVFilterCore::Taps& taps) { return output (x, taps); });
}

} // namespace halcyra
