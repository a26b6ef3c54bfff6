#pragma once

#include <array>

/** The unnormalised 8 x 8 Hadamard matrix of the feedback networks: entry
    (k, j) is -1 to the power of the bits set in k AND j. Applied as a fast
    transform, three stages of butterflies.
*/
struct Hadamard8
{
    static void apply (std::array<float, 8>& v) noexcept
    {
        for (size_t half = 1; half < 8; half *= 2)
        {
            for (size_t start = 0; start < 8; start += 2 * half)
            {
                for (size_t j = start; j < start + half; ++j)
                {
                    const float a = v[j];
                    const float b = v[j + half];
                    v[j] = a + b;
                    v[j + half] = a - b;
                }
            }
        }
    }
};
