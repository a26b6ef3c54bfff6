#pragma once

// What the calling thread did between two readings that a real-time thread
// must never do: system calls that read or write (a post to the message
// queue writes to its socket), sleeps (a lock, the allocator or the memory
// map it waited for) and first touches of a page. Plain POSIX, for tests
// and benchmarks alike.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace halcyra::test
{

/** The calling thread's counts so far. */
struct ThreadActivity
{
    long systemCalls = 0;       ///< read and write calls (syscr + syscw)
    long voluntarySwitches = 0; ///< times it gave up the processor to wait
    long minorFaults = 0;       ///< pages touched for the first time

    ThreadActivity operator+ (const ThreadActivity& other) const noexcept
    {
        return { systemCalls + other.systemCalls, voluntarySwitches + other.voluntarySwitches,
                 minorFaults + other.minorFaults };
    }

    ThreadActivity operator- (const ThreadActivity& earlier) const noexcept
    {
        return { systemCalls - earlier.systemCalls, voluntarySwitches - earlier.voluntarySwitches,
                 minorFaults - earlier.minorFaults };
    }

    bool isNone() const noexcept { return systemCalls == 0 && voluntarySwitches == 0 && minorFaults == 0; }
};

/** Reads the calling thread's counts. Reading /proc costs the reader one
    read call of its own, which the kernel counts after the figure it gives:
    ThreadActivityMeter takes it off. */
inline ThreadActivity readThreadActivity() noexcept
{
    ThreadActivity activity;

    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    activity.voluntarySwitches = usage.ru_nvcsw;
    activity.minorFaults = usage.ru_minflt;

    char text[512] = {};
    const int file = open ("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);

    if (file >= 0)
    {
        const auto length = read (file, text, sizeof (text) - 1);
        close (file);

        long reads = 0, writes = 0;

        if (length > 0)
        {
            if (const char* at = std::strstr (text, "syscr:"))
                std::sscanf (at, "syscr: %ld", &reads);
            if (const char* at = std::strstr (text, "syscw:"))
                std::sscanf (at, "syscw: %ld", &writes);
        }

        activity.systemCalls = reads + writes;
    }

    return activity;
}

/** Measures what the calling thread does between start() and stop(), less
    what the readings themselves cost. */
class ThreadActivityMeter
{
public:
    ThreadActivityMeter() noexcept
    {
        // Twice: the first reading may touch fresh stack or library pages.
        for (int i = 0; i < 2; ++i)
        {
            start();
            readingCost = readThreadActivity() - before;
        }
    }

    void start() noexcept { before = readThreadActivity(); }

    ThreadActivity stop() const noexcept { return readThreadActivity() - before - readingCost; }

private:
    ThreadActivity before;
    ThreadActivity readingCost;
};

} // namespace halcyra::test
