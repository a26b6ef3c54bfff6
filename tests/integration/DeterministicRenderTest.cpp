// Two processes that render the same session produce the same bytes: every
// transform is planned the same way in every process, and an offline render
// applies each change at the same block whatever the threads do. That holds
// too for a session whose state was restored while the plug-in played.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kChildTimeoutMs = 120000;

struct Render
{
    juce::ChildProcess process;
    std::unique_ptr<juce::TemporaryFile> output;
    juce::String log;
    juce::uint32 exitCode = 0;
};

double rms (const juce::MemoryBlock& samples)
{
    const auto* data = static_cast<const float*> (samples.getData());
    const auto count = samples.getSize() / sizeof (float);
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += (double) data[i] * data[i];
    return count > 0 ? std::sqrt (sum / (double) count) : 0.0;
}

/** One render child per start (see RenderChild.cpp), side by side: the
    processes compete for the cores, as renders on a busy machine do. */
std::vector<juce::MemoryBlock> renderSideBySide (const juce::StringArray& starts)
{
    const juce::File child (HALCYRA_RENDER_CHILD);
    EXPECT_TRUE (child.existsAsFile()) << child.getFullPathName();

    std::vector<Render> renders ((size_t) starts.size());
    for (size_t i = 0; i < renders.size(); ++i)
    {
        renders[i].output = std::make_unique<juce::TemporaryFile> (".f32");
        EXPECT_TRUE (renders[i].process.start (juce::StringArray { child.getFullPathName(),
                                                                   renders[i].output->getFile().getFullPathName(),
                                                                   starts[(int) i] }));
    }

    std::vector<juce::MemoryBlock> samples (renders.size());
    for (size_t i = 0; i < renders.size(); ++i)
    {
        auto& render = renders[i];
        // Reads until the process ends, so a chatty child never blocks on a full pipe.
        render.log = render.process.readAllProcessOutput();
        EXPECT_TRUE (render.process.waitForProcessToFinish (kChildTimeoutMs)) << starts[(int) i];
        render.exitCode = render.process.getExitCode();
        EXPECT_EQ (render.exitCode, 0u) << starts[(int) i] << " (3: no transform above 16384 points was planned; "
                                        << "5: the restored impulse was never prepared)\n" << render.log;
        EXPECT_TRUE (render.output->getFile().loadFileAsData (samples[i]));
    }

    return samples;
}

void expectSameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    ASSERT_GT (a.getSize(), 0u);
    ASSERT_EQ (a.getSize(), b.getSize());

    // A render that lost the reverb would compare equal just as well.
    EXPECT_GT (rms (a), 0.01);

    const auto* x = static_cast<const float*> (a.getData());
    const auto* y = static_cast<const float*> (b.getData());
    const auto count = a.getSize() / sizeof (float);
    size_t differing = 0, first = count;
    double largest = 0.0;
    for (size_t i = 0; i < count; ++i)
        if (std::memcmp (x + i, y + i, sizeof (float)) != 0)
        {
            ++differing;
            first = std::min (first, i);
            largest = std::max (largest, std::abs ((double) x[i] - y[i]));
        }

    EXPECT_EQ (differing, 0u) << "first differing sample " << first << ", largest difference " << largest;
}

} // namespace

TEST (DeterministicRender, TwoProcessesRenderAConvolutionModeToTheSameBytes)
{
    const auto renders = renderSideBySide ({ "set", "set" });
    expectSameBytes (renders[0], renders[1]);
}

// Offline, the block that comes back from "Shimmer" clears what the engine
// heard before and prepares the impulse again itself, at the same block in
// every render.
TEST (DeterministicRender, TwoProcessesRenderReturnsFromShimmerToTheSameBytes)
{
    const auto renders = renderSideBySide ({ "returns", "returns" });
    expectSameBytes (renders[0], renders[1]);
}

// A bounce right after a session was opened and played: the state arrived
// from the host's thread while real-time blocks ran, and the impulse the
// offline render uses was prepared by the loader's thread. It equals the
// bounce of a fresh load of the same state, prepared offline by the block.
TEST (DeterministicRender, ARenderAfterAStateRestoredWhilePlayingEqualsAFreshLoadsRender)
{
    const auto renders = renderSideBySide ({ "fresh", "restored" });
    expectSameBytes (renders[0], renders[1]);
}
