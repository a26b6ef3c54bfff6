#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace halcyra
{

/** The topology-preserving (trapezoidal) state-variable filter shared by
    SVFilter and SVFilterEQ: its coefficients, one pair of states per channel
    and the sample loop. The owner decides when the coefficients change and
    what the filter outputs.

    Everything is double: at half the sample rate g is about 1.6e16, which
    only stays finite and well-behaved in double precision.
*/
class SVFilterCore
{
public:
    /** The three simultaneous outputs of one step. */
    struct Taps
    {
        double highPass;
        double bandPass;
        double lowPass;
    };

    /** Sizes the state for this many channels, cleared (the only allocation). */
    void prepare (int numChannels)
    {
        const auto size = static_cast<size_t> (juce::jmax (0, numChannels));
        s1.assign (size, 0.0);
        s2.assign (size, 0.0);
    }

    void clearState() noexcept
    {
        std::fill (s1.begin(), s1.end(), 0.0);
        std::fill (s2.begin(), s2.end(), 0.0);
    }

    void setCoefficients (double frequency, double resonance, double sampleRate) noexcept
    {
        const double halfPeriod = 0.5 / sampleRate;
        g = std::tan (frequency * juce::MathConstants<double>::twoPi * halfPeriod) * (2.0 * sampleRate) * halfPeriod;
        // R = 1 - resonance: resonance 0 gives R = 1, Q 0.5.
        twoR = 2.0 * (1.0 - resonance);
        h = 1.0 / (g * g + twoR * g + 1.0);
    }

    double getTwoR() const noexcept { return twoR; }

    /** Runs the first numSamples samples of the buffer through the filter in
        place. Before each sample stepSettings() advances the owner's settings
        (and updates the coefficients when they move); output (x, taps) gives
        the value written back. Only the prepared channels are touched. */
    template <typename StepSettings, typename Output>
    void process (juce::AudioBuffer<float>& buffer, int numSamples, StepSettings&& stepSettings, Output&& output) noexcept
    {
        jassert (numSamples <= buffer.getNumSamples());

        const int numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (s1.size()));
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int i = 0; i < numSamples; ++i)
        {
            stepSettings();

            for (int c = 0; c < numChannels; ++c)
            {
                const double x = channels[c][i];
                const auto taps = step (x, s1[(size_t) c], s2[(size_t) c]);
                channels[c][i] = static_cast<float> (output (x, taps));
            }
        }
    }

private:
    Taps step (double x, double& state1, double& state2) const noexcept
    {
        const double highPass = (x - twoR * state1 - g * state1 - state2) * h;
        const double bandPass = state1 + g * highPass;
        const double lowPass = state2 + g * bandPass;
        state1 = bandPass + g * highPass;
        state2 = lowPass + g * bandPass;
        return { highPass, bandPass, lowPass };
    }

    double g = 0.0;
    double twoR = 0.0;
    double h = 0.0;
    std::vector<double> s1;
    std::vector<double> s2;
};

} // namespace halcyra
