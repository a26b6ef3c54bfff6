/*
 * Widens or narrows a stereo block sample by sample: each render aims the smoother at the
 * widthAmount parameter, then rebuilds left and right from their sum and from their difference
 * scaled by the smoothed width.
 */
#include "Nuvra_WidthModule.h"

namespace halcyra
{

Nuvra_WidthModule::Nuvra_WidthModule()
    : Nuvra_ParameterModule ("Width", "Width", NuvraParameter::widthAmount, NuvraParameter::widthAmount)
{
}

void Nuvra_WidthModule::reset()
{
    width.reset();
}

void Nuvra_WidthModule::prepare (RenderSpec& spec)
{
    width.prepare (spec.sampleRate);
}

void Nuvra_WidthModule::render (juce::AudioBuffer<float>& buffer, RenderInfo&)
{
    width.setTarget (value (NuvraParameter::widthAmount));

    // The target is set before this check, so a block with other than two channels still records
    // the newest value even though the ramp does not advance.
    if (buffer.getNumChannels() != 2)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        width.advance();

        // With width 1, L = 0.5 and R = 0.1 give a mid of 0.6 and a side of 0.4, so the outputs
        // are 1.0 and 0.2.
        const float mid = left[i] + right[i];
        const float side = (left[i] - right[i]) * width.current;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

} // namespace halcyra
