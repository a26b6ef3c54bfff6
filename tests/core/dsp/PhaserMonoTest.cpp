/*
 * Tests the mono phaser. Out-of-range stage counts and centres must behave as the nearest limit,
 * and a steady sine without feedback or sweep must keep its amplitude. Controls that move every
 * sample, with the stage count changing between blocks, must match a double-precision reference
 * model. A block longer than maxBlockSize must leave the output untouched. Each test uses fresh
 * phasers prepared at 44.1 kHz, passing the continuous controls as per-sample arrays and the stage
 * count per call.
 */
#include "DspTestSignals.h"
#include "ReferenceModels.h"

#include "dsp/PhaserMono.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int length = 4096;

struct PhaserSettings
{
    int stages;
    float centreHz;
    float depth;
};

// Feedback 0.5 and rate 2 Hz are fixed; only the stage count, centre and depth come from the
// settings.
std::vector<float> runPhaser (const PhaserSettings& settings, const std::vector<float>& input)
{
    auto phaser = std::make_unique<PhaserMono>();
    phaser->prepare (sampleRate);

    const auto n = input.size();
    const std::vector<float> centre (n, settings.centreHz);
    const std::vector<float> feedback (n, 0.5f);
    const std::vector<float> rate (n, 2.0f);
    const std::vector<float> depth (n, settings.depth);
    std::vector<float> output (n);
    phaser->processBlock (input.data(), centre.data(), feedback.data(), settings.stages, rate.data(), depth.data(),
                          nullptr, output.data(), static_cast<int> (n));
    return output;
}

TEST (PhaserMono, OutOfRangeSettingsActAsTheNearestLimit)
{
    struct Case
    {
        const char* name;
        PhaserSettings given;
        PhaserSettings same;
    };
    // Each pair must give identical output, so stages are limited to 1..32, and at depth 0 a 10 Hz
    // centre acts as 50 Hz.
    const Case cases[] {
        { "stages 0 as 1", { 0, 900.0f, 0.7f }, { 1, 900.0f, 0.7f } },
        { "stages 40 as 32", { 40, 900.0f, 0.7f }, { 32, 900.0f, 0.7f } },
        { "a 10 Hz centre without sweep sits at 50 Hz", { 8, 10.0f, 0.0f }, { 8, 50.0f, 0.0f } },
    };

    const auto input = dsptest::noise (length, 11);
    for (const auto& c : cases)
        EXPECT_EQ (runPhaser (c.given, input), runPhaser (c.same, input)) << c.name;
}

TEST (PhaserMono, WithoutFeedbackOrSweepASteadySineKeepsItsAmplitude)
{
    auto phaser = std::make_unique<PhaserMono>();
    phaser->prepare (sampleRate);

    constexpr int n = 8192;
    auto signal = dsptest::sine (n, 1000.0, sampleRate);
    // The sine is processed in place, its buffer serving as both input and output. Feedback and
    // depth are zero, and the centre sits at 909 Hz near the 1 kHz tone.
    const std::vector<float> centre (n, 909.0f), zero (n, 0.0f), rate (n, 1.0f);
    phaser->processBlock (signal.data(), centre.data(), zero.data(), 8, rate.data(), zero.data(), nullptr,
                          signal.data(), n);

    // RMS of the second half times √2 is the sine's amplitude, which must stay within 0.005 of 1.
    EXPECT_NEAR (dsptest::rms (signal, n / 2, n) * std::sqrt (2.0), 1.0, 0.005);
}

TEST (PhaserMono, MatchesTheDoubleModelWhileEverythingMoves)
{
    auto phaser = std::make_unique<PhaserMono>();
    phaser->prepare (sampleRate);
    reference::Phaser model (sampleRate);

    const auto input = dsptest::noise (length, 5, 0.5f);
    std::vector<float> centre (length), feedback (length), rate (length), depth (length), output (length);
    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
    {
        // Across the signal the centre goes from 600 to 1000 Hz, feedback from -0.2 to 0.5, rate
        // from 0.5 to 8.5 Hz and depth from 1 to 0.
        const double t = static_cast<double> (i) / length;
        centre[i] = static_cast<float> (600.0 + 400.0 * t);
        feedback[i] = static_cast<float> (0.7 * t - 0.2);
        rate[i] = static_cast<float> (0.5 + 8.0 * t);
        depth[i] = static_cast<float> (1.0 - t);
    }

    // The stage count changes between blocks, as a host automation would.
    const int stagesPerBlock[] { 4, 8, 1, 32 };
    std::vector<double> expected (length);
    for (int block = 0; block < 4; ++block)
    {
        // Four blocks of 1024 samples. The model gets the same samples and stage count one sample
        // at a time, and its state carries across blocks as the phaser's does.
        const int start = block * length / 4;
        const auto offset = static_cast<size_t> (start);
        phaser->processBlock (input.data() + offset, centre.data() + offset, feedback.data() + offset,
                              stagesPerBlock[block], rate.data() + offset, depth.data() + offset, nullptr,
                              output.data() + offset, length / 4);

        for (size_t i = offset; i < offset + length / 4; ++i)
            expected[i] = model.process (input[i], centre[i], feedback[i], stagesPerBlock[block], rate[i], depth[i]);
    }

    double peak = 0.0;
    for (const double e : expected)
        peak = std::max (peak, std::abs (e));
    // The tolerance is 1e-4 of the model's peak; ASSERT_NEAR stops at the first failing index.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (output[i], expected[i], 1e-4 * peak) << i;
}

TEST (PhaserMono, BlockLongerThanTheWorkArraysIsNotProcessed)
{
    auto phaser = std::make_unique<PhaserMono>();
    phaser->prepare (sampleRate);

    // One sample more than maxBlockSize. The output is pre-filled with 0.25 and must come back
    // unchanged.
    constexpr int n = PhaserMono::maxBlockSize + 1;
    const auto input = dsptest::noise (n, 2);
    const std::vector<float> controls (n, 1.0f);
    std::vector<float> output (n, 0.25f);
    phaser->processBlock (input.data(), controls.data(), controls.data(), 8, controls.data(), controls.data(),
                          nullptr, output.data(), n);
    EXPECT_EQ (output, std::vector<float> (n, 0.25f));
}

} // namespace
