#pragma once

#include <juce_core/juce_core.h>

namespace halcyra
{

/** A frequency setting as the filters' owners hand it on: truncated to whole
    hertz and held between 0 and half the whole-hertz sample rate (integer
    division), so that 20000 at 32 kHz becomes 16000. */
inline float wholeHertzFrequency (float frequency, double sampleRate) noexcept
{
    const int nyquist = static_cast<int> (sampleRate) / 2;
    return static_cast<float> (juce::jlimit (0, nyquist, static_cast<int> (frequency)));
}

} // namespace halcyra
