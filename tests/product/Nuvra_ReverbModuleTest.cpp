#include "core/reverb/LoaderTestSupport.h"
#include "TemporaryUserFolders.h"
#include "support/TestFactory.h"
#include "support/TestProcessor.h"

#include "Nuvra_ReverbModule.h"
#include "support/AudioTestUtilities.h"

#include "effects/ModulationTargets.h"

#include "plugin/PluginCore.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>

using namespace halcyra;

namespace
{

/** The product identity with the reverb module alone, on recording engines
    and tiny impulses. */
class ReverbOnlyFactory : public IPluginFactory
{
public:
    ReverbOnlyFactory (ConvolutionEngineFactory engines, ConvolutionReverb::ImpulseTable impulses)
        : engineFactory (std::move (engines)), impulseTable (impulses)
    {
    }

    ProductInfo createProductInfo() override { return test::productIdentity(); }

    SignalChain createSignalChain() override
    {
        SignalChain chain;
        chain.push_back (std::make_unique<Nuvra_ReverbModule> (engineFactory, impulseTable));
        return chain;
    }

private:
    ConvolutionEngineFactory engineFactory;
    ConvolutionReverb::ImpulseTable impulseTable;
};

/** The module wired into a core (so its parameters are live), driven
    directly. */
class ReverbModuleTest : public testing::Test
{
protected:
    static constexpr int kTimeoutMs = 20000;

    void SetUp() override
    {
        test::TemporaryUserFolders::clearCurrent();
        factory = std::make_unique<ReverbOnlyFactory> (engines.factory(), files.table());
        core = std::make_unique<PluginCore> (processor, *factory);
    }

    void TearDown() override { core.reset(); }

    Nuvra_ReverbModule& module() { return static_cast<Nuvra_ReverbModule&> (*core->getSignalChain()[0]); }

    void set (NuvraParameter which, float plainValue)
    {
        auto* parameter = core->getParameterTree().getParameter (parameterIdOf (which));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void prepare (double sampleRate, int maxBlockSize)
    {
        RenderSpec spec { sampleRate, 2, maxBlockSize };
        core->prepare (spec);
        buffer.setSize (2, maxBlockSize);
    }

    /** One block of a constant through the module alone. */
    void renderBlock (int numSamples, float level = 0.5f, bool synchronous = false)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, buffer.getNumSamples());
        RenderInfo info { numSamples, synchronous };
        module().render (buffer, info);
    }

    test::RecordingEngineFactory engines;
    test::TinyImpulseFiles files { kFirstConvolutionMode, kNumReverbModes };
    test::TestProcessor processor;
    std::unique_ptr<ReverbOnlyFactory> factory;
    std::unique_ptr<PluginCore> core;
    juce::AudioBuffer<float> buffer;
};

TEST_F (ReverbModuleTest, ParametersBecomeLoaderSettings)
{
    struct Case
    {
        float damping, size, predelayMs;
        float lowPassHz, highPassHz, stretch;
        int preDelayMs;
    };
    const Case cases[] = {
        { -1.0f, 0.0f, 12.9f, 2000.0f, 10.0f, 0.5f, 12 },
        { -0.5f, 0.5f, 0.0f, 3125.0f, 10.0f, 1.0f, 0 },
        { 0.0f, 1.0f, 250.0f, 20000.0f, 10.0f, 1.5f, 250 },
        { 0.5f, 0.25f, 99.99f, 20000.0f, 197.5f, 0.75f, 99 },
        { 1.0f, 0.75f, 1.0f, 20000.0f, 760.0f, 1.25f, 1 },
    };

    for (const auto& c : cases)
    {
        set (NuvraParameter::damping, c.damping);
        set (NuvraParameter::size, c.size);
        set (NuvraParameter::predelay, c.predelayMs);
        module().updateParameters();

        const auto& requested = module().getLoader().getRequestedSettings();
        EXPECT_NEAR (requested.getLowPassHz(), c.lowPassHz, 0.01f) << c.damping;
        EXPECT_NEAR (requested.getHighPassHz(), c.highPassHz, 0.001f) << c.damping;
        EXPECT_NEAR (requested.getStretch(), c.stretch, 1.0e-5f) << c.size;
        EXPECT_EQ (requested.getPreDelayMs(), c.preDelayMs) << c.predelayMs;
        EXPECT_FALSE (requested.getReverse());
        EXPECT_EQ (requested.getPitch(), 1.0f);
    }
}

TEST_F (ReverbModuleTest, PrepareReplacesTheEngineThenQueuesTheCurrentMode)
{
    set (NuvraParameter::mode, 2.0f);
    prepare (48000.0, 512);

    const auto calls = engines.journal.callsSince (0);
    ASSERT_GE (calls.size(), 5u);
    EXPECT_EQ (calls[0].operation, "create");
    EXPECT_EQ (calls[1].operation, "Initialize");
    EXPECT_EQ (calls[1].arguments, std::vector<float> ({ 48000.0f, 2.0f, 512.0f }));
    const std::vector<std::vector<float>> settings { { kQuorinBlockSize, 512.0f },
                                                     { kQuorinMix, 1.0f },
                                                     { kQuorinNormalize, 1.0f } };
    for (size_t i = 0; i < settings.size(); ++i)
    {
        EXPECT_EQ (calls[2 + i].operation, "SetParameter");
        EXPECT_EQ (calls[2 + i].arguments, settings[i]);
    }

    // The queued mode's impulse reaches the new engine through the loader.
    ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));
    const auto impulses = engines.journal.callsOf ("SetImpulseResponse");
    ASSERT_EQ (impulses.size(), 1u);
    EXPECT_EQ (test::TinyImpulseFiles::modeOf (impulses[0]), 2);
}

// A host reads the tail when it activates the plug-in, right after prepare:
// the figure must not wait for the loader's pass, held here inside the engine.
TEST_F (ReverbModuleTest, TailIsRightFromPrepareOnAndAfterASizeChange)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const double latency = kBlock / kRate;
    const double tiny = test::TinyImpulseFiles::kNumFrames / 44100.0;

    struct Case
    {
        const char* name;
        float mode, size, predelayMs, decay;
        double expected;
    };
    const Case cases[] = {
        { "Matrix", 0.0f, 0.5f, 20.0f, 0.5f, 0.02 + Tessival_MatrixReverb::tailSeconds (0.5f, 0.5f) },
        { "Shimmer", 1.0f, 0.3f, 0.0f, 0.7f, Tessival_ShimmerReverb::tailSeconds (0.7f, 0.3f * 10.0f) },
        { "ConvolutionAtDefaultSize", 8.0f, 0.5f, 0.0f, 0.5f, tiny + latency },
        { "ConvolutionAtLargeSizeWithPredelay", 9.0f, 0.9f, 120.0f, 0.5f, tiny * 1.4 + 0.12 + latency },
        { "ConvolutionAtSmallSize", 10.0f, 0.1f, 0.0f, 0.5f, tiny + latency },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::Latch* held = nullptr;
        engines.configureNew = [&held] (test::RecordingEngine& engine) { held = &engine.hold ("SetImpulseResponse"); };
        set (NuvraParameter::mode, c.mode);
        set (NuvraParameter::size, c.size);
        set (NuvraParameter::predelay, c.predelayMs);
        set (NuvraParameter::decay, c.decay);
        prepare (kRate, kBlock);

        const bool convolution = c.mode >= (float) kFirstConvolutionMode;
        if (convolution)
        {
            ASSERT_TRUE (held->waitUntilEntered());
        }
        EXPECT_NEAR (module().getTailLengthSeconds(), c.expected, 1.0e-6);

        held->release();
        ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));
        EXPECT_NEAR (module().getTailLengthSeconds(), c.expected, 1.0e-6) << "after the pass";
        if (convolution)
        {
            EXPECT_EQ (module().getTailLengthSeconds(), module().getLoader().getImpulseTailSeconds());
        }
    }

    // A Size change shows at once, before any block runs the new pass.
    engines.configureNew = nullptr;
    set (NuvraParameter::predelay, 120.0f);
    prepare (kRate, kBlock);
    ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));
    set (NuvraParameter::size, 1.0f);
    EXPECT_NEAR (module().getTailLengthSeconds(), tiny * 1.5 + 0.12 + latency, 1.0e-6);
    renderBlock (kBlock);
    ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));
    EXPECT_NEAR (module().getLoader().getImpulseTailSeconds(), tiny * 1.5 + 0.12 + latency, 1.0e-6);
    EXPECT_EQ (module().getTailLengthSeconds(), module().getLoader().getImpulseTailSeconds());
}

// The loader's convolution block renders the convolution modes, in real time
// and offline alike.
TEST_F (ReverbModuleTest, ConvolutionBlocksReachTheEngineSixDecibelsDown)
{
    set (NuvraParameter::mode, 4.0f);
    prepare (44100.0, 256);
    ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));

    int blocks = 0;
    for (bool synchronous : { false, true })
    {
        SCOPED_TRACE (synchronous);
        renderBlock (256, 0.8f, synchronous);

        EXPECT_EQ (engines.latest().getAudioBlockCount(), ++blocks);
        const float expected = 0.8f * std::pow (10.0f, -6.0f / 20.0f);
        EXPECT_NEAR (engines.latest().getLastFirstInputSample(), expected, 1.0e-6f * expected);
    }
}

TEST_F (ReverbModuleTest, EnteringMatrixStartsWithoutFeedbackThenUsesTheDecay)
{
    set (NuvraParameter::mode, 2.0f);
    prepare (44100.0, 256);
    renderBlock (256);

    set (NuvraParameter::mode, 0.0f);
    renderBlock (256);
    const float* feedback = module().getMatrix().getFeedbackValues();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (feedback[i], 0.0f) << i;

    renderBlock (256);
    // Decay 0.5: (1 - (1 - 0.5)^2) x 0.35.
    EXPECT_NEAR (module().getMatrix().getFeedbackValues()[0], 0.2625f, 1.0e-6f);
}

TEST_F (ReverbModuleTest, LongBlocksNeverOverrunAnything)
{
    // Blocks above the effects' and the holders' 16384-sample work arrays,
    // at the prepared maximum: every stage guards its own length.
    prepare (44100.0, 20000);
    set (NuvraParameter::fxDepth, 0.5f);
    set (NuvraParameter::distortion, 0.3f);

    for (int reverbMode : { 0, 1, 2 })
        for (int effect = 0; effect < 4; ++effect)
        {
            set (NuvraParameter::mode, (float) reverbMode);
            set (NuvraParameter::fxMode, (float) effect);
            renderBlock (20000);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 20000; i += 997)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << reverbMode << " " << effect;
        }
}

TEST_F (ReverbModuleTest, DestroyingAPreparedModuleStopsTheLoaderFirst)
{
    set (NuvraParameter::mode, 8.0f);
    prepare (44100.0, 256);
    core.reset();

    const auto operations = engines.journal.operationsSince (0);
    ASSERT_FALSE (operations.empty());
    EXPECT_EQ (operations.back(), "destroy");
}

//==============================================================================
// Order of the stages, against the stages composed by hand.

/** The module's stages, run by hand in a given order with the module's
    targets at default settings but Decay, FXMode/FXDepth and HPF. */
class HandComposedChain
{
public:
    HandComposedChain (double sampleRate, int maxBlockSize, float decay, float highPassHz)
    {
        RenderSpec spec { sampleRate, 2, maxBlockSize };
        distortion.prepare (spec);
        distortion.setAmount (0.0f);
        highPass.prepare (spec);
        lowPass.prepare (spec);
        highPass.setCutoff (highPassHz);
        lowPass.setCutoff (22000.0f);
        matrix.prepare (sampleRate, maxBlockSize);
        chorus.prepare (sampleRate, maxBlockSize);
        effectBuffer.setSize (2, maxBlockSize);
        depthFader.prepare (sampleRate);
        matrixDecay = decay;
    }

    void render (juce::AudioBuffer<float>& buffer, int numSamples, bool effectFirst, bool filtersFirst, bool runEffect, float depth)
    {
        RenderInfo info { numSamples, false };

        matrix.setPreDelaySeconds (0.0f);
        matrix.setSize (0.5f);
        matrix.setDecay (matrixDecay);
        matrix.setDamping (0.0f);
        matrix.setModulationRate (0.23f);
        matrix.setModulationDepth (depth);
        chorus.setTargets (modulationTargetsFor (ModulationEffectType::chorus, 0.23f, depth));

        distortion.process (buffer, info);
        if (filtersFirst)
            filters (buffer, info);
        if (effectFirst && runEffect)
            effect (buffer, info, depth);
        matrix.render (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        if (! effectFirst && runEffect)
            effect (buffer, info, depth);
        if (! filtersFirst)
            filters (buffer, info);
    }

private:
    void filters (juce::AudioBuffer<float>& buffer, RenderInfo& info)
    {
        highPass.render (buffer, info);
        lowPass.render (buffer, info);
    }

    void effect (juce::AudioBuffer<float>& buffer, RenderInfo& info, float depth)
    {
        for (int c = 0; c < 2; ++c)
            effectBuffer.copyFrom (c, 0, buffer, c, 0, info.numSamples);
        chorus.process (effectBuffer.getWritePointer (0), effectBuffer.getWritePointer (1), info.numSamples, effectBuffer.getNumSamples());
        depthFader.setMix (depth < 0.25f ? 4.0f * depth : 1.0f);
        depthFader.render (buffer, buffer, effectBuffer, info);
    }

    Nuvra_Distortion distortion;
    SVFilter highPass { SVFilter::highPass };
    SVFilter lowPass { SVFilter::lowPass };
    Tessival_MatrixReverb matrix;
    ChorusEffect chorus;
    juce::AudioBuffer<float> effectBuffer;
    MixFader depthFader;
    float matrixDecay = 0.0f;
};

TEST_F (ReverbModuleTest, StagesRunInTheOrderOfTheRoutingSwitches)
{
    constexpr int kBlock = 256;
    struct Case
    {
        bool effectFirst, filtersFirst;
        int effect;
        float depth;
        bool effectRuns;
    };
    const Case cases[] = {
        { false, false, 1, 0.25f, true },
        { true, false, 1, 0.25f, true },
        { false, true, 1, 0.25f, true },
        { true, true, 1, 0.25f, true },
        { false, false, 0, 1.0f, false }, // "Pitch" is never applied to the algorithmic reverbs
        { true, true, 0, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SetUp();
        set (NuvraParameter::mode, 0.0f);
        set (NuvraParameter::decay, 0.0f);
        set (NuvraParameter::hpf, 5000.0f);
        set (NuvraParameter::fxMode, (float) c.effect);
        set (NuvraParameter::fxDepth, c.depth);
        set (NuvraParameter::fxPreReverb, c.effectFirst ? 1.0f : 0.0f);
        set (NuvraParameter::filterPreReverb, c.filtersFirst ? 1.0f : 0.0f);
        prepare (44100.0, kBlock);

        // The HPF parameter's mapping lands just beside 5000 Hz: compose
        // with the cutoff the module really uses.
        const float highPassHz = std::floor (core->getParameterTree().getRawParameterValue (parameterIdOf (NuvraParameter::hpf))->load());
        HandComposedChain byHand (44100.0, kBlock, 0.0f, highPassHz);

        for (int block = 0; block < 3; ++block)
        {
            auto input = test::noise (2, kBlock, 40 + block);
            buffer.makeCopyOf (input);
            RenderInfo info { kBlock, false };
            module().render (buffer, info);

            auto expected = input;
            byHand.render (expected, kBlock, c.effectFirst, c.filtersFirst, c.effectRuns, c.depth);

            ASSERT_TRUE (test::identical (buffer, expected))
                << "effect first " << c.effectFirst << ", filters first " << c.filtersFirst << ", effect " << c.effect << ", block " << block;
        }
    }
}

TEST_F (ReverbModuleTest, EffectDepthBlendsTheEffectIntoTheBlock)
{
    constexpr int kBlock = 128;
    prepare (44100.0, kBlock);
    const auto input = test::noise (2, kBlock, 7);
    RenderInfo info { kBlock, false };

    // Depth 0 in a convolution mode: unchanged, though the effect runs.
    buffer.makeCopyOf (input);
    module().renderFX (2, 1, 0.0f, buffer, info);
    EXPECT_TRUE (test::identical (buffer, input));

    // Depth 0.125 on a fresh module: half effect result, half input.
    SetUp();
    prepare (44100.0, kBlock);
    module().updateParameters(); // the effects' targets, as every block
    buffer.makeCopyOf (input);
    module().renderFX (2, 2, 0.125f, buffer, info);

    FlangerEffect flanger;
    flanger.prepare (44100.0, kBlock);
    flanger.setTargets (modulationTargetsFor (ModulationEffectType::flanger, 0.23f, 0.0f));
    auto effectResult = input;
    flanger.process (effectResult.getWritePointer (0), effectResult.getWritePointer (1), kBlock, kBlock);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            ASSERT_FLOAT_EQ (buffer.getSample (c, i), effectResult.getSample (c, i) * 0.5f + input.getSample (c, i) * 0.5f) << i;
}

TEST_F (ReverbModuleTest, EveryEntryIntoMatrixStartsFromSilence)
{
    prepare (44100.0, 256);
    set (NuvraParameter::decay, 0.9f);
    renderBlock (256);
    renderBlock (256);
    ASSERT_GT (module().getMatrix().getFeedbackValues()[0], 0.0f);

    // 0 -> 1 -> 0, twice: each entry into Matrix runs its first block without
    // feedback, the next one with it.
    for (int round = 0; round < 2; ++round)
    {
        set (NuvraParameter::mode, 1.0f);
        renderBlock (256);
        set (NuvraParameter::mode, 0.0f);
        renderBlock (256);
        EXPECT_EQ (module().getMatrix().getFeedbackValues()[0], 0.0f) << round;
        renderBlock (256);
        EXPECT_GT (module().getMatrix().getFeedbackValues()[0], 0.0f) << round;
    }
}

/** Blocks of noise (or silence) through the module in one mode; the peak of
    what came out. */
static float renderModeBlocks (Nuvra_ReverbModule& module, juce::AudioBuffer<float>& buffer, int blocks, bool silent)
{
    float peak = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        if (silent)
            buffer.clear();
        else
            buffer.makeCopyOf (test::noise (2, buffer.getNumSamples(), block + 1), true);
        RenderInfo info { buffer.getNumSamples(), false };
        module.render (buffer, info);
        peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
    }
    return peak;
}

// A tail left in a network when its mode is left must not come back when the
// mode is entered again: the module resets the network on every entry.
TEST_F (ReverbModuleTest, ReenteringAnAlgorithmicModeLeavesNoOldTail)
{
    struct Case
    {
        int mode, otherMode;
    };
    for (const auto& c : { Case { 0, 1 }, Case { 1, 0 } })
    {
        SCOPED_TRACE (c.mode);
        set (NuvraParameter::mode, (float) c.mode);
        set (NuvraParameter::decay, 1.0f);
        prepare (44100.0, 256);

        // A long tail in the network, then half a second in the other mode,
        // which renders this network once more (faded out), then leaves it
        // untouched and lets the filters settle.
        const float fed = renderModeBlocks (module(), buffer, 40, false);
        ASSERT_GT (fed, 0.01f);
        set (NuvraParameter::mode, (float) c.otherMode);
        renderModeBlocks (module(), buffer, 90, true);

        set (NuvraParameter::mode, (float) c.mode);
        EXPECT_LT (renderModeBlocks (module(), buffer, 40, true), 1.0e-4f);
    }
}

// A switch from a convolution mode to "Matrix" or "Shimmer" runs the engine
// for one more block, whose output fades out under the new mode; after that
// the engine rests.
TEST_F (ReverbModuleTest, LeavingAConvolutionModeRunsTheEngineOneMoreBlock)
{
    for (int algorithmicMode : { kMatrixMode, kShimmerMode })
    {
        SCOPED_TRACE (algorithmicMode);
        set (NuvraParameter::mode, 4.0f);
        prepare (44100.0, 256);
        ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));
        renderBlock (256);
        const int before = engines.latest().getAudioBlockCount();

        set (NuvraParameter::mode, (float) algorithmicMode);
        for (int block = 0; block < 3; ++block)
            renderBlock (256);
        EXPECT_EQ (engines.latest().getAudioBlockCount(), before + 1);
    }
}

// "Shimmer" keeps a floor under its decay: at Decay 0 its feedback is that of
// decay 0.001, never none.
TEST_F (ReverbModuleTest, ShimmerDecayHasAFloor)
{
    set (NuvraParameter::mode, 1.0f);
    prepare (44100.0, 256);
    const auto feedbackAt = [this] (float decay)
    {
        set (NuvraParameter::decay, decay);
        // The first block after a target change ramps; the smoother settles
        // within 0.015 s.
        renderModeBlocks (module(), buffer, 4, false);
        return module().getShimmer().getFeedbackValues()[0];
    };
    const float full = feedbackAt (1.0f);
    const float floor = feedbackAt (0.0f);
    ASSERT_GT (full, 0.0f);
    // The feedback follows decay^0.2.
    EXPECT_NEAR (floor / full, std::pow (0.001f, 0.2f), 1.0e-4f);
}

// The "Pitch" effect is not applied to "Matrix" and "Shimmer", whatever the
// depth; in a convolution mode it is.
TEST_F (ReverbModuleTest, PitchEffectOnlyInConvolutionModes)
{
    prepare (44100.0, 256);
    set (NuvraParameter::fxMode, 0.0f);
    set (NuvraParameter::fxDepth, 1.0f);
    module().updateParameters();

    struct Case
    {
        int mode;
        bool applied;
    };
    for (const auto& c : { Case { 0, false }, Case { 1, false }, Case { 2, true }, Case { 16, true } })
    {
        SCOPED_TRACE (c.mode);
        bool changed = false;
        for (int block = 0; block < 8; ++block)
        {
            const auto input = test::noise (2, 256, block + 1);
            buffer.makeCopyOf (input, true);
            RenderInfo info { 256, false };
            module().renderFX (c.mode, 0, 1.0f, buffer, info);
            changed = changed || ! test::identical (buffer, input);
        }
        EXPECT_EQ (changed, c.applied);
    }
}

TEST_F (ReverbModuleTest, NothingWaitsForAPreparationPass)
{
    test::Latch* held = nullptr;
    engines.configureNew = [&held] (test::RecordingEngine& engine) { held = &engine.hold ("SetImpulseResponse"); };
    set (NuvraParameter::mode, 3.0f);
    prepare (44100.0, 256); // the loader's pass for mode 3 stops inside the engine
    ASSERT_NE (held, nullptr);
    ASSERT_TRUE (held->waitUntilEntered());

    // A mode change from another thread (host automation) hands over
    // without waiting for the pass; a wait would last until the latch's
    // safety limit.
    auto automation = std::async (std::launch::async, [this] { set (NuvraParameter::mode, 7.0f); });
    EXPECT_EQ (automation.wait_for (std::chrono::seconds (5)), std::future_status::ready);

    // The audio thread does not wait either: the block passes the engine by.
    renderBlock (256);
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 0);

    held->release();
    automation.wait();
    ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));
    const auto impulses = engines.journal.callsOf ("SetImpulseResponse");
    ASSERT_FALSE (impulses.empty());
    EXPECT_EQ (test::TinyImpulseFiles::modeOf (impulses.back()), 7);
}

TEST_F (ReverbModuleTest, BlocksDuringAPreparationPassCarryNoDrySignal)
{
    test::Latch* held = nullptr;
    engines.configureNew = [&held] (test::RecordingEngine& engine) { held = &engine.hold ("SetImpulseResponse"); };
    set (NuvraParameter::mode, 9.0f);
    prepare (48000.0, 256);
    ASSERT_NE (held, nullptr);
    ASSERT_TRUE (held->waitUntilEntered());

    // The module's output is the wet signal: while the loader holds the
    // engine it is silence, whatever the routing of filters and effect.
    set (NuvraParameter::fxDepth, 0.5f);
    for (float preReverb : { 0.0f, 1.0f })
    {
        set (NuvraParameter::fxPreReverb, preReverb);
        set (NuvraParameter::filterPreReverb, preReverb);
        renderBlock (256, 0.5f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.0f) << "channel " << c << ", sample " << i;
    }

    held->release();
    ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));
}

TEST_F (ReverbModuleTest, PreparingAgainAtALowerRateKeepsEveryStageInsideItsBuffers)
{
    // Lines, pre-delays and buffers shrink from 96 kHz to 44.1 kHz; nothing
    // may keep an index into the larger ones.
    set (NuvraParameter::predelay, 250.0f);
    set (NuvraParameter::fxDepth, 0.5f);
    set (NuvraParameter::fxMode, 1.0f);
    prepare (96000.0, 512);
    for (int block = 0; block < 20; ++block)
        renderBlock (512);

    prepare (44100.0, 512);
    set (NuvraParameter::mode, 0.0f);
    for (int block = 0; block < 20; ++block)
    {
        renderBlock (512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; i += 61)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block;
    }
}

} // namespace
