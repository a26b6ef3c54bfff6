#include "ResidentPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace halcyra
{

namespace
{

using Range = std::pair<uintptr_t, uintptr_t>;

/** True when [first, last) lies within one read-only mapping of a file,
    where dropping pages loses nothing: they are read in again from the
    file. The binary's mappings do not move while it is loaded, so a range
    found once is remembered and the process's map is read only for new
    ones. */
bool isReadOnlyFileData (uintptr_t first, uintptr_t last)
{
    static std::mutex lock;
    static std::vector<Range> known;

    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& [start, end] : known)
        if (start <= first && last <= end)
            return true;

    auto* maps = std::fopen ("/proc/self/maps", "r");

    if (maps == nullptr)
        return false;

    bool found = false;
    char line[512];

    while (std::fgets (line, sizeof (line), maps) != nullptr)
    {
        unsigned long start = 0, end = 0, inode = 0;
        char permissions[5] = {};

        if (std::sscanf (line, "%lx-%lx %4s %*s %*s %lu", &start, &end, permissions, &inode) != 4)
            continue;

        if (start <= first && last <= end)
        {
            found = permissions[0] == 'r' && permissions[1] == '-' && inode != 0;

            if (found)
                known.emplace_back (start, end);

            break;
        }
    }

    std::fclose (maps);
    return found;
}

} // namespace

void releaseResidentPages (const void* data, size_t size) noexcept
{
    const auto page = static_cast<uintptr_t> (sysconf (_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t> (data);
    const auto first = (start + page - 1) & ~(page - 1);
    const auto end = (start + size) & ~(page - 1);

    if (data == nullptr || end <= first)
        return;

    try
    {
        // Unmapped pages of a private file mapping come back from the file
        // on the next read; for any other memory they would come back as
        // zeros, which is why the mapping is checked first.
        if (isReadOnlyFileData (first, end))
            madvise (reinterpret_cast<void*> (first), end - first, MADV_DONTNEED);
    }
    catch (...)
    {
        // Out of memory for the list of known ranges: the pages stay.
    }
}

} // namespace halcyra
