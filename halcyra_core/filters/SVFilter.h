#pragma once

#include "SVFilterCore.h"
#include "common/RenderInfo.h"
#include "common/RenderSpec.h"
#include "dsp/LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace halcyra
{

/** A second-order state-variable filter (low-pass, high-pass, band-pass or
    notch) with smoothed cutoff and resonance.

    Every channel is processed in place, sample by sample, with its own state
    in double precision. The owner sets the targets before each render; the
    coefficients are recomputed only on samples where a setting moves.
*/
class SVFilter
{
public:
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        notch = 3
    };

    /** Any other type renders silence. */
    explicit SVFilter (int filterType = lowPass) noexcept : type (filterType) {}

    /** Takes the sample rate, makes the next targets jump and sizes the state
        for spec.numChannels channels (the only allocation). */
    void prepare (const RenderSpec& spec);

    /** Clears the state and makes the next targets jump. */
    void reset() noexcept;

    void setType (int newType) noexcept { type = newType; }

    /** Target cutoff in Hz: taken at once after prepare or reset, ramped
        otherwise. */
    void setCutoff (float hertz) noexcept { cutoff.setTarget (hertz); }

    /** Target resonance, 0 (Q 0.5) to 1. */
    void setResonance (float amount) noexcept { resonance.setTarget (amount); }

    double getSampleRate() const noexcept { return sampleRate; }

    /** Filters the first info.numSamples samples of every channel in place.
        Channels beyond those prepared are left alone. */
    void render (juce::AudioBuffer<float>& buffer, const RenderInfo& info) noexcept;

private:
    double output (double x, const SVFilterCore::Taps& taps) const noexcept;

    double sampleRate = 44100.0;
    int32_t type;
    LinearSmoother cutoff;
    LinearSmoother resonance;
    SVFilterCore core; // coefficients and per-channel state
};

} // namespace halcyra
