#pragma once

#include <algorithm>
#include <cstddef>

/** Silencing a reverb's delay memory a slice at a time. Its buffers count as
    one run of samples, each owner's in a fixed order: a call passes over
    `skip` samples of the run, then silences up to `budget` of them, and
    takes both down by what it passed and silenced, so that the next owner
    goes on where it stopped. A reverb that is not playing clears a slice per
    block, so entering it finds it silent instead of silencing megabytes in
    one block. */
inline void clearSlice (float* samples, std::size_t size, std::size_t& skip, std::size_t& budget) noexcept
{
    const std::size_t first = std::min (skip, size);
    const std::size_t count = std::min (budget, size - first);
    skip -= first;
    budget -= count;
    if (samples != nullptr)
        std::fill (samples + first, samples + first + count, 0.0f);
}
