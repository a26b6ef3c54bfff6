// Drives the processor the host loads, mode by mode, and prints one table:
//  - load: CPU seconds per second of audio on the audio thread and for the
//    whole process (the loader thread included), and the worst block's wall
//    time as a fraction of the block period;
//  - mode change: for each convolution mode, the time from the change (made
//    as host automation, between two real-time paced blocks) to the first
//    output sample that carries the new impulse: the end of the loader's
//    pass, plus the next block, plus the engine's block of B samples.
//
// Usage: halcyra_plugin_bench [--seconds N] (audio per mode and block size, default 60)

#include "PluginProcessor.h"
#include "NuvraImpulses.h"
#include "Nuvra_ReverbModule.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kPassTimeoutSeconds = 60;

double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
}

std::string cpuModel()
{
    std::ifstream info ("/proc/cpuinfo");
    std::string line;
    while (std::getline (info, line))
        if (line.rfind ("model name", 0) == 0)
            return line.substr (line.find (':') + 2);
    return "unknown";
}

/** A processor of the product, prepared for stereo, with its reverb module
    and loader at hand. */
struct Instance
{
    explicit Instance (int blockSize)
    {
        processor.setPlayConfigDetails (2, 2, kSampleRate, blockSize);
        processor.prepareToPlay (kSampleRate, blockSize);
        reverb = dynamic_cast<halcyra::Nuvra_ReverbModule*> (processor.getCore().getSignalChain()[1].get());
    }

    void setMode (int mode)
    {
        auto* parameter = processor.getCore().getParameterTree().getParameter ("NuvraMode");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (mode)));
    }

    int64_t passes() const { return reverb->getLoader().getCompletedPassCount(); }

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
        std::this_thread::sleep_for (std::chrono::duration<double> (blockSize / kSampleRate));
    }
    return true;
}

struct Load
{
    double audioThreadCpu = 0.0;
    double processCpu = 0.0;
    double worstBlock = 0.0;
};

Load measureLoad (Instance& instance, int blockSize, double seconds)
{
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const double period = blockSize / kSampleRate;
    const auto blocks = static_cast<int64_t> (seconds * kSampleRate / blockSize);

    Load load;
    const double threadStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    for (int64_t b = 0; b < blocks; ++b)
    {
        fillNoise (buffer, random); // outside the timed call
        const auto start = std::chrono::steady_clock::now();
        instance.processor.processBlock (buffer, midi);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        load.worstBlock = std::max (load.worstBlock, wall.count() / period);
    }
    const double audioSeconds = static_cast<double> (blocks) * period;

    // The noise generation is on the same thread; it is small against the
    // plug-in but not nothing, so the figures are an upper bound.
    load.audioThreadCpu = (cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadStart) / audioSeconds;
    load.processCpu = (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart) / audioSeconds;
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
    return pass.count() + blockSize / kSampleRate + engineBlock / kSampleRate;
}

} // namespace

int main (int argc, char** argv)
{
    double seconds = 60.0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string (argv[i]) == "--seconds")
            seconds = std::max (0.1, std::atof (argv[i + 1]));

    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("CPU: %s\nBuild: %s\nRate: %.0f Hz, stereo white noise, %.1f s per mode and block size\n\n",
                 cpuModel().c_str(), HALCYRA_BUILD_TYPE, kSampleRate, seconds);
    std::printf ("| mode | block | audio thread cpu/s | process cpu/s | worst block / period | mode change (ms) |\n");
    std::printf ("|---|---|---|---|---|---|\n");

    for (int blockSize : { 256, 64 })
    {
        Instance instance (blockSize);
        for (int mode = 0; mode < halcyra::kNuvraImpulses.size(); ++mode)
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
            std::printf ("| %s | %d | %.4f | %.4f | %.3f | %s |\n",
                         halcyra::kNuvraImpulses[mode].toRawUTF8(), blockSize,
                         load.audioThreadCpu, load.processCpu, load.worstBlock, changeText.c_str());
            std::fflush (stdout);
        }
    }

    return 0;
}
