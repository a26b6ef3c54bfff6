#pragma once

#include "plugin/IModule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace halcyra::test
{

/** Stand-ins for the live values the core's parameter tree would give a
    module, so that the module can be rendered without a core. They start at
    each parameter's default. */
class DirectParameters
{
public:
    explicit DirectParameters (IModule& module)
    {
        const auto list = module.getParameterList();
        values = std::vector<std::atomic<float>> (list.parameters.size());

        auto& pointers = module.getModuleInfo().parameterValues;
        pointers.clear();

        for (size_t i = 0; i < list.parameters.size(); ++i)
        {
            const auto& parameter = *list.parameters[i];
            values[i].store (parameter.convertFrom0to1 (parameter.getDefaultValue()));
            pointers.push_back (&values[i]);
        }
    }

    void set (size_t index, float plainValue) { values[index].store (plainValue); }

private:
    std::vector<std::atomic<float>> values;
};

inline juce::AudioBuffer<float> noiseBuffer (int numChannels, int numSamples, int seed, float peak = 1.0f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * peak);
    return buffer;
}

/** A sine of the given amplitude on every channel, phase 0 at sample 0. */
inline juce::AudioBuffer<float> sineBuffer (int numChannels, int numSamples, double frequency, double sampleRate,
                                            double amplitude = 1.0)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    const double phaseStep = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = static_cast<float> (amplitude * std::sin (phaseStep * i));
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, i, value);
    }
    return buffer;
}

/** Amplitude of the sine at frequency in data[start, end), by a least-squares
    fit of a sine and a cosine (exact for any number of periods). */
inline double sineAmplitude (const float* data, int start, int end, double frequency, double sampleRate)
{
    const double phaseStep = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;

    for (int i = start; i < end; ++i)
    {
        const double s = std::sin (phaseStep * i);
        const double c = std::cos (phaseStep * i);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += data[i] * s;
        yc += data[i] * c;
    }

    const double determinant = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / determinant;
    const double b = (yc * ss - ys * sc) / determinant;
    return std::hypot (a, b);
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

} // namespace halcyra::test
