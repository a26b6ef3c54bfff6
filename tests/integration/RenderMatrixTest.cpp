// A noise burst through the built bundle in every reverb mode, at the host
// rates and block sizes that matter: the output stays finite and the reverb's
// tail is heard long after the burst.

#include "HostedParameterAccess.h"

#include "support/AudioTestUtilities.h"
#include "support/HostedPlugin.h"
#include "TemporaryUserFolders.h"

#include "NuvraImpulses.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using halcyra::test::HostedPlugin;
using halcyra::NuvraParameter;

namespace
{

constexpr double kBurstSeconds = 0.1;
constexpr double kTailStartSeconds = 0.2; // both counted from the burst's end
constexpr double kTailEndSeconds = 1.5;
constexpr double kTailFloorDb = -100.0;

// How long a convolution mode may take until its impulse is heard. Far above
// any preparation time, even with every core busy: a hang detector.
constexpr double kImpulseTimeoutMs = 60000.0;

constexpr int kBurstIntervalMs = 20;

constexpr int kRandomBlocks = 0;

struct RenderRow
{
    int mode;
    double sampleRate;
    int maxBlockSize;
    int blockSize; // kRandomBlocks: random lengths from 1 to maxBlockSize
};

bool isConvolutionMode (int mode)
{
    return mode >= 2;
}

int samplesFor (double seconds, double sampleRate)
{
    return static_cast<int> (std::lround (seconds * sampleRate));
}

/** Feeds the burst and the silence after it in host blocks; returns what
    came out. */
juce::AudioBuffer<float> renderBurst (HostedPlugin& plugin, const RenderRow& row, juce::Random& blockLengths, int seed)
{
    const int burstSamples = samplesFor (kBurstSeconds, row.sampleRate);
    const int totalSamples = burstSamples + samplesFor (kTailEndSeconds, row.sampleRate);

    auto signal = halcyra::test::noise (2, totalSamples, seed);
    signal.clear (burstSamples, totalSamples - burstSamples);

    for (int start = 0; start < totalSamples;)
    {
        const int length = row.blockSize == kRandomBlocks ? 1 + blockLengths.nextInt (row.maxBlockSize) : row.blockSize;
        const int n = juce::jmin (length, totalSamples - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, n);
        plugin.process (block);
        start += n;
    }
    return signal;
}

int countNonFinite (const juce::AudioBuffer<float>& buffer)
{
    int count = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                ++count;
    return count;
}

double tailLevelDb (const juce::AudioBuffer<float>& output, double sampleRate)
{
    const int burstEnd = samplesFor (kBurstSeconds, sampleRate);
    const int start = burstEnd + samplesFor (kTailStartSeconds, sampleRate);
    const int end = burstEnd + samplesFor (kTailEndSeconds, sampleRate);

    double sum = 0.0;
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            sum += static_cast<double> (output.getSample (c, i)) * output.getSample (c, i);

    const double rms = std::sqrt (sum / (output.getNumChannels() * (end - start)));
    return rms > 0.0 ? 20.0 * std::log10 (rms) : -1000.0;
}

class RenderMatrix : public testing::TestWithParam<RenderRow>
{
protected:
    // A first start, at the parameters' defaults: no default preset.
    void SetUp() override { halcyra::test::TemporaryUserFolders::clearCurrent(); }
};

TEST_P (RenderMatrix, BurstLeavesAFiniteTailAboveTheFloor)
{
    const auto row = GetParam();
    HostedPlugin plugin (row.sampleRate, row.maxBlockSize);
    ASSERT_TRUE (plugin.isLoaded());

    halcyra::test::setHostedParameter (plugin, halcyra::kParameter_GlobalBypass, 0.0f);
    halcyra::test::setHostedParameter (plugin, halcyra::kParameter_GlobalMix, 1.0f);
    halcyra::test::setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), halcyra::test::normalisedMode (row.mode));

    // The algorithmic modes must be heard from the first burst. A convolution
    // mode is silent until the loader has made its impulse current, so the
    // burst is repeated until then.
    const bool waitsForImpulse = isConvolutionMode (row.mode);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + (waitsForImpulse ? kImpulseTimeoutMs : 0.0);

    juce::Random blockLengths (row.mode * 7919 + row.maxBlockSize);
    double tailDb = -1000.0;
    for (int attempt = 1;; ++attempt)
    {
        const auto output = renderBurst (plugin, row, blockLengths, attempt);
        ASSERT_EQ (countNonFinite (output), 0) << "burst " << attempt;
        tailDb = tailLevelDb (output, row.sampleRate);

        if (tailDb > kTailFloorDb || juce::Time::getMillisecondCounterHiRes() >= deadline)
            break;

        // A burst renders far faster than real time: leave the cores to the
        // loader's preparation for a moment before the next one.
        std::this_thread::sleep_for (std::chrono::milliseconds (kBurstIntervalMs));
    }

    EXPECT_GT (tailDb, kTailFloorDb) << "until the time-out";
}

std::vector<RenderRow> everyModeRateAndBlockSize()
{
    std::vector<RenderRow> rows;
    for (int mode = 0; mode < 23; ++mode)
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (int blockSize : { 32, 511, 4096 })
                rows.push_back ({ mode, rate, blockSize, blockSize });

    // Rates below the filters' top cut-off (22 kHz, 20 kHz in the engine):
    // every cut-off must be clamped to half the rate. One block size keeps
    // the matrix's time in bounds.
    for (int mode = 0; mode < 23; ++mode)
        for (double rate : { 22050.0, 32000.0 })
            rows.push_back ({ mode, rate, 511, 511 });
    return rows;
}

// The core splits a block above its work arrays' length; each piece gets the
// reverb.
const RenderRow longBlocks[] = {
    { 0, 48000.0, 20000, 20000 },
    { 1, 48000.0, 20000, 20000 },
    { 2, 48000.0, 20000, 20000 },
};

const RenderRow randomBlocks[] = {
    { 0, 44100.0, 4096, kRandomBlocks },
    { 1, 48000.0, 4096, kRandomBlocks },
    { 8, 44100.0, 4096, kRandomBlocks },
};

std::string rowName (const testing::TestParamInfo<RenderRow>& info)
{
    const auto& row = info.param;
    auto name = halcyra::kNuvraImpulses[row.mode].removeCharacters (" ") + "_" + juce::String (juce::roundToInt (row.sampleRate))
                + "Hz_" + (row.blockSize == kRandomBlocks ? juce::String ("RandomBlocks") : juce::String (row.blockSize));
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P (EveryMode, RenderMatrix, testing::ValuesIn (everyModeRateAndBlockSize()), rowName);
INSTANTIATE_TEST_SUITE_P (LongBlocks, RenderMatrix, testing::ValuesIn (longBlocks), rowName);
INSTANTIATE_TEST_SUITE_P (RandomBlocks, RenderMatrix, testing::ValuesIn (randomBlocks), rowName);

} // namespace
