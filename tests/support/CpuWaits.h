#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace halcyra::test
{

/** The kernel's id of the calling thread. */
inline long currentThreadId()
{
    return static_cast<long> (::syscall (SYS_gettid));
}

/** Milliseconds a thread of this process has spent ready to run but waiting
    for a processor, from the kernel's scheduler statistics; 0 where the
    kernel does not keep them. Under a parallel test run that is the time
    other programs took from the thread: a time limit that leaves it out
    still counts the thread's work and its waits for other threads. */
inline double millisecondsWaitedForACpu (long threadId)
{
    unsigned long long onCpuNs = 0, waitingNs = 0;
    std::ifstream ("/proc/self/task/" + std::to_string (threadId) + "/schedstat") >> onCpuNs >> waitingNs;
    return static_cast<double> (waitingNs) / 1.0e6;
}

} // namespace halcyra::test
