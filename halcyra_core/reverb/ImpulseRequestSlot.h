#pragma once

#include <atomic>
#include <cstdint>

namespace halcyra
{

/** A lock-free single slot that hands the newest requested impulse mode to
    the loader. Any thread may post, including the audio thread: a post takes
    no lock, allocates nothing and makes no system call. The mode and a
    sequence number share one 64-bit word, so a take always sees a matching
    pair, and of several posts between two takes only the newest is taken.

    Takes are made by one thread at a time: the holder of the loader's busy
    flag.
*/
class ImpulseRequestSlot
{
public:
    void post (int mode) noexcept
    {
        auto word = requestWord.load (std::memory_order_relaxed);

        while (! requestWord.compare_exchange_weak (word, pack (sequenceOf (word) + 1, mode),
                                                    std::memory_order_release, std::memory_order_relaxed))
        {
        }
    }

    /** True while a posted request has not been taken. */
    bool hasNewRequest() const noexcept
    {
        return requestWord.load (std::memory_order_acquire) != takenWord.load (std::memory_order_relaxed);
    }

    /** The mode of the newest request not yet taken, or -1 when none is. */
    int take() noexcept
    {
        const auto word = requestWord.load (std::memory_order_acquire);

        if (word == takenWord.load (std::memory_order_relaxed))
            return -1;

        takenWord.store (word, std::memory_order_relaxed);
        return modeOf (word);
    }

private:
    static_assert (std::atomic<uint64_t>::is_always_lock_free);

    static uint64_t pack (uint32_t sequence, int mode) noexcept
    {
        return (static_cast<uint64_t> (sequence) << 32) | static_cast<uint32_t> (mode);
    }

    static uint32_t sequenceOf (uint64_t word) noexcept { return static_cast<uint32_t> (word >> 32); }
    static int modeOf (uint64_t word) noexcept { return static_cast<int> (static_cast<uint32_t> (word)); }

    std::atomic<uint64_t> requestWord { 0 };
    std::atomic<uint64_t> takenWord { 0 };
};

} // namespace halcyra
