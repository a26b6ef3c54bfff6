#include "PageReleaser.h"

#include <sys/mman.h>

namespace halcyra
{

PageReleaser::PageReleaser() : thread (1, "Page releaser")
{
}

PageReleaser::~PageReleaser()
{
    thread.stop();

    for (const auto& [pages, bytes] : queued)
        munmap (pages, bytes);
}

void PageReleaser::release (void* pages, size_t bytes) noexcept
{
    bool startJob = false;

    try
    {
        std::lock_guard<std::mutex> guard (lock);
        queued.emplace_back (pages, bytes);

        // One job empties the queue; another is needed only once it has
        // taken what was queued before.
        startJob = ! jobQueued;
        jobQueued = true;
    }
    catch (...)
    {
        // No memory for the queue: unmapped here.
        munmap (pages, bytes);
        return;
    }

    if (startJob)
    {
        bool added = false;

        try
        {
            added = thread.add ([this] { unmapQueued(); });
        }
        catch (...)
        {
        }

        // No thread to run it: unmapped here.
        if (! added)
            unmapQueued();
    }
}

void PageReleaser::unmapQueued()
{
    std::vector<Pages> toUnmap;

    {
        std::lock_guard<std::mutex> guard (lock);
        toUnmap.swap (queued);
        jobQueued = false;
        ++unmapping;
    }

    for (const auto& [pages, bytes] : toUnmap)
        munmap (pages, bytes);

    {
        std::lock_guard<std::mutex> guard (lock);
        --unmapping;
    }

    released.notify_all();
}

void PageReleaser::waitUntilReleased()
{
    std::unique_lock<std::mutex> guard (lock);
    released.wait (guard, [this] { return ! jobQueued && unmapping == 0; });
}

} // namespace halcyra
