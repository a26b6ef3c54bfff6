/*
 * Runs queued jobs on a fixed set of std::threads that share one mutex, one condition variable and
 * one deque. add pushes a job under the lock and wakes one thread. Each thread's run loop pops the
 * front job and runs it outside the lock. stop sets the flag, takes the deque and joins every
 * thread.
 */
#include "WorkerThreads.h"

#include <system_error>

namespace halcyra
{

WorkerThreads::WorkerThreads (int numThreads, const std::string& name, std::function<void()> prepareThread)
{
    threads.reserve (static_cast<size_t> (numThreads));

    // A system short of threads gives fewer: the jobs then wait longer.
    for (int i = 0; i < numThreads; ++i)
    {
        try
        {
            // The lambda copies name and prepareThread, so the caller's arguments need not outlive
            // the constructor.
            threads.emplace_back ([this, name, prepareThread] { run (name, prepareThread); });
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
}

WorkerThreads::~WorkerThreads()
{
    stop();
}

bool WorkerThreads::add (std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        // With no thread the job would sit in the deque forever, so it is refused and the caller
        // learns that nothing will run it.
        if (shouldStop() || threads.empty())
            return false;

        jobs.push_back (std::move (job));
    }

    jobQueued.notify_one();
    return true;
}

void WorkerThreads::stop()
{
    std::deque<std::function<void()>> dropped;

    {
        std::lock_guard<std::mutex> guard (lock);
        // Set under the lock, so a thread that has checked the wait predicate but not yet slept
        // cannot miss the wake-up.
        stopping.store (true, std::memory_order_release);
        dropped.swap (jobs);
    }

    jobQueued.notify_all();

    for (auto& thread : threads)
        if (thread.joinable())
            thread.join();

    // What the dropped jobs hold goes here, on the stopping thread.
}

void WorkerThreads::run (const std::string& name, const std::function<void()>& prepareThread)
{
    juce::Thread::setCurrentThreadName (name);

    if (prepareThread != nullptr)
        prepareThread();

    for (;;)
    {
        std::function<void()> job;

        {
            std::unique_lock<std::mutex> guard (lock);
            jobQueued.wait (guard, [this] { return shouldStop() || ! jobs.empty(); });

            if (shouldStop())
                return;

            job = std::move (jobs.front());
            jobs.pop_front();
        }

        // Run outside the lock, so add and the other threads are not held up while a long job
        // runs.
        job();
    }
}

} // namespace halcyra
