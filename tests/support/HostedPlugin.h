#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halcyra::test
{

/** The built VST3 bundle, loaded through JUCE's own VST3 hosting as a DAW
    loads it. */
class HostedPlugin
{
public:
    /** Loads the bundle and prepares it for the given layout. Fails the calling
        test (and leaves the instance null) if the bundle does not load. */
    HostedPlugin (double sampleRate, int maxBlockSize, const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo());
    ~HostedPlugin();

    static juce::File bundle();

    bool isLoaded() const { return instance != nullptr; }
    juce::AudioPluginInstance& get() { return *instance; }
    const juce::PluginDescription& getDescription() const { return description; }

    /** Parameters by title (our titles equal the string IDs) or VST3 ID. */
    juce::AudioProcessorParameter* parameter (const juce::String& name) const;
    juce::AudioProcessorParameter* parameterWithVst3Id (int vst3Id) const;

    /** Sets a normalised value as the host would; it reaches the plug-in at
        the start of the next processed block. */
    void setParameter (const juce::String& name, float normalisedValue);

    void process (juce::AudioBuffer<float>& buffer);

    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock& state);

private:
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MidiBuffer midi;
};

/** The VST3 ID JUCE derives from a parameter's string ID. */
int vst3IdFor (const juce::String& parameterId);

} // namespace halcyra::test
