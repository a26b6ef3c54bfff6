/*
 * Wraps the shared state-variable core with smoothed cutoff and resonance and chooses which tap to
 * output. prepare must run first, since it sizes the per-channel state. render steps both settings
 * once per sample and refreshes the coefficients only when one moves.
 */
#include "SVFilter.h"

#include "AdvanceFilterSetting.h"

namespace halcyra
{

void SVFilter::prepare (const RenderSpec& spec)
{
    sampleRate = spec.sampleRate;
    cutoff.prepare (sampleRate);
    resonance.prepare (sampleRate);
    core.prepare (spec.numChannels);
}

void SVFilter::reset() noexcept
{
    cutoff.reset();
    resonance.reset();
    core.clearState();
}

double SVFilter::output (double x, const SVFilterCore::Taps& taps) const noexcept
{
    switch (type)
    {
        case lowPass:  return taps.lowPass;
        case highPass: return taps.highPass;
        case bandPass: return taps.bandPass;
        // The input minus the band-pass output weighted by 2R cancels the band around the cutoff
        // and leaves the rest unchanged.
        case notch:    return x - core.getTwoR() * taps.bandPass;
        default:       return 0.0;
    }
}

void SVFilter::render (juce::AudioBuffer<float>& buffer, const RenderInfo& info) noexcept
{
    // Runs once before each sample, ahead of every channel, so all channels share that sample's
    // coefficients.
    auto stepSettings = [this]
    {
        // Both settings step on every sample, whichever of them moves.
        const bool cutoffMoved = advanceFilterSetting (cutoff);
        const bool resonanceMoved = advanceFilterSetting (resonance);

        if (cutoffMoved || resonanceMoved)
            core.setCoefficients (cutoff.current, resonance.current, sampleRate);
    };

    core.process (buffer, info.numSamples, stepSettings,
                  [this] (double x, const SVFilterCore::Taps& taps) { return output (x, taps); });
}

} // namespace halcyra
