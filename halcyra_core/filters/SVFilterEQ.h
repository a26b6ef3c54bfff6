#pragma once

#include "SVFilterCore.h"
#include "common/RenderInfo.h"
#include "common/RenderSpec.h"
#include "dsp/LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace halcyra
{

/** An equaliser band (low shelf, bell or high shelf) on the state-variable
    filter, with smoothed frequency, resonance and gain.

    Every channel is processed in place, sample by sample, with its own state
    in double precision. At 0 dB every type passes its input unchanged. The
    owner sets the targets before each render; the coefficients are
    recomputed only on samples where a setting moves.
*/
class SVFilterEQ
{
public:
    enum Type
    {
        lowShelf = 0,
        bell = 1,
        highShelf = 2
    };

    /** Any other type renders silence. */
    explicit SVFilterEQ (int filterType = bell) noexcept : type (filterType) {}

    /** Takes the sample rate, makes the next targets jump and sizes the state
        for spec.numChannels channels (the only allocation). */
    void prepare (const RenderSpec& spec);

    /** Clears the state and makes the next targets jump. */
    void reset() noexcept;

    void setType (int newType) noexcept { type = newType; }

    /** Target centre or corner frequency in Hz. */
    void setFrequency (float hertz) noexcept { frequency.setTarget (hertz); }

    /** Target resonance, 0 (Q 0.5) to 1. */
    void setResonance (float amount) noexcept { resonance.setTarget (amount); }

    /** Target gain in dB. */
    void setGain (float decibels) noexcept { gain.setTarget (decibels); }

    double getSampleRate() const noexcept { return sampleRate; }

    /** Filters the first info.numSamples samples of every channel in place.
        Channels beyond those prepared are left alone. */
    void render (juce::AudioBuffer<float>& buffer, const RenderInfo& info) noexcept;

private:
    void updateCoefficients() noexcept;
    double output (double x, const SVFilterCore::Taps& taps) const noexcept;

    double sampleRate = 44100.0;
    int32_t type;
    LinearSmoother frequency;
    LinearSmoother resonance;
    LinearSmoother gain;
    SVFilterCore core; // coefficients and per-channel state
    double K = 0.0;
};

} // namespace halcyra
