#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "common/CoreConstants.h"
#include "common/PagePrefault.h"
#include "presets/SafeXmlReader.h"

HalcyraNuvraAudioProcessor::HalcyraNuvraAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      factory ("1.0.1"),
      core (*this, factory),
      bypassParameter (core.getParameterTree().getParameter (halcyra::kParameter_GlobalBypass))
{
    for (auto& module : core.getSignalChain())
        if (auto* reverb = dynamic_cast<const halcyra::Nuvra_ReverbModule*> (module.get()))
            reverbModule = reverb;
}

double HalcyraNuvraAudioProcessor::getTailLengthSeconds() const
{
    return reverbModule != nullptr ? reverbModule->getTailLengthSeconds() : 0.0;
}

HalcyraNuvraAudioProcessor::~HalcyraNuvraAudioProcessor() = default;

const juce::String HalcyraNuvraAudioProcessor::getName() const
{
    return "Halcyra Nuvra";
}

void HalcyraNuvraAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The modules are stereo whatever the bus layout.
    halcyra::RenderSpec spec { sampleRate, 2, maximumExpectedSamplesPerBlock, isNonRealtime() };
    core.prepare (spec);

    // The framework's part of the processor, the core and its fade are
    // written by every block too.
    halcyra::prefaultForWriting (*this);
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

    // Offline, pending reverb changes are applied before the block is
    // rendered, waiting for a running preparation if need be.
    halcyra::RenderInfo info { buffer.getNumSamples(), isNonRealtime() };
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
    juce::XmlElement state (core.getProductInfo().productName);
    core.handlePresetSave (&state, true);
    copyXmlToBinary (state, destData);
}

void HalcyraNuvraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's binary XML: "VC2!", a 32-bit length, the text. Parsed by
    // the safe reader, since a project can come from anywhere.
    std::unique_ptr<juce::XmlElement> state;
    const auto* bytes = static_cast<const char*> (data);

    if (bytes != nullptr && sizeInBytes > 8 && std::memcmp (bytes, "VC2!", 4) == 0)
    {
        const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
        if (length > 0)
        {
            const int available = juce::jmin (sizeInBytes - 8, static_cast<int> (length));
            state = halcyra::SafeXmlReader::parseText (juce::String::fromUTF8 (bytes + 8, available));
        }
    }

    core.handlePresetLoad (state.get(), true);
}

// The wrapper's creation hook.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalcyraNuvraAudioProcessor();
}
