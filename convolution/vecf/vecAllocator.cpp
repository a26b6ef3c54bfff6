/*
 * Routes every allocation of the kit through an atomic hook pair that defaults to the page
 * allocator. SetHooks swaps the pair with release stores, and the acquire loads in malloc, calloc
 * and free pair with them.
 */
#include "vecf/vecAllocator.h"

#include "vecf/vecPageAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace
{
std::atomic<vecAllocator::MallocHook> g_mallocHook{&vecAllocator::DefaultMalloc};
std::atomic<vecAllocator::FreeHook> g_freeHook{&vecAllocator::DefaultFree};

std::size_t NormalizeAlignment(std::size_t alignment)
{
    std::size_t result = sizeof(void*);
    // Doubles from the pointer size until the value covers the request; on a 64-bit build 24
    // becomes 32 and 3 becomes 8. The bound stops the shift from overflowing.
    while (result < alignment && result <= (SIZE_MAX >> 1))
        result <<= 1;
    return result;
}
} // namespace

void* vecAllocator::malloc(std::size_t bytes, std::size_t alignment)
{
    return g_mallocHook.load(std::memory_order_acquire)(bytes, alignment);
}

void* vecAllocator::calloc(std::size_t bytes, std::size_t alignment)
{
    const MallocHook hook = g_mallocHook.load(std::memory_order_acquire);
    // Only the default allocator can skip the memset, because its zeroed allocation already reads
    // as zero.
    if (hook == &DefaultMalloc)
        return vecPageAllocator::AllocateZeroed(bytes == 0 ? 1 : bytes, NormalizeAlignment(alignment));
    void* p = hook(bytes, alignment);
    if (p != nullptr)
        std::memset(p, 0, bytes);
    return p;
}

void vecAllocator::free(void* p)
{
    if (p != nullptr)
        g_freeHook.load(std::memory_order_acquire)(p);
}

void vecAllocator::SetHooks(MallocHook mallocHook, FreeHook freeHook)
{
    if (mallocHook == nullptr || freeHook == nullptr)
    {
        // A custom malloc is never paired with the default free, or the reverse.
        mallocHook = &DefaultMalloc;
        freeHook = &DefaultFree;
    }
    g_mallocHook.store(mallocHook, std::memory_order_release);
    g_freeHook.store(freeHook, std::memory_order_release);
}

void* vecAllocator::DefaultMalloc(std::size_t bytes, std::size_t alignment)
{
    // A zero-byte request still gets a unique block, as malloc would give.
    return vecPageAllocator::Allocate(bytes == 0 ? 1 : bytes, NormalizeAlignment(alignment));
}

void vecAllocator::DefaultFree(void* p)
{
    vecPageAllocator::Free(p);
}
