#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace halcyra
{

/** The gain envelope that "ImpulseDecay" lays over a newly decoded impulse.

    With d the impulse decay, L the frame count and R the file's sample rate,
    the ramp runs over N = (L - R/2) x d + R/2 frames (float arithmetic,
    truncated): frame k <= N is scaled by 1 + c0 (1 - e^(-5k/N)), an
    exponential glide from 1 to the target d^3, with
    c0 = (target - 1) / 0.993262053001672 (1 - e^-5 to ten places); later
    frames keep the target. d = 1 leaves the impulse unchanged; an impulse
    shorter than half a second never reaches its target.
*/
class ImpulseDecayRamp
{
public:
    /** Scales every channel of the impulse in place. */
    void apply (juce::AudioBuffer<float>& impulse, float impulseDecay, double sampleRate) noexcept;

    /** The ramp length N for an impulse of numFrames frames. */
    static int32_t rampLength (int numFrames, float impulseDecay, double sampleRate) noexcept;

private:
    void start (int numFrames, float impulseDecay, double sampleRate) noexcept;

    float current = 1.0f;
    float target = 1.0f;
    float curve = -5.0f;
    int32_t countdown = 0;
    double ratio = 1.0;
    double offset = 1.0;
    double term = 0.0;
};

} // namespace halcyra
