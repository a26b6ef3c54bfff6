#pragma once

#include "ModulationEffect.h"
#include "dsp/SimpleDelay.h"
#include "dsp/SimpleLFO.h"

#include <array>
#include <vector>

namespace halcyra
{

/** "Chorus": three modulated voices per channel, their oscillators a third
    of a cycle apart, summed at half gain.

    Voice delay time = base + lfo × depth × (base − 1 ms): 1 to 29 ms at
    depth 1 around a 15 ms base. Each right voice runs a further
    spread × 0.333 cycles ahead of its left voice.
*/
class ChorusEffect : public ModulationEffect<ChorusEffect>
{
public:
    static constexpr int numVoices = 3;

    ChorusEffect();

    /** The delay times (s) of the last voice processed. */
    const float* getDelayTimes() const noexcept { return delayTimes.data(); }

private:
    friend class ModulationEffect<ChorusEffect>;

    void prepareEffect (double sampleRate, int maximumBlockSize);
    void resetEffect() noexcept;
    void processWet (int numSamples, bool stereo) noexcept;

    /** One voice of one channel, added into sum. Reads the phase offsets. */
    void addVoice (SimpleLFO& oscillator, SimpleDelay& line, const float* input, float* sum, int numSamples) noexcept;

    using Voices = std::array<SimpleDelay, numVoices>;
    using VoiceOscillators = std::array<SimpleLFO, numVoices>;
    using WorkArray = std::array<float, maxBlockSize>;

    // Index 0 is the left channel, 1 the right.
    std::array<Voices, 2> lines;
    std::array<VoiceOscillators, 2> oscillators;
    WorkArray phaseOffsets {};
    WorkArray modulation {};
    WorkArray delayTimes {};
    WorkArray voiceOutput {};
    std::array<std::vector<float>, 2> voiceSum;
    int interpolation = 1;
};

} // namespace halcyra
