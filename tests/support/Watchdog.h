#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace halcyra::test
{

/** Aborts the program when a test hangs, so that a deadlock, or a turn of
    the message loop that never ends, fails loudly. */
class Watchdog
{
public:
    explicit Watchdog (int seconds)
        : thread ([this, seconds]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      if (! done.wait_for (lock, std::chrono::seconds (seconds), [this] { return finished; }))
                      {
                          std::fputs ("Watchdog: the test hung\n", stderr);
                          std::abort();
                      }
                  })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

} // namespace halcyra::test
