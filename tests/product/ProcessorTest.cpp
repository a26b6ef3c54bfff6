/*
 * Tests the processor's host-facing behaviour: which bus layouts it accepts, the name and programs
 * it reports, bypass, processing through the chain, mono layouts and empty blocks. Each test
 * builds its own processor, and most feed it a ramp buffer whose samples are all non-zero and all
 * different, so any change the processing makes shows.
 */
#include "support/AudioTestUtilities.h"

#include "PluginProcessor.h"

#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Set = juce::AudioChannelSet;
using halcyra::test::identical;

// Channel 0 rises by 0.001 per sample starting at 0.001. Other channels are -0.5 times that, so
// sample 9 of channel 1 is 0.001 * 10 * -0.5 = -0.005.
juce::AudioBuffer<float> ramp (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.001f * static_cast<float> (i + 1) * (c == 0 ? 1.0f : -0.5f));
    return buffer;
}

TEST (Processor, AcceptsOnlyMatchingMonoOrStereoBuses)
{
    struct Case
    {
        Set input, output;
        bool supported;
    };
    // Only an equal mono or stereo pair on input and output is expected to pass. Mixed, disabled
    // or surround layouts are refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    HalcyraNuvraAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (Processor, DescribesItselfAsTheProduct)
{
    HalcyraNuvraAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Halcyra Nuvra");
    EXPECT_EQ (processor.getCore().getProductInfo().fullProductName(), "Halcyra Nuvra");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    // The host's bypass is the tree's global bypass parameter itself.
    EXPECT_EQ (processor.getBypassParameter(), processor.getCore().getParameterTree().getParameter (halcyra::kParameter_GlobalBypass));

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default"); // hosts' validation rejects empty names
    // An index outside the one program gives an empty name.
    EXPECT_EQ (processor.getProgramName (3), "");
    processor.setCurrentProgram (5);
    // Selecting a program that does not exist leaves program 0 current.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (Processor, NonZeroBypassPassesTheBlockThroughUntouched)
{
    // Any non-zero bypass value, not only 1, passes the block through.
    for (float bypass : { 1.0f, 0.3f })
    {
        HalcyraNuvraAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        processor.getBypassParameter()->setValueNotifyingHost (bypass);

        auto buffer = ramp (2, 256);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        // Compared with a fresh ramp, because the buffer was processed in place.
        EXPECT_TRUE (identical (buffer, ramp (2, 256))) << bypass;
    }
}

TEST (Processor, ProcessesThroughTheProductChainWhenNotBypassed)
{
    HalcyraNuvraAudioProcessor processor;
    // The chain has five modules.
    EXPECT_EQ (processor.getCore().getSignalChain().size(), 5u);
    processor.prepareToPlay (48000.0, 256);

    auto buffer = ramp (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_FALSE (identical (buffer, ramp (2, 256)));
}

TEST (Processor, MonoLayoutStillPreparesAStereoCore)
{
    HalcyraNuvraAudioProcessor processor;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));

    processor.prepareToPlay (44100.0, 128);

    const auto& spec = processor.getCore().getPreparedSpec();
    // The core is prepared for two channels although the layout is mono.
    EXPECT_EQ (spec.numChannels, 2);
    EXPECT_EQ (spec.maxBlockSize, 128);
    EXPECT_EQ (spec.sampleRate, 44100.0);

    auto buffer = ramp (1, 128);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Only finiteness is checked on the mono output, not its values.
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}

TEST (Processor, EmptyBlockLeavesTheBufferUnchanged)
{
    HalcyraNuvraAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);

    // A buffer with two channels and zero samples.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    EXPECT_EQ (empty.getNumSamples(), 0);
}

} // namespace
