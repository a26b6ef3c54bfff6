#pragma once

#include "ModulationEffect.h"
#include "dsp/SimpleDelay.h"
#include "dsp/SimpleLFO.h"

#include <array>
#include <cstddef>

namespace halcyra
{

/** One modulated delay line per channel, its time swung by an oscillator of
    its own: the pattern of "Pitch" and "Flanger". The right oscillator runs
    spread cycles ahead of the left; the left one has no offset.

    Effect supplies static float delayTime (base, depth, lfo), the time in
    seconds for one sample.
*/
template <typename Effect>
class SweptDelayEffect : public ModulationEffect<Effect>
{
public:
    /** The delay times (s) of the last channel processed. */
    const float* getDelayTimes() const noexcept { return delayTimes.data(); }

protected:
    SweptDelayEffect()
    {
        for (auto& line : lines)
        {
            line.setMaxDelaySeconds (0.05f);
            line.setDcBlockerEnabled (true);
        }
    }

    ~SweptDelayEffect() = default;

private:
    using Base = ModulationEffect<Effect>;
    friend Base;

    void prepareEffect (double sampleRate, int)
    {
        for (auto& line : lines)
            line.prepare (sampleRate);

        for (auto& oscillator : oscillators)
            oscillator.prepare (sampleRate);
    }

    void resetEffect() noexcept
    {
        for (auto& line : lines)
            line.clear();
    }

    void processWet (int numSamples, bool stereo) noexcept
    {
        processChannel (0, nullptr, numSamples);

        if (stereo)
            processChannel (1, Base::spread.values.data(), numSamples);
    }

    void processChannel (int channel, const float* phaseOffset, int numSamples) noexcept
    {
        const auto index = static_cast<size_t> (channel);
        oscillators[index].generateBlock (Base::rate.values.data(), phaseOffset, modulation.data(), numSamples);

        const float* const baseTime = Base::base.values.data();
        const float* const amount = Base::depth.values.data();
        for (int i = 0; i < numSamples; ++i)
        {
            const auto n = static_cast<size_t> (i);
            delayTimes[n] = Effect::delayTime (baseTime[n], amount[n], modulation[n]);
        }

        // With a feedback gain the line feeds its own last output back in.
        float* const samples = Base::wetChannel (channel);
        lines[index].processBlock (samples, delayTimes.data(), Base::feedback.values.data(), interpolation, samples,
                                   numSamples);
    }

    std::array<SimpleDelay, 2> lines;
    std::array<SimpleLFO, 2> oscillators;
    std::array<float, Base::maxBlockSize> delayTimes {};
    std::array<float, Base::maxBlockSize> modulation {};
    int interpolation = 1;
};

} // namespace halcyra
