// The real processor's editor where users meet it: opened at each size from
// the processor's state, kept in step with host automation on a processing
// thread, and re-skinned by presets and restored states.

#include "CpuWaits.h"
#include "Pump.h"
#include "editor/EditorSession.h"
#include "images/ImageManager.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace nuvra::test;
using halcyra::NuvraParameter;

namespace
{

const juce::String kMode { parameterIdOf (NuvraParameter::mode) };

/** The view shows the mode: the menu selects it and the right knobs show. */
void expectViewShowsMode (nuvra::Nuvra_Editor& view, int mode)
{
    EXPECT_EQ (view.modeMenu.getSelectedId(), mode + 1);
    EXPECT_EQ (view.decayKnob.isVisible(), mode < 2);
    EXPECT_EQ (view.pitchKnob.isVisible(), mode == 1);
    EXPECT_EQ (view.impulseDecayKnob.isVisible(), mode >= 2);
}

/** A state of the real processor with the given mode. */
juce::MemoryBlock stateWithMode (int mode)
{
    HalcyraNuvraAudioProcessor processor;
    setRawValue (processor.getCore().getParameterTree(), kMode, (float) mode);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** The calling thread's own time in milliseconds: wall time less the time
    it has waited for a processor. */
double threadTimeMs()
{
    return juce::Time::getMillisecondCounterHiRes()
         - halcyra::test::timesOfThread (halcyra::test::currentThreadId()).waitedMs;
}

} // namespace

TEST (RealProcessorEditor, OpensAtEachSizeWithTheStoredModeAndOnlyItsImagesDecoded)
{
    struct Case
    {
        int uiSize;
        int width;
        int height;
        int mode;
    };

    for (const auto& c : { Case { 0, 903, 592, 20 }, Case { 1, 1053, 691, 1 }, Case { 2, 1204, 790, 8 } })
    {
        SCOPED_TRACE (c.uiSize);
        EditorSession session;
        const auto state = stateWithMode (c.mode);
        session.processor.setStateInformation (state.getData(), (int) state.getSize());
        setRawValue (session.tree(), halcyra::kParameter_GlobalUISize, (float) c.uiSize);

        auto& window = session.open();
        auto& images = dynamic_cast<halcyra::ImageManager&> (session.processor.getCore().getImageManager());

        EXPECT_EQ (window.getWidth(), c.width);
        EXPECT_EQ (window.getHeight(), c.height);
        EXPECT_EQ (images.getNumImages(), 157u);
        EXPECT_EQ (images.getNumDecodes(), 25);
        expectViewShowsMode (window.getMainView(), c.mode);
    }
}

TEST (RealProcessorEditor, FollowsHostAutomationOnAProcessingThreadWhileOpeningAndClosing)
{
    EditorSession session;
    session.processor.prepareToPlay (48000.0, 256);

    // A convolution mode and "Shimmer", which swap the knobs both ways. The
    // image manager keeps the images of the last two modes while a view is
    // open: a second view of the core stays open throughout, so that
    // decoding them once before the clock starts leaves the hand-over, the
    // re-skin and the repaints to be timed, not the PNG decoder under load.
    const int modes[] = { 8, 1 };
    nuvra::Nuvra_Editor imageKeeper { session.processor.getCore() };
    session.open();
    for (const int mode : modes)
    {
        setRawValue (session.tree(), kMode, (float) mode);
        imageKeeper.finishPendingImages();
        halcyra::test::pump (5);
    }
    session.close();

    // The last mode the automation set, and a stall detector for both
    // threads, timed in each thread's own time: under a parallel test run
    // a thread may wait for a processor longer than any stall takes.
    std::atomic<bool> running { true };
    std::atomic<int> lastMode { 0 };
    std::atomic<double> blockStartedMs { -1.0 };
    std::atomic<double> longestBlockMs { 0.0 };

    std::thread processing ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);

        for (int block = 0; running.load(); ++block)
        {
            if (block % 8 == 0)
            {
                const int mode = modes[(block / 8) % 2];
                setRawValue (session.tree(), kMode, (float) mode);
                lastMode = mode;
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);

            const auto start = threadTimeMs();
            blockStartedMs = start;
            session.processor.processBlock (buffer, midi);
            blockStartedMs = -1.0;
            longestBlockMs = std::max (longestBlockMs.load(), threadTimeMs() - start);

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    double longestMessageStepMs = 0.0;

    for (int opening = 0; opening < 20; ++opening)
    {
        auto start = threadTimeMs();
        session.open();
        longestMessageStepMs = std::max (longestMessageStepMs, threadTimeMs() - start);

        for (int i = 0; i < 5; ++i)
        {
            start = threadTimeMs();
            halcyra::test::pump (5);
            longestMessageStepMs = std::max (longestMessageStepMs, threadTimeMs() - start);
        }

        session.close();
    }

    auto& view = session.open().getMainView();
    running = false;
    processing.join();
    ASSERT_TRUE (halcyra::test::pumpUntilParameterChangesArrive()); // the thread's last change

    expectViewShowsMode (view, lastMode.load());
    EXPECT_LT (longestBlockMs.load(), 1000.0);
    EXPECT_LT (longestMessageStepMs, 1000.0);
}

TEST (RealProcessorEditor, APresetOrARestoredStateReskinsTheOpenEditor)
{
    EditorSession session;
    auto& view = session.open().getMainView();
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own messages

    // A preset saved with "Spring 2", loaded through the preset manager.
    auto& presets = session.processor.getCore().getPresetManager();
    setRawValue (session.tree(), kMode, 22.0f);
    const auto presetFile = presets.getUserPresetDirectory().getChildFile ("Springy.hlx");
    presets.savePreset (presetFile);
    setRawValue (session.tree(), kMode, 0.0f);
    ASSERT_TRUE (halcyra::test::pumpUntil ([&view] { return view.getLastReactedMode() == 0; }));
    expectViewShowsMode (view, 0);

    presets.loadPreset (presetFile);
    ASSERT_TRUE (halcyra::test::pumpUntil ([&view] { return view.getLastReactedMode() == 22; }));
    expectViewShowsMode (view, 22);
    EXPECT_EQ (view.getLastReactedMode(), 22);

    // A host restoring a project with "Shimmer".
    const auto state = stateWithMode (1);
    session.processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (halcyra::test::pumpUntil ([&view] { return view.getLastReactedMode() == 1; }));
    expectViewShowsMode (view, 1);
    EXPECT_EQ (view.getLastReactedMode(), 1);
}
