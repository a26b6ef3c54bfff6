/*
 * Renders the chorus's wet signal in place. For each channel, three delay lines are swept by their
 * own oscillators, and each voice's output is added into that channel's sum. The sum is then
 * written back to the wet buffer at half gain. The phaseOffsets, modulation, delayTimes and
 * voiceOutput arrays are scratch shared by every voice, so the voices must run one after another.
 */
#include "ChorusEffect.h"

#include <algorithm>

namespace halcyra
{

namespace
{
    // Phase gap between neighbouring voices, in cycles: voices 0, 1 and 2 start at 0, 0.333 and
    // 0.666.
    constexpr float voiceSpacing = 0.333f;
    constexpr float shortestDelaySeconds = 0.001f;
} // namespace

ChorusEffect::ChorusEffect()
{
    for (auto& channel : lines)
    {
        for (auto& line : channel)
        {
            line.setMaxDelaySeconds (0.05f);
            line.setDcBlockerEnabled (true);
        }
    }
}

void ChorusEffect::prepareEffect (double sampleRate, int maximumBlockSize)
{
    for (auto& channel : lines)
        for (auto& line : channel)
            line.prepare (sampleRate);

    for (auto& channel : oscillators)
        for (auto& oscillator : channel)
            oscillator.prepare (sampleRate);

    for (auto& sum : voiceSum)
        sum.assign (static_cast<size_t> (std::max (maximumBlockSize, 0)), 0.0f);
}

void ChorusEffect::resetEffect() noexcept
{
    for (auto& channel : lines)
        for (auto& line : channel)
            line.clear();
}

void ChorusEffect::processWet (int numSamples, bool stereo) noexcept
{
    const int numChannels = stereo ? 2 : 1;
    const auto count = static_cast<size_t> (std::max (numSamples, 0));

    for (int c = 0; c < numChannels; ++c)
        std::fill_n (voiceSum[static_cast<size_t> (c)].begin(), count, 0.0f);

    const float* const spreadCycles = spread.values.data();

    for (size_t v = 0; v < numVoices; ++v)
    {
        // Left voice v's offset; the right voice's offset below is derived from this same array,
        // so it must be filled before the left addVoice reads it.
        std::fill_n (phaseOffsets.begin(), count, static_cast<float> (v) * voiceSpacing);
        addVoice (oscillators[0][v], lines[0][v], wetChannel (0), voiceSum[0].data(), numSamples);

        if (! stereo)
            continue;

        for (size_t i = 0; i < count; ++i)
        {
            // Spread 1 adds a further 0.333, so voice 2 goes from 0.666 to 0.999 and needs no
            // wrap; one subtraction brings any offset below 2 back under a cycle.
            float offset = phaseOffsets[i] + spreadCycles[i] * voiceSpacing;
            if (offset >= 1.0f)
                offset -= 1.0f;
            phaseOffsets[i] = offset;
        }

        addVoice (oscillators[1][v], lines[1][v], wetChannel (1), voiceSum[1].data(), numSamples);
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const float* const sum = voiceSum[static_cast<size_t> (c)].data();
        float* const wet = wetChannel (c);
        for (size_t i = 0; i < count; ++i)
            wet[i] = sum[i] * 0.5f;
    }
}

void ChorusEffect::addVoice (SimpleLFO& oscillator, SimpleDelay& line, const float* input, float* sum,
                             int numSamples) noexcept
{
    oscillator.generateBlock (rate.values.data(), phaseOffsets.data(), modulation.data(), numSamples);

    const float* const baseTime = base.values.data();
    const float* const amount = depth.values.data();
    const auto count = static_cast<size_t> (std::max (numSamples, 0));

    for (size_t i = 0; i < count; ++i)
        delayTimes[i] = baseTime[i] + modulation[i] * amount[i] * (baseTime[i] - shortestDelaySeconds);

    line.processBlock (input, delayTimes.data(), feedback.values.data(), interpolation, voiceOutput.data(),
                       numSamples);

    // delayTimes is overwritten by each voice, so getDelayTimes shows only the last one processed.
    for (size_t i = 0; i < count; ++i)
        sum[i] += voiceOutput[i];
}

} // namespace halcyra
