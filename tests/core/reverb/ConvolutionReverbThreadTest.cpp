// The impulse loader's thread: failures, idle polls, the hand-over that never
// blocks, and its lifecycle with the engine.

#include "LoaderTestSupport.h"

#include <future>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

// One failure scenario. arrange sets up the fixture, act drives it, and then the whole journal and
// every decoded mode since entry 0 must equal the expected lists exactly.
struct FailureCase
{
    const char* name;
    std::function<void (LoaderTest&)> arrange;
    std::function<void (LoaderTest&)> act;
    std::vector<std::string> expectedCalls;
    std::vector<int> expectedDecodedModes;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }

// Joins any number of string sequences in order by folding insert over them; for example, concat
// ({"a"}, {"b", "c"}) gives {"a", "b", "c"}.
template <typename... Parts>
std::vector<std::string> concat (const Parts&... parts)
{
    std::vector<std::string> all;
    (all.insert (all.end(), parts.begin(), parts.end()), ...);
    return all;
}

// The journal of every successful prepare before its first pass: the engine is created,
// initialised and given three parameters.
const std::vector<std::string> kPrepareCalls { "create", "Initialize", "SetParameter", "SetParameter", "SetParameter" };

class LoaderFailureTest : public LoaderTest, public testing::WithParamInterface<FailureCase> {};

TEST_P (LoaderFailureTest, ThePassMakesTheExpectedEngineCallsAndDecodes)
{
    const auto& c = GetParam();
    c.arrange (*this);
    c.act (*this);

    // A failed prepare starts no thread, so settle is only called when there is one to wait for.
    if (loader->isThreadRunning())
        settle();

    EXPECT_EQ (operationsSince (0), c.expectedCalls);
    EXPECT_EQ (decodedModesSince (0), c.expectedDecodedModes);
}

INSTANTIATE_TEST_SUITE_P (Cases, LoaderFailureTest, testing::Values (
    FailureCase {
        "AFailedFilterIsCleanedUpAndThePassRepeated",
        [] (LoaderTest& fixture)
        {
            // The third CreateFilter fails. The expected journal shows the two filters already
            // made destroyed again before the settings pass, and mode 4 is still decoded.
            fixture.engines.configureNew = [] (RecordingEngine& e) { e.failCall ("CreateFilter", 3, kQuorinNotReady); };
        },
        [] (LoaderTest& fixture) { EXPECT_TRUE (fixture.prepare (4)); },
        concat (kPrepareCalls,
                std::vector<std::string> { "SetImpulseResponse", "CreateFilter", "CreateFilter", "CreateFilter",
                                           "DestroyFilter", "DestroyFilter" },
                LoaderTest::settingsPass()),
        { 4 } },
    FailureCase {
        "AnUndecodableImpulseIsDroppedAndTheSettingsStillApply",
        [] (LoaderTest& fixture) { fixture.files.spoil (6); },
        [] (LoaderTest& fixture) { EXPECT_TRUE (fixture.prepare (6)); },
        concat (kPrepareCalls, LoaderTest::settingsPass()),
        {} },
    FailureCase {
        "RequestsBeforeTheFirstEngineAreIgnored",
        [] (LoaderTest& fixture) { fixture.createLoader(); },
        [] (LoaderTest& fixture)
        {
            // All 21 modes are queued before any engine exists. Only prepare's own mode 7 reaches
            // the engine, so the earlier requests are dropped.
            for (int mode = 2; mode <= 22; ++mode)
                fixture.loader->queueImpulse (mode);
            EXPECT_TRUE (fixture.prepare (7));
        },
        concat (kPrepareCalls, LoaderTest::impulsePass()),
        { 7 } },
    FailureCase {
        "ModesWithoutAnImpulseQueueNothing",
        [] (LoaderTest&) {},
        [] (LoaderTest& fixture)
        {
            EXPECT_TRUE (fixture.prepare());
            // Each of these lies outside modes 2 to 22, so the journal must end with the prepare
            // calls.
            for (int mode : { -1, 0, 1, 23 })
                fixture.loader->queueImpulse (mode);
        },
        kPrepareCalls,
        {} },
    FailureCase {
        "AnEngineThatFailsToInitialiseGetsNoThreadAndNoPass",
        [] (LoaderTest& fixture)
        {
            // Initialize returns kQuorinInvalidSampleRate, so the journal stops right after it and
            // no thread or pass follows.
            fixture.engines.configureNew = [] (RecordingEngine& e) { e.setResult ("Initialize", kQuorinInvalidSampleRate); };
        },
        [] (LoaderTest& fixture)
        {
            EXPECT_FALSE (fixture.prepare (9));
            EXPECT_FALSE (fixture.loader->isThreadRunning());
        },
        { "create", "Initialize" },
        {} }),
    [] (const auto& testParam) { return std::string (testParam.param.name); });

// Matches handles one by one, so a pass that gives back the wrong filters fails even when the
// counts agree.
TEST_F (LoaderTest, AFailedFilterGivesBackExactlyTheFiltersItsPassCreated)
{
    engines.configureNew = [] (RecordingEngine& e) { e.failCall ("CreateFilter", 3, kQuorinNotReady); };
    ASSERT_TRUE (prepare (4));
    settle();

    const auto created = engines.journal.callsOf ("CreateFilter");
    const auto destroyed = engines.journal.callsOf ("DestroyFilter");
    ASSERT_EQ (created.size(), 7u);
    ASSERT_EQ (destroyed.size(), 6u);
    EXPECT_EQ (destroyed[0].handle, created[0].handle);
    EXPECT_EQ (destroyed[1].handle, created[1].handle);
    // destroyed[2 + i] pairs with created[3 + i] for i from 0 to 3. created[2] is the handle of
    // the failed call, and it is never destroyed.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (destroyed[2 + i].handle, created[3 + i].handle) << i;
}

//==============================================================================
TEST_F (LoaderTest, IdlePollsLeaveTheEngineAndBusyAlone)
{
    ASSERT_TRUE (prepare (5));
    settle();
    const auto start = mark();
    const auto firstPoll = loader->getPollCount();

    // An audio thread that tries busy as often as it can.
    std::atomic<bool> stop { false };
    // attempts shows that the audio loop really ran. failures counts each time busy was refused.
    std::atomic<int> attempts { 0 }, failures { 0 };
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            ++attempts;
            // While the loader only polls, busy must be free on every try, so each refusal counts
            // as a failure.
            if (loader->tryAcquireBusy())
                loader->releaseBusy();
            else
                ++failures;
        }
    });

    // Waits up to kTimeoutMs for 20 more idle polls, checking every 5 ms.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kTimeoutMs;
    while (loader->getPollCount() < firstPoll + 20 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    stop = true;
    audio.join();

    EXPECT_GE (loader->getPollCount(), firstPoll + 20);
    EXPECT_GT (attempts.load(), 0);
    EXPECT_EQ (failures.load(), 0);
    // The 20 polls made no engine call, and no pass ran beyond the one from prepare.
    EXPECT_TRUE (operationsSince (start).empty());
    EXPECT_EQ (loader->getCompletedPassCount(), 1);
}

TEST_F (LoaderTest, TheHandOverNeverWaitsForARunningPass)
{
    ASSERT_TRUE (prepare());
    settle();
    const auto start = mark();

    // The pass for mode 10 stays held until latch.release.
    auto& latch = holdPass (10);

    // From another thread, as under host automation; the pass is still held.
    auto queued = std::async (std::launch::async, [this]
    {
        // Both are queued while mode 10's pass is held. Only 14 is decoded afterwards, so each new
        // request replaces the pending one: the latest wins.
        loader->queueImpulse (12);
        loader->queueImpulse (14);
    });
    // Ready within the wait means queueImpulse returned without blocking on the held pass.
    EXPECT_EQ (queued.wait_for (std::chrono::seconds (10)), std::future_status::ready);

    // The audio thread's one attempt fails; its block is silence and never
    // reaches the engine.
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    // A non-zero sample, so the test can see that process cleared the block.
    block.setSample (0, 3, 0.25f);

    loader->process (block, block.getNumSamples(), false);
    // The failed busy attempt zeroes the block and passes nothing to the engine.
    EXPECT_EQ (block.getSample (0, 3), 0.0f);
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 0);

    latch.release();
    settle();

    EXPECT_EQ (decodedModesSince (start), (std::vector<int> { 10, 14 }));
}

//==============================================================================
TEST_F (LoaderTest, DestructionWaitsForTheRunningPassThenDestroysTheEngine)
{
    ASSERT_TRUE (prepare());
    settle();
    const auto start = mark();

    auto& latch = holdPass (20);

    // Held past any time-out after which a thread would be ended by force,
    // as a starved loader on a busy machine would be: it is waited for.
    auto destroyed = std::async (std::launch::async, [this] { loader.reset(); });
    // Still running after 1.5 s: reset is blocked on the held pass.
    EXPECT_EQ (destroyed.wait_for (std::chrono::milliseconds (1500)), std::future_status::timeout);
    latch.release();
    ASSERT_EQ (destroyed.wait_for (std::chrono::seconds (20)), std::future_status::ready);

    // The held pass finishes its engine calls first, and only then is the engine destroyed.
    auto expected = impulsePass();
    expected.push_back ("destroy");
    EXPECT_EQ (operationsSince (start), expected);
}

TEST_F (LoaderTest, ReplacingTheEngineDestroysTheOldOneFirst)
{
    ASSERT_TRUE (prepare (2));
    settle();
    // A second prepare replaces the engine from the first while mode 2 is the queued impulse.
    ASSERT_TRUE (prepare (2));
    settle();
    loader.reset();

    const auto calls = engines.journal.callsSince (0);
    std::vector<std::string> lifecycle;
    // Keeps only the lifecycle operations, each labelled with its engine instance, so the order of
    // the two engines can be compared.
    for (const auto& call : calls)
        if (call.operation == "create" || call.operation == "destroy" || call.operation == "Initialize")
            lifecycle.push_back (call.operation + " " + std::to_string (call.engine));

    EXPECT_EQ (lifecycle, (std::vector<std::string> { "create 1", "Initialize 1", "destroy 1",
                                                      "create 2", "Initialize 2", "destroy 2" }));

    // The new engine holds no impulse: the queued one is handed to it again.
    EXPECT_EQ (engines.journal.callsOf ("SetImpulseResponse").size(), 2u);
    // The second SetImpulseResponse goes to engine 2, so mode 2 is given to the new engine again.
    EXPECT_EQ (engines.journal.callsOf ("SetImpulseResponse").back().engine, 2);
}

} // namespace
