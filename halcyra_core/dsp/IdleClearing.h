#pragma once

#include <cstddef>
#include <cstdint>

/** How far a reverb that is not playing has silenced its delay memory, the
    memory taken as one run of samples in the order its clearSlice (skip,
    budget) walks it (see SliceClearing.h). Fresh buffers count as silent;
    a rendered block makes them sound again. */
class IdleClearing
{
public:
    void markSilent() noexcept { clearedSamples = SIZE_MAX; }
    void markPlaying() noexcept { clearedSamples = 0; }

    /** Silences up to maxSamples of what is not silent yet (SIZE_MAX: all of
        it, as a reset does), going on where the last call stopped. */
    template <typename ClearSlice>
    void clear (std::size_t maxSamples, ClearSlice&& clearSlice) noexcept
    {
        std::size_t skip = clearedSamples;
        std::size_t budget = maxSamples;
        clearSlice (skip, budget);
        clearedSamples = maxSamples == SIZE_MAX ? SIZE_MAX : clearedSamples + (maxSamples - budget);
    }

private:
    std::size_t clearedSamples = 0;
};
