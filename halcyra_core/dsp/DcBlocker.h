#pragma once

#include <cmath>

/** A 40 Hz one-pole high-pass: the signal minus a slow low-pass of itself.
    Its state survives a change of sample rate.
*/
class DcBlocker
{
public:
    void setSampleRate (float inverseSampleRate) noexcept
    {
        // -2π · 40 Hz
        constexpr double cornerRadians = -251.32741228718345;
        coefficient = 1.0f - std::exp (static_cast<float> (static_cast<double> (inverseSampleRate) * cornerRadians));
    }

    float process (float x) noexcept
    {
        state += (x - state) * coefficient;
        return x - state;
    }

private:
    float coefficient = 0.0f;
    float state = 0.0f;
};
