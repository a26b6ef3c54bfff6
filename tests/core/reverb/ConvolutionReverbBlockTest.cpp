// The loader's convolution block: the input gain, silence while the engine is
// not there to take a block, the fade that answers a cut, and the offline
// blocks that wait for a pass or run one themselves.

#include "LoaderTestSupport.h"

#include <future>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

const float kInputGain = std::pow (10.0f, -6.0f / 20.0f);

juce::AudioBuffer<float> constantBlock (int numSamples, float level)
{
    juce::AudioBuffer<float> block (2, numSamples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), level, numSamples);
    return block;
}

bool isSilent (const juce::AudioBuffer<float>& block)
{
    return block.getMagnitude (0, block.getNumSamples()) == 0.0f;
}

TEST_F (LoaderTest, ABlockReachesTheEngineSixDecibelsDown)
{
    ASSERT_TRUE (prepare (4));
    settle();

    auto block = constantBlock (256, 0.8f);
    loader->process (block, 256, false);

    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);
    const float expected = 0.8f * kInputGain;
    EXPECT_NEAR (engines.latest().getLastFirstInputSample(), expected, 1.0e-6f * expected);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (block.getSample (c, 255), expected, 1.0e-6f * expected) << c;
}

//==============================================================================
struct SilenceCase
{
    const char* name;
    std::function<void (LoaderTest&)> arrange;
    std::function<void (LoaderTest&)> cleanUp;
};

void PrintTo (const SilenceCase& c, std::ostream* os) { *os << c.name; }

class LoaderSilenceTest : public LoaderTest, public testing::WithParamInterface<SilenceCase> {};

// The block's output is the wet signal alone: without the engine it is
// silence, never the dry input.
TEST_P (LoaderSilenceTest, TheBlockIsSilenceAndNeverReachesTheEngine)
{
    const auto& c = GetParam();
    c.arrange (*this);

    auto block = constantBlock (256, 0.5f);
    loader->process (block, 256, false);

    EXPECT_TRUE (isSilent (block));
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 0);
    c.cleanUp (*this);

    // Once the engine is there again, blocks reach it.
    block = constantBlock (256, 0.5f);
    loader->process (block, 256, false);
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);
}

INSTANTIATE_TEST_SUITE_P (Cases, LoaderSilenceTest, testing::Values (
    SilenceCase {
        "WhileAPassHoldsBusy",
        [] (LoaderTest& fixture)
        {
            ASSERT_TRUE (fixture.prepare (5));
            fixture.settle();
            ASSERT_TRUE (fixture.loader->tryAcquireBusy());
        },
        [] (LoaderTest& fixture) { fixture.loader->releaseBusy(); } },
    SilenceCase {
        "WhileTheReverbIsFadedOutForAPass",
        [] (LoaderTest& fixture)
        {
            ASSERT_TRUE (fixture.prepare (5));
            fixture.settle();
            fixture.loader->getCut().request();
            fixture.loader->getCut().markFaded();
        },
        [] (LoaderTest& fixture) { fixture.loader->getCut().clear(); } }),
    [] (const auto& testParam) { return std::string (testParam.param.name); });

TEST_F (LoaderTest, WithoutAnEngineTheBlockIsSilence)
{
    ConvolutionEngineFactory failing;
    failing.create = [] (quorinIf*& engine)
    {
        engine = nullptr;
        return kQuorinNotReady;
    };
    loader = std::make_unique<ConvolutionReverb> (failing, files.table());
    ASSERT_FALSE (loader->replaceEngine (44100.0, 2, 256));

    for (bool synchronous : { false, true })
    {
        auto block = constantBlock (256, 0.5f);
        loader->process (block, 256, synchronous);
        EXPECT_TRUE (isSilent (block)) << synchronous;
    }
}

//==============================================================================
TEST_F (LoaderTest, TheBlockThatAnswersACutFadesOutOverFiveMilliseconds)
{
    constexpr double kRate = 48000.0;
    constexpr int kFadeSamples = 240;
    ASSERT_EQ (juce::roundToInt (ConvolutionReverb::kCutFadeSeconds * kRate), kFadeSamples);

    createLoader();
    ASSERT_TRUE (loader->replaceEngine (kRate, 2, 512));
    loader->queueImpulse (3);
    settle();

    // Nothing is due, so the loader's thread leaves the cut alone.
    auto& cut = loader->getCut();
    cut.request();

    auto block = constantBlock (512, 1.0f);
    loader->process (block, 512, false);

    EXPECT_EQ (cut.getState(), ReverbCutHandshake::State::faded);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ (block.getSample (c, 0), kInputGain) << c;
        for (int i = 1; i < kFadeSamples; ++i)
            ASSERT_LT (block.getSample (c, i), block.getSample (c, i - 1)) << c << " " << i;
        EXPECT_GT (block.getSample (c, kFadeSamples - 1), 0.0f) << c;
        for (int i = kFadeSamples; i < 512; ++i)
            ASSERT_EQ (block.getSample (c, i), 0.0f) << c << " " << i;
    }
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);

    // Faded out, the blocks are silence until the cut ends.
    block = constantBlock (512, 1.0f);
    loader->process (block, 512, false);
    EXPECT_TRUE (isSilent (block));
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);

    cut.clear();
    block = constantBlock (512, 1.0f);
    loader->process (block, 512, false);
    EXPECT_FLOAT_EQ (block.getSample (0, 511), kInputGain);
}

//==============================================================================
TEST_F (LoaderTest, AnOfflineBlockAppliesADueChangeItself)
{
    // With Initialize failing no loader thread runs, so only the blocks can
    // apply the queued impulses.
    engines.configureNew = [] (RecordingEngine& engine) { engine.setResult ("Initialize", kQuorinInvalidArgument); };
    EXPECT_FALSE (prepare (6));
    ASSERT_FALSE (loader->isThreadRunning());
    const float level = 0.5f * kInputGain;

    // No impulse plays yet: the pass runs before the block, which carries
    // the new reverb whole.
    auto block = constantBlock (256, 0.5f);
    loader->process (block, 256, true);
    EXPECT_EQ (decodedModesSince (0), std::vector<int> { 6 });
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);
    EXPECT_FLOAT_EQ (block.getSample (0, 255), level);

    // An impulse plays: the block fades it out, and the pass runs after it.
    loader->queueImpulse (8);
    block = constantBlock (256, 0.5f);
    loader->process (block, 256, true);
    EXPECT_EQ (decodedModesSince (0), (std::vector<int> { 6, 8 }));
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 2);
    EXPECT_FLOAT_EQ (block.getSample (0, 0), level);
    EXPECT_EQ (block.getSample (0, 255), 0.0f);
    EXPECT_EQ (loader->getCut().getState(), ReverbCutHandshake::State::none);

    // The next block carries the new reverb.
    block = constantBlock (256, 0.5f);
    loader->process (block, 256, true);
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 3);
    EXPECT_FLOAT_EQ (block.getSample (0, 255), level);
}

TEST_F (LoaderTest, AnOfflineBlockWaitsForARunningPass)
{
    ASSERT_TRUE (prepare());
    settle();

    auto& latch = holdPass (10);
    auto block = constantBlock (256, 0.5f);
    auto rendered = std::async (std::launch::async, [&] { loader->process (block, 256, true); });

    EXPECT_EQ (rendered.wait_for (std::chrono::milliseconds (200)), std::future_status::timeout);
    latch.release();
    ASSERT_EQ (rendered.wait_for (std::chrono::seconds (20)), std::future_status::ready);

    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);
    EXPECT_FLOAT_EQ (block.getSample (1, 255), 0.5f * kInputGain);
}

//==============================================================================
// Blocks that go elsewhere (an algorithmic mode plays) leave old input in the
// engine: a return to convolution must not play it.

/** One real-time block through the engine. */
void playOneBlock (LoaderTest& fixture)
{
    auto block = constantBlock (256, 0.5f);
    fixture.loader->process (block, 256, false);
    ASSERT_EQ (fixture.engines.latest().getAudioBlockCount(), 1);
}

bool waitForHistory (ConvolutionReverb& loader, ConvolutionReverb::InputHistory wanted)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) LoaderTest::kTimeoutMs;
    while (loader.getInputHistory() != wanted)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

TEST_F (LoaderTest, ABlockAfterSkippedOnesIsSilentUntilTheHistoryIsCleared)
{
    // With Initialize failing no loader thread runs that could clear it.
    engines.configureNew = [] (RecordingEngine& engine) { engine.setResult ("Initialize", kQuorinInvalidArgument); };
    EXPECT_FALSE (prepare (4));
    auto block = constantBlock (256, 0.5f);
    loader->process (block, 256, true); // offline, to run the pass
    ASSERT_EQ (engines.latest().getAudioBlockCount(), 1);

    const auto before = mark();
    loader->skipBlock();
    loader->skipBlock();
    EXPECT_EQ (loader->getInputHistory(), ConvolutionReverb::InputHistory::stale);

    for (int i = 0; i < 3; ++i)
    {
        block = constantBlock (256, 0.5f);
        loader->process (block, 256, false);
        EXPECT_TRUE (isSilent (block)) << i;
    }
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);
    EXPECT_TRUE (operationsSince (before).empty());
}

TEST_F (LoaderTest, TheThreadClearsAStaleHistoryAndTheNextBlockPlaysAtOnce)
{
    ASSERT_TRUE (prepare (4));
    settle();
    playOneBlock (*this);

    const auto before = mark();
    loader->skipBlock();
    ASSERT_TRUE (waitForHistory (*loader, ConvolutionReverb::InputHistory::cleared));
    EXPECT_EQ (operationsSince (before), std::vector<std::string> { "Reset" });

    auto block = constantBlock (256, 0.5f);
    loader->process (block, 256, false);
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 2);
    EXPECT_FLOAT_EQ (block.getSample (1, 255), 0.5f * kInputGain);
    EXPECT_EQ (loader->getInputHistory(), ConvolutionReverb::InputHistory::current);
    EXPECT_EQ (engines.latest().getOverlapCount(), 0);

    // A history that plays is never cleared.
    settle();
    EXPECT_EQ (operationsSince (before), std::vector<std::string> { "Reset" });
}

TEST_F (LoaderTest, AReturnToAnotherImpulseIsSilentUntilItIsPrepared)
{
    ASSERT_TRUE (prepare (4));
    settle();
    playOneBlock (*this);
    loader->skipBlock();
    ASSERT_TRUE (waitForHistory (*loader, ConvolutionReverb::InputHistory::cleared));

    // Offline the thread leaves all work to the blocks: here, it keeps the
    // queued impulse waiting while a real-time block comes back. A poll that
    // starts after the flag is set reads it.
    loader->setRenderingOffline (true);
    const auto polls = loader->getPollCount();
    while (loader->getPollCount() == polls)
        juce::Thread::sleep (1);
    loader->queueImpulse (6);
    auto block = constantBlock (256, 0.5f);
    loader->process (block, 256, false);
    EXPECT_TRUE (isSilent (block));
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);

    const auto before = mark();
    loader->setRenderingOffline (false);
    settle();
    EXPECT_EQ (decodedModesSince (before), std::vector<int> { 6 });

    block = constantBlock (256, 0.5f);
    loader->process (block, 256, false);
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 2);
    EXPECT_FLOAT_EQ (block.getSample (0, 255), 0.5f * kInputGain);
}

TEST_F (LoaderTest, AnOfflineBlockAfterSkippedOnesClearsTheHistoryItselfAndPlays)
{
    engines.configureNew = [] (RecordingEngine& engine) { engine.setResult ("Initialize", kQuorinInvalidArgument); };
    EXPECT_FALSE (prepare (4));
    auto block = constantBlock (256, 0.5f);
    loader->process (block, 256, true);
    ASSERT_EQ (engines.latest().getAudioBlockCount(), 1);

    // Back to the same impulse: the block clears the old input, then plays.
    auto before = mark();
    loader->skipBlock();
    block = constantBlock (256, 0.5f);
    loader->process (block, 256, true);
    EXPECT_EQ (operationsSince (before), std::vector<std::string> { "Reset" });
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 2);
    EXPECT_FLOAT_EQ (block.getSample (0, 255), 0.5f * kInputGain);

    // Into another impulse: its pass first, nothing faded since nothing
    // plays, and the block carries the new reverb.
    before = mark();
    loader->skipBlock();
    loader->queueImpulse (8);
    block = constantBlock (256, 0.5f);
    loader->process (block, 256, true);
    EXPECT_EQ (decodedModesSince (before), std::vector<int> { 8 });
    EXPECT_EQ (operationsSince (before).back(), "Reset");
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 3);
    EXPECT_FLOAT_EQ (block.getSample (0, 255), 0.5f * kInputGain);
    EXPECT_EQ (loader->getCut().getState(), ReverbCutHandshake::State::none);
}

} // namespace
