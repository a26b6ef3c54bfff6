#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>

namespace halcyra
{

/** Touches kStackBytes of the calling thread's stack below the caller, once
    per thread, so that the deepest call of a block (the convolution
    engine's transforms, at a change of mode) never meets a stack page for
    the first time. Called at the top of every block: after the first block
    on a thread it costs a comparison per remembered thread, and it neither
    locks, allocates nor calls the system. A host that runs blocks on more
    than kThreads threads has its later threads touched at every block,
    which costs a few microseconds and still faults nothing. */
class StackPrefault
{
public:
    /** Several times what a block needs, and far less than any thread's
        stack. */
    static constexpr std::size_t kStackBytes = 64 * 1024;
    static constexpr int kThreads = 8;

    void touchOncePerThread() noexcept;

private:
    std::atomic<pthread_t> threads[kThreads] {};
    std::atomic<int> threadsSeen { 0 };
};

} // namespace halcyra
