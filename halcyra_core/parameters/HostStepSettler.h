#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace halcyra
{

/** Brings a host's reading of the switches and choices back to their steps.

    A host may set a switch or a choice between its steps (0.643 for a choice
    of three). The parameter takes the nearest step, but the host keeps the
    value it set: nothing is told back while the host's own change is
    delivered. A state restore then gives the host the restored step, not
    what it read when it saved. This listener notes each parameter left
    between steps, on whichever thread the value arrives (one atomic store),
    and settle() sets it to its step again, which tells the host.

    The parameters must outlive this object.
*/
class HostStepSettler : private juce::AudioProcessorParameter::Listener
{
public:
    /** The longest settle() waits for the message thread. */
    static constexpr int kMessageThreadWaitMs = 200;

    /** Watches the parameters among these that have steps. */
    explicit HostStepSettler (const juce::Array<juce::AudioProcessorParameter*>& parameters);
    ~HostStepSettler() override;

    /** Sets each parameter a host left between its steps to its step, with
        the host told; the others are left alone. The host hears of a change
        only from the message thread: called elsewhere (a host may save its
        state on its own thread, which on Linux is not the plug-in's message
        thread until an editor opens), this posts the work there and waits
        for it at most kMessageThreadWaitMs. Never waits while no parameter
        is between steps. */
    void settle();

    /** Whether the last value the parameter with this index got lies between
        its steps. */
    bool isBetweenSteps (int parameterIndex) const noexcept;

private:
    /** What a posted settle reaches: this object, or null once it is gone. */
    struct Target
    {
        std::mutex mutex;
        HostStepSettler* settler = nullptr;
    };

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    bool isAnyBetweenSteps() const noexcept;
    void settleHere();

    /** The step a normalised value falls on, normalised. */
    static float stepOf (const juce::RangedAudioParameter& parameter, float value);

    /** By parameter index; null for a parameter without steps. */
    std::vector<juce::RangedAudioParameter*> stepped;
    std::unique_ptr<std::atomic<bool>[]> betweenSteps;
    std::shared_ptr<Target> target;

    JUCE_DECLARE_NON_COPYABLE (HostStepSettler)
};

} // namespace halcyra
