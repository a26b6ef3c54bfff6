/*
 * Keeps one atomic flag per stepped parameter, indexed by parameter index. parameterValueChanged
 * sets a flag when a value does not lie on its parameter's step. settle clears the flags by having
 * settleHere, on the message thread, set each flagged parameter to its step. Work posted from
 * other threads reaches this object only through the shared Target, whose mutex and pointer let
 * the destructor cut it off before the object goes.
 */
#include "HostStepSettler.h"

namespace halcyra
{

HostStepSettler::HostStepSettler (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    : target (std::make_shared<Target>())
{
    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const bool hasSteps = ranged != nullptr && ranged->getNormalisableRange().interval > 0.0f;
        // A negative index is taken as 0; the vector grows to the highest index seen, and the gaps
        // stay null.
        const auto index = (size_t) juce::jmax (0, parameter->getParameterIndex());

        if (stepped.size() <= index)
            stepped.resize (index + 1, nullptr);

        if (hasSteps)
            stepped[index] = ranged;
    }

    // One flag per slot, each false to start.
    betweenSteps = std::make_unique<std::atomic<bool>[]> (stepped.size());
    target->settler = this;

    for (auto* parameter : stepped)
        if (parameter != nullptr)
            parameter->addListener (this);
}

HostStepSettler::~HostStepSettler()
{
    {
        // A settle still waiting on the message thread finds nothing to do.
        const std::lock_guard<std::mutex> lock (target->mutex);
        target->settler = nullptr;
    }

    for (auto* parameter : stepped)
        if (parameter != nullptr)
            parameter->removeListener (this);
}

void HostStepSettler::settle()
{
    if (! isAnyBetweenSteps())
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;

    // On the message thread the work runs at once, because posting and then waiting here would
    // block the very thread that has to run it.
    if (messageManager->isThisTheMessageThread())
    {
        settleHere();
        return;
    }

    // Shared with the posted call, so it can still signal after a wait that timed out has
    // returned.
    auto done = std::make_shared<juce::WaitableEvent>();
    const bool posted = juce::MessageManager::callAsync ([target = target, done]
    {
        {
            // Held while settling, so the destructor, which takes the same mutex, cannot clear the
            // pointer partway through a settle.
            const std::lock_guard<std::mutex> lock (target->mutex);
            if (target->settler != nullptr)
                target->settler->settleHere();
        }
        done->signal();
    });

    // Bounded: a message thread that is busy settles a little later.
    if (posted)
        done->wait (kMessageThreadWaitMs);
}

void HostStepSettler::settleHere()
{
    for (size_t index = 0; index < stepped.size(); ++index)
        if (auto* parameter = stepped[index]; parameter != nullptr && betweenSteps[index].load (std::memory_order_relaxed))
            parameter->setValueNotifyingHost (stepOf (*parameter, parameter->getValue()));
}

bool HostStepSettler::isBetweenSteps (int parameterIndex) const noexcept
{
    return juce::isPositiveAndBelow (parameterIndex, (int) stepped.size())
        && betweenSteps[(size_t) parameterIndex].load (std::memory_order_relaxed);
}

bool HostStepSettler::isAnyBetweenSteps() const noexcept
{
    for (size_t index = 0; index < stepped.size(); ++index)
        if (betweenSteps[index].load (std::memory_order_relaxed))
            return true;

    return false;
}

void HostStepSettler::parameterValueChanged (int parameterIndex, float newValue)
{
    // May run on the audio thread (automation): only stores.
    if (! juce::isPositiveAndBelow (parameterIndex, (int) stepped.size()) || stepped[(size_t) parameterIndex] == nullptr)
        return;

    // A bool left at 0.7 snaps to 1 on its plain range and comes back as 1.0, which differs from
    // 0.7, so its flag is set.
    betweenSteps[(size_t) parameterIndex].store (stepOf (*stepped[(size_t) parameterIndex], newValue) != newValue,
                                                 std::memory_order_relaxed);
}

float HostStepSettler::stepOf (const juce::RangedAudioParameter& parameter, float value)
{
    return parameter.convertTo0to1 (parameter.convertFrom0to1 (value));
}

} // namespace halcyra
