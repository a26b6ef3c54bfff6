#pragma once

#include "WorkerThreads.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace halcyra
{

/** Gives the pages of dropped images back to the system, on a thread of its
    own.

    Unmapping takes the process's memory map for writing: it waits for every
    thread inside the map (a decoder worker faulting in the pages of the
    image it decodes) and holds up every thread that maps or faults
    meanwhile. The message thread, which drops an editor's old images at a
    mode change, hands them here instead of waiting. This thread runs at the
    ordinary share of the processor, so that the map it holds is let go as
    soon as any other thread's would be. */
class PageReleaser
{
public:
    PageReleaser();

    /** Unmaps what is still queued, on the calling thread. */
    ~PageReleaser();

    /** Queues the pages (whole pages from mmap) to be unmapped soon; unmaps
        them here when they cannot be queued. Any thread. */
    void release (void* pages, size_t bytes) noexcept;

    /** Waits until every page queued so far has been unmapped (for tests
        and benchmarks, which read the process's memory). */
    void waitUntilReleased();

private:
    using Pages = std::pair<void*, size_t>;

    void unmapQueued();

    std::mutex lock;
    std::condition_variable released;
    std::vector<Pages> queued;
    bool jobQueued = false;
    int unmapping = 0;

    // Declared last: stopped first, so no job runs on a releaser being
    // destroyed.
    WorkerThreads thread;

    JUCE_DECLARE_NON_COPYABLE (PageReleaser)
};

} // namespace halcyra
