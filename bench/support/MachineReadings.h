#pragma once

// What the benchmark programs read of the machine they run on. Plain C++ and
// POSIX: the engine's benchmarks build without JUCE.

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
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

/** The number of cores the calling thread may run on (taskset narrows it). */
inline int usableCores()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    return sched_getaffinity (0, sizeof (set), &set) == 0 ? CPU_COUNT (&set) : 0;
}

/** The machine's load average over the last minute, or -1. */
inline double loadAverage()
{
    std::ifstream file ("/proc/loadavg");
    double load = -1.0;
    file >> load;
    return file ? load : -1.0;
}

/** Busy and total time so far of the cores the calling thread may run on,
    in seconds, and the CPU time of this process: two readings give how busy
    those cores were in between, and how much of it was other processes'
    work (when this process runs only on those cores). */
struct CoreTimes
{
    double busy = 0.0;
    double total = 0.0;
    double process = 0.0;

    static CoreTimes read()
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        sched_getaffinity (0, sizeof (set), &set);

        CoreTimes times;
        times.process = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        const auto tick = 1.0 / static_cast<double> (sysconf (_SC_CLK_TCK));
        std::ifstream stat ("/proc/stat");
        std::string line;

        while (std::getline (stat, line))
        {
            int core = -1;

            if (line.rfind ("cpu", 0) != 0 || std::sscanf (line.c_str(), "cpu%d", &core) != 1 || core < 0
                || ! CPU_ISSET (static_cast<size_t> (core), &set))
                continue;

            std::istringstream fields (line.substr (line.find (' ')));
            unsigned long long value = 0;

            // user, nice, system, idle, iowait, irq, softirq, steal; the
            // guest times after them are counted in user and nice already.
            for (int field = 0; field < 8 && fields >> value; ++field)
            {
                times.total += static_cast<double> (value) * tick;

                if (field != 3 && field != 4)
                    times.busy += static_cast<double> (value) * tick;
            }
        }

        return times;
    }

    /** The share of the cores' time between the two readings in which they
        were busy, 0 to 1. */
    static double busyShare (const CoreTimes& from, const CoreTimes& to)
    {
        const auto total = to.total - from.total;
        return total > 0.0 ? (to.busy - from.busy) / total : 0.0;
    }

    /** The share of the cores' time between the two readings that other
        processes took, 0 to 1. */
    static double othersShare (const CoreTimes& from, const CoreTimes& to)
    {
        const auto total = to.total - from.total;
        const auto others = (to.busy - from.busy) - (to.process - from.process);
        return total > 0.0 ? std::max (0.0, others) / total : 0.0;
    }
};

} // namespace halcyra::bench
