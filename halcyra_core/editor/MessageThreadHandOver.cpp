#include "MessageThreadHandOver.h"

namespace halcyra
{

/** The one timer of the process that looks at every hand-over: shared, so
    that an editor's many controls cost one timer callback per poll, and
    that a change the message thread made itself can reach them all at
    once. */
class MessageThreadHandOver::Poller : private juce::Timer
{
public:
    Poller() { startTimer (kPollIntervalMs); }
    ~Poller() override { stopTimer(); }

    void add (MessageThreadHandOver& handOver) { handOvers.add (&handOver); }
    void remove (MessageThreadHandOver& handOver) { handOvers.removeFirstMatchingValue (&handOver); }

    template <typename Visit>
    void forEach (Visit&& visit)
    {
        // A reaction may add or remove hand-overs: each step looks the list
        // up anew, so a removed one is never reached.
        for (int i = handOvers.size(); --i >= 0;)
        {
            visit (*handOvers.getUnchecked (i));
            i = juce::jmin (i, handOvers.size());
        }
    }

private:
    void timerCallback() override
    {
        forEach ([] (MessageThreadHandOver& handOver) { handOver.deliverWhenTheGapHasPassed(); });
    }

    juce::Array<MessageThreadHandOver*> handOvers;
};

MessageThreadHandOver::MessageThreadHandOver (Reaction reactionToCall, int minimumGapMs)
    : reaction (std::move (reactionToCall)),
      gapMs (minimumGapMs)
{
    poller->add (*this);
}

MessageThreadHandOver::~MessageThreadHandOver()
{
    poller->remove (*this);
    cancel();
}

void MessageThreadHandOver::deliverWhenTheGapHasPassed()
{
    if (isPending() && juce::Time::getMillisecondCounterHiRes() - lastDeliveryEndMs >= gapMs)
        deliverNow();
}

void MessageThreadHandOver::deliverNow()
{
    // Taken before the value is read: a post from here on either finds the
    // flag taken and is delivered by a later poll, or its value is the one
    // read below.
    if (! take())
        return;

    const auto value = latestValue.load (std::memory_order_relaxed);

    if (reaction != nullptr)
        reaction (value);

    lastDeliveryEndMs = juce::Time::getMillisecondCounterHiRes();
}

void MessageThreadHandOver::deliverEveryPendingValue()
{
    juce::SharedResourcePointer<Poller> poller;
    poller->forEach ([] (MessageThreadHandOver& handOver) { handOver.deliverNow(); });
}

} // namespace halcyra
