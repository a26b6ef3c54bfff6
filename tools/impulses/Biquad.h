/*
 * A single biquad filter. Static factories turn frequency, sample rate and Q into coefficients,
 * and process filters one sample per call while keeping the last two inputs and outputs as state.
 * Design holds the cosine and alpha terms shared by all three shapes. The private constructor
 * divides every coefficient by a0, so process never needs a0.
 */
#pragma once

#include <cmath>

namespace halcyra::impulses
{

/** A second-order section in double precision (direct form I), designed
    from the audio-EQ cookbook formulas.
*/
class Biquad
{
public:
    static constexpr double kPi = 3.14159265358979323846;
    // 1/√2 is the Q of a maximally flat two-pole response.
    static constexpr double kButterworthQ = 0.70710678118654752440;

    static Biquad lowPass (double frequency, double sampleRate, double q = kButterworthQ) noexcept
    {
        const Design d (frequency, sampleRate, q);
        return Biquad ((1.0 - d.cosine) * 0.5, 1.0 - d.cosine, (1.0 - d.cosine) * 0.5, d);
    }

    static Biquad highPass (double frequency, double sampleRate, double q = kButterworthQ) noexcept
    {
        const Design d (frequency, sampleRate, q);
        return Biquad ((1.0 + d.cosine) * 0.5, -(1.0 + d.cosine), (1.0 + d.cosine) * 0.5, d);
    }

    /** Constant peak gain of 1 at the centre frequency. */
    static Biquad bandPass (double frequency, double sampleRate, double q) noexcept
    {
        const Design d (frequency, sampleRate, q);
        return Biquad (d.alpha, 0.0, -d.alpha, d);
    }

    double process (double x) noexcept
    {
        // y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] − a1·y[n−1] − a2·y[n−2]. The history then shifts
        // by one sample, so each instance must filter a single stream.
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    struct Design
    {
        Design (double frequency, double sampleRate, double q) noexcept
        {
            // The normalised angular frequency, for example 1000 Hz at 44100 Hz gives w ≈ 0.1425
            // rad.
            const double w = 2.0 * kPi * frequency / sampleRate;
            cosine = std::cos (w);
            alpha = std::sin (w) / (2.0 * q);
        }

        double cosine = 0.0;
        double alpha = 0.0;
    };

    Biquad (double n0, double n1, double n2, const Design& d) noexcept
    {
        const double a0 = 1.0 + d.alpha;
        b0 = n0 / a0;
        b1 = n1 / a0;
        b2 = n2 / a0;
        a1 = -2.0 * d.cosine / a0;
        a2 = (1.0 - d.alpha) / a0;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    // The history starts at zero, so the filter begins as if it had been fed silence.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

} // namespace halcyra::impulses
