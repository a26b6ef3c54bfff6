#pragma once

#include "ModulationEffect.h"
#include "dsp/PhaserMono.h"

#include <array>

namespace halcyra
{

/** "Phaser": one all-pass phaser per channel, swept around the base
    frequency (Hz) by depth, with feedback. The right phaser's oscillator
    runs spread cycles ahead of the left.

    Reset leaves the phasers alone: their stages and oscillators keep
    running.
*/
class PhaserEffect : public ModulationEffect<PhaserEffect>
{
public:
    /** All-pass stages, 1..32 (1 until set). */
    void setStages (int numStages) noexcept { stages = numStages; }

private:
    friend class ModulationEffect<PhaserEffect>;

    void prepareEffect (double sampleRate, int maximumBlockSize);
    void resetEffect() noexcept {}
    void processWet (int numSamples, bool stereo) noexcept;

    std::array<PhaserMono, 2> phasers;
    int stages = 1;
};

} // namespace halcyra
