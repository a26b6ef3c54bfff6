#pragma once

#include "DcBlocker.h"
#include "RenderBlockLimit.h"
#include "SimpleLFO.h"
#include "WaveTable.h"

#include <array>

/** A one-channel phaser: 1 to 32 second-order all-pass stages swept by its
    own oscillator around a per-sample centre frequency, with feedback from
    its last output and a 40 Hz DC blocker.

    The per-block work arrays are members, so a block holds at most
    maxBlockSize samples; a longer block is not processed.
*/
class PhaserMono
{
public:
    static constexpr int maxStages = 32;
    static constexpr int maxBlockSize = halcyra::kMaxRenderBlockSize;

    /** Clears the stages for the rate; the DC blocker and the oscillator's
        phase are kept. */
    void prepare (double sampleRate) noexcept;

    /** Per sample: centre frequency (Hz), feedback gain, sweep rate (Hz) and
        depth; phaseOffset may be null. stages is clamped to [1, 32]. input
        and output may be the same array. */
    void processBlock (const float* input,
                       const float* centreHz,
                       const float* feedback,
                       int stages,
                       const float* rate,
                       const float* depth,
                       const float* phaseOffset,
                       float* output,
                       int sampleCount) noexcept;

private:
    using StageStates = std::array<float, maxStages>;
    using WorkArray = std::array<float, maxBlockSize>;

    float omegaPerHertz = 0.0f;
    StageStates y1 {}, y2 {}, x1 {}, x2 {};
    float lastOutput = 0.0f;
    WorkArray sineValues {}, cosineValues {}, omegaValues {}, modulationValues {};
    DcBlocker dcBlocker;
    SimpleLFO lfo;
    WaveTable table;
};
