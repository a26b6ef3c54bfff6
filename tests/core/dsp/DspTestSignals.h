/*
 * Header-only helpers that build test signals (seeded noise, sines, a unit impulse) and measure
 * them over half-open sample ranges: energy, RMS, peak, finiteness, decibels and the energy of a
 * frequency band. Signal makers return floats; every measurement accumulates in double. Ranges are
 * not checked, so end must not exceed the vector's size.
 */
#pragma once

// Signals and measurements shared by the DSP tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dsptest
{

constexpr double pi = 3.141592653589793;

/** Reproducible white noise in [-amplitude, amplitude]. */
inline std::vector<float> noise (int numSamples, uint32_t seed, float amplitude = 1.0f)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    uint32_t state = seed * 2654435761u + 1u;
    for (auto& x : out)
    {
        // One 32-bit xorshift step (shifts 13, 17, 5) per sample, so the same seed always gives
        // the same sequence.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing the unsigned state by 2^31 gives [0, 2), and subtracting 1 centres it: state 0
        // maps to -1, 2^31 to 0.
        x = amplitude * (static_cast<float> (state) / 2147483648.0f - 1.0f);
    }
    return out;
}

inline std::vector<float> sine (int numSamples, double hz, double sampleRate, float amplitude = 1.0f)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * static_cast<float> (std::sin (2.0 * pi * hz * static_cast<double> (i) / sampleRate));
    return out;
}

inline std::vector<float> impulse (int numSamples)
{
    std::vector<float> out (static_cast<size_t> (numSamples), 0.0f);
    out[0] = 1.0f;
    return out;
}

/** Sum of squares over [begin, end). */
inline double energy (const std::vector<float>& x, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
    return sum;
}

inline double rms (const std::vector<float>& x, size_t begin, size_t end)
{
    // The energy is divided by the sample count before the square root.
    return std::sqrt (energy (x, begin, end) / static_cast<double> (end - begin));
}

inline double peak (const std::vector<float>& x, size_t begin, size_t end)
{
    double p = 0.0;
    for (size_t i = begin; i < end; ++i)
        p = std::max (p, static_cast<double> (std::abs (x[i])));
    return p;
}

inline bool allFinite (const std::vector<float>& x)
{
    for (const float v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}

// Takes a ratio of energies, hence 10 log10: a ratio of 1e-6 gives -60 dB.
inline double decibels (double energyRatio) { return 10.0 * std::log10 (energyRatio); }

/** Energy of [begin, end) between lowHz and highHz: a Hann window, then
    the power of every DFT bin of the band (Goertzel), summed. */
inline double bandEnergy (const std::vector<float>& x, size_t begin, size_t end, double sampleRate,
                          double lowHz, double highHz)
{
    const size_t length = end - begin;
    std::vector<double> windowed (length);
    // A periodic Hann window: the cosine divides by length, not length - 1.
    for (size_t n = 0; n < length; ++n)
        windowed[n] = (0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (n) / static_cast<double> (length)))
                      * static_cast<double> (x[begin + n]);

    // Bin spacing: 4096 samples at 44100 Hz give about 10.77 Hz, so lowHz 100 starts at bin
    // ceil(9.29) = 10, about 107.7 Hz.
    const double binHz = sampleRate / static_cast<double> (length);
    double total = 0.0;
    for (double bin = std::ceil (lowHz / binHz); bin * binHz <= highHz; bin += 1.0)
    {
        // The Goertzel recursion for one bin runs over every windowed sample with coefficient
        // 2cos(2πk/N).
        const double coefficient = 2.0 * std::cos (2.0 * pi * bin / static_cast<double> (length));
        double s1 = 0.0;
        double s2 = 0.0;
        for (const double v : windowed)
        {
            const double s0 = v + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // s1² + s2² − c·s1·s2 is the squared magnitude of that bin's DFT value.
        total += s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }
    return total;
}

} // namespace dsptest
