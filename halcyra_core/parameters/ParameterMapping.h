#pragma once

namespace halcyra
{

/** How a continuous parameter spreads its range over the 0-to-1 proportion. */
enum ParameterMapping
{
    Linear = 0,
    Quadratic = 1,
    Cubic = 2,
    SynthFilter = 3
};

// Map functions take (start, end, proportion) and give a value; unmap
// functions take (start, end, value) and give a proportion. The signatures
// are those of juce::NormalisableRange's conversion functions.

float linearMapFunction (float start, float end, float proportion);
float linearUnMapFunction (float start, float end, float value);

float quadraticMapFunction (float start, float end, float proportion);
float quadraticUnMapFunction (float start, float end, float value);

float cubicMapFunction (float start, float end, float proportion);
float cubicUnMapFunction (float start, float end, float value);

float synthFilterMapFunction (float start, float end, float proportion);
float synthFilterUnmapFunction (float start, float end, float value);

} // namespace halcyra
