/*
 * Loads the built VST3 bundle through JUCE's VST3 hosting and wraps the instance for tests. The
 * constructor takes the bundle's first plug-in type, creates it, sets one layout on input and
 * output and prepares it. A load failure fails the test and leaves the instance null, which the
 * destructor allows. Parameters are then found by name or hosted ID, set, processed, saved or
 * restored.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace halcyra::test
{

juce::File HostedPlugin::bundle()
{
    // The binary sits in <bundle>/Contents/x86_64-linux.
    return juce::File (HALCYRA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

HostedPlugin::HostedPlugin (double sampleRate, int maxBlockSize, const juce::AudioChannelSet& layout)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());

    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle().getFullPathName();
        return;
    }

    // Only the first type found is used.
    description = *types[0];

    juce::String error;
    instance = format.createInstanceFromDescription (description, sampleRate, maxBlockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "cannot create the plug-in: " << error;
        return;
    }

    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    // A rejected layout fails the test but does not stop preparation.
    EXPECT_TRUE (instance->setBusesLayout (buses));

    instance->prepareToPlay (sampleRate, maxBlockSize);
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
}

juce::AudioProcessorParameter* HostedPlugin::parameter (const juce::String& name) const
{
    for (auto* p : instance->getParameters())
        if (p->getName (1024) == name)
            return p;
    return nullptr;
}

juce::AudioProcessorParameter* HostedPlugin::parameterWithVst3Id (int vst3Id) const
{
    for (auto* p : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == juce::String (vst3Id))
                return p;
    return nullptr;
}

void HostedPlugin::setParameter (const juce::String& name, float normalisedValue)
{
    auto* p = parameter (name);
    // On a null parameter the assertion fails the test and returns from this function.
    ASSERT_NE (p, nullptr) << name;
    p->setValueNotifyingHost (normalisedValue);
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    // Every block is processed with no MIDI events.
    midi.clear();
    instance->processBlock (buffer, midi);
}

juce::MemoryBlock HostedPlugin::getState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

void HostedPlugin::setState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

int vst3IdFor (const juce::String& parameterId)
{
    // Clearing the top bit of the unsigned hash keeps the result a non-negative int.
    return static_cast<int> (static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu);
}

} // namespace halcyra::test
