#pragma once

#include "Xoshiro256StarStar.h"

#include <cmath>

namespace halcyra::impulses
{

/** Standard normal deviates by Marsaglia's polar method over one random
    stream. std::normal_distribution is avoided on purpose: its output
    differs between standard libraries.
*/
class GaussianSource
{
public:
    explicit GaussianSource (Xoshiro256StarStar stream) noexcept : random (stream) {}

    double next() noexcept
    {
        if (hasSpare)
        {
            hasSpare = false;
            return spare;
        }

        double u = 0.0, v = 0.0, s = 0.0;

        do
        {
            u = 2.0 * random.nextUniform() - 1.0;
            v = 2.0 * random.nextUniform() - 1.0;
            s = u * u + v * v;
        } while (s >= 1.0 || s == 0.0);

        const double factor = std::sqrt (-2.0 * std::log (s) / s);
        spare = v * factor;
        hasSpare = true;
        return u * factor;
    }

private:
    Xoshiro256StarStar random;
    double spare = 0.0;
    bool hasSpare = false;
};

} // namespace halcyra::impulses
