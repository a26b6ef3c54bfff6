#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halcyra
{

/** A fixed set of threads that run queued jobs, each once, in the order
    they were queued.

    Stopping tells the threads to stop, drops the jobs none has started and
    joins every thread, however long the machine takes to let them end. No
    thread is ever cancelled: one cancelled inside the allocator or a
    library would leave their locks held for the rest of the process. A
    running job learns of the stop through shouldStop and ends at a point
    where it holds nothing. */
class WorkerThreads
{
public:
    /** Starts the threads at once, each named after the set and set up by
        prepareThread (if any) before its first job. A system short of
        threads may give fewer, or none. */
    WorkerThreads (int numThreads, const std::string& name, std::function<void()> prepareThread = {});

    /** Stops (see stop). */
    ~WorkerThreads();

    /** Queues a job; false (and the job dropped) once stopping, or when
        there is no thread to run it. */
    bool add (std::function<void()> job);

    /** True once stop has been called: a running job should end soon. */
    bool shouldStop() const noexcept { return stopping.load (std::memory_order_acquire); }

    /** Tells the threads to stop, drops the queued jobs and waits until
        every thread has ended. Never from one of the threads. */
    void stop();

    int getNumThreads() const noexcept { return static_cast<int> (threads.size()); }

private:
    void run (const std::string& name, const std::function<void()>& prepareThread);

    std::mutex lock;
    std::condition_variable jobQueued;
    std::deque<std::function<void()>> jobs;
    std::atomic<bool> stopping { false };
    std::vector<std::thread> threads;

    JUCE_DECLARE_NON_COPYABLE (WorkerThreads)
};

} // namespace halcyra
