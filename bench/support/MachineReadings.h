#pragma once

// What the benchmark programs read of the machine they run on. Plain C++ and
// POSIX: the engine's benchmarks build without JUCE.

#include <sys/resource.h>

#include <ctime>
#include <fstream>
#include <string>

namespace halcyra::bench
{

/** A CPU-time clock (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID) in seconds. */
inline double cpuSeconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

/** Minor page faults of the calling thread so far: a page it touched for
    the first time, or one the system had taken away. A real-time thread
    should take none once it runs. */
inline long threadMinorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** Context switches of the calling thread so far, voluntary and not: a
    thread that was switched out during a block waited, which its CPU
    clock does not count. */
inline long threadContextSwitches()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

/** The processor's model name as procfs gives it, or "unknown". */
inline std::string cpuModel()
{
    std::ifstream info ("/proc/cpuinfo");
    std::string line;

    while (std::getline (info, line))
        if (line.rfind ("model name", 0) == 0)
            return line.substr (line.find (':') + 2);

    return "unknown";
}

} // namespace halcyra::bench
