#pragma once

#include "ThreadActivity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

namespace halcyra::test
{

/** Renders blocks on a processing thread of its own for a set time and,
    before every block (or every few), automates the reverb mode (cycling
    through convolution modes) and the impulse decay, as a host's automation
    does on its audio thread. A watchdog thread ends the test process with a failure as soon as
    one block has not returned within the hang limit, not counting the time
    the thread waited for a processor: a block that waits for the impulse
    loader would otherwise hang the test run, or deadlock it with the message
    thread.

    The message thread stays free for the test's own changes while the run
    goes on; poll isRunning() or waitForEnd() there. */
class WatchedAutomation
{
public:
    struct Settings
    {
        double seconds = 10.0;
        int blockSize = 512;
        int hangLimitMs = 1000;

        /** One block per block period, as a host's audio thread runs,
            instead of back to back. */
        bool paceInRealTime = false;
        double sampleRate = 48000.0;

        /** The automation changes the mode and the impulse decay before
            every this many blocks, cycling through these modes. */
        int blocksPerChange = 1;
        std::vector<int> modes { std::begin (kModeCycle), std::end (kModeCycle) };

        /** Counts what the processing thread does inside each processBlock
            from this many seconds of audio on (ThreadActivity). */
        double activitySettleSeconds = -1.0;
    };

    /** The processing thread's activity inside processBlock, after the
        settling time, summed over the blocks, with the number of blocks that
        had any and the first of them. */
    struct BlockActivity
    {
        ThreadActivity total;
        juce::int64 blocksMeasured = 0;
        juce::int64 blocksWithAny = 0;
        juce::int64 firstBlockWithAny = -1;
        ThreadActivity inFirstBlockWithAny;
        int modeOfFirstBlockWithAny = -1;
    };

    WatchedAutomation (juce::AudioProcessor& processor,
                       juce::AudioProcessorParameter& mode,
                       juce::AudioProcessorParameter& impulseDecay,
                       Settings settings);
    ~WatchedAutomation();

    void start();

    bool isRunning() const noexcept { return ! finished.load(); }

    /** Ends the run after the block in progress. */
    void stop() noexcept { stopRequested = true; }

    /** Waits up to timeoutMs for the run to end; true when it has. */
    bool waitForEnd (int timeoutMs);

    juce::int64 getBlockCount() const noexcept { return blocks.load(); }
    juce::int64 getNonFiniteSampleCount() const noexcept { return nonFiniteSamples.load(); }

    /** Once the run has ended. */
    const BlockActivity& getBlockActivity() const noexcept { return activity; }

    /** The reverb modes the automation cycles through by default; "Hall
        Long" is 8. */
    static constexpr int kModeCycle[] = { 8, 2, 13, 6, 21, 17, 10 };

private:
    void render();
    void countActivity (juce::int64 block, const ThreadActivity& inBlock);
    int modeOfBlock (juce::int64 block) const;
    void watch();

    juce::AudioProcessor& processor;
    juce::AudioProcessorParameter& mode;
    juce::AudioProcessorParameter& impulseDecay;
    const Settings settings;

    std::atomic<double> blockStartedMs { -1.0 };
    std::atomic<long> processingThreadId { 0 };
    std::atomic<juce::int64> blocks { 0 };
    std::atomic<juce::int64> nonFiniteSamples { 0 };
    std::atomic<bool> finished { false };
    std::atomic<bool> stopRequested { false };
    BlockActivity activity;
    juce::WaitableEvent finishedEvent { true };

    std::thread processingThread;
    std::thread watchdogThread;
};

} // namespace halcyra::test
