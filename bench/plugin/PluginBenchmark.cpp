// Drives the processor the host loads, mode by mode, and prints one table:
//  - load: CPU seconds per second of audio on the audio thread and for the
//    whole process (the loader thread included), and the worst block's wall
//    time and audio-thread CPU time, and the 99.9th percentile block's
//    audio-thread CPU time, as fractions of the block period; the first
//    block's audio-thread CPU time (it adopts the new impulse); the worst
//    block's place (0: that first block) and the audio thread's minor page
//    faults and context switches in it; the audio thread's minor page faults
//    over all blocks (in all, and the blocks with any); and the blocks whose
//    audio-thread CPU time passed half the period;
//  - mode change: for each convolution mode, the time from the change (made
//    as host automation, between two real-time paced blocks) to the first
//    output sample that carries the new impulse: the end of the loader's
//    pass, plus the next block, plus the engine's block of B samples.
//
// Then a second table, the editor case: blocks of 256 at 48 kHz paced in real
// time on an audio thread of its own, which from its second second on
// automates the mode (through all modes) and a knob (in turn the impulse
// decay, distortion, filters, effect, decay and routing) every four blocks
// inside the measured call, as a VST3 wrapper applies a host's automation,
// while the message thread opens the
// editor, keeps it open for a while, sets the mode itself now and then (a
// host hands automation to the plug-in there too while its transport is
// stopped) and closes it again, with busy threads on every core. From the
// first second on it counts what the audio thread did inside the calls that
// it must never do: read or write system calls (a post to the message queue
// writes to its socket; syscr and syscw of /proc/thread-self/io), sleeps
// (voluntary context switches: a lock, the allocator or the memory map) and
// minor page faults, and the blocks that had any.
//
// Usage: halcyra_plugin_bench [--seconds N] [--blocks 256,64] [--rates 48000]
//                             [--modes "Hall Long,Canyon"] [--cases modes,editor]
//                             [--editor-seconds N] [--load N]
// --seconds is the audio per mode, block size and rate (60); the lists select
// block sizes, sample rates and modes by name (default: 256 and 64, 48 kHz,
// every mode); --cases the tables (both); --editor-seconds the editor case's
// length (20) and --load its busy threads (one per core).

#include "PluginProcessor.h"
#include "NuvraImpulses.h"
#include "Nuvra_ReverbModule.h"
#include "BusyThreads.h"
#include "MachineReadings.h"
#include "NuvraParameters.h"
#include "PluginEditor.h"
#include "ScopedNoDisplay.h"
#include "TemporaryUserFolders.h"
#include "ThreadActivity.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own Linux message loop step: handles what waits and answers false
// when nothing did.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

constexpr int kPassTimeoutSeconds = 60;

using halcyra::bench::cpuModel;
using halcyra::bench::cpuSeconds;
using halcyra::bench::threadContextSwitches;
using halcyra::bench::threadMinorFaults;
using halcyra::NuvraParameter;

/** A processor of the product, prepared for stereo, with its reverb module
    and loader at hand. */
struct Instance
{
    Instance (double rate, int blockSize)
        : sampleRate (rate)
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        reverb = dynamic_cast<halcyra::Nuvra_ReverbModule*> (processor.getCore().getSignalChain()[1].get());
    }

    void setMode (int mode)
    {
        auto* parameter = processor.getCore().getParameterTree().getParameter (parameterIdOf (NuvraParameter::mode));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (mode)));
    }

    int64_t passes() const { return reverb->getLoader().getCompletedPassCount(); }

    double sampleRate;
    HalcyraNuvraAudioProcessor processor;
    halcyra::Nuvra_ReverbModule* reverb = nullptr;
};

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
}

/** Waits (rendering silence in real time) until the loader has finished a
    pass after `before`; false on time-out. */
bool awaitPass (Instance& instance, int64_t before, int blockSize)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (kPassTimeoutSeconds);
    while (instance.passes() <= before)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        silence.clear();
        instance.processor.processBlock (silence, midi);
        std::this_thread::sleep_for (std::chrono::duration<double> (blockSize / instance.sampleRate));
    }
    return true;
}

struct Load
{
    double audioThreadCpu = 0.0;
    double processCpu = 0.0;
    double worstBlock = 0.0;        // wall clock
    double worstBlockThread = 0.0;  // the audio thread's CPU clock
    double percentileBlockThread = 0.0;  // 99.9th percentile, the audio thread's CPU clock
    double firstBlockThread = 0.0;       // the first block, the audio thread's CPU clock
    int64_t worstBlockIndex = 0;         // the worst block by the audio thread's CPU clock
    long worstBlockFaults = 0;           // the audio thread's minor page faults in it
    long worstBlockSwitches = 0;         // and its context switches
    long faults = 0;                     // in all blocks
    long faultBlocks = 0;                // blocks with any
    long longBlocks = 0;                 // blocks above half the period, the audio thread's CPU clock
};

// Audio-thread CPU time beyond this share of the period makes a long block.
constexpr double kLongBlock = 0.5;

Load measureLoad (Instance& instance, int blockSize, double seconds)
{
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const double period = blockSize / instance.sampleRate;
    const auto blocks = static_cast<int64_t> (seconds * instance.sampleRate / blockSize);

    Load load;
    std::vector<double> threadTimes;
    threadTimes.reserve (static_cast<size_t> (blocks));
    const double threadStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    for (int64_t b = 0; b < blocks; ++b)
    {
        fillNoise (buffer, random); // outside the timed call
        const long faultsBefore = threadMinorFaults();
        const long switchesBefore = threadContextSwitches();
        const double threadBefore = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        instance.processor.processBlock (buffer, midi);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        const double threadTime = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadBefore;
        // Read before the list of times grows: its first write to a new page
        // would count as the block's fault.
        const long faults = threadMinorFaults() - faultsBefore;
        const long switches = threadContextSwitches() - switchesBefore;
        threadTimes.push_back (threadTime / period);
        load.worstBlock = std::max (load.worstBlock, wall.count() / period);
        load.faults += faults;
        load.faultBlocks += faults > 0 ? 1 : 0;
        load.longBlocks += threadTimes.back() > kLongBlock ? 1 : 0;
        if (b == 0)
            load.firstBlockThread = threadTimes.back();
        if (threadTimes.back() > load.worstBlockThread)
        {
            load.worstBlockThread = threadTimes.back();
            load.worstBlockIndex = b;
            load.worstBlockFaults = faults;
            load.worstBlockSwitches = switches;
        }
    }
    const double audioSeconds = static_cast<double> (blocks) * period;

    // The noise generation is on the same thread; it is small against the
    // plug-in but not nothing, so the figures are an upper bound.
    load.audioThreadCpu = (cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadStart) / audioSeconds;
    load.processCpu = (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart) / audioSeconds;
    if (! threadTimes.empty())
    {
        const auto rank = std::min (threadTimes.size() - 1, static_cast<size_t> (0.999 * threadTimes.size()));
        std::nth_element (threadTimes.begin(), threadTimes.begin() + static_cast<long> (rank), threadTimes.end());
        load.percentileBlockThread = threadTimes[rank];
    }
    return load;
}

/** Seconds from the mode change to the first sample carrying the new
    impulse, or a negative value when no pass came. */
double measureModeChange (Instance& instance, int mode, int blockSize)
{
    const int64_t before = instance.passes();
    const auto changed = std::chrono::steady_clock::now();
    instance.setMode (mode);
    if (! awaitPass (instance, before, blockSize))
        return -1.0;

    const std::chrono::duration<double> pass = std::chrono::steady_clock::now() - changed;
    const int engineBlock = static_cast<int> (juce::nextPowerOfTwo (blockSize));
    return pass.count() + blockSize / instance.sampleRate + engineBlock / instance.sampleRate;
}

struct EditorCase
{
    int64_t blocksMeasured = 0;
    halcyra::test::ThreadActivity total;
    int64_t blocksWithAny = 0;
    int64_t firstBlockWithAny = -1;
    double worstBlock = 0.0; // wall clock, as a fraction of the period
    int openings = 0;
    int messageThreadChanges = 0;
    double loadAverage = 0.0;
};

constexpr int kEditorCaseBlockSize = 256;
constexpr int kEditorCaseBlocksPerChange = 4;
constexpr double kEditorCaseSettleSeconds = 1.0;

/** The editor case: see the top of the file. */
EditorCase runEditorCase (double seconds, int busyThreadCount)
{
    constexpr double rate = 48000.0;
    Instance instance (rate, kEditorCaseBlockSize);
    auto& tree = instance.processor.getCore().getParameterTree();
    auto* mode = tree.getParameter (parameterIdOf (NuvraParameter::mode));

    // One of these at each change, in turn: each sets other code to work.
    std::vector<juce::RangedAudioParameter*> knobs;
    for (auto id : { NuvraParameter::impulseDecay, NuvraParameter::distortion, NuvraParameter::hpf, NuvraParameter::lpf,
                     NuvraParameter::fxMode, NuvraParameter::fxDepth, NuvraParameter::decay, NuvraParameter::fxPreReverb,
                     NuvraParameter::filterPreReverb })
        knobs.push_back (tree.getParameter (parameterIdOf (id)));

    halcyra::bench::BusyThreads load (busyThreadCount);
    EditorCase figures;
    std::atomic<bool> audioRunning { true };

    std::thread audioThread ([&]
    {
        juce::Random random (99);
        juce::AudioBuffer<float> buffer (2, kEditorCaseBlockSize);
        juce::MidiBuffer midi;
        halcyra::test::ThreadActivityMeter meter;
        const double period = kEditorCaseBlockSize / rate;
        const auto settleBlocks = static_cast<int64_t> (kEditorCaseSettleSeconds / period);
        const auto start = std::chrono::steady_clock::now();

        for (int64_t block = 0; audioRunning.load(); ++block)
        {
            std::this_thread::sleep_until (start + std::chrono::duration<double> (static_cast<double> (block) * period));
            fillNoise (buffer, random);

            meter.start();
            const auto blockStart = std::chrono::steady_clock::now();

            // The first second plays the default settings; the automation
            // starts after it, so that every mode and every knob's first
            // use falls into the counted blocks.
            if (block >= settleBlocks && (block - settleBlocks) % kEditorCaseBlocksPerChange == 0)
            {
                const auto change = (block - settleBlocks) / kEditorCaseBlocksPerChange;
                mode->setValueNotifyingHost (mode->convertTo0to1 (static_cast<float> ((change + 1) % halcyra::kNumReverbModes)));
                auto* knob = knobs[static_cast<size_t> (change) % knobs.size()];
                knob->setValueNotifyingHost (random.nextFloat());
            }

            instance.processor.processBlock (buffer, midi);
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - blockStart;
            const auto activity = meter.stop();

            if (block < settleBlocks)
                continue;

            ++figures.blocksMeasured;
            figures.total = figures.total + activity;
            figures.worstBlock = std::max (figures.worstBlock, wall.count() / period);

            if (! activity.isNone() && figures.blocksWithAny++ == 0)
                figures.firstBlockWithAny = block;
        }
    });

    // The message thread: the editor opens for 400 ms and closes for 100 ms,
    // and the host hands it a mode every 100 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    const auto pumpFor = [&] (double pumpSeconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double> (pumpSeconds);
        while (std::chrono::steady_clock::now() < until)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    juce::Random random (7);

    while (std::chrono::steady_clock::now() < end)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.processor.createEditorIfNeeded());
        ++figures.openings;

        for (int i = 0; i < 4; ++i)
        {
            mode->setValueNotifyingHost (mode->convertTo0to1 (static_cast<float> (random.nextInt (halcyra::kNumReverbModes))));
            ++figures.messageThreadChanges;
            pumpFor (0.1);
        }

        instance.processor.editorBeingDeleted (editor.get());
        editor.reset();
        pumpFor (0.1);
    }

    figures.loadAverage = halcyra::bench::loadAverage();
    audioRunning = false;
    audioThread.join();
    return figures;
}

void printEditorCase (double seconds, int busyThreads)
{
    const auto figures = runEditorCase (seconds, busyThreads);
    const auto& t = figures.total;

    std::printf ("\nEditor case: %.0f s of blocks of %d at 48 kHz paced in real time, the mode (all modes) and a knob "
                 "automated every %d blocks inside the call, the editor opened %d times, %d modes set on the message "
                 "thread, %d busy threads (load average %.1f); counted from %.0f s on, inside the calls\n\n",
                 seconds, kEditorCaseBlockSize, kEditorCaseBlocksPerChange, figures.openings,
                 figures.messageThreadChanges, busyThreads, figures.loadAverage, kEditorCaseSettleSeconds);
    std::printf ("| blocks | system calls | sleeps | minor faults | blocks with any (first) | worst block / period "
                 "(wall) |\n|---|---|---|---|---|---|\n");
    std::printf ("| %lld | %ld | %ld | %ld | %lld (%lld) | %.3f |\n", static_cast<long long> (figures.blocksMeasured),
                 t.systemCalls, t.voluntarySwitches, t.minorFaults, static_cast<long long> (figures.blocksWithAny),
                 static_cast<long long> (figures.firstBlockWithAny), figures.worstBlock);
    std::fflush (stdout);
}

std::vector<int> parseNumbers (const juce::String& text)
{
    std::vector<int> values;
    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
        if (item.trim().isNotEmpty())
            values.push_back (item.trim().getIntValue());
    return values;
}

void printModeTable (double seconds, const std::vector<int>& blockSizes, const std::vector<int>& rates,
                     const std::vector<int>& modes)
{
    std::printf ("Stereo white noise, %.1f s per mode, block size and rate\n\n", seconds);
    std::printf ("| mode | rate | block | audio thread cpu/s | process cpu/s | worst block / period "
                 "(thread cpu) | 99.9th percentile (thread cpu) | first block (thread cpu) | worst block: place, "
                 "faults, switches | audio thread faults (blocks) | blocks > %.1f (thread cpu) | mode change (ms) |\n",
                 kLongBlock);
    std::printf ("|---|---|---|---|---|---|---|---|---|---|---|---|\n");

    for (int rate : rates)
    {
        for (int blockSize : blockSizes)
        {
            Instance instance (static_cast<double> (rate), blockSize);
            for (int mode : modes)
            {
                double change = -1.0;
                if (mode >= 2)
                    change = measureModeChange (instance, mode, blockSize);
                else
                    instance.setMode (mode);

                const auto load = measureLoad (instance, blockSize, seconds);
                const auto changeText = mode < 2 ? std::string ("-")
                                        : change < 0.0 ? std::string ("no pass")
                                                       : std::to_string (static_cast<int> (change * 1000.0 + 0.5));
                std::printf ("| %s | %d | %d | %.4f | %.4f | %.3f (%.3f) | %.3f | %.3f | %lld, %ld, %ld | %ld (%ld) "
                             "| %ld | %s |\n",
                             halcyra::kNuvraImpulses[mode].toRawUTF8(), rate, blockSize, load.audioThreadCpu,
                             load.processCpu, load.worstBlock, load.worstBlockThread, load.percentileBlockThread,
                             load.firstBlockThread, static_cast<long long> (load.worstBlockIndex),
                             load.worstBlockFaults, load.worstBlockSwitches, load.faults, load.faultBlocks,
                             load.longBlocks, changeText.c_str());
                std::fflush (stdout);
            }
        }
    }
}

} // namespace

int main (int argc, char** argv)
{
    double seconds = 60.0;
    std::vector<int> blockSizes { 256, 64 };
    std::vector<int> rates { 48000 };
    juce::StringArray modeNames;
    juce::StringArray cases { "modes", "editor" };
    double editorSeconds = 20.0;
    int busyThreads = static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option (argv[i]);
        const juce::String value (argv[i + 1]);
        if (option == "--seconds")
            seconds = std::max (0.1, value.getDoubleValue());
        else if (option == "--blocks")
            blockSizes = parseNumbers (value);
        else if (option == "--rates")
            rates = parseNumbers (value);
        else if (option == "--modes")
            modeNames = juce::StringArray::fromTokens (value, ",", "");
        else if (option == "--cases")
            cases = juce::StringArray::fromTokens (value, ",", "");
        else if (option == "--editor-seconds")
            editorSeconds = std::max (2.0, value.getDoubleValue());
        else if (option == "--load")
            busyThreads = std::max (0, value.getIntValue());
        else
        {
            std::fprintf (stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }

    std::vector<int> modes;
    for (int mode = 0; mode < halcyra::kNuvraImpulses.size(); ++mode)
        if (modeNames.isEmpty() || modeNames.contains (halcyra::kNuvraImpulses[mode]))
            modes.push_back (mode);
    for (const auto& name : modeNames)
        if (! halcyra::kNuvraImpulses.contains (name))
        {
            std::fprintf (stderr, "unknown mode \"%s\"\n", name.toRawUTF8());
            return 2;
        }

    // The editor case opens the editor without a window on any desktop.
    halcyra::test::TemporaryUserFolders userFolders;
    halcyra::test::ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("CPU: %s\nBuild: %s\n", cpuModel().c_str(), HALCYRA_BUILD_TYPE);

    if (cases.contains ("modes"))
        printModeTable (seconds, blockSizes, rates, modes);

    if (cases.contains ("editor"))
        printEditorCase (editorSeconds, busyThreads);

    return 0;
}
