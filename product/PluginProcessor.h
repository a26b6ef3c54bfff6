#pragma once

#include "NuvraPlugin_Factory.h"
#include "Nuvra_ReverbModule.h"
#include "plugin/PluginCore.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The object the host talks to. It declares the buses, turns the host's
    callbacks into render records for the core, and names the core's global
    bypass parameter as the host's bypass switch. */
class HalcyraNuvraAudioProcessor : public juce::AudioProcessor
{
public:
    HalcyraNuvraAudioProcessor();
    ~HalcyraNuvraAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The reverb's current tail, so that hosts keep processing while it
        rings. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorParameter* getBypassParameter() const override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    halcyra::PluginCore& getCore() noexcept { return core; }

private:
    // Order matters: the core asks the factory while it is constructed.
    halcyra::NuvraPlugin_Factory factory;
    halcyra::PluginCore core;
    juce::RangedAudioParameter* bypassParameter = nullptr;
    const halcyra::Nuvra_ReverbModule* reverbModule = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraNuvraAudioProcessor)
};
