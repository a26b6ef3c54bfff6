// Two processes that render the same session produce the same bytes: every
// transform is planned the same way in every process, and an offline render
// applies each change at the same block whatever the threads do.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr int kChildTimeoutMs = 120000;

struct Render
{
    juce::ChildProcess process;
    juce::File output;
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

} // namespace

TEST (DeterministicRender, TwoProcessesRenderAConvolutionModeToTheSameBytes)
{
    const juce::File child (HALCYRA_RENDER_CHILD);
    ASSERT_TRUE (child.existsAsFile()) << child.getFullPathName();

    const juce::TemporaryFile firstFile (".f32"), secondFile (".f32");
    std::vector<Render> renders (2);
    renders[0].output = firstFile.getFile();
    renders[1].output = secondFile.getFile();

    // Side by side: the two processes compete for the cores, as renders on a
    // busy machine do.
    for (auto& render : renders)
        ASSERT_TRUE (render.process.start (juce::StringArray { child.getFullPathName(), render.output.getFullPathName() }));

    for (auto& render : renders)
    {
        // Reads until the process ends, so a chatty child never blocks on a full pipe.
        render.log = render.process.readAllProcessOutput();
        ASSERT_TRUE (render.process.waitForProcessToFinish (kChildTimeoutMs));
        render.exitCode = render.process.getExitCode();
    }

    for (const auto& render : renders)
        ASSERT_EQ (render.exitCode, 0u) << "3: no transform above 16384 points was planned\n" << render.log;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (renders[0].output.loadFileAsData (a));
    ASSERT_TRUE (renders[1].output.loadFileAsData (b));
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
