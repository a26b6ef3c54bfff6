#include "MatrixReverb8x8.h"

#include "Hadamard8.h"
#include "SliceClearing.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr std::array<float, MatrixReverb8x8::numLines> baseDelaySeconds {
        0.007f, 0.011f, 0.013f, 0.017f, 0.019f, 0.023f, 0.029f, 0.031f
    };

    // Even lines follow the time offset and modulation, odd lines go against it.
    constexpr std::array<float, MatrixReverb8x8::numLines> offsetSign {
        1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f
    };

    constexpr float outputGain = 0.35f;
} // namespace

void MatrixReverb8x8::DampingFilter::setCutoff (float hz) noexcept
{
    if (hz != cutoff)
    {
        cutoff = hz;
        coefficient = 1.0f - std::exp (-hz * omegaPerHertz);
        ++coefficientUpdates;
    }
}

void MatrixReverb8x8::setSampleRate (float sampleRate)
{
    for (auto& line : lines)
        line.prepare (sampleRate);

    const auto omegaPerHertz = static_cast<float> (2.0 * 3.141592653589793 / static_cast<double> (sampleRate));
    lowPass.omegaPerHertz = omegaPerHertz;
    highPass.omegaPerHertz = omegaPerHertz;

    // The coefficients belong to the old rate: have the next sample compute
    // them again, even if the damping stays where it was.
    lowPass.cutoff = -1.0f;
    highPass.cutoff = -1.0f;

    // The size control may stretch the longest line (31 ms) tenfold only as
    // far as the lines reach.
    const float lineSeconds = static_cast<float> (lines[0].getMaxDelaySamples()) / lines[0].getSampleRate();
    sizeRange = std::min (1.0f, lineSeconds * 0.1f / 0.031f);

    reset();
}

void MatrixReverb8x8::reset() noexcept
{
    for (auto& line : lines)
        line.clear();

    resetState();
}

void MatrixReverb8x8::clearSlice (std::size_t& skip, std::size_t& budget) noexcept
{
    for (auto& line : lines)
        line.clearSlice (skip, budget);
}

void MatrixReverb8x8::resetState() noexcept
{
    for (auto& line : lines)
        line.restartPosition();

    previousOutputs.fill (0.0f);
    lowPass.state = 0.0f;
    highPass.state = 0.0f;
}

void MatrixReverb8x8::processBlock (const float* input,
                                    const float* size,
                                    const float* feedback,
                                    const float* modulation,
                                    const float* damping,
                                    float offsetSeconds,
                                    int interpolation,
                                    float* output,
                                    int sampleCount) noexcept
{
    for (int i = 0; i < sampleCount; ++i)
    {
        const float scale = 1.0f + 9.0f * sizeRange * size[i];
        const float swing = offsetSeconds + modulation[i];
        const float x = input[i];

        auto mixed = previousOutputs;
        Hadamard8::apply (mixed);

        std::array<float, numLines> outputs;
        for (size_t k = 0; k < static_cast<size_t> (numLines); ++k)
        {
            const float delay = baseDelaySeconds[k] * scale + offsetSign[k] * swing;
            outputs[k] = lines[k].processFrame (mixed[k] * feedback[i] + x, delay, interpolation);
        }

        const float d = std::clamp (damping[i], -1.0f, 1.0f);

        // Positive damping thins the line: high-pass from 20 Hz up to 2 kHz.
        const float thinning = std::max (0.0f, d);
        highPass.setCutoff (20.0f + 1980.0f * thinning * thinning);
        const float thinned = outputs[0] - highPass.process (outputs[0]);

        // Negative damping darkens it: low-pass from 20 kHz down to 20 Hz.
        const float openness = std::min (1.0f, d + 1.0f);
        lowPass.setCutoff (20.0f + 19980.0f * openness * openness);
        outputs[0] = lowPass.process (thinned);

        previousOutputs = outputs;
        output[i] = outputs[0] * outputGain;
    }
}
