#pragma once

#include "BufferedSmoother.h"
#include "IdleClearing.h"
#include "RenderBlockLimit.h"
#include "ShimmerReverb8x8.h"

#include <cstddef>
#include <vector>

namespace halcyra
{

/** The "Shimmer" reverb mode for a stereo block: one ShimmerReverb8x8 per
    channel (the right one with its line times 0.1 ms longer), a quadrature
    modulation oscillator and three smoothed settings.

    The owner hands over targets (any time outside render), calls reset when
    the mode is entered and render once per block. A block longer than the
    prepared maximum block size, or than maxBlockSize, is left unchanged.
*/
class Tessival_ShimmerReverb
{
public:
    static constexpr int maxBlockSize = kMaxRenderBlockSize;

    Tessival_ShimmerReverb();

    /** Allocates everything for the rate and the largest block. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Silences both networks and resets the smoothers: the next block runs
        with zero feedback, rate and depth. The oscillator keeps running. */
    void reset() noexcept;

    /** While the mode does not play: silences up to maxSamples more of the
        networks' delay memory, so that reset has less left to do (a render
        starts over). */
    void clearWhileIdle (std::size_t maxSamples) noexcept;

    /** Pre-delay in seconds; it jumps, it is not smoothed. */
    void setPreDelaySeconds (float seconds) noexcept { preDelaySeconds = seconds; }

    /** Size x 10; its integer part is the line stride (0..10). */
    void setSizeStride (float stride) noexcept { sizeStride = stride; }

    void setPitchSemitones (float semitones) noexcept { pitchSemitones = semitones; }

    /** Smoother targets: decay 0.001..1, modulation rate (Hz), depth 0..1. */
    void setDecay (float decay) noexcept { decaySmoother.setTarget (decay); }
    void setModulationRate (float hz) noexcept { rateSmoother.setTarget (hz); }
    void setModulationDepth (float depth) noexcept { depthSmoother.setTarget (depth); }

    /** How long the network rings at these settings after its input stops
        (pre-delay excluded). */
    static double tailSeconds (float decay, float sizeStride) noexcept;

    /** Processes a block in place; right may be null (mono). */
    void render (float* left, float* right, int numSamples) noexcept;

    /** The per-sample feedback gains and modulation (s) of the last block. */
    const float* getFeedbackValues() const noexcept { return feedbackValues.data(); }
    const float* getModulationValues() const noexcept { return modulationValues.data(); }

private:
    void generateModulation (int numSamples) noexcept;

    // The networks' delay memory as one run of samples (clearSlice).
    void clearSlice (std::size_t& skip, std::size_t& budget) noexcept;

    ShimmerReverb8x8 leftNetwork;
    ShimmerReverb8x8 rightNetwork;

    // Quadrature oscillator; it is never reset, so it keeps running across
    // blocks, prepares and mode changes.
    float oscillatorSine = 0.0f;
    float oscillatorCosine = 0.75f;
    float oscillatorCoefficient = 0.0f;

    std::vector<float> modulationValues;
    std::vector<float> feedbackValues;
    float preDelaySeconds = 0.0f;
    float sizeStride = 0.0f;
    BufferedSmoother decaySmoother;
    float pitchSemitones = 0.0f;
    BufferedSmoother rateSmoother;
    BufferedSmoother depthSmoother;
    float damping = 1.0f;
    int preparedBlockSize = 0;
    IdleClearing idleClearing;
};

} // namespace halcyra
