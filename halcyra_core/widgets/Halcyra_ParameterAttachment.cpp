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
    unbind();
}

void Halcyra_ParameterAttachment::setParameterId (const juce::String& id)
{
    unbind();
    parameterID = id;
    boundParameter = parameterTree.getParameter (id);

    if (boundParameter == nullptr)
        return;

    boundParameter->addListener (this);
    notifyListeners (boundParameter->getValue());
}

void Halcyra_ParameterAttachment::unbind()
{
    endGesture();

    if (boundParameter == nullptr)
        return;

    // Takes the parameter's listener lock: once it returns no call of the
    // old parameter is under way or can come, so the cancel is final.
    boundParameter->removeListener (this);
    boundParameter = nullptr;
    changes.cancel();
}

void Halcyra_ParameterAttachment::addListener (Halcyra_ParameterListener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void Halcyra_ParameterAttachment::removeListener (Halcyra_ParameterListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

bool Halcyra_ParameterAttachment::changesValue (float plainValue) const
{
    return boundParameter->convertTo0to1 (plainValue) != boundParameter->getValue();
}

void Halcyra_ParameterAttachment::beginGesture()
{
    if (boundParameter == nullptr || gestureOpen)
        return;

    gestureOpen = true;
    boundParameter->beginChangeGesture();
}

void Halcyra_ParameterAttachment::setValueAsPartOfGesture (float plainValue)
{
    if (boundParameter != nullptr && gestureOpen && changesValue (plainValue))
        setNotifying (boundParameter->convertTo0to1 (plainValue));
}

void Halcyra_ParameterAttachment::endGesture()
{
    if (boundParameter == nullptr || ! gestureOpen)
        return;

    gestureOpen = false;
    boundParameter->endChangeGesture();
}

void Halcyra_ParameterAttachment::setValueAsCompleteGesture (float plainValue)
{
    // A complete gesture cannot sit inside another one.
    if (boundParameter == nullptr || gestureOpen || ! changesValue (plainValue))
        return;

    boundParameter->beginChangeGesture();
    setNotifying (boundParameter->convertTo0to1 (plainValue));
    boundParameter->endChangeGesture();
}

void Halcyra_ParameterAttachment::resendValueAsPartOfGesture (float normalisedValue)
{
    if (boundParameter != nullptr && gestureOpen)
        setNotifying (juce::jlimit (0.0f, 1.0f, normalisedValue));
}

void Halcyra_ParameterAttachment::setNotifying (float normalisedValue)
{
    boundParameter->setValueNotifyingHost (normalisedValue);

    // A change made here on the message thread shows at once in every
    // control, now that the parameter has let go of its listeners.
    MessageThreadHandOver::deliverEveryPendingValue();
}

void Halcyra_ParameterAttachment::parameterValueChanged (int, float normalisedValue)
{
    changes.post (normalisedValue);
}

void Halcyra_ParameterAttachment::notifyListeners (float normalisedValue)
{
    if (boundParameter == nullptr)
        return;

    const auto plainValue = boundParameter->convertFrom0to1 (normalisedValue);

    // A listener may remove itself or others during its call.
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->parameterChangeCallback (parameterID, plainValue);
        i = juce::jmin (i, listeners.size());
    }
}

} // namespace halcyra
