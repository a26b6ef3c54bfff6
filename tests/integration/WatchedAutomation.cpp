#include "WatchedAutomation.h"

#include "HostedParameterAccess.h"
#include "support/AudioTestUtilities.h"
#include "support/CpuWaits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace halcyra::test
{

namespace
{

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

} // namespace

WatchedAutomation::WatchedAutomation (juce::AudioProcessor& processorToRun,
                                      juce::AudioProcessorParameter& modeParameter,
                                      juce::AudioProcessorParameter& impulseDecayParameter,
                                      Settings runSettings)
    : processor (processorToRun),
      mode (modeParameter),
      impulseDecay (impulseDecayParameter),
      settings (runSettings)
{
}

WatchedAutomation::~WatchedAutomation()
{
    // A hung block never gets here: the watchdog has ended the process.
    if (processingThread.joinable())
        processingThread.join();
    if (watchdogThread.joinable())
        watchdogThread.join();
}

void WatchedAutomation::start()
{
    processingThread = std::thread ([this] { render(); });
    watchdogThread = std::thread ([this] { watch(); });
}

bool WatchedAutomation::waitForEnd (int timeoutMs)
{
    return finishedEvent.wait (timeoutMs);
}

void WatchedAutomation::render()
{
    processingThreadId = currentThreadId();
    const auto input = noise (2, settings.blockSize, 77);
    juce::AudioBuffer<float> buffer (2, settings.blockSize);
    juce::MidiBuffer midi;

    const float impulseDecays[] = { 1.0f, 0.55f, 0.2f, 0.8f };
    const auto startMs = nowMs();
    const auto endMs = startMs + settings.seconds * 1000.0;
    const auto settleBlocks = static_cast<juce::int64> (settings.activitySettleSeconds * settings.sampleRate / settings.blockSize);
    ThreadActivityMeter meter;

    for (juce::int64 block = 0; nowMs() < endMs && ! stopRequested.load(); ++block)
    {
        // A different value at every change: each one reaches the plug-in's
        // listeners on this thread, inside processBlock.
        if (block % settings.blocksPerChange == 0)
        {
            mode.setValueNotifyingHost (normalisedMode (modeOfBlock (block)));
            impulseDecay.setValueNotifyingHost (impulseDecays[(block / settings.blocksPerChange) % 4]);
        }

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, 0, settings.blockSize);

        if (settings.paceInRealTime)
        {
            const auto dueMs = startMs + static_cast<double> (block) * settings.blockSize * 1000.0 / settings.sampleRate;
            if (const auto waitMs = dueMs - nowMs(); waitMs > 0.0)
                std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (waitMs));
        }

        const bool measured = settings.activitySettleSeconds >= 0.0 && block >= settleBlocks;
        blockStartedMs = nowMs();

        if (measured)
            meter.start();

        processor.processBlock (buffer, midi);

        if (measured)
            countActivity (block, meter.stop());

        blockStartedMs = -1.0;

        juce::int64 nonFinite = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < settings.blockSize; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    ++nonFinite;
        nonFiniteSamples += nonFinite;
        ++blocks;
    }

    finished = true;
    finishedEvent.signal();
}

void WatchedAutomation::countActivity (juce::int64 block, const ThreadActivity& inBlock)
{
    activity.total = activity.total + inBlock;
    ++activity.blocksMeasured;

    if (! inBlock.isNone() && activity.blocksWithAny++ == 0)
    {
        activity.firstBlockWithAny = block;
        activity.inFirstBlockWithAny = inBlock;
        activity.modeOfFirstBlockWithAny = modeOfBlock (block);
    }
}

int WatchedAutomation::modeOfBlock (juce::int64 block) const
{
    const auto change = block / settings.blocksPerChange;
    return settings.modes[static_cast<size_t> (change % static_cast<juce::int64> (settings.modes.size()))];
}

void WatchedAutomation::watch()
{
    // The block in progress as last seen, and the processing thread's times
    // then. Time it waited for a processor is the machine's load, not a hang:
    // under a parallel test run it alone can pass the limit, so the limit
    // leaves it out. A wait still going on shows only as a thread ready to
    // run; a block hangs while its thread is blocked, or while it spins.
    double seenStartMs = -1.0;
    ThreadTimes atStart;

    while (! finished.load())
    {
        const auto started = blockStartedMs.load();
        const auto now = timesOfThread (processingThreadId.load());

        if (started != seenStartMs)
        {
            seenStartMs = started;
            atStart = now;
        }

        const auto waitedMs = now.waitedMs - atStart.waitedMs;
        const auto blockedTooLong = ! now.runnable && nowMs() - started - waitedMs > settings.hangLimitMs;
        const auto spunTooLong = now.onCpuMs - atStart.onCpuMs > settings.hangLimitMs;

        if (started >= 0.0 && (blockedTooLong || spunTooLong))
        {
            // The processing thread cannot be stopped, and the message thread
            // may be stuck with it: report and end the process from here.
            ADD_FAILURE() << "processBlock of block " << blocks.load() << " has not returned within "
                          << settings.hangLimitMs << " ms (and " << waitedMs << " ms waiting for a processor)";
            std::fflush (stdout);
            std::fflush (stderr);
            std::_Exit (EXIT_FAILURE);
        }
        finishedEvent.wait (20);
    }
}

} // namespace halcyra::test
