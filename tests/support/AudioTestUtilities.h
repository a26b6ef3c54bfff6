/*
 * Builds seeded noise buffers and compares buffers bit for bit, for tests that need repeatable
 * input and exact equality.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace halcyra::test
{

/** Reproducible white noise in -1..1. */
inline juce::AudioBuffer<float> noise (int channels, int samples, int seed)
{
    // The same seed gives the same sequence, so two calls with equal arguments give identical
    // buffers.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

/** Same shape and the same bits in every sample. */
inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    // memcmp compares bits, not values: 0.0 and -0.0 differ, and NaNs with equal bits match.
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}

} // namespace halcyra::test
