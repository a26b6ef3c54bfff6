/*
 * Declares a processor whose only job is to own a real AudioProcessorValueTreeState. GUI tests can
 * then attach controls to ranged parameters whose changes and gestures reach the processor's
 * listeners. Every audio, MIDI, program and state hook is empty or returns a fixed answer, so the
 * tree, built in the constructor, is the only state. Tests reach it directly through getTree or
 * look up one parameter by its string id.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra::test
{

/** A bare processor with a parameter tree from the project's parameter
    factory: "linear" 0..1 (default 0), "gain" -10..10 dB (default 0),
    "toggle" (bool) and "choice" ("One", "Two", "Three"). */
class ParameterFixtureProcessor : public juce::AudioProcessor
{
public:
    ParameterFixtureProcessor();

    juce::AudioProcessorValueTreeState& getTree() noexcept { return tree; }
    // The id must be one of the four in the layout: getParameter returns null for any other id,
    // and this dereferences it.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }

    const juce::String getName() const override { return "GuiTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // Reports a single program numbered 0, which setCurrentProgram never changes.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // No state is written or restored, so a state round trip leaves parameter values as they were.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::AudioProcessorValueTreeState tree;
};

} // namespace halcyra::test
