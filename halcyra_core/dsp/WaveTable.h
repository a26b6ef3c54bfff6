#pragma once

#include <array>
#include <cmath>

/** One period of sine and cosine in 2048 entries, read with linear
    interpolation. The oscillator and the phaser each hold one.
*/
struct WaveTable
{
    static constexpr int size = 2048;
    static constexpr float inverseSize = 1.0f / 2048.0f;
    static constexpr float twoPi = 6.283185307179586f;

    /** Radians to table position: one period spans the whole table. */
    static constexpr float lookupScale = static_cast<float> (2048.0 / 6.283185307179586);

    WaveTable() noexcept
    {
        for (int k = 0; k < size; ++k)
        {
            const float angle = (twoPi * static_cast<float> (k)) * inverseSize;
            sine[static_cast<size_t> (k)] = std::sin (angle);
            cosine[static_cast<size_t> (k)] = std::cos (angle);
        }
    }

    /** Linear interpolation between entry index and the next one. The table
        is periodic, so both indices wrap (the entry after 2047 is 0). */
    static float interpolate (const std::array<float, size>& table, int index, float fraction) noexcept
    {
        const float a = table[static_cast<size_t> (index & (size - 1))];
        const float b = table[static_cast<size_t> ((index + 1) & (size - 1))];
        return a + fraction * (b - a);
    }

    std::array<float, size> sine;
    std::array<float, size> cosine;
};
