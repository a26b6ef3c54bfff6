#pragma once

#include "Nuvra_ParameterModule.h"

#include "dsp/LinearSmoother.h"

namespace halcyra
{

/** Stereo width: scales the side signal of a two-channel block by the
    smoothed amount.

    Mid and side are not halved, so the default amount of 1 leaves each
    channel doubled (+6 dB) and 0 puts L + R on both. Blocks with other than
    two channels pass unchanged and hold the ramp. Like the gain, the width
    steps through the buffer's full length.
*/
class Nuvra_WidthModule : public Nuvra_ParameterModule
{
public:
    Nuvra_WidthModule();

    void reset() override;
    void prepare (RenderSpec& spec) override;
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

private:
    LinearSmoother width;
};

} // namespace halcyra
