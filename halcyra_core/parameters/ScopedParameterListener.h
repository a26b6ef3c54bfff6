#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra
{

/** One listener registration on a parameter of a tree, withdrawn when this
    object goes or reset() is called, so that no path out of its owner, a
    throwing constructor included, leaves the tree calling freed memory.
    The tree must outlive this object. */
class ScopedParameterListener
{
public:
    ScopedParameterListener() = default;
    ~ScopedParameterListener() { reset(); }

    void attach (juce::AudioProcessorValueTreeState& treeToUse, const juce::String& parameterIdToUse,
                 juce::AudioProcessorValueTreeState::Listener& listenerToAdd)
    {
        reset();
        treeToUse.addParameterListener (parameterIdToUse, &listenerToAdd);
        tree = &treeToUse;
        parameterId = parameterIdToUse;
        listener = &listenerToAdd;
    }

    /** Withdraws the registration. Once this returns, no call of the
        listener is running or will start: the tree removes it under the
        lock it calls it under. */
    void reset()
    {
        if (tree != nullptr)
            tree->removeParameterListener (parameterId, listener);

        tree = nullptr;
        listener = nullptr;
    }

    bool isAttached() const noexcept { return tree != nullptr; }

private:
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String parameterId;
    juce::AudioProcessorValueTreeState::Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedParameterListener)
};

} // namespace halcyra
