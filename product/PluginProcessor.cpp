#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "halcyra_core/CoreConstants.h"

HalcyraNuvraAudioProcessor::HalcyraNuvraAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      factory ("1.0.1"),
      core (*this, factory),
      bypassParameter (core.getParameterTree().getParameter (halcyra::kParameter_GlobalBypass))
{
}

HalcyraNuvraAudioProcessor::~HalcyraNuvraAudioProcessor() = default;

const juce::String HalcyraNuvraAudioProcessor::getName() const
{
    return "Halcyra Nuvra";
}

void HalcyraNuvraAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The modules are stereo whatever the bus layout.
    halcyra::RenderSpec spec { sampleRate, 2, maximumExpectedSamplesPerBlock };
    core.prepare (spec);
}

void HalcyraNuvraAudioProcessor::releaseResources()
{
}

void HalcyraNuvraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // JUCE's VST3 wrapper calls processBlock even while its bypass parameter is
    // set: pass the input through untouched, switching at the block boundary.
    if (bypassParameter->getValue() != 0.0f)
        return;

    juce::ScopedNoDenormals noDenormals;

    halcyra::RenderInfo info { buffer.getNumSamples(), false };
    core.render (buffer, info);
}

bool HalcyraNuvraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorParameter* HalcyraNuvraAudioProcessor::getBypassParameter() const
{
    return bypassParameter;
}

juce::AudioProcessorEditor* HalcyraNuvraAudioProcessor::createEditor()
{
    return new HalcyraNuvraAudioProcessorEditor (*this);
}

const juce::String HalcyraNuvraAudioProcessor::getProgramName (int index)
{
    // Hosts' VST3 validation rejects a program with an empty name.
    return index == 0 ? "Default" : juce::String();
}

void HalcyraNuvraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ignoreUnused (destData);
}

void HalcyraNuvraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::ignoreUnused (data, sizeInBytes);
}

// The wrapper's creation hook.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalcyraNuvraAudioProcessor();
}
