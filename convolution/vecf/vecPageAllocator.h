#pragma once

#include <cstddef>

// The default allocator of the vector kit. A large block gets a mapping of
// its own from the system (mmap), so freeing it gives its pages back at once,
// whatever the C library's allocator would keep of it; small blocks come from
// the C library. A large block's pages are faulted in when it is made (they
// read as zero); a small block's are not, so whoever hands a buffer to the
// audio thread writes it first.
class vecPageAllocator
{
public:
    // Blocks of at least this many bytes are mapped.
    static constexpr std::size_t kMinMappedBytes = 128 * 1024;

    // bytes at `alignment` (a power of two of at least sizeof(void*)); null
    // on failure, never throws.
    static void* Allocate(std::size_t bytes, std::size_t alignment);
    // The same, reading as zero: only a block of the C library is cleared.
    static void* AllocateZeroed(std::size_t bytes, std::size_t alignment);
    // A block from Allocate, or null.
    static void Free(void* p);

    // Bytes of all live mappings, and the most there were since the last
    // ResetPeakMappedBytes: what the engine's large buffers hold.
    static std::size_t GetMappedBytes();
    static std::size_t GetPeakMappedBytes();
    static void ResetPeakMappedBytes();
};
