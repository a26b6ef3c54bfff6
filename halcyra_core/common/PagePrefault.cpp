#include "PagePrefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace halcyra
{

void prefaultForWriting (const void* data, std::size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return;

    const auto start = reinterpret_cast<std::uintptr_t> (data);
    const auto page = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));
    const auto first = start & ~(page - 1);
    const auto end = (start + size + page - 1) & ~(page - 1);

#if defined(MADV_POPULATE_WRITE)
    if (madvise (reinterpret_cast<void*> (first), end - first, MADV_POPULATE_WRITE) == 0)
        return;
#endif

    // Kernels before 5.14: an atomic add of nothing writes each page without
    // changing it, whatever other threads do to the same bytes meanwhile.
    for (auto address = first; address < end; address += page)
        __atomic_fetch_add (reinterpret_cast<unsigned char*> (std::max (address, start)), 0, __ATOMIC_RELAXED);
}

} // namespace halcyra
