#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace halcyra::test
{

/** Holds one call of a test double until the test releases it. The call
    side waits at most a generous safety limit, so a broken test fails
    instead of hanging. */
class Latch
{
public:
    static constexpr int kSafetyLimitMs = 30000;

    void arm()
    {
        std::lock_guard<std::mutex> lock (mutex);
        armed = true;
        entered = false;
        released = false;
    }

    /** Called by the held call: waits when armed. */
    void pass()
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! armed)
            return;

        armed = false;
        entered = true;
        changed.notify_all();
        changed.wait_for (lock, std::chrono::milliseconds (kSafetyLimitMs), [this] { return released; });
    }

    bool waitUntilEntered (int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return entered; });
    }

    void release()
    {
        std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool entered = false;
    bool released = false;
};

} // namespace halcyra::test
