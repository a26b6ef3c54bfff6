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
// Usage: halcyra_plugin_bench [--seconds N] [--blocks 256,64] [--rates 48000]
//                             [--modes "Hall Long,Canyon"]
// --seconds is the audio per mode, block size and rate (60); the lists select
// block sizes, sample rates and modes by name (default: 256 and 64, 48 kHz,
// every mode).

#include "PluginProcessor.h"
#include "NuvraImpulses.h"
#include "Nuvra_ReverbModule.h"
#include "MachineReadings.h"
#include "NuvraParameters.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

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

std::vector<int> parseNumbers (const juce::String& text)
{
    std::vector<int> values;
    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
        if (item.trim().isNotEmpty())
            values.push_back (item.trim().getIntValue());
    return values;
}

} // namespace

int main (int argc, char** argv)
{
    double seconds = 60.0;
    std::vector<int> blockSizes { 256, 64 };
    std::vector<int> rates { 48000 };
    juce::StringArray modeNames;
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

    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("CPU: %s\nBuild: %s\nStereo white noise, %.1f s per mode, block size and rate\n\n",
                 cpuModel().c_str(), HALCYRA_BUILD_TYPE, seconds);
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

    return 0;
}
