#include "support/AllocationFailer.h"

#include "vecf/vecAllocator.h"

namespace
{
bool g_active = false;
long g_failAt = 0;
long g_count = 0;
bool g_failed = false;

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
    ++g_count;
    if (g_count == g_failAt)
    {
        g_failed = true;
        return true;
    }
    return false;
}
