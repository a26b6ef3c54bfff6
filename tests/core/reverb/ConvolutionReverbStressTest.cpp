// The loader, an audio thread and two threads that change what is asked for,
// all at once. Meant to run under ThreadSanitizer as well.

#include "LoaderTestSupport.h"

using namespace halcyra;
using namespace halcyra::test;

namespace
{

// Runs kRunMs of contention: one thread calls process nonstop while two writers queue random modes
// and settings. It then makes one last request and checks that this request alone is applied, that
// no audio block overlapped a pass, and that filter creations and destructions balance.
TEST_F (LoaderTest, StressTheLoaderAgainstAnAudioThreadAndTwoWriters)
{
    constexpr int kRunMs = 5000;

    ASSERT_TRUE (prepare (2));
    RecordingEngine& engine = engines.latest();

    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        // A stereo 256-sample block, cleared once and processed in place on every loop, so only
        // silence ever reaches the loader.
        juce::AudioBuffer<float> block (2, 256);
        block.clear();

        while (! stop.load())
        {
            loader->process (block, block.getNumSamples(), false);
            std::this_thread::yield();
        }
    });

    // Each writer seeds its own juce::Random, so the two threads make different request sequences
    // that repeat from run to run. nextInt ({ 2, 23 }) excludes 23, so it picks modes 2 to 22.
    auto writer = [&] (uint64_t seed)
    {
        juce::Random random ((juce::int64) seed);
        while (! stop.load())
        {
            auto& requested = loader->getRequestedSettings();
            loader->queueImpulse (random.nextInt ({ 2, 23 }));
            requested.setImpulseDecay (random.nextFloat());
            requested.setStretch (0.5f + random.nextFloat());
            requested.setPreDelayMs (random.nextInt (250));
            requested.setLowPassHz (2000.0f + 18000.0f * random.nextFloat());
            requested.setHighPassHz (10.0f + 750.0f * random.nextFloat());
            // A pause of 0 to 19 ms varies how requests interleave with passes.
            juce::Thread::sleep (random.nextInt (20));
        }
    };

    std::thread writerA (writer, 1);
    std::thread writerB (writer, 2);

    juce::Thread::sleep (kRunMs);
    // The one flag ends the audio loop as well as both writers. The audio thread is joined only
    // after settle below.
    stop = true;
    writerA.join();
    writerB.join();

    // The last word, then quiet.
    const auto start = mark();
    // Made after both writers have joined, so mode 17 and a pre-delay of 123 ms are the last
    // requests, and the final checks expect exactly these to be applied.
    loader->queueImpulse (17);
    loader->getRequestedSettings().setPreDelayMs (123);
    settle();
    audio.join();

    EXPECT_GT (loader->getCompletedPassCount(), 2);
    EXPECT_GT (engine.getAudioBlockCount(), 0);
    // Must stay zero: process may never reach the engine while a pass has it.
    EXPECT_EQ (engine.getOverlapCount(), 0) << "an audio block ran during a pass";

    const auto decoded = decodedModesSince (start);
    ASSERT_FALSE (decoded.empty());
    EXPECT_EQ (decoded.back(), 17);
    EXPECT_FALSE (loader->getRequestedSettings().differsFrom (loader->getAppliedSettings()));
    EXPECT_EQ (loader->getAppliedSettings().getPreDelayMs(), 123);

    // Every filter a pass created was destroyed again.
    EXPECT_EQ (engines.journal.callsOf ("CreateFilter").size(), engines.journal.callsOf ("DestroyFilter").size());
}

} // namespace
