#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace halcyra::test
{

/** The kernel's id of the calling thread. */
inline long currentThreadId()
{
    return static_cast<long> (::syscall (SYS_gettid));
}

/** What the kernel's scheduler says of a thread of this process; zeros
    where the kernel does not keep it. */
struct ThreadTimes
{
    /** Milliseconds on a processor. */
    double onCpuMs = 0.0;

    /** Milliseconds the thread was ready to run but waited for a processor,
        up to its last turn on one: a wait still going on is not in it yet.
        Under a parallel test run that is the time other programs took from
        the thread; a time limit that leaves it out still counts the
        thread's work and its waits for other threads. */
    double waitedMs = 0.0;

    /** True while it runs or is ready to (not blocked). */
    bool runnable = false;
};

inline ThreadTimes timesOfThread (long threadId)
{
    const std::string folder = "/proc/self/task/" + std::to_string (threadId) + "/";
    ThreadTimes times;

    unsigned long long onCpuNs = 0, waitingNs = 0;
    std::ifstream (folder + "schedstat") >> onCpuNs >> waitingNs;
    times.onCpuMs = static_cast<double> (onCpuNs) / 1.0e6;
    times.waitedMs = static_cast<double> (waitingNs) / 1.0e6;

    // "<id> (<name>) <state> ...": the name may hold spaces and parentheses.
    std::ifstream statFile (folder + "stat");
    const std::string stat { std::istreambuf_iterator<char> (statFile), std::istreambuf_iterator<char>() };
    const auto nameEnd = stat.rfind (')');
    times.runnable = nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'R';
    return times;
}

} // namespace halcyra::test
