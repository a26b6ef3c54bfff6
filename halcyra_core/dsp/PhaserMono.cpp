/*
 * Runs one channel of a phaser block in three passes over member work arrays. First the oscillator
 * fills a modulation value per sample, which sets a clamped centre frequency and its angle per
 * sample. Then a wave table lookup turns each angle into a sine and cosine. Last, each sample plus
 * feedback of the previous output runs through the chosen number of all-pass stages, which share
 * one set of coefficients, and then through dcBlocker. prepare must run first to set the
 * radians-per-hertz factor and clear the stage states.
 */
#include "PhaserMono.h"

#include <algorithm>

namespace
{
    // Added to every stored stage output so that a decaying tail never turns
    // into denormals.
    constexpr float antiDenormal = 1e-25f;

    constexpr float lowestCentreHz = 50.0f;
    constexpr float highestCentreHz = 5000.0f;
} // namespace

void PhaserMono::prepare (double sampleRate) noexcept
{
    // Radians per sample for one hertz: at 48 kHz, 1000 Hz becomes about 0.131 rad.
    omegaPerHertz = static_cast<float> (2.0 * 3.141592653589793 / sampleRate);
    // dcBlocker is given the sample period (1 / rate), not the rate itself.
    dcBlocker.setSampleRate (static_cast<float> (1.0 / sampleRate));
    lfo.prepare (sampleRate);
    y1.fill (0.0f);
    y2.fill (0.0f);
    x1.fill (0.0f);
    x2.fill (0.0f);
    lastOutput = 0.0f;
}

void PhaserMono::processBlock (const float* input,
                               const float* centreHz,
                               const float* feedback,
                               int stages,
                               const float* rate,
                               const float* depth,
                               const float* phaseOffset,
                               float* output,
                               int sampleCount) noexcept
{
    // An empty block, or one longer than the work arrays, returns without writing any output.
    if (sampleCount < 1 || sampleCount > maxBlockSize)
        return;

    const auto numStages = static_cast<size_t> (std::clamp (stages, 1, maxStages));
    const auto count = static_cast<size_t> (sampleCount);

    lfo.generateBlock (rate, phaseOffset, modulationValues.data(), sampleCount);

    for (size_t i = 0; i < count; ++i)
    {
        // The sweep scales the centre multiplicatively: centre 1000 Hz, modulation 0.5 and depth
        // 0.8 give 1000 x 0.4 + 1000 = 1400 Hz, before the clamp to [50, 5000] Hz.
        float hz = centreHz[i] * (modulationValues[i] * depth[i]) + centreHz[i];
        if (hz > highestCentreHz)
            hz = highestCentreHz;
        else if (hz < lowestCentreHz)
            hz = lowestCentreHz;

        omegaValues[i] = hz * omegaPerHertz;
    }

    for (size_t i = 0; i < count; ++i)
    {
        const float t = omegaValues[i] * WaveTable::lookupScale;
        const int k = static_cast<int> (t);
        // k is the whole table step of the scaled angle and f the fraction between entries k and k
        // + 1.
        const float f = t - static_cast<float> (k);
        sineValues[i] = WaveTable::interpolate (table.sine, k, f);
        cosineValues[i] = WaveTable::interpolate (table.cosine, k, f);
    }

    for (size_t i = 0; i < count; ++i)
    {
        // Second-order all-pass with alpha = sin(omega) (Q = 0.5), shared by
        // all stages.
        const float s = sineValues[i];
        const float g = 1.0f / (1.0f + s);
        const float b0 = (1.0f - s) * g;
        const float b1 = -2.0f * cosineValues[i] * g;
        // b2 is (1 + s) / (1 + s), so it is 1 up to rounding.
        const float b2 = (1.0f + s) * g;

        // Feedback uses the last output of the previous sample, one sample late; lastOutput
        // carries it across blocks.
        float x = input[i] + feedback[i] * lastOutput;

        for (size_t j = 0; j < numStages; ++j)
        {
            // An all-pass's feedback coefficients mirror its forward ones, so b1 also serves as a1
            // and b0 as a2.
            const float y = b0 * x + b1 * x1[j] + b2 * x2[j] - b1 * y1[j] - b0 * y2[j];
            x2[j] = x1[j];
            x1[j] = x;
            // The offset goes into both stored states and into the next stage's input, so it rides
            // along through the chain.
            y2[j] = y1[j] + antiDenormal;
            y1[j] = y + antiDenormal;
            x = y + antiDenormal;
        }

        // The last stage's y1 is its output plus the offset, taken after the loop has stored it.
        const float out = dcBlocker.process (y1[numStages - 1]);
        output[i] = out;
        lastOutput = out;
    }
}
