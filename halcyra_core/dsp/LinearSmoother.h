#pragma once

#include <cstdint>

namespace halcyra
{

/** A value that ramps linearly to each new target over a fixed time.

    The first target after prepare or reset is taken at once; later targets
    ramp over rampSeconds, in whole samples. The ramp length is the float
    ramp time widened to double, times the rate, truncated: 661 samples at
    44.1 kHz, 719 at 48 kHz.
*/
struct LinearSmoother
{
    double sampleRate = 44100.0;
    float rampSeconds = 0.015f;
    bool initialised = false;
    bool smoothing = false;
    int32_t countdown = 0;
    float current = 0.0f;
    float step = 0.0f;
    float target = 0.0f;

    void prepare (double rate) noexcept
    {
        sampleRate = rate;
        reset();
    }

    void reset() noexcept
    {
        initialised = false;
        countdown = 0;
        current = 0.0f;
        step = 0.0f;
        target = 0.0f;
    }

    int32_t rampLength() const noexcept
    {
        return static_cast<int32_t> (static_cast<double> (rampSeconds) * sampleRate);
    }

    void setTarget (float value) noexcept
    {
        if (! initialised)
        {
            current = target = value;
            initialised = smoothing = true;
            countdown = 0;
            return;
        }

        // Written as a negated equality so that a NaN on either side counts as
        // a change.
        if (! (value == target))
        {
            countdown = rampLength();
            step = countdown > 0 ? (value - current) / static_cast<float> (countdown) : 0.0f;
            target = value;
        }
    }

    /** One sample step. Returns true when the value may have moved; the new
        value is in current. */
    bool advance() noexcept
    {
        if (countdown != 0)
        {
            --countdown;
            current += step;
            return true;
        }

        const bool wasSmoothing = smoothing;
        smoothing = false;
        current = target;
        return wasSmoothing;
    }
};

} // namespace halcyra
