// What a host hears around a change of the reverb: the tail it is told, a
// bounce made offline, and the moments while a new impulse is prepared.

#include "support/AudioTestUtilities.h"
#include "HostedParameterAccess.h"
#include "support/HostedPlugin.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using halcyra::test::HostedPlugin;
using halcyra::test::noise;
using halcyra::test::normalisedMode;
using halcyra::test::setHostedParameter;
using halcyra::NuvraParameter;

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kRoomSmall = 17;
constexpr int kHallLong = 8;
constexpr int kPreparationTimeoutMs = 20000;

double rms (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);
    return std::sqrt (sum / std::max (1, buffer.getNumChannels() * buffer.getNumSamples()));
}

double correlation (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            ab += (double) a.getSample (c, i) * b.getSample (c, i);
            aa += (double) a.getSample (c, i) * a.getSample (c, i);
            bb += (double) b.getSample (c, i) * b.getSample (c, i);
        }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

/** Blocks of silence in real time until the reported tail passes a bound. */
bool waitForTail (HostedPlugin& plugin, double atLeastSeconds)
{
    juce::AudioBuffer<float> silence (2, kBlock);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kPreparationTimeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        silence.clear();
        plugin.process (silence);

        if (plugin.get().getTailLengthSeconds() > atLeastSeconds)
            return true;

        juce::Thread::sleep (10);
    }

    return false;
}

/** Blocks in real time, each starting with a faint click, until the reverb
    answers one: the loader has made the impulse current (the tail is known
    before that, so it cannot tell). Needs the global mix fully wet; the
    click's first sample is left out, where a dry click could still pass. */
bool waitForReverb (HostedPlugin& plugin)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kPreparationTimeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, 0, 1.0e-3f);
        plugin.process (buffer);

        if (buffer.getMagnitude (0, 1, kBlock - 1) > 0.0f)
            return true;

        juce::Thread::sleep (10);
    }

    return false;
}

/** A stereo sine, continuing across blocks. */
struct Sine
{
    double phase = 0.0;

    void fill (juce::AudioBuffer<float>& buffer, double hertz = 440.0, float level = 0.5f)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = level * (float) std::sin (phase);
            phase += juce::MathConstants<double>::twoPi * hertz / kRate;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, sample);
        }
    }
};

//==============================================================================
struct TailCase
{
    const char* name;
    int mode;
    float decay; // NuvraParameter::decay, normalised
    double atLeastSeconds, atMostSeconds;
};

void PrintTo (const TailCase& c, std::ostream* os) { *os << c.name; }

class ReportedTail : public testing::TestWithParam<TailCase> {};

TEST_P (ReportedTail, FollowsTheModeAndItsDecay)
{
    const auto& c = GetParam();
    HostedPlugin plugin (kRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());

    setHostedParameter (plugin, parameterIdOf (NuvraParameter::decay), c.decay);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (c.mode));
    ASSERT_TRUE (waitForTail (plugin, c.atLeastSeconds)) << "reported " << plugin.get().getTailLengthSeconds() << " s";
    EXPECT_LE (plugin.get().getTailLengthSeconds(), c.atMostSeconds);
}

INSTANTIATE_TEST_SUITE_P (Modes, ReportedTail, testing::Values (
    TailCase { "MatrixWithoutDecay", 0, 0.0f, 0.01, 1.0 },
    TailCase { "MatrixAtFullDecayIsCapped", 0, 1.0f, 29.9, 30.1 },
    TailCase { "ShimmerAtHalfDecay", 1, 0.5f, 1.0, 30.1 },
    TailCase { "RoomSmall", kRoomSmall, 0.5f, 0.05, 5.0 },
    TailCase { "HallLong", kHallLong, 0.5f, 20.0, 60.0 }),
    [] (const testing::TestParamInfo<TailCase>& param) { return std::string (param.param.name); });

//==============================================================================
// A host reads the tail when it activates the plug-in, right after a session
// opens: the figure is there at once, before the loader's pass, and the pass
// leaves it as it was (to the sample the VST3 interface counts in).
struct ActivationCase
{
    const char* name;
    int mode;
    float size, predelay; // normalised
    double atLeastSeconds, atMostSeconds;
};

void PrintTo (const ActivationCase& c, std::ostream* os) { *os << c.name; }

class TailAtActivation : public testing::TestWithParam<ActivationCase> {};

/** The plug-in activated again once its parameters hold the case. */
void activateWith (HostedPlugin& plugin, const ActivationCase& c)
{
    setHostedParameter (plugin, halcyra::kParameter_GlobalMix, 1.0f);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (c.mode));
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::size), c.size);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::predelay), c.predelay);
    juce::AudioBuffer<float> silence (2, kBlock);
    silence.clear();
    plugin.process (silence); // the values reach the plug-in with a block

    plugin.get().releaseResources();
    plugin.get().prepareToPlay (kRate, kBlock);
}

TEST_P (TailAtActivation, IsThePreparedImpulsesFigureAtOnce)
{
    const auto& c = GetParam();
    HostedPlugin plugin (kRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    activateWith (plugin, c);

    const double atActivation = plugin.get().getTailLengthSeconds();
    EXPECT_GE (atActivation, c.atLeastSeconds);
    EXPECT_LE (atActivation, c.atMostSeconds);

    ASSERT_TRUE (waitForReverb (plugin));
    EXPECT_NEAR (plugin.get().getTailLengthSeconds(), atActivation, 1.0 / kRate);
}

INSTANTIATE_TEST_SUITE_P (Modes, TailAtActivation, testing::Values (
    ActivationCase { "Matrix", 0, 0.5f, 0.0f, 0.01, 30.1 },
    ActivationCase { "RoomSmallAtDefaultSize", kRoomSmall, 0.5f, 0.0f, 0.05, 5.0 },
    ActivationCase { "HallLongAtDefaultSize", kHallLong, 0.5f, 0.0f, 26.0, 26.5 },
    ActivationCase { "HallLongAtLargeSizeWithPredelay", kHallLong, 0.9f, 0.4f, 36.6, 37.2 }),
    [] (const testing::TestParamInfo<ActivationCase>& param) { return std::string (param.param.name); });

TEST (TailAfterASizeChange, StretchesWithTheSizeBeforeThePassRuns)
{
    HostedPlugin plugin (kRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    activateWith (plugin, { "HallLong", kHallLong, 0.5f, 0.0f, 0.0, 0.0 });
    const double latency = kBlock / kRate;
    const double unstretched = plugin.get().getTailLengthSeconds() - latency;
    ASSERT_GT (unstretched, 20.0);

    // Size 0.9 stretches the impulse by 1.4; one block hands the value over.
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::size), 0.9f);
    juce::AudioBuffer<float> silence (2, kBlock);
    silence.clear();
    plugin.process (silence);
    EXPECT_NEAR (plugin.get().getTailLengthSeconds() - latency, unstretched * 1.4, 2.0 / kRate);
}

//==============================================================================
TEST (OfflineRender, CarriesTheReverbFromTheStartAndAcrossASizeChange)
{
    HostedPlugin plugin (kRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    plugin.get().setNonRealtime (true);

    // Rendered at once after the mode is chosen, as a bounce right after a
    // session opens: no block waits for the loader's poll.
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (kHallLong));

    constexpr int kBlocks = 60;
    constexpr int kSizeChangeBlock = 30;
    int silentRun = 0, longestSilentRun = 0;

    for (int block = 0; block < kBlocks; ++block)
    {
        if (block == kSizeChangeBlock)
            setHostedParameter (plugin, parameterIdOf (NuvraParameter::size), 0.9f);

        auto buffer = noise (2, kBlock, block);
        plugin.process (buffer);

        // The first blocks are within the engine's latency and the
        // impulse's own onset.
        if (block < 3)
            continue;

        const bool silent = rms (buffer) < 1.0e-4;
        silentRun = silent ? silentRun + 1 : 0;
        longestSilentRun = std::max (longestSilentRun, silentRun);
        if (block < kSizeChangeBlock)
        {
            EXPECT_FALSE (silent) << "block " << block;
        }
    }

    // Across the change the old reverb fades out in one block and the new one
    // starts after the engine's latency: at most one block goes quiet.
    EXPECT_LE (longestSilentRun, 1);
}

//==============================================================================
TEST (ImpulseChange, FullyWetOutputNeverCarriesTheDrySignal)
{
    HostedPlugin plugin (kRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    setHostedParameter (plugin, halcyra::kParameter_GlobalMix, 1.0f);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (kHallLong));
    ASSERT_TRUE (waitForReverb (plugin));

    // The steady wet level, then a Size change: its pass takes a while, and
    // every block meanwhile is checked against the input it was given.
    double steadyRms = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        auto input = noise (2, kBlock, block);
        auto buffer = input;
        plugin.process (buffer);
        if (block >= 20)
            steadyRms = std::max (steadyRms, rms (buffer));
    }
    ASSERT_GT (steadyRms, 0.0);

    setHostedParameter (plugin, parameterIdOf (NuvraParameter::size), 0.9f);

    // Until the pass is over (a loaded machine may take several seconds):
    // the output goes quiet while the loader holds the engine, then the new
    // reverb comes back.
    bool wentQuiet = false, cameBack = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kPreparationTimeoutMs;
    for (int block = 0; ! cameBack && juce::Time::getMillisecondCounter() < deadline; ++block)
    {
        auto input = noise (2, kBlock, 1000 + block);
        auto buffer = input;
        plugin.process (buffer);

        EXPECT_LT (std::abs (correlation (buffer, input)), 0.1) << "block " << block;
        EXPECT_LT (rms (buffer), steadyRms * 2.0) << "block " << block;

        // What rings on is the filters after the reverb stage, 60 dB down.
        wentQuiet = wentQuiet || rms (buffer) < 1.0e-3 * steadyRms;
        cameBack = wentQuiet && rms (buffer) > 0.1 * steadyRms;

        juce::Thread::sleep (5);
    }

    EXPECT_TRUE (cameBack) << "the pass did not finish";
}

//==============================================================================
struct CutCase
{
    const char* name;
    juce::String parameter;
    float value;
};

void PrintTo (const CutCase& c, std::ostream* os) { *os << c.name; }

class ReverbCut : public testing::TestWithParam<CutCase> {};

TEST_P (ReverbCut, FadesOutInsteadOfStoppingWithinOneSample)
{
    const auto& c = GetParam();
    HostedPlugin plugin (kRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    setHostedParameter (plugin, halcyra::kParameter_GlobalMix, 1.0f);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (kRoomSmall));
    ASSERT_TRUE (waitForReverb (plugin));

    Sine sine;
    juce::AudioBuffer<float> buffer (2, kBlock);
    auto largestStep = [] (const juce::AudioBuffer<float>& b, float& previous)
    {
        float largest = 0.0f;
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            largest = std::max (largest, std::abs (b.getSample (0, i) - previous));
            previous = b.getSample (0, i);
        }
        return largest;
    };

    // The steady reverberated sine: its level and its largest
    // sample-to-sample step.
    float previous = 0.0f, steadyStep = 0.0f, steadyLevel = 0.0f;
    for (int block = 0; block < 60; ++block)
    {
        sine.fill (buffer);
        plugin.process (buffer);
        const auto step = largestStep (buffer, previous);
        if (block >= 30)
        {
            steadyStep = std::max (steadyStep, step);
            steadyLevel = std::max (steadyLevel, buffer.getMagnitude (0, kBlock));
        }
    }
    ASSERT_GT (steadyStep, 0.0f);

    // From the change until the output has gone quiet for the pass, in real
    // time so that the loader asks for the fade and takes the engine.
    setHostedParameter (plugin, c.parameter, c.value);
    float cutStep = 0.0f;
    bool wentQuiet = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kPreparationTimeoutMs;
    while (! wentQuiet && juce::Time::getMillisecondCounter() < deadline)
    {
        sine.fill (buffer);
        plugin.process (buffer);
        cutStep = std::max (cutStep, largestStep (buffer, previous));
        // What rings on is the filters after the reverb stage, 60 dB down.
        wentQuiet = buffer.getMagnitude (0, kBlock) < 1.0e-3f * steadyLevel;
        juce::Thread::sleep (8);
    }

    ASSERT_TRUE (wentQuiet);
    EXPECT_LE (cutStep, 2.0f * steadyStep) << "steady " << steadyStep;
}

INSTANTIATE_TEST_SUITE_P (Changes, ReverbCut, testing::Values (
    CutCase { "SizeChange", parameterIdOf (NuvraParameter::size), 0.9f },
    CutCase { "ModeChange", parameterIdOf (NuvraParameter::mode), normalisedMode (16) }),
    [] (const testing::TestParamInfo<CutCase>& param) { return std::string (param.param.name); });

} // namespace
