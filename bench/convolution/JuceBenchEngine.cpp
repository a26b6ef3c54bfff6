// JUCE's juce::dsp::Convolution, uniformly partitioned at the host block
// ("juce-lat") or with a zero-latency head and a uniform tail ("juce-nu").
#include "BenchEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <stdexcept>

namespace
{
// Wraps juce::dsp::Convolution behind BenchEngine. Each constructor loads and prepares the
// impulse, so the engine is ready to process as soon as it is built. The two constructors differ
// only in the partitioning tag passed to the convolution.
class JuceBenchEngine : public BenchEngine
{
public:
    JuceBenchEngine(const char* name, juce::dsp::Convolution::Latency latency, const BenchSignal& impulse, int rate,
                    int block)
        : m_pName(name)
        , m_Convolution(latency)
        , m_iBlock(block)
    {
        // A failed load throws here, so a half-prepared engine is never returned to the caller.
        Load(impulse, rate);
    }

    JuceBenchEngine(const char* name, juce::dsp::Convolution::NonUniform head, const BenchSignal& impulse, int rate,
                    int block)
        : m_pName(name)
        , m_Convolution(head)
        , m_iBlock(block)
    {
        // Same loading path as the uniform constructor; only the convolution's partitioning
        // differs.
        Load(impulse, rate);
    }

    const char* GetName() const override { return m_pName; }
    // Asks the prepared convolution, so it reflects the partitioning that was chosen rather than
    // assuming the host block.
    int GetLatency() const override { return m_Convolution.getLatency(); }

    void Process(const float* const* input, float* const* output) override
    {
        // Assumes exactly two channels of m_iBlock samples behind each pointer; the blocks only
        // view the caller's arrays.
        juce::dsp::AudioBlock<const float> in(input, 2, static_cast<std::size_t>(m_iBlock));
        juce::dsp::AudioBlock<float> out(output, 2, static_cast<std::size_t>(m_iBlock));
        m_Convolution.process(juce::dsp::ProcessContextNonReplacing<float>(in, out));
    }

private:
    void Load(const BenchSignal& impulse, int rate)
    {
        // Channel 0 sets the length for both channels, so channel 1 must hold at least as many
        // samples.
        const int length = static_cast<int>(impulse[0].size());
        juce::AudioBuffer<float> buffer(2, length);
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom(channel, 0, impulse[static_cast<std::size_t>(channel)].data(), length);
        // Loaded before prepare, which installs it on this thread.
        m_Convolution.loadImpulseResponse(std::move(buffer), rate, juce::dsp::Convolution::Stereo::yes,
                                          juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        // Prepares for the host block as the maximum block size, with two channels.
        m_Convolution.prepare({static_cast<double>(rate), static_cast<juce::uint32>(m_iBlock), 2});
        // With Trim::no the installed impulse should keep its full length; any other size means
        // the load did not take effect.
        if (m_Convolution.getCurrentIRSize() != length)
            throw std::runtime_error("juce: impulse not taken");
    }

    const char* m_pName;
    juce::dsp::Convolution m_Convolution;
    int m_iBlock;
};
} // namespace

std::unique_ptr<BenchEngine> CreateJuceLatencyEngine(const BenchSignal& impulse, int rate, int block)
{
    // A latency of one host block gives uniform partitions of that size.
    return std::make_unique<JuceBenchEngine>("juce-lat", juce::dsp::Convolution::Latency{block}, impulse, rate, block);
}

std::unique_ptr<BenchEngine> CreateJuceNonUniformEngine(const BenchSignal& impulse, int rate, int block, int head)
{
    // The head size sets the zero-latency head; the tail that follows is uniform.
    return std::make_unique<JuceBenchEngine>("juce-nu", juce::dsp::Convolution::NonUniform{head}, impulse, rate, block);
}
