#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class HalcyraNuvraAudioProcessor;

/** The editor window the host embeds. */
class HalcyraNuvraAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit HalcyraNuvraAudioProcessorEditor (HalcyraNuvraAudioProcessor& processor);
    ~HalcyraNuvraAudioProcessorEditor() override;

    void resized() override;

private:
    juce::Component mainView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraNuvraAudioProcessorEditor)
};
