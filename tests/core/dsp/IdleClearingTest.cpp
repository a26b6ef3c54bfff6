#include "DspTestSignals.h"

#include "dsp/Tessival_MatrixReverb.h"
#include "dsp/Tessival_ShimmerReverb.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace
{

constexpr double sampleRate = 96000.0;
constexpr int blockSize = 64;

/** A stereo noise signal of whole blocks. */
struct Stereo
{
    Stereo (int blocks, unsigned seed)
        : left (dsptest::noise (blocks * blockSize, seed, 0.5f)),
          right (dsptest::noise (blocks * blockSize, seed + 1, 0.5f))
    {
    }

    std::vector<float> left;
    std::vector<float> right;
};

template <typename Reverb>
void renderBlocks (Reverb& reverb, Stereo& signal)
{
    juce::ScopedNoDenormals noDenormals;
    for (size_t start = 0; start + blockSize <= signal.left.size(); start += blockSize)
        reverb.render (signal.left.data() + start, signal.right.data() + start, blockSize);
}

void configure (halcyra::Tessival_MatrixReverb& reverb)
{
    reverb.setPreDelaySeconds (0.3f);
    reverb.setSize (1.0f);
    reverb.setDecay (0.9f);
    reverb.setModulationRate (3.0f);
    reverb.setModulationDepth (0.5f);
}

void configure (halcyra::Tessival_ShimmerReverb& reverb)
{
    reverb.setPreDelaySeconds (0.3f);
    reverb.setSizeStride (10.0f);
    reverb.setDecay (0.9f);
    reverb.setPitchSemitones (12.0f);
    reverb.setModulationRate (3.0f);
    reverb.setModulationDepth (0.5f);
}

constexpr int silentBlocks = 100;

/** Two reverbs with the same past, one reset at once and one after
    `slices` idle slices of `sliceSamples`, then a render of the same input
    after the reset, silence first: the outputs, both channels. */
template <typename Reverb>
std::pair<Stereo, Stereo> renderAfterReset (size_t sliceSamples, int slices)
{
    std::unique_ptr<Reverb> reverbs[] { std::make_unique<Reverb>(), std::make_unique<Reverb>() };
    std::pair<Stereo, Stereo> outputs { Stereo (2 * silentBlocks, 7), Stereo (2 * silentBlocks, 7) };
    Stereo* after[] { &outputs.first, &outputs.second };
    for (Stereo* signal : after)
    {
        std::fill (signal->left.begin(), signal->left.begin() + silentBlocks * blockSize, 0.0f);
        std::fill (signal->right.begin(), signal->right.begin() + silentBlocks * blockSize, 0.0f);
    }
    for (int i = 0; i < 2; ++i)
    {
        auto& reverb = *reverbs[i];
        reverb.prepare (sampleRate, blockSize);
        configure (reverb);
        Stereo past (3000, 3);
        renderBlocks (reverb, past);
        for (int slice = 0; i == 1 && slice < slices; ++slice)
            reverb.clearWhileIdle (sliceSamples);
        reverb.reset();
        renderBlocks (reverb, *after[i]);
    }
    return outputs;
}

template <typename Reverb>
void expectIdleClearingChangesNothing()
{
    // None, part of the memory, about half, all of it many times over.
    const std::pair<size_t, int> cases[] { { 32768, 0 }, { 32768, 1 }, { 1000003, 1 }, { 32768, 1000 } };
    for (const auto& [sliceSamples, slices] : cases)
    {
        SCOPED_TRACE (testing::Message() << slices << " slices of " << sliceSamples);
        const auto [atOnce, idle] = renderAfterReset<Reverb> (sliceSamples, slices);
        EXPECT_EQ (atOnce.left, idle.left);
        EXPECT_EQ (atOnce.right, idle.right);
        const auto silentEnd = static_cast<long> (silentBlocks * blockSize);
        const auto isZero = [] (float x) { return x == 0.0f; };
        EXPECT_TRUE (std::all_of (idle.left.begin(), idle.left.begin() + silentEnd, isZero));
        EXPECT_TRUE (std::all_of (idle.right.begin(), idle.right.begin() + silentEnd, isZero));
    }
}

} // namespace

// A reverb that silenced its delay memory slice by slice while it did not
// play, wholly or in part, starts after its reset exactly as one that was
// reset at once: silence in gives silence out, nothing of the old tail is
// left, and the same state restarts.
TEST (IdleClearing, MatrixStartsAsAfterAWholeReset)
{
    expectIdleClearingChangesNothing<halcyra::Tessival_MatrixReverb>();
}

TEST (IdleClearing, ShimmerStartsAsAfterAWholeReset)
{
    expectIdleClearingChangesNothing<halcyra::Tessival_ShimmerReverb>();
}

// Prepared again after it played, a reverb counts its fresh buffers as
// silenced: its reset clears nothing, and silence in still gives silence out.
TEST (IdleClearing, APrepareLeavesNothingToClear)
{
    const auto playPrepareAndListen = [] (auto& reverb) {
        reverb.prepare (sampleRate, blockSize);
        configure (reverb);
        Stereo past (3000, 5);
        renderBlocks (reverb, past);
        reverb.prepare (sampleRate, blockSize);
        reverb.reset();
        Stereo silence (silentBlocks, 9);
        std::fill (silence.left.begin(), silence.left.end(), 0.0f);
        std::fill (silence.right.begin(), silence.right.end(), 0.0f);
        renderBlocks (reverb, silence);
        const auto isZero = [] (float x) { return x == 0.0f; };
        EXPECT_TRUE (std::all_of (silence.left.begin(), silence.left.end(), isZero));
        EXPECT_TRUE (std::all_of (silence.right.begin(), silence.right.end(), isZero));
    };
    auto matrix = std::make_unique<halcyra::Tessival_MatrixReverb>();
    playPrepareAndListen (*matrix);
    auto shimmer = std::make_unique<halcyra::Tessival_ShimmerReverb>();
    playPrepareAndListen (*shimmer);
}
