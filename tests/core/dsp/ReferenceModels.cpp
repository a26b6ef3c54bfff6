#include "ReferenceModels.h"

#include <algorithm>
#include <cmath>

namespace reference
{

namespace
{
    constexpr double pi = 3.141592653589793;

    // Double modulo so negative indices wrap: (-1, 10) gives ((-1 % 10) + 10) % 10 = 9. Size must
    // be positive.
    int wrapIndex (int index, int size) { return ((index % size) + size) % size; }

    /** Catmull-Rom through b (f = 0) and c (f = 1). */
    double hermite (double a, double b, double c, double e, double f)
    {
        // The a and e terms cancel at f = 1, which leaves b + 0.5 * (2c - 2b) = c, so the curve
        // passes through both middle points.
        return b + 0.5 * f * (c - a + f * (2.0 * a - 5.0 * b + 4.0 * c - e + f * (3.0 * (b - c) + e - a)));
    }

    // Reads four ring samples around the position, all wrapped. Position 9.25 in a ring of 10 uses
    // indices 8, 9, 0 and 1 with f = 0.25.
    double cubicRead (const std::vector<double>& ring, float position)
    {
        const int size = static_cast<int> (ring.size());
        const int k = static_cast<int> (std::floor (position));
        const double f = static_cast<double> (position) - k;
        auto at = [&] (int i) { return ring[static_cast<size_t> (wrapIndex (i, size))]; };
        return hermite (at (k - 1), at (k), at (k + 1), at (k + 2), f);
    }

    /** Sign of entry (k, j) of the Sylvester-Hadamard matrix. */
    double hadamardSign (int k, int j)
    {
        // Sign is the parity of the set bits in k & j. For k = 3 and j = 5, 3 & 5 = 1 has one bit,
        // so the sign is -1; row 0 is all +1.
        int bits = 0;
        for (int v = k & j; v != 0; v >>= 1)
            bits += v & 1;
        return (bits % 2) == 0 ? 1.0 : -1.0;
    }

    // Unscaled ±1 sums: an all-ones input gives 8 in output 0 and 0 elsewhere, because every other
    // row has equal counts of +1 and -1. Callers scale the result by their feedback gain.
    std::array<double, 8> mixThroughMatrix (const std::array<double, 8>& previous)
    {
        std::array<double, 8> mixed {};
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 8; ++j)
                mixed[static_cast<size_t> (k)] += hadamardSign (k, j) * previous[static_cast<size_t> (j)];
        return mixed;
    }

    // Even lines get +1 and odd lines -1, so one swing lengthens half the lines and shortens the
    // other half.
    float lineSign (int k) { return k % 2 == 0 ? 1.0f : -1.0f; }

    // Trial division up to the square root. primesBelow (1000) holds 168 primes, and index 7 is
    // 19.
    std::vector<int> primesBelow (int limit)
    {
        std::vector<int> primes;
        for (int n = 2; n < limit; ++n)
        {
            bool prime = true;
            for (int d = 2; d * d <= n && prime; ++d)
                prime = n % d != 0;
            if (prime)
                primes.push_back (n);
        }
        return primes;
    }

    /** The phaser's coefficients come from 2048-point tables read with
        linear interpolation; their error is far above the tolerance of the
        comparison, so the model reads the same way. */
    template <typename Function>
    double tableRead (double radians, Function function)
    {
        // Position in table steps. An omega of 2π × 0.01 gives 20.48, a blend of grid points 20
        // and 21 weighted 0.48 toward 21; the function itself is evaluated at the grid points.
        const double position = radians / (2.0 * pi) * 2048.0;
        const double k = std::floor (position);
        const double a = function (2.0 * pi * k / 2048.0);
        const double b = function (2.0 * pi * (k + 1.0) / 2048.0);
        return a + (position - k) * (b - a);
    }

    // At 25 kHz and 44.1 kHz this is 1 - exp(-3.56), about 0.97.
    double onePoleCoefficient (double hz, double sampleRate) { return 1.0 - std::exp (-2.0 * pi * hz / sampleRate); }
} // namespace

//==============================================================================
void DelayLine::prepare (float sampleRate, float maxSeconds)
{
    rate = sampleRate;
    // Longest delay in whole samples, truncated; the ring keeps two slots beyond it, and assign
    // clears any earlier history.
    longest = static_cast<int> (maxSeconds * sampleRate);
    ring.assign (static_cast<size_t> (longest + 2), 0.0);
    write = 0;
}

double DelayLine::at (int index) const { return ring[static_cast<size_t> (wrapIndex (index, static_cast<int> (ring.size())))]; }

double DelayLine::process (double input, float delaySeconds, bool cubic)
{
    ring[static_cast<size_t> (write)] = input;

    // The delay in samples is computed in float and clamped to [0, longest]. Since longest is
    // below the ring size, one wrap at the next step is enough.
    const float delay = std::clamp (delaySeconds * rate, 0.0f, static_cast<float> (longest));
    float position = static_cast<float> (write) - delay;
    if (position < 0.0f)
        position += static_cast<float> (ring.size());

    double y = 0.0;
    if (cubic)
    {
        // At a whole-sample position the cubic read returns ring[k], for example the sample
        // written two calls earlier for a delay of 2.0.
        y = cubicRead (ring, position);
    }
    else
    {
        // The linear read blends k - 1 and k with weight f on k, so at a whole-sample position it
        // returns the sample one before the cubic read.
        const int k = static_cast<int> (std::floor (position));
        const double f = static_cast<double> (position) - k;
        y = at (k - 1) + f * (at (k) - at (k - 1));
    }

    // The input is written before the read, so a zero cubic delay returns the current input.
    write = (write + 1) % static_cast<int> (ring.size());
    return y;
}

//==============================================================================
MatrixNetwork::MatrixNetwork (float sampleRate) : rate (sampleRate)
{
    for (auto& line : lines)
        line.prepare (sampleRate, 1.0f);
}

double MatrixNetwork::process (double input, float size, float feedback, float modulation, float damping,
                               float offsetSeconds, bool cubic)
{
    static constexpr float baseSeconds[8] { 0.007f, 0.011f, 0.013f, 0.017f, 0.019f, 0.023f, 0.029f, 0.031f };

    // One-second lines: the size control reaches the full tenfold stretch.
    const float stretch = 1.0f + 9.0f * size;
    // A positive swing lengthens even lines and shortens odd lines.
    const float swing = offsetSeconds + modulation;
    // Mixing uses the outputs of the previous call, so feedback arrives one sample after each
    // line's own delay.
    const auto mixed = mixThroughMatrix (previous);

    std::array<double, 8> outputs {};
    for (int k = 0; k < 8; ++k)
    {
        const auto n = static_cast<size_t> (k);
        const float delay = baseSeconds[n] * stretch + lineSign (k) * swing;
        outputs[n] = lines[n].process (mixed[n] * feedback + input, delay, cubic);
    }

    // For damping d in [-1, 1], positive d raises the high-pass corner and negative d lowers the
    // low-pass corner. At d = 0.5 the corners are 515 Hz and 20000 Hz; at d = -0.5 they are 20 Hz
    // and 5015 Hz.
    const double d = std::clamp (static_cast<double> (damping), -1.0, 1.0);
    const double highHz = 20.0 + 1980.0 * std::pow (std::max (0.0, d), 2.0);
    const double lowHz = 20.0 + 19980.0 * std::pow (std::min (1.0, d + 1.0), 2.0);

    // The high-pass is the input minus its own one-pole low-pass.
    highPassState += (outputs[0] - highPassState) * onePoleCoefficient (highHz, rate);
    const double thinned = outputs[0] - highPassState;
    lowPassState += (thinned - lowPassState) * onePoleCoefficient (lowHz, rate);
    outputs[0] = lowPassState;

    previous = outputs;
    return 0.35 * outputs[0];
}

//==============================================================================
ShimmerNetwork::ShimmerNetwork (float sampleRate)
    : rate (sampleRate),
      preDelay (static_cast<size_t> (2.0 * static_cast<double> (sampleRate)), 0.0),
      window (static_cast<size_t> (0.397f * sampleRate), 0.0),
      windowSeconds (0.397f),
      phase1 (0.397f),
      phase2 (0.5f * 0.397f)
{
    // Each of the eight lines holds one second of samples.
    for (auto& line : lines)
        line.assign (static_cast<size_t> (sampleRate), 0.0);
}

double ShimmerNetwork::readWindow (float phaseSeconds) const
{
    const auto length = static_cast<float> (window.size());
    // At 44.1 kHz the window holds 17507 samples, but a phase of 0.397 s is about 17507.7 samples.
    // The first read from write 0 is left at -0.7 after one wrap and needs a second wrap to reach
    // 17506.3, hence the while loops.
    float position = static_cast<float> (windowWrite) - phaseSeconds * rate;
    while (position < 0.0f)
        position += length;
    while (position >= length)
        position -= length;
    return cubicRead (window, position);
}

double ShimmerNetwork::shift (double input, double ratio)
{
    // u is head 1's phase as a fraction of the window. The triangular gain is 1 at the middle and
    // 0 at both ends, and head 2, half a window away, gets 1 - gain, so the crossfade hides each
    // head's wrap.
    const double u = static_cast<double> (phase1 * (1.0f / windowSeconds));
    const double gain = u <= 0.5 ? 2.0 * u : 2.0 - 2.0 * u;

    // The input is written before either head reads, and the gain comes from the phases as they
    // stood before this sample's step.
    window[static_cast<size_t> (windowWrite)] = input;
    const double head1 = readWindow (phase1);
    const double head2 = readWindow (phase2);
    windowWrite = (windowWrite + 1) % static_cast<int> (window.size());

    // The phase step per sample is (ratio - 1) / rate seconds. At ratio 2 each head's delay
    // shrinks by one sample per sample, so it reads two samples per output; ratio 1 leaves the
    // phases fixed, and 0.5 lets them grow.
    const float step = (1.0f / rate) * (static_cast<float> (ratio) - 1.0f);
    for (float* phase : { &phase1, &phase2 })
    {
        *phase -= step;
        if (*phase < 0.0f)
            *phase += windowSeconds;
        else if (*phase >= windowSeconds)
            *phase -= windowSeconds;
    }

    return gain * head1 + (1.0 - gain) * head2;
}

double ShimmerNetwork::process (double input, float preDelaySeconds, int stride, float feedback, float semitones,
                                float modulation, float offsetSeconds)
{
    // Built once on first use and shared by every instance.
    static const std::vector<int> primes = primesBelow (1000);

    const int preDelaySize = static_cast<int> (preDelay.size());
    // The pre-delay is whole samples, held one below the two-second buffer: 3 s at 44.1 kHz asks
    // for 132300 and is clamped to 88199.
    const int delay = std::clamp (static_cast<int> (preDelaySeconds * rate), 0, preDelaySize - 1);
    preDelay[static_cast<size_t> (preDelayWrite)] = input;
    const double delayed = preDelay[static_cast<size_t> (wrapIndex (preDelayWrite - delay, preDelaySize))];
    preDelayWrite = (preDelayWrite + 1) % preDelaySize;

    const auto mixed = mixThroughMatrix (previous);
    const int length = static_cast<int> (lines[0].size());

    std::array<double, 8> outputs {};
    for (int k = 0; k < 8; ++k)
    {
        const auto n = static_cast<size_t> (k);
        // All eight lines are written at the shared index before any of them is read.
        lines[n][static_cast<size_t> (lineWrite)] = mixed[n] * feedback + delayed;

        const auto baseSeconds = static_cast<float> (primes[static_cast<size_t> (7 + k * stride)] / 1000.0);
        const float lineDelay = baseSeconds + offsetSeconds + lineSign (k) * modulation;
        // One wrap only, so the total delay must not exceed the one-second line.
        float position = static_cast<float> (lineWrite) - lineDelay * rate;
        if (position < 0.0f)
            position += static_cast<float> (length);
        outputs[n] = cubicRead (lines[n], position);
    }
    lineWrite = (lineWrite + 1) % length;

    // The ratio sets how fast the heads move, so it keeps its float value.
    const double ratio = static_cast<double> (std::exp2 (semitones * 0.083333336f));
    const double blended = 0.15 * outputs[0] + 0.85 * shift (outputs[0], ratio);

    const double c = onePoleCoefficient (25000.0, rate);
    lowPass1 += (blended - lowPass1) * c;
    lowPass2 += (lowPass1 - lowPass2) * c;
    outputs[0] = lowPass2;

    previous = outputs;

    double sum = 0.0;
    for (const double o : outputs)
        sum += o;
    // Unlike the matrix model, the output is 0.2 times the sum of all eight lines.
    return 0.2 * sum;
}

//==============================================================================
Phaser::Phaser (double rate) : sampleRate (rate) {}

double Phaser::process (double input, double centreHz, double feedback, int stages, double rate, double depth)
{
    // The stage count is clamped to the 32 state slots.
    const auto n = static_cast<size_t> (std::clamp (stages, 1, 32));

    // The sweep uses the phase from before the increment, and the phase is then kept in [0, 1).
    const double sweep = std::sin (2.0 * pi * lfoPhase) * depth;
    lfoPhase += rate / sampleRate;
    lfoPhase -= std::floor (lfoPhase);

    // Depth is a fraction of the centre frequency: a 1000 Hz centre at depth 0.5 sweeps from 500
    // to 1500 Hz, always within 50 to 5000 Hz.
    const double hz = std::clamp (centreHz * (1.0 + sweep), 50.0, 5000.0);
    const double omega = 2.0 * pi * hz / sampleRate;
    const double s = tableRead (omega, [] (double a) { return std::sin (a); });
    const double c = tableRead (omega, [] (double a) { return std::cos (a); });
    // The numerator (b0, b1, 1) mirrors the denominator (1, b1, b0), which makes every stage a
    // second-order allpass.
    const double b0 = (1.0 - s) / (1.0 + s);
    const double b1 = -2.0 * c / (1.0 + s);

    // A float-sized offset added to each state keeps the recursions away from denormal values.
    constexpr double tiny = static_cast<double> (1e-25f);
    // The feedback uses the previous output after DC removal.
    double x = input + feedback * last;
    for (size_t j = 0; j < n; ++j)
    {
        const double y = b0 * x + b1 * x1[j] + x2[j] - b1 * y1[j] - b0 * y2[j];
        x2[j] = x1[j];
        x1[j] = x;
        y2[j] = y1[j] + tiny;
        y1[j] = y + tiny;
        x = y + tiny;
    }

    const double z = y1[n - 1];
    // Removes DC by subtracting a 40 Hz one-pole low-pass of the last stage's output.
    dcState += (z - dcState) * onePoleCoefficient (40.0, sampleRate);
    last = z - dcState;
    return last;
}

} // namespace reference
