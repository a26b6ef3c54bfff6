#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <memory>

namespace halcyra::snapshots
{

/** A fresh processor of the product and its editor window, opened as a host
    opens it (createEditorIfNeeded) but never put on the desktop: the window
    is drawn into an image, which needs no display. Message thread only. */
class EditorSnapshotSession
{
public:
    EditorSnapshotSession();
    ~EditorSnapshotSession();

    /** Sets a parameter to a value in its own range, notifying its listeners
        as a host's change does. */
    void setParameter (const juce::String& parameterId, float plainValue);

    /** Sets a parameter to a point of its normalised range (0 to 1). */
    void setNormalisedParameter (const juce::String& parameterId, float normalisedValue);

    /** Sets every parameter a knob shows to the same point of its range. */
    void setAllKnobs (float normalisedValue);

    /** Opens the window; the view reads the UI size and the mode now. */
    HalcyraNuvraAudioProcessorEditor& open();

    /** Tells the processor, then deletes the window, as a host does. */
    void close();

    /** The whole window as drawn, at its own size. */
    juce::Image snapshot();

    HalcyraNuvraAudioProcessor processor;
    std::unique_ptr<HalcyraNuvraAudioProcessorEditor> window;

private:
    juce::RangedAudioParameter& parameter (const juce::String& parameterId);

    JUCE_DECLARE_NON_COPYABLE (EditorSnapshotSession)
};

} // namespace halcyra::snapshots
