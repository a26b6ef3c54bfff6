/*
 * Tests that ScopedParameterListener withdraws its registration from the parameter tree on every
 * way out: destruction, an exception thrown from its owner's constructor, and reset. A further
 * test checks that attaching again moves the registration rather than adding a second one. A
 * counting listener shows whether a parameter change still reaches it. The fixture builds a full
 * core and sets parameters on that core's tree.
 */
#include "support/CoreFixture.h"

#include "parameters/ScopedParameterListener.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace halcyra;

namespace
{

/** Counts calls into a counter that outlives it. */
struct CountingListener : juce::AudioProcessorValueTreeState::Listener
{
    explicit CountingListener (int& counterToUse) : counter (counterToUse) {}
    void parameterChanged (const juce::String&, float) override { ++counter; }
    int& counter;
};

/** Registers in its constructor and may throw after it, as a view whose
    later members fail to build. */
struct Registrant
{
    // When the throw happens, registration is already a fully built member, so unwinding destroys
    // it and withdraws the listener.
    Registrant (juce::AudioProcessorValueTreeState& tree, int& counter, bool failAfterRegistering)
        : listener (counter)
    {
        registration.attach (tree, kParameter_GlobalMix, listener);
        if (failAfterRegistering)
            throw std::runtime_error ("a later member failed");
    }

    CountingListener listener;
    ScopedParameterListener registration; // after the listener: goes first
};

class ScopedParameterListenerTest : public test::CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        createCore();
    }

    juce::AudioProcessorValueTreeState& tree() { return core->getParameterTree(); }
};

} // namespace

TEST_F (ScopedParameterListenerTest, EveryWayOutWithdrawsTheRegistration)
{
    int calls = 0;

    {
        Registrant registrant (tree(), calls, false);
        setParameter (kParameter_GlobalMix, 0.25f);
        EXPECT_EQ (calls, 1);
    }
    setParameter (kParameter_GlobalMix, 0.5f);
    EXPECT_EQ (calls, 1) << "destroyed";

    EXPECT_THROW (Registrant (tree(), calls, true), std::runtime_error);
    setParameter (kParameter_GlobalMix, 0.75f);
    EXPECT_EQ (calls, 1) << "thrown out of its owner's constructor";

    Registrant reset (tree(), calls, false);
    reset.registration.reset();
    EXPECT_FALSE (reset.registration.isAttached());
    setParameter (kParameter_GlobalMix, 1.0f);
    EXPECT_EQ (calls, 1) << "reset";
}

TEST_F (ScopedParameterListenerTest, AttachingAgainMovesTheOneRegistration)
{
    int calls = 0;
    CountingListener listener (calls);
    ScopedParameterListener registration;

    registration.attach (tree(), kParameter_GlobalMix, listener);
    // The second attach replaces the first, so a change to the mix no longer counts.
    registration.attach (tree(), kParameter_GlobalBypass, listener);

    setParameter (kParameter_GlobalMix, 0.3f);
    EXPECT_EQ (calls, 0);
    setParameter (kParameter_GlobalBypass, 1.0f);
    EXPECT_EQ (calls, 1);
}
