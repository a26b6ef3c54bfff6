#include "vecf/vecPageAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// In front of every block: where its memory begins and, for a mapped block,
// the mapping's length (0 for a block of the C library).
struct Header
{
    void* base;
    std::size_t mappedBytes;
};

std::atomic<std::size_t> g_mappedBytes{0};
std::atomic<std::size_t> g_peakMappedBytes{0};

std::size_t PageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void* PlaceHeader(void* base, std::size_t alignment, std::size_t mappedBytes)
{
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(base) + sizeof(Header);
    const std::uintptr_t user = (first + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    Header* header = reinterpret_cast<Header*>(user) - 1;
    header->base = base;
    header->mappedBytes = mappedBytes;
    return reinterpret_cast<void*>(user);
}

// Blocks of two huge pages and more start on a huge-page boundary and ask
// for huge pages: a few faults instead of one per page, which is most of
// what a fresh block costs. Every block is faulted in when it is made.
constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

void* MapPages(std::size_t length)
{
    if (length < 2 * kHugePageBytes)
    {
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return base == MAP_FAILED ? nullptr : base;
    }
    if (length > SIZE_MAX - kHugePageBytes)
        return nullptr;
    void* mapped = mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char* const start = static_cast<char*>(mapped);
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start);
    char* const base = start + ((kHugePageBytes - first % kHugePageBytes) % kHugePageBytes);
    if (base > start)
        munmap(start, static_cast<std::size_t>(base - start));
    char* const end = base + length;
    if (end < start + length + kHugePageBytes)
        munmap(end, static_cast<std::size_t>(start + length + kHugePageBytes - end));
#if defined(MADV_HUGEPAGE)
    madvise(base, length, MADV_HUGEPAGE);
#endif
    // Written page by page rather than with MADV_POPULATE_WRITE, which holds
    // the process's memory map for the whole block: a thread that maps or
    // unmaps meanwhile (the message thread making an image) would wait for
    // all of it. A fault takes the lock of its own mapping only.
    for (std::size_t offset = 0; offset < length; offset += PageSize())
        static_cast<volatile char*>(base)[offset] = 0;
    return base;
}

void* MapBlock(std::size_t bytes, std::size_t alignment)
{
    // Room for the header in front, and for aligning past a page.
    const std::size_t page = PageSize();
    const std::size_t front = std::max(alignment, sizeof(Header)) + (alignment > page ? alignment : 0);
    if (bytes > SIZE_MAX - front - page)
        return nullptr;
    const std::size_t length = (bytes + front + page - 1) / page * page;
    void* base = MapPages(length);
    if (base == nullptr)
        return nullptr;
    const std::size_t mapped = g_mappedBytes.fetch_add(length, std::memory_order_relaxed) + length;
    std::size_t peak = g_peakMappedBytes.load(std::memory_order_relaxed);
    while (peak < mapped && !g_peakMappedBytes.compare_exchange_weak(peak, mapped, std::memory_order_relaxed))
    {
    }
    return PlaceHeader(base, alignment, length);
}
} // namespace

void* vecPageAllocator::Allocate(std::size_t bytes, std::size_t alignment)
{
    if (bytes >= kMinMappedBytes)
        return MapBlock(bytes, alignment);
    const std::size_t front = std::max(alignment, sizeof(Header));
    void* base = nullptr;
    if (posix_memalign(&base, std::max(alignment, alignof(Header)), front + bytes) != 0)
        return nullptr;
    return PlaceHeader(base, alignment, 0);
}

void* vecPageAllocator::AllocateZeroed(std::size_t bytes, std::size_t alignment)
{
    void* p = Allocate(bytes, alignment);
    if (p != nullptr && bytes < kMinMappedBytes)
        std::memset(p, 0, bytes);
    return p;
}

void vecPageAllocator::Free(void* p)
{
    if (p == nullptr)
        return;
    const Header header = *(static_cast<Header*>(p) - 1);
    if (header.mappedBytes == 0)
    {
        std::free(header.base);
        return;
    }
    munmap(header.base, header.mappedBytes);
    g_mappedBytes.fetch_sub(header.mappedBytes, std::memory_order_relaxed);
}

std::size_t vecPageAllocator::GetMappedBytes()
{
    return g_mappedBytes.load(std::memory_order_relaxed);
}

std::size_t vecPageAllocator::GetPeakMappedBytes()
{
    return g_peakMappedBytes.load(std::memory_order_relaxed);
}

void vecPageAllocator::ResetPeakMappedBytes()
{
    g_peakMappedBytes.store(g_mappedBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
