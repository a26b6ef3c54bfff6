// What a host hears around a change of the reverb: the tail it is told, a
// bounce made offline, the moments while a new impulse is prepared, and a
// switch of the mode.

#include "support/AudioTestUtilities.h"
#include "HostedParameterAccess.h"
#include "support/HostedPlugin.h"
#include "NuvraImpulses.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
constexpr int kRoomMedium = 16;
constexpr int kHallLong = 8;
constexpr int kPreparationTimeoutMs = 20000;
constexpr int kRoomPreparationMs = 5000;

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

/** Noise in real time until the reverb rings steadily; its level, the
    largest RMS of the last 20 of 40 blocks. */
double steadyWetRms (HostedPlugin& plugin)
{
    double steadyRms = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        auto buffer = noise (2, kBlock, block);
        plugin.process (buffer);
        if (block >= 20)
            steadyRms = std::max (steadyRms, rms (buffer));
    }
    return steadyRms;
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
// A clean block's correlation with its own input is chance: its spread is
// 1 / sqrt (1024 samples) = 0.031, and the largest of thousands of blocks
// reaches about 0.13 (measured: 0.12 in 3000 blocks of the steady "Hall
// Long"), the more blocks the higher, as a slow pass on a busy machine
// gives. The dry signal leaking at full level gives 0.9 and more, over
// only the last sixteenth of a block 0.25. The bound lies between.
constexpr double kDryLeakCorrelation = 0.25;

TEST (ImpulseChange, FullyWetOutputNeverCarriesTheDrySignal)
{
    HostedPlugin plugin (kRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    setHostedParameter (plugin, halcyra::kParameter_GlobalMix, 1.0f);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (kHallLong));
    ASSERT_TRUE (waitForReverb (plugin));

    // The steady wet level, then a Size change: its pass takes a while, and
    // every block meanwhile is checked against the input it was given.
    const double steadyRms = steadyWetRms (plugin);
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

        EXPECT_LT (std::abs (correlation (buffer, input)), kDryLeakCorrelation) << "block " << block;
        EXPECT_LT (rms (buffer), steadyRms * 2.0) << "block " << block;

        // What rings on is the filters after the reverb stage, 60 dB down.
        wentQuiet = wentQuiet || rms (buffer) < 1.0e-3 * steadyRms;
        cameBack = wentQuiet && rms (buffer) > 0.1 * steadyRms;

        juce::Thread::sleep (5);
    }

    EXPECT_TRUE (cameBack) << "the pass did not finish";
}

//==============================================================================
// A host that starts an export right after a change: the offline render
// begins while the loader's real-time pass still holds the engine.
TEST (OfflineRender, StartedDuringARealTimePassWaitsForItAndCarriesTheNewReverb)
{
    HostedPlugin plugin (kRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    setHostedParameter (plugin, halcyra::kParameter_GlobalMix, 1.0f);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (kRoomSmall));
    ASSERT_TRUE (waitForReverb (plugin));

    const double steadyRms = steadyWetRms (plugin);
    ASSERT_GT (steadyRms, 0.0);

    // Quiet: 60 dB below the steady level, what the filters after the
    // reverb stage ring on with.
    auto quiet = [steadyRms] (const juce::AudioBuffer<float>& buffer) { return rms (buffer) < 1.0e-3 * steadyRms; };

    // The change, then real-time blocks until the loader has faded the
    // reverb out to take the engine for its pass.
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (kHallLong));
    bool passStarted = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kPreparationTimeoutMs;
    for (int block = 0; ! passStarted && juce::Time::getMillisecondCounter() < deadline; ++block)
    {
        auto buffer = noise (2, kBlock, 100 + block);
        plugin.process (buffer);
        passStarted = quiet (buffer);
        if (! passStarted)
            juce::Thread::sleep (2);
    }
    // The reverb stays silent until the pass ends; the hall's pass takes far
    // longer than the few microseconds until the export starts.
    ASSERT_TRUE (passStarted);

    // The export, at once. Its first block waits for the pass, so the new
    // impulse plays from it on; what comes out of the first two is within the
    // engine's latency and the hall's onset.
    plugin.get().setNonRealtime (true);
    for (int block = 0; block < 20; ++block)
    {
        auto buffer = noise (2, kBlock, 200 + block);
        plugin.process (buffer);
        EXPECT_GT (plugin.get().getTailLengthSeconds(), 20.0) << "block " << block;
        if (block >= 2)
        {
            EXPECT_FALSE (quiet (buffer)) << "block " << block;
        }
    }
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

//==============================================================================
/** A 1 kHz sine through the plug-in in blocks, paced as a real-time host
    calls it, so that the loader's thread works between the blocks (or as
    fast as it goes, for an offline render). Keeps the largest
    sample-to-sample step of the output, across blocks. */
class PacedSine
{
public:
    PacedSine (HostedPlugin& hosted, int blockSize, bool realTime = true)
        : plugin (hosted), buffer (2, blockSize), paced (realTime) {}

    /** About this much audio, one block at least; the largest step in it. */
    float render (double seconds)
    {
        float largest = 0.0f;
        const int blocks = std::max (1, juce::roundToInt (seconds * kRate / buffer.getNumSamples()));

        for (int block = 0; block < blocks; ++block)
        {
            sine.fill (buffer, 1000.0);
            plugin.process (buffer);

            // In short spans: the filters' ringing after the old reverb can
            // fill a long block's start, and a new impulse can answer within
            // the block the loader hands it over in.
            for (int start = 0; start < buffer.getNumSamples(); start += kWatchSpan)
            {
                const float magnitude = buffer.getMagnitude (start, std::min (kWatchSpan, buffer.getNumSamples() - start));
                if (magnitude < kQuiet)
                    quietSeen = true;
                else if (quietSeen && magnitude > kAnswer)
                    answered = true;
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    largest = std::max (largest, std::abs (buffer.getSample (c, i) - previous[c]));
                    previous[c] = buffer.getSample (c, i);
                }

            audioMs += 1000.0 * buffer.getNumSamples() / kRate;
            while (paced && juce::Time::getMillisecondCounterHiRes() - startMs < audioMs)
                juce::Thread::sleep (1);
        }

        return largest;
    }

    /** From now on, watches for the reverb to go quiet and then answer the
        sine: a new impulse is current (its tail is reported before that,
        so the tail cannot tell). */
    void watchForANewImpulse() { quietSeen = answered = false; }
    bool hasANewImpulseAnswered() const { return answered; }

private:
    // The sine's wet level after a room is about 0.1 and more; while the
    // loader holds the engine only the filters after the reverb ring on, a
    // few thousandths at first.
    static constexpr float kQuiet = 2.0e-3f;
    static constexpr float kAnswer = 2.0e-2f;
    static constexpr int kWatchSpan = 64;

    HostedPlugin& plugin;
    juce::AudioBuffer<float> buffer;
    const bool paced;
    Sine sine;
    bool quietSeen = false;
    bool answered = false;
    float previous[2] {};
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    double audioMs = 0.0;
};

/** Sets a mode and renders until it plays steadily: in real time, a
    convolution mode once its impulse is current (the reverb went quiet and
    answers again), then a while for the reverb to build up. Returns the
    largest step from the switch on; steadyStep is that of the last 0.1 s. */
float enterMode (HostedPlugin& plugin, PacedSine& paced, int mode, bool realTime, float& steadyStep)
{
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (mode));
    paced.watchForANewImpulse();
    float step = paced.render (0.0);

    // A room's impulse is ready well within this, also on a loaded machine;
    // should the watch miss its answer, the steady step below still tells
    // whether the new reverb plays. Offline the first block prepares it.
    if (realTime && mode >= halcyra::kFirstConvolutionMode)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kRoomPreparationMs;
        while (! paced.hasANewImpulseAnswered() && juce::Time::getMillisecondCounter() < deadline)
            step = std::max (step, paced.render (0.01));
    }

    step = std::max (step, paced.render (0.3));
    steadyStep = paced.render (0.1);
    return std::max (step, steadyStep);
}

struct SwitchCase
{
    const char* name;
    std::vector<int> modes; // entered one after the other
    int blockSize;
    bool realTime = true;
};

void PrintTo (const SwitchCase& c, std::ostream* os) { *os << c.name; }

class ModeSwitch : public testing::TestWithParam<SwitchCase> {};

// The outgoing reverb fades out at a switch of the mode, whichever modes meet:
// its output never stops on one sample. A return from "Matrix" or "Shimmer"
// into a convolution mode never plays what the engine heard before it left:
// into the impulse it played, or into another (silent until that is
// prepared), the reverb builds from the new input.
TEST_P (ModeSwitch, EverySwitchStepsAtMostTwiceTheSteadyMaximum)
{
    const auto& c = GetParam();
    HostedPlugin plugin (kRate, c.blockSize);
    ASSERT_TRUE (plugin.isLoaded());
    plugin.get().setNonRealtime (! c.realTime);
    setHostedParameter (plugin, halcyra::kParameter_GlobalMix, 1.0f);
    PacedSine paced (plugin, c.blockSize, c.realTime);

    float steadyBefore = 0.0f;
    enterMode (plugin, paced, c.modes.front(), c.realTime, steadyBefore);
    ASSERT_GT (steadyBefore, 0.0f) << halcyra::kNuvraImpulses[c.modes.front()];

    for (size_t i = 1; i < c.modes.size(); ++i)
    {
        float steadyAfter = 0.0f;
        const float switchStep = enterMode (plugin, paced, c.modes[i], c.realTime, steadyAfter);
        const auto name = halcyra::kNuvraImpulses[c.modes[i - 1]] + " -> " + halcyra::kNuvraImpulses[c.modes[i]];
        const float steady = std::max (steadyBefore, steadyAfter);

        ASSERT_GT (steadyAfter, 0.0f) << name;
        std::printf ("%s: %s: largest step %.2f x the steady maximum\n", c.name, name.toRawUTF8(), switchStep / steady);
        EXPECT_LE (switchStep, 2.0f * steady) << name << ": steady " << steadyBefore << " before, " << steadyAfter << " after";
        steadyBefore = steadyAfter;
    }
}

std::string switchCaseName (const testing::TestParamInfo<SwitchCase>& param)
{
    return std::string (param.param.name) + (param.param.realTime ? "" : "Offline");
}

INSTANTIATE_TEST_SUITE_P (Pairs, ModeSwitch, testing::Values (
    SwitchCase { "MatrixToConvolutionIn64", { 0, kRoomMedium }, 64 },
    SwitchCase { "ConvolutionToShimmerIn64", { kRoomSmall, 1 }, 64 },
    SwitchCase { "MatrixToShimmerIn64", { 0, 1 }, 64 },
    SwitchCase { "ConvolutionToConvolutionIn64", { kRoomSmall, kRoomMedium }, 64 },
    SwitchCase { "ShimmerToConvolutionIn1024", { 1, kRoomSmall }, 1024 },
    SwitchCase { "ConvolutionToMatrixIn1024", { kRoomMedium, 0 }, 1024 },
    SwitchCase { "ShimmerToMatrixIn1024", { 1, 0 }, 1024 },
    SwitchCase { "ConvolutionToConvolutionIn1024", { kRoomMedium, kRoomSmall }, 1024 }),
    switchCaseName);

constexpr int kElevator = 4;
constexpr int kPlateMedium1 = 14;
constexpr int kShadow = 18;
constexpr int kNuvra = 20;
constexpr int kSpring1 = 21;
constexpr int kSpring2 = 22;

/** Returns into a convolution mode, to the impulse played before and to
    another, from both algorithmic modes, each in real time and offline. */
std::vector<SwitchCase> returnCases()
{
    const std::vector<SwitchCase> sequences {
        { "NuvraMatrixNuvraIn256", { kNuvra, 0, kNuvra }, 256 },
        { "NuvraShimmerNuvraIn256", { kNuvra, 1, kNuvra }, 256 },
        { "NuvraShimmerElevatorIn256", { kNuvra, 1, kElevator }, 256 },
        { "MatrixNuvraMatrixSpring2In256", { 0, kNuvra, 0, kSpring2 }, 256 },
        { "PlateMedium1ShimmerShadowIn1024", { kPlateMedium1, 1, kShadow }, 1024 },
        { "PlateMedium1MatrixPlateMedium1In1024", { kPlateMedium1, 0, kPlateMedium1 }, 1024 },
        { "ShadowShimmerShadowIn1024", { kShadow, 1, kShadow }, 1024 },
        { "ShadowMatrixRoomSmallIn1024", { kShadow, 0, kRoomSmall }, 1024 },
        { "RoomSmallMatrixRoomSmallIn64", { kRoomSmall, 0, kRoomSmall }, 64 },
        { "RoomSmallShimmerRoomSmallIn64", { kRoomSmall, 1, kRoomSmall }, 64 },
        { "RoomSmallShimmerRoomMediumIn64", { kRoomSmall, 1, kRoomMedium }, 64 },
        { "RoomMediumMatrixSpring1In64", { kRoomMedium, 0, kSpring1 }, 64 },
    };

    std::vector<SwitchCase> cases;
    for (auto c : sequences)
    {
        cases.push_back (c);
        c.realTime = false;
        cases.push_back (c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Returns, ModeSwitch, testing::ValuesIn (returnCases()), switchCaseName);

} // namespace
