#pragma once

#include "BufferedSmoother.h"
#include "IdleClearing.h"
#include "MatrixReverb8x8.h"
#include "PreDelayLine.h"
#include "RenderBlockLimit.h"
#include "SimpleLFO.h"

#include <array>
#include <cstddef>

namespace halcyra
{

/** The "Matrix" reverb mode for a stereo block: a pre-delay and one
    MatrixReverb8x8 per channel, the right network with the opposite line
    time offset of the left, driven by one modulation oscillator and five
    smoothed settings.

    The owner hands over targets (any time outside render), calls reset when
    the mode is entered and render once per block. A block longer than the
    prepared maximum block size, or than maxBlockSize, is left unchanged.
*/
class Tessival_MatrixReverb
{
public:
    static constexpr int maxBlockSize = kMaxRenderBlockSize;

    /** Allocates everything for the rate and the largest block. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Silences the networks and the pre-delays and resets the smoothers:
        the next block runs with zero size, feedback, modulation and
        damping, the one after jumps to the targets. */
    void reset() noexcept;

    /** While the mode does not play: silences up to maxSamples more of the
        networks' and pre-delays' memory, so that reset has less left to do
        (a render starts over). */
    void clearWhileIdle (std::size_t maxSamples) noexcept;

    /** Pre-delay in seconds; it jumps, it is not smoothed. */
    void setPreDelaySeconds (float seconds) noexcept { preDelaySeconds = seconds; }

    /** Smoother targets: size 0..1, decay 0..1, damping -1..1, modulation
        rate (Hz) and depth 0..1. */
    void setSize (float size) noexcept { sizeSmoother.setTarget (size); }
    void setDecay (float decay) noexcept { decaySmoother.setTarget (decay); }
    void setDamping (float damping) noexcept { dampingSmoother.setTarget (damping); }
    void setModulationRate (float hz) noexcept { rateSmoother.setTarget (hz); }
    void setModulationDepth (float depth) noexcept { depthSmoother.setTarget (depth); }

    /** How long the network rings at these settings after its input stops
        (pre-delay excluded). */
    static double tailSeconds (float decay, float size) noexcept;

    /** Processes a block in place; right may be null (mono). */
    void render (float* left, float* right, int numSamples) noexcept;

    /** The per-sample feedback gains and modulation (s) of the last block. */
    const float* getFeedbackValues() const noexcept { return feedbackValues.data(); }
    const float* getModulationValues() const noexcept { return modulationValues.data(); }

private:
    // The delay memory as one run of samples (clearSlice).
    void clearSlice (std::size_t& skip, std::size_t& budget) noexcept;

    std::array<BufferedSmoother*, 5> smoothers() noexcept
    {
        return { &sizeSmoother, &decaySmoother, &rateSmoother, &depthSmoother, &dampingSmoother };
    }

    MatrixReverb8x8 leftNetwork;
    MatrixReverb8x8 rightNetwork;
    SimpleLFO modulationOscillator;
    PreDelayLine leftPreDelay;
    PreDelayLine rightPreDelay;
    std::array<float, maxBlockSize> feedbackValues {};
    std::array<float, maxBlockSize> modulationValues {};
    int interpolation = 1;
    float preDelaySeconds = 0.0f;
    BufferedSmoother sizeSmoother;
    BufferedSmoother decaySmoother;
    BufferedSmoother rateSmoother;
    BufferedSmoother depthSmoother;
    BufferedSmoother dampingSmoother;
    int preparedBlockSize = 0;
    IdleClearing idleClearing;
};

} // namespace halcyra
