#include "reverb/LoaderTestSupport.h"
#include "support/TemporaryUserFolders.h"
#include "support/TestProcessor.h"

#include "product/Nuvra_ReverbModule.h"

#include "halcyra_core/PluginCore.h"

#include <gtest/gtest.h>

#include <cmath>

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

    ProductInfo createProductInfo() override
    {
        ProductInfo info;
        info.companyName = "Halcyra";
        info.productName = "Nuvra";
        info.presetExtension = "hlx";
        info.defaultPresetName = "Clean Hall";
        info.setVersion ("1.0.1");
        return info;
    }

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

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = core->getParameterTree().getParameter (id);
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
    test::TinyImpulseFiles files;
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
        set ("NuvraDamping", c.damping);
        set ("NuvraSize", c.size);
        set ("NuvraPredelay", c.predelayMs);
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
    set ("NuvraMode", 2.0f);
    prepare (48000.0, 512);

    const auto calls = engines.journal.callsSince (0);
    ASSERT_GE (calls.size(), 5u);
    EXPECT_EQ (calls[0].operation, "create");
    EXPECT_EQ (calls[1].operation, "Initialize");
    EXPECT_EQ (calls[1].arguments, std::vector<float> ({ 48000.0f, 2.0f, 512.0f }));
    const std::vector<std::vector<float>> settings { { 108.0f, 512.0f }, { 102.0f, 1.0f }, { 104.0f, 1.0f } };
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

TEST_F (ReverbModuleTest, ConvolutionBlocksReachTheEngineSixDecibelsDown)
{
    set ("NuvraMode", 4.0f);
    prepare (44100.0, 256);
    ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));

    renderBlock (256, 0.8f);

    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);
    const float expected = 0.8f * std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (engines.latest().getLastFirstInputSample(), expected, 1.0e-6f * expected);
}

TEST_F (ReverbModuleTest, BlocksPassWithoutConvolutionWhileTheLoaderIsBusy)
{
    set ("NuvraMode", 5.0f);
    prepare (44100.0, 256);
    ASSERT_TRUE (module().getLoader().waitUntilIdle (kTimeoutMs));

    auto& loader = module().getLoader();
    ASSERT_TRUE (loader.tryAcquireBusy());
    renderBlock (256);
    loader.releaseBusy();

    EXPECT_EQ (engines.latest().getAudioBlockCount(), 0);

    renderBlock (256);
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);
}

TEST_F (ReverbModuleTest, SynchronousUpdateRunsTheDuePassBeforeProcessing)
{
    // With Initialize failing no loader thread runs, so only render can apply
    // the queued impulse.
    engines.configureNew = [] (test::RecordingEngine& engine) { engine.setResult ("Initialize", 5000003); };
    set ("NuvraMode", 6.0f);
    prepare (44100.0, 128);
    EXPECT_FALSE (module().getLoader().isThreadRunning());
    EXPECT_TRUE (engines.journal.callsOf ("SetImpulseResponse").empty());

    renderBlock (128, 0.5f, true);

    const auto impulses = engines.journal.callsOf ("SetImpulseResponse");
    ASSERT_EQ (impulses.size(), 1u);
    EXPECT_EQ (test::TinyImpulseFiles::modeOf (impulses[0]), 6);
    EXPECT_EQ (engines.latest().getAudioBlockCount(), 1);
}

TEST_F (ReverbModuleTest, EnteringMatrixStartsWithoutFeedbackThenUsesTheDecay)
{
    set ("NuvraMode", 2.0f);
    prepare (44100.0, 256);
    renderBlock (256);

    set ("NuvraMode", 0.0f);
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
    set ("NuvraFXDepth", 0.5f);
    set ("NuvraDistortion", 0.3f);

    for (int reverbMode : { 0, 1, 2 })
        for (int effect = 0; effect < 4; ++effect)
        {
            set ("NuvraMode", (float) reverbMode);
            set ("NuvraFXMode", (float) effect);
            renderBlock (20000);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 20000; i += 997)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << reverbMode << " " << effect;
        }
}

TEST_F (ReverbModuleTest, DestroyingAPreparedModuleStopsTheLoaderFirst)
{
    set ("NuvraMode", 8.0f);
    prepare (44100.0, 256);
    core.reset();

    const auto operations = engines.journal.operationsSince (0);
    ASSERT_FALSE (operations.empty());
    EXPECT_EQ (operations.back(), "destroy");
}

} // namespace
