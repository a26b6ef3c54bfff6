#include "ParameterMapping.h"

#include <algorithm>
#include <cmath>

namespace halcyra
{

namespace
{
    /** Limits to 0..1; a NaN passes through. */
    float clamp01 (float y)
    {
        if (y < 0.0f)
            return 0.0f;
        if (y > 1.0f)
            return 1.0f;
        return y;
    }

    /** Where a value lies in the range, as a proportion. */
    float proportionOf (float start, float end, float value)
    {
        float clamped = value;
        if (value < start)
            clamped = start;
        else if (value > end)
            clamped = end;
        return (clamped - start) / (end - start);
    }
} // namespace

float linearMapFunction (float start, float end, float proportion)
{
    return start + (end - start) * clamp01 (proportion);
}

float linearUnMapFunction (float start, float end, float value)
{
    return proportionOf (start, end, value);
}

float quadraticMapFunction (float start, float end, float proportion)
{
    // Only the upper end is limited: the square of a negative proportion is
    // positive anyway.
    return start + std::min (1.0f, proportion * proportion) * (end - start);
}

float quadraticUnMapFunction (float start, float end, float value)
{
    return std::pow (proportionOf (start, end, value), 0.5f);
}

float cubicMapFunction (float start, float end, float proportion)
{
    return start + (end - start) * clamp01 (std::pow (proportion, 3.0f));
}

float cubicUnMapFunction (float start, float end, float value)
{
    return std::pow (proportionOf (start, end, value), 0.33333334f);
}

float synthFilterMapFunction (float start, float end, float proportion)
{
    return start + (end - start) * clamp01 (std::pow (proportion, 5.0f));
}

float synthFilterUnmapFunction (float start, float end, float value)
{
    return std::pow (proportionOf (start, end, value), 0.2f);
}

} // namespace halcyra
