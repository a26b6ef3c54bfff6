#pragma once

#include "Halcyra_ParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halcyra
{

/** Binds to a parameter of the tree by ID over a juce::ParameterAttachment
    and passes each change of the parameter to its listeners, last
    registered first. Its gesture calls reach the parameter only while it is
    bound; it closes a gesture left open before it rebinds or goes. */
class Halcyra_ParameterAttachment
{
public:
    explicit Halcyra_ParameterAttachment (juce::AudioProcessorValueTreeState& parameterTree);
    ~Halcyra_ParameterAttachment();

    /** Binds to the parameter of that ID and sends its current value to the
        listeners at once; an ID the tree does not hold drops the link. */
    void setParameterId (const juce::String& id);

    const juce::String& getParameterId() const noexcept { return parameterID; }

    /** The bound parameter, looked up anew in the tree; null while unbound. */
    juce::RangedAudioParameter* getParameter() const;

    bool isBound() const noexcept { return parameterAttachment != nullptr; }

    void addListener (Halcyra_ParameterListener*);
    void removeListener (Halcyra_ParameterListener*);

    // Gestures, in plain values. The setters do nothing when the limited
    // value is unchanged.
    void beginGesture();
    void setValueAsPartOfGesture (float plainValue);
    void endGesture();
    void setValueAsCompleteGesture (float plainValue);

    /** Sets a normalised value inside the open gesture and tells the host
        even when the value is unchanged. */
    void resendValueAsPartOfGesture (float normalisedValue);

    bool isGestureOpen() const noexcept { return gestureOpen; }

private:
    void parameterChangeCallback (float plainValue);

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::String parameterID;
    std::unique_ptr<juce::ParameterAttachment> parameterAttachment;
    juce::Array<Halcyra_ParameterListener*> listeners;
    juce::RangedAudioParameter* boundParameter = nullptr;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_ParameterAttachment)
};

} // namespace halcyra
