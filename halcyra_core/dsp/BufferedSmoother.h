#pragma once

#include "LinearSmoother.h"

#include <cstddef>
#include <vector>

namespace halcyra
{

/** A LinearSmoother with a per-sample control array: once per block the owner
    advances it sample by sample and stores each value, so the DSP loop can
    read a ready-made array. */
struct BufferedSmoother : LinearSmoother
{
    std::vector<float> values;

    /** Sizes the control array for the largest block (the only allocation). */
    void allocate (int maxBlockSize) { values.assign (static_cast<size_t> (maxBlockSize), 0.0f); }

    /** Advances numSamples times, storing each value. Returns true when any
        value may have moved. numSamples must not exceed the allocated size. */
    bool fill (int numSamples) noexcept
    {
        bool moved = false;
        for (int i = 0; i < numSamples; ++i)
        {
            moved = advance() || moved;
            values[static_cast<size_t> (i)] = current;
        }
        return moved;
    }
};

} // namespace halcyra
