#pragma once

// A plain per-sample model of the four modulation effects, written apart
// from the production classes to check them sample by sample.
//
// Audio values are doubles. The control path (oscillator phase, table
// sine, delay times, read positions, sweep frequencies) keeps the
// single-precision arithmetic of the effects: it decides which samples are
// read, and a position rounded differently would move the read by more than
// the tolerance of the comparison. The delay line and the all-pass stages are
// the DSP tests' models.

#include "core/dsp/ReferenceModels.h"
#include "dsp/LinearSmoother.h"
#include "effects/ModulationTargets.h"

#include <array>
#include <cstddef>
#include <vector>

namespace effectmodel
{

/** The 2048-point table oscillator, its phase a float. */
class Oscillator
{
public:
    void prepare (double sampleRate) { inverseRate = static_cast<float> (1.0 / sampleRate); }

    /** The sine at the phase plus offset (cycles), then the phase moves on. */
    float next (float hz, float offset);

private:
    float phase = 0.0f;
    float inverseRate = 1.0f / 44100.0f;
};

/** The plain cubic delay line with feedback from its last output and the
    40 Hz DC blocker on its output. */
class FeedbackDelay
{
public:
    void prepare (float sampleRate, float maxSeconds);
    double process (double input, float delaySeconds, double feedback);

private:
    reference::DelayLine line;
    double last = 0.0;
    double dcState = 0.0;
    double dcCoefficient = 0.0;
};

/** The phaser swept by the table oscillator: the plain phaser model, held
    at the swept centre sample by sample. */
class Phaser
{
public:
    explicit Phaser (double sampleRate);
    double process (double input, float centreHz, double feedback, int stages, float rate, float depth, float offset);

private:
    Oscillator lfo;
    reference::Phaser allPass;
};

/** One effect on a stereo (or mono) signal, driven block by block like the
    production classes. */
class EffectModel
{
public:
    EffectModel (halcyra::ModulationEffectType type, double sampleRate);

    void setTargets (const halcyra::ModulationTargets& targets);
    void setStages (int numStages) { stages = numStages; }

    /** Processes samples [begin, begin + n) in place; right may be null. */
    void processBlock (std::vector<double>& left, std::vector<double>* right, std::size_t begin, int n, int mixSteps);

private:
    struct Controls
    {
        float base, feedback, rate, depth, spread;
    };

    double wet (int channel, double input, const Controls& controls);

    halcyra::ModulationEffectType type;
    std::array<halcyra::LinearSmoother, 5> smoothers;
    halcyra::LinearSmoother wetMix;
    float wetMixTarget = 1.0f;
    int stages = 1;

    // [channel][voice]; the single-delay effects use voice 0 only.
    std::array<std::array<Oscillator, 3>, 2> oscillators;
    std::array<std::array<FeedbackDelay, 3>, 2> lines;
    std::array<Phaser, 2> phasers;
};

} // namespace effectmodel
