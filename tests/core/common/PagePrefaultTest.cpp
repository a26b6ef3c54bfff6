// Pages made ready before the audio thread writes them: fresh memory, memory
// shared with a forked child since it was written, and the audio thread's
// own stack. Each case has its control, the same writes without the
// prefault, so that the counting is seen to catch the faults.

#include "ThreadActivity.h"
#include "common/PagePrefault.h"
#include "common/StackPrefault.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

using halcyra::test::ThreadActivityMeter;

namespace
{

constexpr std::size_t kPage = 4096;
constexpr std::size_t kPages = 64;

/** Minor faults of the calling thread while it writes one byte to each page. */
long faultsWhileWriting (unsigned char* memory)
{
    ThreadActivityMeter meter;
    meter.start();

    for (std::size_t p = 0; p < kPages; ++p)
        memory[p * kPage] = 1;

    return meter.stop().minorFaults;
}

/** Memory the test maps itself, so that nothing else touches its pages. */
struct Mapping
{
    Mapping() : memory (static_cast<unsigned char*> (mmap (nullptr, kPages * kPage, PROT_READ | PROT_WRITE,
                                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
    ~Mapping() { munmap (memory, kPages * kPage); }

    unsigned char* memory;
};

/** A child that ends at once, as the helper programs a framework runs do:
    until the parent writes again, its written pages are shared. */
void forkAChild()
{
    if (const pid_t child = fork(); child == 0)
        _exit (0);
    else
        waitpid (child, nullptr, 0);
}

} // namespace

TEST (PagePrefault, PagesAreReadyToWriteWhetherFreshOrSharedWithAForkedChild)
{
    for (const bool sharedWithAChild : { false, true })
    {
        for (const bool prefaulted : { false, true })
        {
            SCOPED_TRACE (std::string (sharedWithAChild ? "shared with a child" : "fresh")
                          + (prefaulted ? ", prefaulted" : ", as it is"));
            Mapping mapping;
            ASSERT_NE (mapping.memory, MAP_FAILED);

            if (sharedWithAChild)
            {
                std::memset (mapping.memory, 7, kPages * kPage);
                forkAChild();
            }

            if (prefaulted)
                halcyra::prefaultForWriting (mapping.memory, kPages * kPage);

            const auto faults = faultsWhileWriting (mapping.memory);

            if (prefaulted)
                EXPECT_EQ (faults, 0);
            else
                EXPECT_GE (faults, static_cast<long> (kPages));

            // The contents stay as they were.
            EXPECT_EQ (mapping.memory[kPage + 1], sharedWithAChild ? 7 : 0);
        }
    }
}

TEST (PagePrefault, AnObjectIsPrefaultedWhole)
{
    struct Large
    {
        unsigned char bytes[kPages * kPage];
    };

    Mapping mapping;
    ASSERT_NE (mapping.memory, MAP_FAILED);
    halcyra::prefaultForWriting (*reinterpret_cast<Large*> (mapping.memory));
    EXPECT_EQ (faultsWhileWriting (mapping.memory), 0);
}

namespace
{

/** Minor faults while a call uses 48 kB of stack below the caller. */
[[gnu::noinline]] long faultsOfADeepCall()
{
    ThreadActivityMeter meter;
    meter.start();
    volatile unsigned char frame[48 * 1024];

    for (std::size_t offset = sizeof (frame); offset >= kPage; offset -= kPage)
        frame[offset - kPage] = 1;

    return meter.stop().minorFaults;
}

} // namespace

TEST (StackPrefault, ADeepCallAfterTheFirstBlockOfAThreadMeetsNoNewStackPage)
{
    halcyra::StackPrefault prefault;

    for (const bool touched : { false, true })
    {
        SCOPED_TRACE (touched ? "touched" : "as it is");
        long faults = -1;

        // A thread of its own: a fresh stack, as a host's audio thread has.
        std::thread ([&prefault, &faults, touched]
        {
            if (touched)
                prefault.touchOncePerThread();

            faults = faultsOfADeepCall();
        }).join();

        if (touched)
            EXPECT_EQ (faults, 0);
        else
            EXPECT_GT (faults, 0);
    }
}
