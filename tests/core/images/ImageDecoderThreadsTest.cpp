// The image decoder's threads: its workers end only when told and are
// joined however long they take, and the pages of dropped images are given
// back by a thread of their own.

#include "images/ImageDecoder.h"
#include "images/PageReleaser.h"
#include "images/WorkerThreads.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace halcyra;
using Clock = std::chrono::steady_clock;

namespace
{

/** Holds every thread that reaches it until opened; counts who arrived and
    who went on. A thread waits at most a safety limit, so that a broken
    test fails instead of hanging. */
class Gate
{
public:
    void pass()
    {
        std::unique_lock<std::mutex> guard (lock);
        ++arrived;
        changed.notify_all();
        changed.wait_for (guard, std::chrono::seconds (60), [this] { return open; });
        ++left;
    }

    bool waitForArrivals (int count)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::seconds (30), [this, count] { return arrived >= count; });
    }

    void openUp()
    {
        std::lock_guard<std::mutex> guard (lock);
        open = true;
        changed.notify_all();
    }

    int getLeft()
    {
        std::lock_guard<std::mutex> guard (lock);
        return left;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int arrived = 0;
    int left = 0;
};

/** Told on the worker that finished the decode: waits there at the gate. */
struct GatedListener : ImageDecoder::Listener
{
    explicit GatedListener (Gate& gateToPass) : gate (gateToPass) {}

    void decodeFinished() override
    {
        ++told;
        gate.pass();
    }

    Gate& gate;
    std::atomic<int> told { 0 };
};

juce::MemoryBlock encodePng (int width)
{
    juce::Image image (juce::Image::ARGB, width, 3, true);
    image.clear (image.getBounds(), juce::Colours::orange);

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

bool isMapped (void* pages, size_t bytes)
{
    // msync answers ENOMEM for a range that is not mapped.
    return msync (pages, bytes, MS_ASYNC) == 0;
}

void* mapPages (size_t bytes)
{
    auto* pages = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

TEST (ImageDecoderThreads, DestroyedWhileEveryWorkerIsHeldBackItJoinsThemAndCancelsNothing)
{
    // Held back past every time-out of a pool that ends its threads by
    // force (JUCE's waits 5 s for running jobs, then 0.5 s for each thread),
    // as a starved worker on a busy machine would be.
    constexpr auto kHeldBack = std::chrono::milliseconds (6500);

    const int numWorkers = ImageDecoder::getNumWorkers();
    auto decoder = std::make_unique<ImageDecoder>();
    Gate gate;

    // One decode per worker (sources of their own), each worker then held
    // inside the listener it tells.
    std::vector<juce::MemoryBlock> pngs;
    for (int i = 0; i <= numWorkers; ++i)
        pngs.push_back (encodePng (4 + i));

    auto listener = std::make_shared<GatedListener> (gate);
    std::vector<std::shared_ptr<ImageDecoder::Decode>> held;

    for (int i = 0; i < numWorkers; ++i)
    {
        bool told = false;
        held.push_back (decoder->decodeOnWorker (pngs[(size_t) i].getData(), pngs[(size_t) i].getSize(), listener, told));
        ASSERT_TRUE (told);
    }

    ASSERT_TRUE (gate.waitForArrivals (numWorkers));

    // Queued behind them: never started once the decoder is told to stop.
    auto queuedListener = std::make_shared<GatedListener> (gate);
    bool told = false;
    const auto queued = decoder->decodeOnWorker (pngs.back().getData(), pngs.back().getSize(), queuedListener, told);
    held.clear();

    std::atomic<bool> destroyed { false };
    const auto start = Clock::now();
    std::thread destroyer ([&] { decoder.reset(); destroyed = true; });

    while (Clock::now() - start < kHeldBack && ! destroyed)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    EXPECT_FALSE (destroyed) << "the decoder went while its workers still ran";
    EXPECT_EQ (gate.getLeft(), 0);

    gate.openUp();
    destroyer.join();

    // Every worker ran its listener to the end: none was cancelled.
    EXPECT_EQ (gate.getLeft(), numWorkers);
    EXPECT_EQ (listener->told, numWorkers);
    EXPECT_EQ (queuedListener->told, 0);
    EXPECT_FALSE (queued->isDone());
}

TEST (WorkerThreads, ARunningJobLearnsOfTheStopAndQueuedJobsNeverRun)
{
    WorkerThreads threads (1, "Test worker");
    Gate started;
    std::atomic<bool> sawStop { false };
    std::atomic<int> laterRuns { 0 };

    // A job that stops only when told, as a decode abandoned at a line.
    ASSERT_TRUE (threads.add ([&]
    {
        started.pass();

        while (! threads.shouldStop())
            std::this_thread::yield();

        sawStop = true;
    }));

    ASSERT_TRUE (threads.add ([&laterRuns] { ++laterRuns; }));
    started.openUp();
    ASSERT_TRUE (started.waitForArrivals (1));

    threads.stop();

    EXPECT_TRUE (sawStop);
    EXPECT_EQ (laterRuns, 0);
    EXPECT_FALSE (threads.add ([&laterRuns] { ++laterRuns; })) << "a stopped set takes no more jobs";
}

TEST (PageReleaser, GivesPagesBackOnceReleasedAndAtItsEndWhatIsLeft)
{
    const auto page = static_cast<size_t> (sysconf (_SC_PAGESIZE));

    for (const bool waitFirst : { true, false })
    {
        SCOPED_TRACE (waitFirst ? "waited for" : "left to the releaser's end");
        auto releaser = std::make_unique<PageReleaser>();
        std::vector<std::pair<void*, size_t>> mappings;

        for (size_t pages : { size_t (1), size_t (16), size_t (300) })
        {
            auto* mapped = mapPages (pages * page);
            ASSERT_NE (mapped, nullptr);
            static_cast<char*> (mapped)[0] = 1;
            mappings.emplace_back (mapped, pages * page);
        }

        // Released from two threads at once, as the message thread and a
        // worker that abandoned a decode would.
        std::thread other ([&] { releaser->release (mappings[0].first, mappings[0].second); });
        for (size_t i = 1; i < mappings.size(); ++i)
            releaser->release (mappings[i].first, mappings[i].second);
        other.join();

        if (waitFirst)
            releaser->waitUntilReleased();
        else
            releaser.reset();

        for (const auto& [pages, bytes] : mappings)
            EXPECT_FALSE (isMapped (pages, bytes)) << bytes << " bytes still mapped";
    }
}

} // namespace
