#pragma once

// Load of a benchmark's own: threads that spin until it ends, on the cores
// the program may run on, so that a run under load says what load it had.

#include <atomic>
#include <thread>
#include <vector>

namespace halcyra::bench
{

/** Threads that keep a core each busy while this exists. */
class BusyThreads
{
public:
    explicit BusyThreads (int count)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([this]
            {
                while (! stopping.load (std::memory_order_relaxed))
                {
                }
            });
    }

    ~BusyThreads()
    {
        stopping.store (true);

        for (auto& thread : threads)
            thread.join();
    }

    int count() const noexcept { return static_cast<int> (threads.size()); }

private:
    std::atomic<bool> stopping { false };
    std::vector<std::thread> threads;

    BusyThreads (const BusyThreads&) = delete;
    BusyThreads& operator= (const BusyThreads&) = delete;
};

} // namespace halcyra::bench
