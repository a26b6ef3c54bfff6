#pragma once

#include <cstddef>

// Byte allocator of the vector kit. Every allocation of the engine and its
// converter goes through one replaceable hook pair, so a host (or a test) can
// count allocations or make them fail. A failed allocation returns null; the
// allocator never throws.
class vecAllocator
{
public:
    typedef void* (*MallocHook)(std::size_t bytes, std::size_t alignment);
    typedef void (*FreeHook)(void* p);

    // alignment is rounded up to a power of two of at least sizeof(void*).
    static void* malloc(std::size_t bytes, std::size_t alignment);
    // The same, reading as zero; a fresh mapping of the default allocator is
    // zero already and is not written again.
    static void* calloc(std::size_t bytes, std::size_t alignment);
    static void free(void* p);

    // Installs a hook pair; null for either restores both defaults. Install
    // hooks only while no memory obtained through the previous pair is live.
    static void SetHooks(MallocHook mallocHook, FreeHook freeHook);

    // The default pair, for hooks that only observe and then forward: large
    // blocks are mappings of their own, which a free gives back to the
    // system at once (vecPageAllocator).
    static void* DefaultMalloc(std::size_t bytes, std::size_t alignment);
    static void DefaultFree(void* p);
};

// Gives memory back to the allocator (vecfMalloc's included), for owners
// such as std::unique_ptr<float[], vecAllocatorDeleter>.
struct vecAllocatorDeleter
{
    void operator()(void* p) const { vecAllocator::free(p); }
};
