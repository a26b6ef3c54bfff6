#pragma once

// Plain double-precision models of the delay line, the phaser and the two
// reverb networks, written apart from the production classes to check them
// sample by sample.
//
// Every audio value is a double. Delay times and read positions keep the
// single-precision arithmetic of the networks: they decide which samples are
// read, and a position rounded differently would move the read by more than
// the tolerance of the comparison.

#include <array>
#include <vector>

namespace reference
{

/** A delay line of the given longest delay with cubic or linear reads. */
class DelayLine
{
public:
    void prepare (float sampleRate, float maxSeconds);
    double process (double input, float delaySeconds, bool cubic);

private:
    double at (int index) const;

    std::vector<double> ring;
    int write = 0;
    float rate = 44100.0f;
    int longest = 0;
};

/** One channel of the Matrix network. */
class MatrixNetwork
{
public:
    explicit MatrixNetwork (float sampleRate);
    double process (double input, float size, float feedback, float modulation, float damping,
                    float offsetSeconds, bool cubic);

private:
    float rate;
    std::array<DelayLine, 8> lines;
    std::array<double, 8> previous {};
    double highPassState = 0.0;
    double lowPassState = 0.0;
};

/** One channel of the Shimmer network, pre-delay included. */
class ShimmerNetwork
{
public:
    explicit ShimmerNetwork (float sampleRate);
    double process (double input, float preDelaySeconds, int stride, float feedback, float semitones,
                    float modulation, float offsetSeconds);

private:
    double shift (double input, double ratio);
    double readWindow (float phaseSeconds) const;

    float rate;
    std::vector<double> preDelay;
    int preDelayWrite = 0;
    std::array<std::vector<double>, 8> lines;
    int lineWrite = 0;
    std::array<double, 8> previous {};
    double lowPass1 = 0.0;
    double lowPass2 = 0.0;
    std::vector<double> window;
    int windowWrite = 0;
    float windowSeconds;
    float phase1;
    float phase2;
};

/** The phaser, its sweep an exact sine. */
class Phaser
{
public:
    explicit Phaser (double sampleRate);
    double process (double input, double centreHz, double feedback, int stages, double rate, double depth);

private:
    double sampleRate;
    double lfoPhase = 0.0;
    std::array<double, 32> x1 {}, x2 {}, y1 {}, y2 {};
    double last = 0.0;
    double dcState = 0.0;
};

} // namespace reference
