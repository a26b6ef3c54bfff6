/*
 * Implements the failer with process-wide atomic state, so hooked allocations from any thread
 * share one counter. The constructor resets the state and then installs CountingMalloc, which asks
 * ShouldFail before passing on to the default allocator. The destructor deactivates counting and
 * restores the default hooks. A second failer would reset the same globals.
 */
#include "support/AllocationFailer.h"

#include "vecf/vecAllocator.h"

#include <atomic>

namespace
{
// Preparations allocate on their worker threads too.
std::atomic<bool> g_active{false};
std::atomic<long> g_failAt{0};
std::atomic<long> g_count{0};
std::atomic<bool> g_failed{false};

void* CountingMalloc(std::size_t bytes, std::size_t alignment)
{
    if (AllocationFailer::ShouldFail())
        return nullptr;
    return vecAllocator::DefaultMalloc(bytes, alignment);
}
} // namespace

AllocationFailer::AllocationFailer(long failAt)
{
    g_failAt = failAt;
    g_count = 0;
    g_failed = false;
    g_active = true;
    vecAllocator::SetHooks(&CountingMalloc, &vecAllocator::DefaultFree);
}

AllocationFailer::~AllocationFailer()
{
    g_active = false;
    vecAllocator::SetHooks(nullptr, nullptr);
}

long AllocationFailer::GetCount() const
{
    return g_count;
}

bool AllocationFailer::HasFailed() const
{
    return g_failed;
}

bool AllocationFailer::ShouldFail()
{
    if (!g_active)
        return false;
    // The count is raised before the comparison, so failAt 3 fails the third call; the count plus
    // one is at least 1, so failAt 0 never matches.
    if (g_count.fetch_add(1) + 1 == g_failAt)
    {
        g_failed = true;
        return true;
    }
    return false;
}
