// Renders "Hall Long" offline through the processor, as a host's bounce
// would, with a Size change halfway, and writes the output samples to the
// file named by its one argument. The deterministic-render test runs it in
// two processes and compares the bytes. Exit codes: 0 written; 2 bad
// arguments or settings; 3 the render used no transform above 16384 points,
// so it would prove nothing about how those are planned; 4 the file could
// not be written.

#include "PluginProcessor.h"
#include "TemporaryUserFolders.h"

#include "vecf/CvecfPlanCache.h"
#include "NuvraParameters.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <random>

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

int render (const juce::File& output)
{
    HalcyraNuvraAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.setPlayConfigDetails (2, 2, kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    if (! setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::mode), 8.0f)   // "Hall Long"
        || ! setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::size), 1.0f) // stretch 1.5
        || ! setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::predelay), 30.0f)
        || ! setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::damping), -0.3f))
        return 2;

    juce::MemoryBlock bytes;
    std::mt19937 random (0x5eed3);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;

    for (int block = 0; block < kBlocks; ++block)
    {
        if (block == kSizeChangeBlock && ! setPlainValue (processor, parameterIdOf (halcyra::NuvraParameter::size), 0.8f))
            return 2;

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
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    halcyra::test::TemporaryUserFolders userFolders;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return render (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
}
