#pragma once

#include "common/RenderInfo.h"
#include "common/RenderSpec.h"
#include "dsp/LinearSmoother.h"
#include "smoothing/MixFader.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace halcyra
{

/** The reverb module's first stage: a soft clipper with a smoothed drive k,
    (1 − e^(−kx)) × e^(−0.15k) above zero and its mirror below, blended into
    the block by amount.

    The drive steps once per sample of the block. The blend fader steps
    through the whole buffer, not only the block's samples: with blocks
    shorter than the buffer a blend change ends after fewer audible samples.
*/
class Nuvra_Distortion
{
public:
    /** Sizes the distorted copy for the channel count and the largest block. */
    void prepare (const RenderSpec& spec);

    /** The next amount is taken at once. */
    void reset() noexcept;

    /** "Distortion", 0..1: drive 1 + 9.5 × amount; the blend is 4 × amount,
        reaching 1 at 0.25. */
    void setAmount (float amount) noexcept;

    /** Processes the first numSamples of the buffer in place. A block longer
        than the prepared maximum, or a buffer larger than the distorted copy,
        is left unchanged. */
    void process (juce::AudioBuffer<float>& buffer, const RenderInfo& info) noexcept;

private:
    LinearSmoother drive;
    MixFader blend;
    juce::AudioBuffer<float> distorted;
    int preparedBlockSize = 0;
};

} // namespace halcyra
