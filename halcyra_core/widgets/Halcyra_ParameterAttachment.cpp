#include "Halcyra_ParameterAttachment.h"

namespace halcyra
{

Halcyra_ParameterAttachment::Halcyra_ParameterAttachment (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree)
{
}

Halcyra_ParameterAttachment::~Halcyra_ParameterAttachment()
{
    listeners.clear();
    endGesture();
    parameterAttachment.reset();
}

void Halcyra_ParameterAttachment::setParameterId (const juce::String& id)
{
    endGesture();
    parameterID = id;
    parameterAttachment.reset();
    boundParameter = parameterTree.getParameter (id);

    if (boundParameter == nullptr)
        return;

    parameterAttachment = std::make_unique<juce::ParameterAttachment> (
        *boundParameter, [this] (float plainValue) { parameterChangeCallback (plainValue); }, nullptr);
    parameterAttachment->sendInitialUpdate();
}

juce::RangedAudioParameter* Halcyra_ParameterAttachment::getParameter() const
{
    return parameterAttachment != nullptr ? parameterTree.getParameter (parameterID) : nullptr;
}

void Halcyra_ParameterAttachment::addListener (Halcyra_ParameterListener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void Halcyra_ParameterAttachment::removeListener (Halcyra_ParameterListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void Halcyra_ParameterAttachment::beginGesture()
{
    if (parameterAttachment == nullptr || gestureOpen)
        return;

    gestureOpen = true;
    parameterAttachment->beginGesture();
}

void Halcyra_ParameterAttachment::setValueAsPartOfGesture (float plainValue)
{
    if (parameterAttachment != nullptr && gestureOpen)
        parameterAttachment->setValueAsPartOfGesture (plainValue);
}

void Halcyra_ParameterAttachment::endGesture()
{
    if (parameterAttachment == nullptr || ! gestureOpen)
        return;

    gestureOpen = false;
    parameterAttachment->endGesture();
}

void Halcyra_ParameterAttachment::setValueAsCompleteGesture (float plainValue)
{
    // A complete gesture cannot sit inside another one.
    if (parameterAttachment != nullptr && ! gestureOpen)
        parameterAttachment->setValueAsCompleteGesture (plainValue);
}

void Halcyra_ParameterAttachment::resendValueAsPartOfGesture (float normalisedValue)
{
    if (parameterAttachment != nullptr && gestureOpen && boundParameter != nullptr)
        boundParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
}

void Halcyra_ParameterAttachment::parameterChangeCallback (float plainValue)
{
    // A listener may remove itself or others during its call.
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->parameterChangeCallback (parameterID, plainValue);
        i = juce::jmin (i, listeners.size());
    }
}

} // namespace halcyra
