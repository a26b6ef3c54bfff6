// The reaction to a mode change with the editor window on a desktop, where JUCE
// checks that components are touched on the message thread only: changes
// on the message thread and on other threads, a waiting hand-over that a
// newer mode overtakes, closing with a hand-over on its way, and opening and
// closing under nonstop automation.

#include "ExpectedSkin.h"
#include "editor/EditorSession.h"
#include "Pump.h"
#include "Watchdog.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace nuvra::test;
using halcyra::NuvraParameter;
using halcyra::test::Watchdog;

namespace
{

const juce::String kMode { parameterIdOf (NuvraParameter::mode) };

/** Puts the window on the desktop, as a host's view does. */
HalcyraNuvraAudioProcessorEditor& openOnDesktop (EditorSession& session)
{
    auto& window = session.open();
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    return window;
}

/** Sets the mode to the value it has, primed, so that the next set of a
    different value notifies the listeners exactly once. */
void primeMode (EditorSession& session)
{
    setRawValue (session.tree(), kMode, 1.0f);
    setRawValue (session.tree(), kMode, 0.0f);
}

} // namespace

TEST (EditorThreads, AChangeOnTheMessageThreadReachesTheViewAfterTheParametersCall)
{
    // The tree calls the view under the parameter's listener lock, which
    // the host's automation needs next on its audio thread: the view only
    // stores the mode there and reacts at its next poll.
    EditorSession session;
    primeMode (session);
    auto& view = openOnDesktop (session).getMainView();

    setRawValueOnly (session.tree(), kMode, 8.0f);
    EXPECT_EQ (view.getModeReactionCount(), 0);

    ASSERT_TRUE (halcyra::test::pumpUntil ([&view] { return view.getModeReactionCount() > 0; }));
    EXPECT_EQ (view.getModeReactionCount(), 1);
    EXPECT_EQ (view.getLastReactedMode(), 8);
}

TEST (EditorThreads, AChoiceInTheModeMenuIsAppliedAtOnce)
{
    EditorSession session;
    primeMode (session);
    auto& view = openOnDesktop (session).getMainView();
    ASSERT_TRUE (halcyra::test::pumpUntilParameterChangesArrive());
    const int before = view.getModeReactionCount();

    view.modeMenu.setSelectedItemIndex (8, juce::sendNotificationSync);

    EXPECT_EQ (rawValue (session.tree(), kMode), 8.0f);
    EXPECT_EQ (view.getModeReactionCount(), before + 1);
    EXPECT_EQ (view.getLastReactedMode(), 8);
}

TEST (EditorThreads, ChangesFromAnotherThreadArriveOnceWithTheLastMode)
{
    EditorSession session;
    primeMode (session);
    auto& view = openOnDesktop (session).getMainView();

    std::thread automation ([&session]
    {
        for (float mode : { 3.0f, 9.0f, 16.0f })
            setRawValue (session.tree(), kMode, mode);
    });
    automation.join();

    EXPECT_EQ (view.getModeReactionCount(), 0);

    // The thread has ended, so its changes wait in the one hand-over: once
    // it has delivered, no second reaction can follow.
    ASSERT_TRUE (halcyra::test::pumpUntil ([&view] { return view.getModeReactionCount() > 0; }));
    ASSERT_TRUE (halcyra::test::pumpUntilParameterChangesArrive());
    halcyra::test::pump (4 * halcyra::MessageThreadHandOver::kPollIntervalMs);

    EXPECT_EQ (view.getModeReactionCount(), 1);
    EXPECT_EQ (view.getLastReactedMode(), 16);
}

TEST (EditorThreads, AWaitingHandOverOvertakenByTheMessageThreadIsNeverDelivered)
{
    // Another thread's modes wait for the message thread when the message
    // thread itself sets a newer one. Delivered afterwards, the older mode
    // would select its menu item and knobs over the newer mode's images.
    // They wait in the message queue or, right after a delivery, for the
    // hand-over's gap.
    struct Case
    {
        const char* name;
        bool rightAfterADelivery;
        std::vector<float> waiting;
        float newer;
    };

    const Case cases[] {
        { "a convolution mode overtaken by an algorithmic one", false, { 9.0f }, 1.0f },
        { "several changes overtaken", false, { 3.0f, 20.0f, 1.0f }, 0.0f },
        { "overtaken by the mode before them", false, { 5.0f }, 0.0f },
        { "an algorithmic mode overtaken by a convolution mode", false, { 1.0f }, 14.0f },
        { "waiting for the gap after a delivery", true, { 8.0f }, 0.0f },
    };

    const auto setFromAnotherThread = [] (EditorSession& session, const std::vector<float>& modes)
    {
        std::thread automation ([&session, &modes]
        {
            for (float mode : modes)
                setRawValue (session.tree(), kMode, mode);
        });
        automation.join();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorSession session;
        primeMode (session);
        auto& view = openOnDesktop (session).getMainView();
        ASSERT_TRUE (halcyra::test::pumpUntilIdle());

        if (c.rightAfterADelivery)
        {
            setFromAnotherThread (session, { 1.0f });
            ASSERT_TRUE (halcyra::test::pumpUntil ([&view] { return view.getModeReactionCount() == 1; }));
        }

        setFromAnotherThread (session, c.waiting);

        // Right after a delivery, the queued hand-over finds the gap not
        // passed yet and waits for its timer.
        if (c.rightAfterADelivery)
            ASSERT_TRUE (halcyra::test::pumpUntilIdle());

        setRawValue (session.tree(), kMode, c.newer);

        const int newer = static_cast<int> (c.newer);
        EXPECT_TRUE (waitUntilTheViewSettlesOn (view, newer));
        EXPECT_EQ (view.getLastReactedMode(), newer);
        expectTheViewShowsMode (view, newer);

        // Longer than the gap: a delivery left waiting for it would come.
        halcyra::test::pump (4 * halcyra::MessageThreadHandOver::kGapMs);
        EXPECT_EQ (view.getLastReactedMode(), newer);
        expectTheViewShowsMode (view, newer);
    }
}

TEST (EditorThreads, ClosingWithAHandOverOnItsWayDeliversNothingLater)
{
    EditorSession session;
    primeMode (session);
    openOnDesktop (session);

    std::thread automation ([&session] { setRawValue (session.tree(), kMode, 5.0f); });
    automation.join();

    session.close();

    // Longer than a poll: a delivery to the freed view would show under
    // AddressSanitizer.
    halcyra::test::pump (4 * halcyra::MessageThreadHandOver::kPollIntervalMs);
    EXPECT_EQ (halcyra::MessageThreadHandOver::getPendingCountInProcess(), 0);

    // Changes after the close reach no view, from either thread.
    setRawValue (session.tree(), kMode, 6.0f);
    std::thread later ([&session] { setRawValue (session.tree(), kMode, 7.0f); });
    later.join();
    halcyra::test::pump (4 * halcyra::MessageThreadHandOver::kPollIntervalMs);

    EXPECT_EQ (rawValue (session.tree(), kMode), 7.0f);
}

TEST (EditorThreads, ReopeningLeavesExactlyOneRegistration)
{
    EditorSession session;
    primeMode (session);

    for (int i = 0; i < 3; ++i)
    {
        openOnDesktop (session);
        halcyra::test::pump (10);
        session.close();
    }

    auto& view = openOnDesktop (session).getMainView();
    // Delivers what every hand-over holds, an earlier registration's too.
    setRawValue (session.tree(), kMode, 12.0f);

    EXPECT_EQ (view.getModeReactionCount(), 1);
}

// Under a sanitizer every pump's whole-view repaint takes several times as
// long; a hang still shows, only later.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kStressWatchdogSeconds = 600;
#else
constexpr int kStressWatchdogSeconds = 120;
#endif

TEST (EditorThreads, OpeningAndClosingUnderNonstopAutomationNeitherHangsNorCrashes)
{
    Watchdog watchdog (kStressWatchdogSeconds);
    EditorSession session;
    primeMode (session);

    std::atomic<bool> running { true };
    std::atomic<int> changes { 0 };
    std::thread automation ([&]
    {
        // Two modes, whose images the image manager keeps: the openings and
        // reactions are what this stresses, not the PNG decoder.
        const float modes[] = { 0.0f, 8.0f };

        for (int i = 0; running.load(); i = (i + 1) % 2)
        {
            setRawValue (session.tree(), kMode, modes[i]);
            changes.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // The changes come faster than a reaction and a repaint take, through
    // every turn of the message loop too. JUCE's Linux loop handles messages
    // until its queue is empty, as it does in a host's run loop: each turn
    // ends only because the view leaves a gap between reactions.
    int reactions = 0;

    for (int i = 0; i < 20; ++i)
    {
        auto& view = openOnDesktop (session).getMainView();
        halcyra::test::pump (20);
        reactions += view.getModeReactionCount();
        session.close();
        halcyra::test::pump (5);
    }

    running = false;
    automation.join();

    EXPECT_GT (changes.load(), 20);
    EXPECT_GT (reactions, 0);
}
