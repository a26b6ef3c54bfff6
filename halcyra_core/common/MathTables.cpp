#include "MathTables.h"

#include <cmath>

namespace halcyra
{

void readMathTables() noexcept
{
    // Each function picks its table entry from the bits of its argument, so
    // a fine sweep over the range reaches every page of every table.
    constexpr int kSteps = 1024;
    volatile double sink = 0.0;

    for (int i = 0; i < kSteps; ++i)
    {
        const double t = static_cast<double> (i) / kSteps;
        const double wide = -40.0 + 80.0 * t;
        const double narrow = -6.0 + 12.0 * t;
        const auto wideFloat = static_cast<float> (wide);
        const auto unitFloat = static_cast<float> (t) + 1.0e-6f;

        sink = sink + std::exp (wide) + std::exp (wideFloat) + std::exp2 (static_cast<float> (narrow));
        sink = sink + std::pow (10.0, narrow) + std::pow (10.0f, static_cast<float> (narrow));
        sink = sink + std::pow (unitFloat, 0.2f) + std::pow (unitFloat, 0.5f) + std::pow (unitFloat, 3.0f);
        sink = sink + std::tan (1.5707963267948966 * t);
    }
}

} // namespace halcyra
