#include "PluginEditor.h"

#include "PluginProcessor.h"

HalcyraNuvraAudioProcessorEditor::HalcyraNuvraAudioProcessorEditor (HalcyraNuvraAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
{
    addAndMakeVisible (mainView);
    setSize (903, 593); // 1204 x 790 at the small scale
}

HalcyraNuvraAudioProcessorEditor::~HalcyraNuvraAudioProcessorEditor() = default;

void HalcyraNuvraAudioProcessorEditor::resized()
{
    mainView.setBounds (getLocalBounds());
}
