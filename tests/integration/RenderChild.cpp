// Renders "Hall Long" offline through the processor, as a host's bounce
// would, with a Size change halfway, and writes the output samples to the
// file named by its first argument. The deterministic-render test runs it in
// several processes and compares the bytes. How the session's values reach
// the processor is the second argument: "set" (the default) sets them after
// prepare; "fresh" restores them as a saved state before an offline prepare,
// as a host opening a session for a bounce; "restored" restores that state
// from another thread while real-time blocks run and the loader prepares the
// impulse, then renders offline without preparing again, as a bounce right
// after a session was opened and played; "returns" sets them as "set" does
// and then leaves the convolution for "Shimmer" and comes back, twice,
// before the Size change. Exit codes: 0 written; 2 bad
// arguments or settings; 3 the render used no transform above 16384 points,
// so it would prove nothing about how those are planned; 4 the file could
// not be written; 5 the loader did not finish the restored state's impulse.

#include "Nuvra_ReverbModule.h"
#include "PluginProcessor.h"
#include "TemporaryUserFolders.h"

#include "vecf/CvecfPlanCache.h"
#include "NuvraParameters.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

namespace
{

constexpr double kRate = 48000.0;
// Large blocks give the engine its largest partitions, whose transforms
// have 32768 points.
constexpr int kBlock = 4096;
constexpr int kBlocks = 60;
constexpr int kSizeChangeBlock = 30;
constexpr int kLargestEstimatedSizeBefore = 16384;

bool setPlainValue (HalcyraNuvraAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.getCore().getParameterTree().getParameter (id);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return true;
}

enum class Start
{
    setValues,
    setValuesWithReturns,
    freshState,
    restoredWhileRunning
};

/** The blocks of the "returns" render that switch to "Shimmer" and back. */
constexpr int kShimmerBlocks[] = { 8, 20 };
constexpr int kReturnBlocks[] = { 12, 21 };

bool setSessionValues (HalcyraNuvraAudioProcessor& processor)
{
    return setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::mode), 8.0f)      // "Hall Long"
           && setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::size), 1.0f)   // stretch 1.5
           && setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::predelay), 30.0f)
           && setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::damping), -0.3f);
}

/** The session's values as a host saves them. */
juce::MemoryBlock sessionState()
{
    HalcyraNuvraAudioProcessor processor;
    juce::MemoryBlock state;
    if (setSessionValues (processor))
        processor.getStateInformation (state);
    return state;
}

halcyra::ConvolutionReverb* findLoader (HalcyraNuvraAudioProcessor& processor)
{
    for (auto& module : processor.getCore().getSignalChain())
        if (auto* reverb = dynamic_cast<halcyra::Nuvra_ReverbModule*> (module.get()))
            return &reverb->getLoader();
    return nullptr;
}

/** Silent real-time blocks, paced like an audio callback, while another
    thread restores the state; then, once the loader has prepared what the
    restored values ask for, for as long as the engine's gain may take to
    settle after a new impulse. */
bool restoreWhileRunning (HalcyraNuvraAudioProcessor& processor, const juce::MemoryBlock& state)
{
    constexpr int kBlocksAfterThePasses = 60;
    auto* loader = findLoader (processor);
    if (loader == nullptr)
        return false;

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    std::atomic<bool> restored { false };
    std::thread host;

    const auto runBlock = [&] (int pauseMs)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        juce::Thread::sleep (pauseMs);
    };

    // A block that starts after the restore hands its values to the loader.
    for (int block = 0; block < 2000; ++block)
    {
        if (block == 5)
            host = std::thread ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); restored = true; });

        const bool restoredBefore = restored;
        runBlock (10);
        if (restoredBefore)
            break;
    }

    if (host.joinable())
        host.join();

    if (! restored || ! loader->waitUntilIdle (20000) || loader->getImpulseTailSeconds() <= 0.0)
        return false;

    for (int block = 0; block < kBlocksAfterThePasses; ++block)
        runBlock (2);

    return true;
}

int render (const juce::File& output, Start start)
{
    HalcyraNuvraAudioProcessor processor;
    const auto state = sessionState();
    if (state.isEmpty())
        return 2;

    if (start == Start::freshState)
        processor.setStateInformation (state.getData(), (int) state.getSize());

    processor.setNonRealtime (start != Start::restoredWhileRunning);
    processor.setPlayConfigDetails (2, 2, kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    if ((start == Start::setValues || start == Start::setValuesWithReturns) && ! setSessionValues (processor))
        return 2;

    if (start == Start::restoredWhileRunning)
    {
        if (! restoreWhileRunning (processor, state))
            return 5;
        processor.setNonRealtime (true);
    }

    juce::MemoryBlock bytes;
    std::mt19937 random (0x5eed3);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;

    for (int block = 0; block < kBlocks; ++block)
    {
        if (block == kSizeChangeBlock && ! setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::size), 0.8f))
            return 2;

        if (start == Start::setValuesWithReturns)
        {
            const auto mode = parameterIdOf (halcyra::NuvraParameter::mode);
            for (const int shimmerBlock : kShimmerBlocks)
                if (block == shimmerBlock && ! setPlainValue (processor, mode, 1.0f))
                    return 2;
            for (const int returnBlock : kReturnBlocks)
                if (block == returnBlock && ! setPlainValue (processor, mode, 8.0f))
                    return 2;
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, uniform (random));

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            bytes.append (buffer.getReadPointer (c), sizeof (float) * (size_t) kBlock);
    }

    processor.releaseResources();

    if (CvecfPlanCache::GetInstance().GetLargestPlannedSize() <= kLargestEstimatedSizeBefore)
        return 3;

    return output.replaceWithData (bytes.getData(), bytes.getSize()) ? 0 : 4;
}

} // namespace

int main (int argc, char** argv)
{
    const char* startName = argc == 3 ? argv[2] : "set";
    const auto start = std::strcmp (startName, "fresh") == 0      ? Start::freshState
                       : std::strcmp (startName, "restored") == 0 ? Start::restoredWhileRunning
                       : std::strcmp (startName, "returns") == 0  ? Start::setValuesWithReturns
                                                                  : Start::setValues;

    if (argc < 2 || argc > 3 || (start == Start::setValues && std::strcmp (startName, "set") != 0))
    {
        std::fprintf (stderr, "usage: %s <output file> [set|returns|fresh|restored]\n", argv[0]);
        return 2;
    }

    halcyra::test::TemporaryUserFolders userFolders;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return render (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), start);
}
