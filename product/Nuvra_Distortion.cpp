/*
 * Shapes each sample with a soft clipper into a preallocated copy, then lets a mix fader combine
 * the copy with the dry buffer. setAmount only sets targets; the drive ramps per sample inside
 * process. prepare must run first, or the size guard leaves every block untouched.
 */
#include "Nuvra_Distortion.h"

#include <cmath>

namespace halcyra
{

void Nuvra_Distortion::prepare (const RenderSpec& spec)
{
    drive.prepare (spec.sampleRate);
    blend.prepare (spec.sampleRate);
    distorted.setSize (spec.numChannels, spec.maxBlockSize);
    distorted.clear();
    // Remembered for the guard in process, which refuses any longer block.
    preparedBlockSize = spec.maxBlockSize;
}

void Nuvra_Distortion::reset() noexcept
{
    drive.reset();
    blend.reset();
}

void Nuvra_Distortion::setAmount (float amount) noexcept
{
    // Amount 0 gives a drive of 1; amount 1 gives 10.5.
    drive.setTarget (1.0f + 9.5f * amount);
    // For example, amount 0.1 mixes in 0.4 of the shaped signal; anything from 0.25 up is fully
    // shaped.
    blend.setMix (amount < 0.25f ? 4.0f * amount : 1.0f);
}

void Nuvra_Distortion::process (juce::AudioBuffer<float>& buffer, const RenderInfo& info) noexcept
{
    const int numSamples = info.numSamples;
    const int numChannels = buffer.getNumChannels();

    // The fader reads the distorted copy across the whole buffer.
    if (numSamples > preparedBlockSize || buffer.getNumSamples() > distorted.getNumSamples()
        || numChannels > distorted.getNumChannels())
        return;

    auto* const* shaped = distorted.getArrayOfWritePointers();
    const auto* const* input = buffer.getArrayOfReadPointers();

    for (int i = 0; i < numSamples; ++i)
    {
        drive.advance();
        const float k = drive.current;
        // Makeup gain e^(−0.15k), computed in double and used as float.
        const auto gain = static_cast<float> (std::exp ((-3.0 * static_cast<double> (k)) * 0.05));

        for (int c = 0; c < numChannels; ++c)
        {
            const float y = input[c][i] * k;
            // Odd-symmetric and bounded by ±gain. For example, x = 0.5 with k = 2 gives y = 1,
            // then 0.632 × 0.741 ≈ 0.468.
            shaped[c][i] = y > 0.0f ? (1.0f - std::exp (-y)) * gain : (std::exp (y) - 1.0f) * gain;
        }
    }

    // The buffer is passed both as the dry signal and as the output, with the shaped copy as the
    // other source.
    blend.render (buffer, buffer, distorted, info);
}

} // namespace halcyra
