#include "ShimmerReverb8x8.h"

#include "Hadamard8.h"
#include "RingInterpolation.h"
#include "SliceClearing.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.283185307179586f;
    constexpr float lineSeconds = 1.0f;
    constexpr float preDelaySecondsMax = 2.0f;

    // Even lines follow the modulation, odd lines go against it.
    constexpr std::array<float, ShimmerReverb8x8::numLines> modulationSign {
        1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f
    };

    int preDelaySizeFor (float sampleRate)
    {
        // Computed in double: 2 s at 44.1 kHz gives 88200 samples.
        return static_cast<int> (static_cast<double> (preDelaySecondsMax) * static_cast<double> (sampleRate));
    }
} // namespace

ShimmerReverb8x8::ShimmerReverb8x8()
{
    constexpr float defaultRate = 44100.0f;
    // The longest delay is one sample short of the buffer: a delay of the
    // whole buffer would read the sample just written.
    preDelay.prepare (defaultRate, preDelaySizeFor (defaultRate) - 1);
}

void ShimmerReverb8x8::setSampleRate (float sampleRate)
{
    preDelay.prepare (sampleRate, preDelaySizeFor (sampleRate) - 1);

    for (auto& line : lines)
    {
        line.sampleRate = sampleRate;
        // Truncated: 1 s at 44.1 kHz gives 44100 samples; there is no spare sample, so read
        // positions wrap over exactly this length.
        line.length = static_cast<int> (lineSeconds * sampleRate);
        line.buffer = std::vector<float> (static_cast<size_t> (line.length), 0.0f);
        line.writeIndex = 0;
    }

    dampingSampleRate = sampleRate;
    // A starting coefficient for 20 kHz; processBlock recomputes it from damping at the start of
    // every block.
    dampingCoefficient = 1.0f - std::exp (-twoPi * 20000.0f / sampleRate);

    pitchShifter.setSampleRate (sampleRate);
}

void ShimmerReverb8x8::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);

    preDelay.clear();

    // The pitch shifter's window and the damping filters hold the old tail
    // too: kept, they would feed it back into the silenced lines.
    pitchShifter.clear();
    resetState();
}

void ShimmerReverb8x8::clearSlice (std::size_t& skip, std::size_t& budget) noexcept
{
    for (auto& line : lines)
        ::clearSlice (line.buffer.data(), line.buffer.size(), skip, budget);

    preDelay.clearSlice (skip, budget);
    pitchShifter.clearSlice (skip, budget);
}

void ShimmerReverb8x8::resetState() noexcept
{
    previousOutputs.fill (0.0f);
    dampingState1 = 0.0f;
    dampingState2 = 0.0f;
}

void ShimmerReverb8x8::processBlock (const float* input,
                                     float preDelaySeconds,
                                     int stride,
                                     const float* feedback,
                                     float semitones,
                                     const float* modulation,
                                     float damping,
                                     float offsetSeconds,
                                     float* output,
                                     int sampleCount) noexcept
{
    // Damping 1 opens the low-pass pair to 25 kHz.
    const float cutoff = 20.0f + 24980.0f * damping * damping;
    // Damping 0 gives 20 Hz and 0.5 gives 20 + 24980 x 0.25 = 6265 Hz.
    dampingCoefficient = 1.0f - std::exp (-twoPi * cutoff / dampingSampleRate);

    // The pre-delayed input lands in output, which the loop reads back and then overwrites sample
    // by sample, so input and output may share memory.
    preDelay.process (input, output, preDelaySeconds, sampleCount);

    // A count below 1 leaves everything but the damping coefficient as it was.
    if (sampleCount < 1)
        return;

    std::array<float, numLines> baseSeconds;
    // Stride 2 uses entries 7, 9, ..., 21 of shimmerDelayTime.
    for (size_t k = 0; k < baseSeconds.size(); ++k)
        baseSeconds[k] = lineDelaySeconds (stride, static_cast<int> (k));

    // 0.083333336 is 1/12 in float, so +12 semitones gives a ratio of about 2 and -12 about 0.5.
    const float ratio = std::exp2 (semitones * 0.083333336f);

    for (int i = 0; i < sampleCount; ++i)
    {
        const float x = output[i];
        const float gain = feedback[i];

        auto mixed = previousOutputs;
        Hadamard8::apply (mixed);

        std::array<float, numLines> outputs;
        for (size_t k = 0; k < lines.size(); ++k)
        {
            auto& line = lines[k];
            float* const ring = line.buffer.data();
            // Written before the read, so a delay that comes to zero reads this very sample.
            ring[line.writeIndex] = mixed[k] * gain + x;

            const float delay = baseSeconds[k] + offsetSeconds + modulationSign[k] * modulation[i];
            float position = static_cast<float> (line.writeIndex) - delay * line.sampleRate;
            // Only one wrap is applied, so the total delay must stay within the line length; at 48
            // kHz with writeIndex 100, 19 ms gives about 100 - 912 = -812, wrapped to about 47188.
            if (position < 0.0f)
                position += static_cast<float> (line.length);

            outputs[k] = RingInterpolation::cubic (ring, line.length, position);

            if (++line.writeIndex >= line.length)
                line.writeIndex = 0;
        }

        const float pitched = pitchShifter.process (outputs[0], ratio);
        const auto blended = static_cast<float> (0.15 * static_cast<double> (outputs[0])
                                                 + 0.85 * static_cast<double> (pitched));

        dampingState1 += (blended - dampingState1) * dampingCoefficient;
        dampingState2 += (dampingState1 - dampingState2) * dampingCoefficient;
        outputs[0] = dampingState2;

        previousOutputs = outputs;

        float sum = 0.0f;
        for (const float o : outputs)
            sum += o;
        // The sum is scaled in double and then narrowed to float.
        output[i] = static_cast<float> (0.2 * static_cast<double> (sum));
    }
}
