// What one pass of the impulse loader asks of the engine.

#include "LoaderTestSupport.h"

#include <algorithm>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

// Writes all seven settings fields in one call, taking its arguments in the same order as the
// setters.
void setSettings (ConvolutionSettings& s, float decay, float stretch, int preDelay, float lowPass, float highPass,
                  float pitch, bool reverse)
{
    s.setImpulseDecay (decay);
    s.setStretch (stretch);
    s.setPreDelayMs (preDelay);
    s.setLowPassHz (lowPass);
    s.setHighPassHz (highPass);
    s.setPitch (pitch);
    s.setReverse (reverse);
}

using Arguments = std::vector<float>;

// Reads one impulse pass back call by call from the engine journal, with every setting away from
// its start value: the impulse handover, four filter creations, their frequencies, stretch and
// pitch for each part, pre-delay, reverse, two empty calls, then four calls on the same filter
// handles.
TEST_F (LoaderTest, AQueuedImpulseGivesTheNineStepsInOrder)
{
    ASSERT_TRUE (prepare());
    settle();
    // mark() fixes the journal position, so the checks below see only the calls made after it.
    const auto start = mark();

    atOnce ([this]
    {
        setSettings (loader->getRequestedSettings(), 1.0f, 1.25f, 30, 5000.0f, 100.0f, 0.8f, true);
        loader->queueImpulse (9);
    });
    settle();

    const auto calls = engines.journal.callsSince (start);
    // The operation names must match impulsePass() exactly before the calls are indexed by
    // position.
    ASSERT_EQ (operationsSince (start), impulsePass());

    // 1: the decoded impulse, unchanged at decay 1.
    EXPECT_EQ (calls[0].arguments, (Arguments { 32, 2, 44100 }));
    // modeOf tells which mode's file produced the handed-over impulse; 9 is the mode queued above.
    EXPECT_EQ (TinyImpulseFiles::modeOf (calls[0]), 9);
    // At decay 1 the right channel's frame 5 is the exact negation of the left's, so neither
    // channel was scaled.
    EXPECT_EQ (calls[0].impulse[1][5], -calls[0].impulse[0][5]);

    // 2: low-pass and high-pass, early then late.
    EXPECT_EQ (calls[1].arguments, (Arguments { kFilterLowPass, kIRPartEarly }));
    EXPECT_EQ (calls[2].arguments, (Arguments { kFilterHighPass, kIRPartEarly }));
    EXPECT_EQ (calls[3].arguments, (Arguments { kFilterLowPass, kIRPartLate }));
    EXPECT_EQ (calls[4].arguments, (Arguments { kFilterHighPass, kIRPartLate }));

    // 3: each filter's frequency, gain 0, Q 0, on the handle created for it.
    const float frequencies[] = { 8050.0f, 75.0f, 5000.0f, 100.0f };
    for (int i = 0; i < 4; ++i)
    {
        // Calls 5 to 8 must use the handles of calls 1 to 4 in order, so each frequency lands on
        // its own filter. The early pair (8050, 75) differs from the settings 5000 and 100, while
        // the late pair equals them.
        EXPECT_EQ (calls[(size_t) (5 + i)].handle, calls[(size_t) (1 + i)].handle) << i;
        EXPECT_EQ (calls[(size_t) (5 + i)].arguments, (Arguments { frequencies[i], 0.0f, 0.0f })) << i;
    }

    // 4 to 8.
    EXPECT_EQ (calls[9].arguments, (Arguments { 1.25f, 0.8f, kIRPartEarly }));
    EXPECT_EQ (calls[10].arguments, (Arguments { 1.25f, 0.8f, kIRPartLate }));
    EXPECT_EQ (calls[11].arguments, (Arguments { kQuorinPreDelayMs, 30.0f }));
    EXPECT_EQ (calls[12].arguments, (Arguments { kQuorinReverse, 1.0f }));
    EXPECT_EQ (calls[13].arguments, (Arguments { 0, 0 }));    // no callback, no user data
    EXPECT_EQ (calls[14].arguments, (Arguments { 0, 0, 0 })); // no input, no output, 0 frames

    // 9: every filter created, and only those.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (calls[(size_t) (15 + i)].handle, calls[(size_t) (1 + i)].handle) << i;

    // A completed pass leaves the applied settings equal to the requested ones.
    EXPECT_FALSE (loader->getRequestedSettings().differsFrom (loader->getAppliedSettings()));
}

TEST_F (LoaderTest, TheImpulseDecayShapesTheHandedOverImpulse)
{
    ASSERT_TRUE (prepare());
    settle();
    const auto start = mark();

    atOnce ([this]
    {
        loader->getRequestedSettings().setImpulseDecay (0.0f);
        loader->queueImpulse (4);
    });
    settle();

    const auto handedOver = engines.journal.callsOf ("SetImpulseResponse", start);
    // Exactly one handover since the mark: decay 0 reshapes the samples without any extra pass.
    ASSERT_EQ (handedOver.size(), 1u);

    // 32 frames lie at the start of the half-second glide towards 0.
    const auto& left = handedOver[0].impulse[0];
    // At frame 0 the exponential is 1, so the factor is 1 and the first sample is handed over at
    // its stored value. Frame 31 compares its ratio to the unscaled value against the glide's
    // formula.
    const double c0 = -1.0 / 0.993262053001672;
    EXPECT_FLOAT_EQ (left[0], 4000.0f / 8388608.0f);
    EXPECT_NEAR (left[31] / (4031.0 / 8388608.0), 1.0 + c0 * (1.0 - std::exp (-5.0 * 31.0 / 22050.0)), 1.0e-5);
}

//==============================================================================
struct FilterCase
{
    float lowPass, highPass;
    // lowPass and highPass are the requested settings; the other four are the frequencies expected
    // on the early and late filters.
    float earlyLowPass, earlyHighPass, lateLowPass, lateHighPass;
};

void PrintTo (const FilterCase& c, std::ostream* os) { *os << "LP " << c.lowPass << " HP " << c.highPass; }

class LoaderFilterTest : public LoaderTest, public testing::WithParamInterface<FilterCase> {};

TEST_P (LoaderFilterTest, FiltersGetTheirFrequencies)
{
    const auto& c = GetParam();
    ASSERT_TRUE (prepare());
    settle();
    const auto start = mark();

    // The impulse makes sure of a pass, even for the initial settings.
    atOnce ([&]
    {
        loader->getRequestedSettings().setLowPassHz (c.lowPass);
        loader->getRequestedSettings().setHighPassHz (c.highPass);
        loader->queueImpulse (2);
    });
    settle();

    const auto set = engines.journal.callsOf ("SetFilterParameter", start);
    // The four frequencies arrive in creation order: early low, early high, late low, late high.
    ASSERT_EQ (set.size(), 4u);
    EXPECT_EQ (set[0].arguments[0], c.earlyLowPass);
    EXPECT_EQ (set[1].arguments[0], c.earlyHighPass);
    EXPECT_EQ (set[2].arguments[0], c.lateLowPass);
    EXPECT_EQ (set[3].arguments[0], c.lateHighPass);
}

// In every case the late filters take the settings unchanged. The early low-pass is 1.61 times the
// setting up to 20000, so 2000 gives 3220 and 22000 gives 20000. The early high-pass is 0.75 times
// the setting, so 760 gives 570, but 10 stays 10.
INSTANTIATE_TEST_SUITE_P (Damping, LoaderFilterTest, testing::Values (
    FilterCase { 2000.0f, 10.0f, 3220.0f, 10.0f, 2000.0f, 10.0f },
    FilterCase { 20000.0f, 760.0f, 20000.0f, 570.0f, 20000.0f, 760.0f },
    FilterCase { 3125.0f, 197.5f, 5031.25f, 148.125f, 3125.0f, 197.5f },
    FilterCase { 22000.0f, 10.0f, 20000.0f, 10.0f, 22000.0f, 10.0f }));

//==============================================================================
TEST_F (LoaderTest, ChangedSettingsAloneReprepareTheHeldImpulse)
{
    ASSERT_TRUE (prepare (6));
    settle();

    // Each field on its own is enough for a pass.
    const std::vector<std::function<void (ConvolutionSettings&)>> changes {
        [] (ConvolutionSettings& s) { s.setImpulseDecay (0.5f); },
        [] (ConvolutionSettings& s) { s.setStretch (0.75f); },
        [] (ConvolutionSettings& s) { s.setPreDelayMs (12); },
        [] (ConvolutionSettings& s) { s.setLowPassHz (8000.0f); },
        [] (ConvolutionSettings& s) { s.setHighPassHz (200.0f); },
        [] (ConvolutionSettings& s) { s.setPitch (1.5f); },
        [] (ConvolutionSettings& s) { s.setReverse (true); },
    };

    // Each iteration changes one more field on top of the earlier ones, and each change must give
    // a settings pass rather than an impulse pass.
    for (size_t i = 0; i < changes.size(); ++i)
    {
        const auto start = mark();
        changes[i] (loader->getRequestedSettings());
        settle();
        // The change index in the message names the field whose pass went wrong.
        EXPECT_EQ (operationsSince (start), settingsPass()) << "change " << i;
    }
}

// A Size change after a stretched pass finds the stored impulse released:
// the loader decodes the same file with the same decay ramp again, hands it
// back and runs the preparation once more.
TEST_F (LoaderTest, APassThatNeedsTheReleasedImpulseHandsTheSameImpulseBack)
{
    ASSERT_TRUE (prepare());
    settle();
    atOnce ([this]
    {
        loader->getRequestedSettings().setImpulseDecay (0.5f);
        loader->queueImpulse (9);
    });
    settle();
    // The last handover since the journal's start is mode 9 at decay 0.5, kept for comparison with
    // the restore.
    const auto handedOver = engines.journal.callsOf ("SetImpulseResponse", 0).back();

    // From here every preparation asks for the impulse.
    engines.latest().setResult ("ApplyParameterChanges", kQuorinImpulseNeeded);
    const auto start = mark();
    atOnce ([this]
    {
        loader->getRequestedSettings().setStretch (1.5f);
    });
    settle();

    auto expected = settingsPass();
    const auto apply = std::find (expected.begin(), expected.end(), "ApplyParameterChanges");
    // The expected run is a settings pass with RestoreImpulseResponse and a second
    // ApplyParameterChanges placed straight after the first ApplyParameterChanges.
    expected.insert (apply + 1, { "RestoreImpulseResponse", "ApplyParameterChanges" });
    ASSERT_EQ (operationsSince (start), expected);

    const auto restored = engines.journal.callsOf ("RestoreImpulseResponse", start);
    ASSERT_EQ (restored.size(), 1u);
    // Arguments and samples must both match the earlier handover, so the same file is decoded with
    // the same decay ramp.
    EXPECT_EQ (restored[0].arguments, handedOver.arguments);
    EXPECT_EQ (restored[0].impulse, handedOver.impulse);
}

// Without its impulse back the engine keeps what it plays, and the settings
// are not lost: the next poll runs the pass again.
TEST_F (LoaderTest, ARestoreShortOfMemoryLeavesThePassToTheNextPoll)
{
    ASSERT_TRUE (prepare());
    settle();
    loader->queueImpulse (9);
    settle();
    // From here every preparation asks for the impulse.
    engines.latest().setResult ("ApplyParameterChanges", kQuorinImpulseNeeded);
    // Only the first restore fails. In the expected run below, that failed restore is followed by
    // no second ApplyParameterChanges, and a full repeated pass comes after it.
    engines.latest().failCall ("RestoreImpulseResponse", 1, kQuorinOutOfMemory);
    const auto start = mark();
    atOnce ([this]
    {
        loader->getRequestedSettings().setStretch (1.5f);
    });
    settle();

    auto failed = settingsPass();
    failed.insert (std::find (failed.begin(), failed.end(), "ApplyParameterChanges") + 1, "RestoreImpulseResponse");
    auto repeated = settingsPass();
    repeated.insert (std::find (repeated.begin(), repeated.end(), "ApplyParameterChanges") + 1,
                     { "RestoreImpulseResponse", "ApplyParameterChanges" });
    auto expected = failed;
    expected.insert (expected.end(), repeated.begin(), repeated.end());
    // The failed pass and its repeat must follow one another with no other engine calls in
    // between.
    EXPECT_EQ (operationsSince (start), expected);
}

TEST_F (LoaderTest, OfTwoRequestsBetweenPollsOnlyTheSecondIsDecoded)
{
    ASSERT_TRUE (prepare());
    settle();
    const auto start = mark();

    atOnce ([this]
    {
        loader->queueImpulse (13);
        // Both requests land before the loader polls, and the later one replaces the earlier.
        loader->queueImpulse (8);
    });
    settle();

    EXPECT_EQ (decodedModesSince (start), std::vector<int> { 8 });
    // Only mode 8 is decoded, and only one pass is counted.
    EXPECT_EQ (loader->getCompletedPassCount(), 1);
}

TEST_F (LoaderTest, ASettingWrittenDuringAPassLeadsToASecondPass)
{
    ASSERT_TRUE (prepare());
    settle();
    const auto start = mark();

    // holdPass (3) returns a latch that keeps the pass from finishing until it is released, so the
    // pre-delay write below lands during that pass.
    auto& latch = holdPass (3);

    loader->getRequestedSettings().setPreDelayMs (40);
    latch.release();
    settle();

    auto expected = impulsePass();
    const auto second = settingsPass();
    expected.insert (expected.end(), second.begin(), second.end());
    EXPECT_EQ (operationsSince (start), expected);

    const auto preDelays = engines.journal.callsOf ("SetParameter", start);
    // Each pass makes two SetParameter calls, pre-delay then reverse. Index 0 is therefore the
    // first pass's 0 ms and index 2 the second pass's 40 ms.
    ASSERT_EQ (preDelays.size(), 4u);
    EXPECT_EQ (preDelays[0].arguments, (Arguments { kQuorinPreDelayMs, 0.0f }));
    EXPECT_EQ (preDelays[2].arguments, (Arguments { kQuorinPreDelayMs, 40.0f }));
}

TEST_F (LoaderTest, ASynchronousUpdateRunsTheDuePassOnTheCallersThread)
{
    ASSERT_TRUE (prepare());
    settle();
    const auto start = mark();

    atOnce ([this]
    {
        loader->queueImpulse (15);
        loader->getRequestedSettings().setStretch (1.5f);

        // What the module's render does for a synchronous update, under busy.
        EXPECT_TRUE (loader->runDuePass());
        EXPECT_FALSE (loader->runDuePass()); // nothing left
    });

    EXPECT_EQ (operationsSince (start), impulsePass());
    EXPECT_EQ (decodedModesSince (start), std::vector<int> { 15 });
    // The stretch written before runDuePass is already applied once it returns.
    EXPECT_EQ (loader->getAppliedSettings().getStretch(), 1.5f);

    settle();
    // After settle the journal still holds that single impulse pass.
    EXPECT_EQ (operationsSince (start), impulsePass()); // the loader thread found nothing more to do
}

} // namespace
