#include "StackPrefault.h"

namespace halcyra
{

namespace
{

// Never inlined, so that the array lies below the caller's frame; the
// smallest page of any system the plug-in runs on.
[[gnu::noinline]] void touchStackBelow() noexcept
{
    constexpr std::size_t kPage = 4096;
    volatile unsigned char stack[StackPrefault::kStackBytes];

    // From the top down, as the stack grows.
    for (std::size_t offset = sizeof (stack); offset >= kPage; offset -= kPage)
        stack[offset - kPage] = 0;
}

} // namespace

void StackPrefault::touchOncePerThread() noexcept
{
    const auto self = pthread_self();

    for (const auto& thread : threads)
        if (pthread_equal (thread.load (std::memory_order_relaxed), self))
            return;

    touchStackBelow();

    if (const int slot = threadsSeen.fetch_add (1, std::memory_order_relaxed); slot < kThreads)
        threads[slot].store (self, std::memory_order_relaxed);
}

} // namespace halcyra
