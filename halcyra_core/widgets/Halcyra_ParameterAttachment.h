#pragma once

#include "Halcyra_ParameterListener.h"
#include "editor/MessageThreadHandOver.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra
{

/** Binds to a parameter of the tree by ID and passes each change of the
    parameter to its listeners, last registered first, on the message
    thread. Its gesture calls reach the parameter only while it is bound; it
    closes a gesture left open before it rebinds or goes.

    The parameter calls it on whichever thread changed the value, the host's
    audio thread included, while holding the parameter's listener lock: it
    only stores the value there, and the message thread passes it on at its
    next poll (MessageThreadHandOver). So neither the audio thread nor the
    parameter's lock ever waits for a widget, and the audio thread never
    posts to the message queue. A change made through the attachment's own
    setters reaches every control before the setter returns. */
class Halcyra_ParameterAttachment : private juce::AudioProcessorParameter::Listener
{
public:
    explicit Halcyra_ParameterAttachment (juce::AudioProcessorValueTreeState& parameterTree);
    ~Halcyra_ParameterAttachment() override;

    /** Binds to the parameter of that ID and sends its current value to the
        listeners at once; an ID the tree does not hold drops the link. */
    void setParameterId (const juce::String& id);

    const juce::String& getParameterId() const noexcept { return parameterID; }

    /** The bound parameter; null while unbound. */
    juce::RangedAudioParameter* getParameter() const noexcept { return boundParameter; }

    bool isBound() const noexcept { return boundParameter != nullptr; }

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
    void parameterValueChanged (int, float normalisedValue) override;
    void parameterGestureChanged (int, bool) override {}

    void unbind();
    bool changesValue (float plainValue) const;
    void setNotifying (float normalisedValue);
    void notifyListeners (float normalisedValue);

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::String parameterID;
    juce::RangedAudioParameter* boundParameter = nullptr;
    juce::Array<Halcyra_ParameterListener*> listeners;
    bool gestureOpen = false;

    // Every poll may deliver: the listeners only show a value.
    MessageThreadHandOver changes { [this] (float normalised) { notifyListeners (normalised); }, 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_ParameterAttachment)
};

} // namespace halcyra
