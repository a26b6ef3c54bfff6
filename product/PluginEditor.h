#pragma once

#include "Nuvra_Editor.h"
#include "SharedEditorLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class HalcyraNuvraAudioProcessor;

/** The editor window the host embeds. It holds the main view at its base
    size of 1204 x 790 and shows it scaled: to the UI size in force, or,
    when the host resizes the window, to fit it. The host may resize only
    between the "Small" and "Large" sizes, at the view's aspect ratio. */
class HalcyraNuvraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                         public juce::AudioProcessorValueTreeState::Listener,
                                         public juce::ChangeListener
{
public:
    explicit HalcyraNuvraAudioProcessorEditor (HalcyraNuvraAudioProcessor& processor);
    ~HalcyraNuvraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Registered for nothing: the view listens to the parameters itself. */
    void parameterChanged (const juce::String&, float) override {}

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Sizes the window from the UI size in force and scales the view to it. */
    void resizeEditor();

    nuvra::Nuvra_Editor& getMainView() noexcept { return editor; }

private:
    void scaleView();
    float scaleForWindowSize() const;

    HalcyraNuvraAudioProcessor& audioProcessor;

    // Shared with every other open editor of the process, so that closing
    // this one leaves the editor's look in force for the others.
    nuvra::SharedEditorLookAndFeel lookAndFeel;

    nuvra::Nuvra_Editor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraNuvraAudioProcessorEditor)
};
