/*
 * Per-sample reference versions of the modulation effects. Oscillator reads a 2048-entry sine
 * table at a float phase, FeedbackDelay wraps a reference delay line with feedback and a 40 Hz DC
 * blocker, and Phaser sweeps the reference all-pass with an Oscillator. EffectModel::processBlock
 * advances five control smoothers and a wet-mix smoother, calls wet() for each channel to run the
 * chosen effect, and blends the result with the dry sample. setTargets only stores targets; they
 * take effect from the next processBlock.
 */
#include "EffectModel.h"

#include <algorithm>
#include <cmath>

namespace effectmodel
{

namespace
{
    constexpr double pi = 3.141592653589793;

    /** The oscillator's table: one period of sine in 2048 single-precision
        entries, read with linear interpolation at position t (entries). */
    float tableSine (float t)
    {
        // The table is built once, on the first call. Each entry's angle is computed in float,
        // matching the production table's rounding.
        static const auto sine = []
        {
            std::array<float, 2048> table {};
            for (size_t k = 0; k < table.size(); ++k)
                table[k] = std::sin ((static_cast<float> (2.0 * pi) * static_cast<float> (k)) * (1.0f / 2048.0f));
            return table;
        }();

        // t must not be negative. k % 2048 wraps the index, so t = 2047.5 blends entry 2047 with
        // entry 0.
        const int k = static_cast<int> (t);
        const float f = t - static_cast<float> (k);
        const float a = sine[static_cast<size_t> (k % 2048)];
        const float b = sine[static_cast<size_t> ((k + 1) % 2048)];
        return a + f * (b - a);
    }

    // Converts radians to table entries. next() goes from cycles to radians and then to entries in
    // two float steps, keeping that rounding: phase 0.25 reads near entry 512.
    constexpr float lookupScale = static_cast<float> (2048.0 / (2.0 * pi));

    // One-pole coefficient for a 40 Hz corner, about 0.00568 at 44.1 kHz.
    double dcCoefficientFor (double sampleRate) { return 1.0 - std::exp (-2.0 * pi * 40.0 / sampleRate); }
} // namespace

//==============================================================================
float Oscillator::next (float hz, float offset)
{
    // A single subtraction keeps q in [0, 1) only when phase and offset each lie in [0, 1). An
    // offset of exactly 1.0 at phase 0 gives q = 0.
    float q = phase + offset;
    if (q >= 1.0f)
        q -= 1.0f;

    // The sample is read before the phase moves, so the first call returns the sine at the
    // starting phase.
    const float value = tableSine ((q * static_cast<float> (2.0 * pi)) * lookupScale);

    // A negative hz moves the phase backwards, and the else branch wraps it up into [0, 1).
    phase += hz * inverseRate;
    if (phase >= 1.0f)
        phase -= 1.0f;
    else if (phase < 0.0f)
        phase += 1.0f;

    return value;
}

//==============================================================================
void FeedbackDelay::prepare (float sampleRate, float maxSeconds)
{
    line.prepare (sampleRate, maxSeconds);
    dcCoefficient = dcCoefficientFor (sampleRate);
}

double FeedbackDelay::process (double input, float delaySeconds, double feedback)
{
    // Feedback comes from the previous DC-blocked output, not from the raw line output.
    const double y = line.process (input + feedback * last, delaySeconds, true);
    // dcState is a one-pole low-pass of the line output. Subtracting it leaves a high-pass, which
    // is both the output and the next feedback source.
    dcState += (y - dcState) * dcCoefficient;
    last = y - dcState;
    return last;
}

//==============================================================================
Phaser::Phaser (double sampleRate) : allPass (sampleRate) { lfo.prepare (sampleRate); }

double Phaser::process (double input, float centreHz, double feedback, int stages, float rate, float depth,
                        float offset)
{
    const float sweep = lfo.next (rate, offset) * depth;
    // The sweep is centre × (1 + lfo × depth), clamped to 50–5000 Hz. With centre 909 and depth 1,
    // lfo −1 gives 0, which is clamped to 50; lfo +1 gives 1818.
    const float hz = std::clamp (centreHz * sweep + centreHz, 50.0f, 5000.0f);
    return allPass.process (input, hz, feedback, stages, 0.0, 0.0);
}

//==============================================================================
EffectModel::EffectModel (halcyra::ModulationEffectType effectType, double sampleRate)
    : type (effectType), phasers { { Phaser (sampleRate), Phaser (sampleRate) } }
{
    for (auto& smoother : smoothers)
        smoother.prepare (sampleRate);
    wetMix.prepare (sampleRate);

    for (auto& channel : oscillators)
        for (auto& oscillator : channel)
            oscillator.prepare (sampleRate);

    // Every channel and voice line holds up to 0.05 s, more than the longest time the formulas in
    // wet() produce.
    for (auto& channel : lines)
        for (auto& line : channel)
            line.prepare (static_cast<float> (sampleRate), 0.05f);
}

void EffectModel::setTargets (const halcyra::ModulationTargets& targets)
{
    // The smoother order must match the Controls pointer array in processBlock: base, feedback,
    // rate, depth, spread.
    smoothers[0].setTarget (targets.base);
    smoothers[1].setTarget (targets.feedback);
    smoothers[2].setTarget (targets.rate);
    smoothers[3].setTarget (targets.depth);
    smoothers[4].setTarget (targets.spread);
    // Only stored here. processBlock hands it to the wet-mix smoother at the start of the next
    // block.
    wetMixTarget = targets.wetMix;
}

double EffectModel::wet (int channel, double input, const Controls& k)
{
    using Type = halcyra::ModulationEffectType;
    const auto ch = static_cast<size_t> (channel);
    // The right channel's oscillators run spread cycles ahead of the left's.
    const float offset = channel == 0 ? 0.0f : k.spread;

    switch (type)
    {
        case Type::pitch:
        {
            const float lfo = oscillators[ch][0].next (k.rate, offset);
            // With base 0.015 and depth 1, this gives 0.0075 to 0.0225 s plus 1 ms, that is 0.0085
            // to 0.0235 s.
            const float time = k.base * (1.0f + 0.5f * k.depth * lfo) + 0.001f;
            return lines[ch][0].process (input, time, k.feedback);
        }

        case Type::flanger:
        {
            const float lfo = oscillators[ch][0].next (k.rate, offset);
            // With base 0.001 and depth 1, the time runs from 0.001 to 0.011 s.
            const float time = k.base + k.depth * (0.005f + 0.005f * lfo);
            return lines[ch][0].process (input, time, k.feedback);
        }

        case Type::chorus:
        {
            double sum = 0.0;
            for (size_t v = 0; v < 3; ++v)
            {
                // Voices are spaced a third of a cycle apart. The right channel adds a third of
                // spread, and one subtraction keeps the offset below a whole cycle.
                float voiceOffset = static_cast<float> (v) * 0.333f;
                if (channel == 1)
                {
                    voiceOffset += k.spread * 0.333f;
                    if (voiceOffset >= 1.0f)
                        voiceOffset -= 1.0f;
                }

                const float lfo = oscillators[ch][v].next (k.rate, voiceOffset);
                // The swing is depth × (base − 1 ms), so the shortest time stays at 1 ms: base
                // 0.015 at depth 1 spans 0.001 to 0.029 s.
                const float time = k.base + lfo * k.depth * (k.base - 0.001f);
                sum += lines[ch][v].process (input, time, k.feedback);
            }
            // The three voices are summed and halved.
            return 0.5 * sum;
        }

        case Type::phaser:
            return phasers[ch].process (input, k.base, k.feedback, stages, k.rate, k.depth, offset);
    }

    // Reached only for a type value outside the four cases; the input then passes unchanged.
    return input;
}

void EffectModel::processBlock (std::vector<double>& left, std::vector<double>* right, size_t begin, int n,
                                int mixSteps)
{
    wetMix.setTarget (wetMixTarget);

    // The wet mix advances max(n, mixSteps) times per call but only the first n steps process
    // samples. With n = 64 and mixSteps = 512, it moves 448 steps further than the samples
    // processed.
    for (int i = 0; i < std::max (n, mixSteps); ++i)
    {
        wetMix.advance();
        if (i >= n)
            continue;

        Controls controls {};
        float* const values[] { &controls.base, &controls.feedback, &controls.rate, &controls.depth, &controls.spread };
        for (size_t s = 0; s < smoothers.size(); ++s)
        {
            // The control smoothers advance once per processed sample only, unlike the wet mix.
            smoothers[s].advance();
            *values[s] = smoothers[s].current;
        }

        const double w = wetMix.current;
        std::vector<double>* channels[] { &left, right };
        for (int c = 0; c < (right != nullptr ? 2 : 1); ++c)
        {
            double& x = (*channels[c])[begin + static_cast<size_t> (i)];
            // A linear blend: w = 1 is all wet, w = 0 returns the dry sample exactly.
            x = wet (c, x, controls) * w + x * (1.0 - w);
        }
    }
}

} // namespace effectmodel
