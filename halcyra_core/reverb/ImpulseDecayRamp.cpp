/*
 * Builds the impulse-decay gain curve. apply calls start once, then walks the frames, scaling
 * every channel by the current gain before stepping it, until the countdown ends.
 */
#include "ImpulseDecayRamp.h"

#include <algorithm>
#include <cmath>

namespace halcyra
{

int32_t ImpulseDecayRamp::rampLength (int numFrames, float impulseDecay, double sampleRate) noexcept
{
    const int half = static_cast<int> (static_cast<float> (sampleRate) * 0.5f);
    // The impulse beyond half a second is scaled by the decay, and half a second is added back:
    // 72000 frames at 48000 Hz with decay 0.5 give (72000 - 24000) x 0.5 + 24000 = 48000.
    return static_cast<int32_t> (static_cast<float> (std::max (0, numFrames - half)) * impulseDecay
                                 + static_cast<float> (half));
}

void ImpulseDecayRamp::start (int numFrames, float impulseDecay, double sampleRate) noexcept
{
    const int32_t length = rampLength (numFrames, impulseDecay, sampleRate);
    const double decay = impulseDecay;

    // The cube is taken in double, the difference to 1 in float: this mix of
    // precisions is what gives each impulse its exact gains.
    target = static_cast<float> (decay * decay * decay);
    // With curve -5, term becomes c0 x e^(-5k/N) after k steps, so current = offset - term follows
    // the glide using only a multiply per frame.
    ratio = std::exp (static_cast<double> (curve) / length);
    const double c0 = static_cast<double> (target - 1.0f) / 0.993262053001672;
    offset = 1.0 + c0;
    term = c0;
    current = 1.0f;
    countdown = length;
}

void ImpulseDecayRamp::apply (juce::AudioBuffer<float>& impulse, float impulseDecay, double sampleRate) noexcept
{
    const int numFrames = impulse.getNumSamples();
    const int numChannels = impulse.getNumChannels();
    float* const* channels = impulse.getArrayOfWritePointers();

    start (numFrames, impulseDecay, sampleRate);

    for (int k = 0; k < numFrames; ++k)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][k] *= current;

        // The countdown stops updates after N steps, so frame N and all later frames keep 1 + c0 x
        // (1 - e^-5), which equals target.
        if (countdown > 0)
        {
            term *= ratio;
            current = static_cast<float> (offset - term);
            --countdown;
        }
    }
}

} // namespace halcyra
