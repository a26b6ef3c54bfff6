#include "ImpulseSynthesiser.h"

#include "Biquad.h"
#include "GaussianSource.h"
#include "Xoshiro256StarStar.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace halcyra::impulses
{

namespace
{

using Channel = std::vector<double>;

constexpr double kRate = ImpulseSynthesiser::kSampleRate;
constexpr double kPi = Biquad::kPi;
constexpr double kLn1000 = 6.907755278982137; // ln (10^3): a fall of 60 dB
constexpr int kNumBands = 8;
constexpr int kPreRoll = 8192;

// Random stream of each component; every channel has its own set.
enum Component
{
    kReflectionTaps = 0,
    kFlutter = 1,
    kEchoes = 2,
    kResonances = 3,
    kModes = 4,
    kNoise = 5,
    kResonanceLevels = 6,
    kTailBands = 10,  // one per band
    kBandDrift = 20,  // one per band
    kEchoBursts = 30  // one per echo
};

int toFrames (double seconds)
{
    return static_cast<int> (std::lround (seconds * kRate));
}

double decibelsToGain (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

/** Per-sample factor of an exponential decay by 60 dB over decayTime. */
double decayFactor (double decayTime)
{
    return std::exp (-kLn1000 / (decayTime * kRate));
}

Xoshiro256StarStar stream (const ImpulseRecipe& r, int channel, int component)
{
    return Xoshiro256StarStar::forStream (r.seed, channel, component);
}

//==============================================================================
class FilterChain
{
public:
    FilterChain& lowPass4 (double frequency)
    {
        stages.push_back (Biquad::lowPass (frequency, kRate));
        stages.push_back (Biquad::lowPass (frequency, kRate));
        return *this;
    }

    FilterChain& highPass4 (double frequency)
    {
        stages.push_back (Biquad::highPass (frequency, kRate));
        stages.push_back (Biquad::highPass (frequency, kRate));
        return *this;
    }

    double process (double x)
    {
        for (auto& s : stages)
            x = s.process (x);
        return x;
    }

    void process (Channel& samples)
    {
        for (auto& x : samples)
            x = process (x);
    }

private:
    std::vector<Biquad> stages;
};

double bandUpperEdge (int band) { return 125.0 * std::pow (2.0, band + 0.5); }

/** Octave band with fourth-order slopes: a low-pass below 177 Hz, a
    high-pass above 11.3 kHz, band-passes in between. */
FilterChain octaveBand (int band)
{
    FilterChain chain;

    if (band > 0)
        chain.highPass4 (bandUpperEdge (band - 1));
    if (band < kNumBands - 1)
        chain.lowPass4 (bandUpperEdge (band));

    return chain;
}

/** Decay time of a band: from the LF ratio at 125 Hz to 1 at 1 kHz, then
    towards the HF ratio at 8 kHz, geometric in between. */
double bandDecayTime (const TailRecipe& tail, int band)
{
    if (band <= 3)
        return tail.decayTime * std::pow (tail.lfRatio, (3 - band) / 3.0);

    return tail.decayTime * std::pow (tail.hfRatio, (band - 3) / 3.0);
}

void addAt (Channel& out, const Channel& part, int offset, double gain = 1.0)
{
    for (size_t i = 0; i < part.size() && offset + (int) i < (int) out.size(); ++i)
        if (offset + (int) i >= 0)
            out[(size_t) offset + i] += part[i] * gain;
}

void applyRaisedCosineRise (Channel& samples, int numFrames)
{
    for (int i = 0; i < numFrames && i < (int) samples.size(); ++i)
        samples[(size_t) i] *= 0.5 * (1.0 - std::cos (kPi * i / numFrames));
}

//==============================================================================
/** Gaussian noise of one octave band with unit RMS (measured after the
    filter has settled). */
Channel bandNoise (Xoshiro256StarStar random, int band, int length)
{
    GaussianSource noise (random);
    FilterChain filter = octaveBand (band);

    for (int i = 0; i < kPreRoll; ++i)
        filter.process (noise.next());

    Channel samples ((size_t) length);
    double sumSquares = 0.0;

    for (auto& x : samples)
    {
        x = filter.process (noise.next());
        sumSquares += x * x;
    }

    const double rms = std::sqrt (sumSquares / std::max (1, length));
    for (auto& x : samples)
        x /= rms;

    return samples;
}

/** Octave-band noise of one channel: RMS 1 at the start, equal energy per
    octave before the band gains. When decaying, each band falls at its own
    rate; a non-zero driftDb lets every band's gain wander slowly by up to
    that much. */
Channel octaveNoise (const ImpulseRecipe& r, int channel, int length, bool decaying, double driftDb)
{
    const TailRecipe& tail = r.tail;
    Channel out ((size_t) length, 0.0);

    double sumOfGains = 0.0;
    for (double g : tail.bandGainsDb)
        sumOfGains += decibelsToGain (2.0 * g);
    const double normaliser = 1.0 / std::sqrt (sumOfGains);

    for (int band = 0; band < kNumBands; ++band)
    {
        const Channel noise = bandNoise (stream (r, channel, kTailBands + band), band, length);
        const double gain = decibelsToGain (tail.bandGainsDb[(size_t) band]) * normaliser;
        const double factor = decaying ? decayFactor (bandDecayTime (tail, band)) : 1.0;

        auto driftRandom = stream (r, channel, kBandDrift + band);
        const double driftRate = driftRandom.nextUniform (0.04, 0.2);
        const double driftPhase = driftRandom.nextUniform (0.0, 2.0 * kPi);

        double envelope = gain;

        for (int i = 0; i < length; ++i)
        {
            double g = envelope;
            if (driftDb != 0.0)
                g *= decibelsToGain (driftDb * std::sin (2.0 * kPi * driftRate * i / kRate + driftPhase));

            out[(size_t) i] += noise[(size_t) i] * g;
            envelope *= factor;
        }
    }

    return out;
}

/** The late tail of one channel from its onset on, after its build-up. */
Channel lateTail (const ImpulseRecipe& r, int channel, int length, double driftDb = 0.0)
{
    Channel out = octaveNoise (r, channel, length, true, driftDb);
    applyRaisedCosineRise (out, toFrames (r.tail.buildUp));
    return out;
}

void addLateTail (Channel& out, const ImpulseRecipe& r, int channel, double onset, double gain = 1.0,
                  double driftDb = 0.0)
{
    const int start = toFrames (onset);
    addAt (out, lateTail (r, channel, (int) out.size() - start, driftDb), start, gain);
}

/** A tap smeared by a one-pole low-pass: the lower the cutoff, the duller. */
void addDullTap (Channel& out, double time, double gain, double cutoff)
{
    const double a = std::exp (-2.0 * kPi * cutoff / kRate);
    int index = toFrames (time);
    double weight = (1.0 - a) * gain;

    for (int n = 0; n < 256 && index < (int) out.size(); ++n, ++index)
    {
        out[(size_t) index] += weight;
        weight *= a;
    }
}

void addReflections (Channel& out, const ImpulseRecipe& r, int channel)
{
    const ReflectionRecipe& er = r.reflections;
    if (er.count <= 0)
        return;

    auto random = stream (r, channel, kReflectionTaps);
    const double start3 = er.start * er.start * er.start;
    const double end3 = er.end * er.end * er.end;

    for (int i = 0; i < er.count; ++i)
    {
        // Density proportional to t^2: invert the cubic distribution.
        const double t = i == 0 ? er.start : std::cbrt (start3 + random.nextUniform() * (end3 - start3));
        const double magnitude = i == 0 ? 1.0 : random.nextUniform (0.5, 1.0);
        const double gain = er.level * (er.start / t) * magnitude * random.nextSign();
        const double position = (t - er.start) / (er.end - er.start);
        addDullTap (out, t, gain, 16000.0 * std::pow (3000.0 / 16000.0, position));
    }
}

/** An exponentially decaying sinusoid added from start on. */
void addDecayingSine (Channel& out, double start, double frequency, double decayTime, double amplitude,
                      double phase)
{
    const double w = 2.0 * kPi * frequency / kRate;
    const double r = decayFactor (decayTime);
    const double stepRe = r * std::cos (w), stepIm = r * std::sin (w);
    double re = amplitude * std::cos (phase), im = amplitude * std::sin (phase);

    for (size_t i = (size_t) toFrames (start); i < out.size(); ++i)
    {
        out[i] += im;
        const double nextRe = re * stepRe - im * stepIm;
        im = re * stepIm + im * stepRe;
        re = nextRe;
    }
}

//==============================================================================
void room (Channel& out, const ImpulseRecipe& r, int channel, double driftDb = 0.0)
{
    addReflections (out, r, channel);
    addLateTail (out, r, channel, r.tail.onset, 1.0, driftDb);
}

void hangar (Channel& out, const ImpulseRecipe& r, int channel)
{
    room (out, r, channel);

    // Flutter between two parallel walls 14 m apart: a dull tap every 83 ms
    // that dies away over 2.4 s.
    auto random = stream (r, channel, kFlutter);
    constexpr double period = 0.083, first = 0.18, flutterDecay = 2.4;

    for (int j = 0; j < 24; ++j)
    {
        const double t = first + j * period + random.nextUniform (-0.0003, 0.0003);
        const double gain = 2.0 * std::exp (-kLn1000 * (t - first) / flutterDecay) * random.nextUniform (0.8, 1.0);
        addDullTap (out, t, gain, 6000.0 * std::pow (2000.0 / 6000.0, j / 23.0));
    }
}

void canyon (Channel& out, const ImpulseRecipe& r, int channel)
{
    addLateTail (out, r, channel, r.tail.onset, 0.12);

    // The echoes come from the same walls in both channels: their times come
    // from channel 0's stream.
    auto layout = stream (r, 0, kEchoes);
    constexpr int numEchoes = 8;

    for (int i = 0; i < numEchoes; ++i)
    {
        const double t = std::clamp (0.25 * std::pow (10.0, (i + layout.nextUniform (-0.3, 0.3)) / (numEchoes - 1)),
                                     0.25, 2.5);
        const double distance = i / double (numEchoes - 1);
        const bool nearSide = (i % 2) == channel;
        const double gain = std::pow (0.25 / t, 0.7) * (nearSide ? 1.0 : 0.3);
        const double smear = 0.012 + 0.04 * distance;
        const int length = toFrames (6.0 * smear);

        GaussianSource noise (stream (r, channel, kEchoBursts + i));
        FilterChain dulling;
        dulling.lowPass4 (6000.0 * std::pow (0.2, distance));

        Channel burst ((size_t) length);
        const double factor = std::exp (-1.0 / (smear * kRate));
        double envelope = 1.0;

        for (auto& x : burst)
        {
            x = dulling.process (noise.next()) * envelope;
            envelope *= factor;
        }

        applyRaisedCosineRise (burst, toFrames (0.002));
        addAt (out, burst, toFrames (t + (nearSide ? 0.0 : 0.008)), gain);
    }
}

void elevator (Channel& out, const ImpulseRecipe& r, int channel)
{
    room (out, r, channel);

    // The cabin's modes are the same in both channels; level and phase are not.
    auto modes = stream (r, 0, kResonances);
    auto levels = stream (r, channel, kResonanceLevels);

    for (int j = 0; j < 20; ++j)
    {
        const double frequency = 120.0 * std::pow (900.0 / 120.0, modes.nextUniform());
        const double decayTime = 0.6 * std::pow (frequency / 300.0, -0.15);
        addDecayingSine (out, 0.001, frequency, decayTime, 0.5 * levels.nextUniform (0.5, 1.0),
                         levels.nextUniform (0.0, 2.0 * kPi));
    }
}

/** The engine estimates a decay only from the frames that start at least
    300 ms before an impulse's last non-zero sample, and that stretch must
    reach the -5 dB point of the energy decay. So the gated and the inverse
    impulse do not end in true silence: a faint floor (gated) or residue
    (inverse), far below the checks' limits, carries on to the end. */
void gated (Channel& out, const ImpulseRecipe& r, int channel)
{
    constexpr double open = 0.35, fall = 0.02, floorDb = -80.0;
    GaussianSource noise (stream (r, channel, kNoise));
    double previous = 0.0;

    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = (double) i / kRate;
        const double white = noise.next();
        const double bright = white - 0.5 * previous; // tilt towards the highs
        previous = white;

        double level = 1.0;
        if (t >= open + fall)
            level = decibelsToGain (floorDb);
        else if (t >= open)
            level = decibelsToGain (floorDb * (t - open) / fall);

        out[i] = bright * level;
    }

    applyRaisedCosineRise (out, toFrames (0.001));
}

void inverse (Channel& out, const ImpulseRecipe& r, int channel)
{
    // A hall tail run backwards: it swells by riseDb until the cut, fast at
    // first and levelling off towards the cut (quadratic in dB, so that the
    // -5 dB point of its energy comes well before the cut), then a faint
    // short residue remains.
    constexpr double cut = 2.9, cutLength = 0.005, residueDb = -40.0, residueDecay = 0.4;
    constexpr double riseDb = 40.0, curvature = 2.0;
    const Channel body = octaveNoise (r, channel, (int) out.size(), false, 0.0);

    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = (double) i / kRate;
        double level;

        if (t < cut)
            level = decibelsToGain (-riseDb * std::pow ((cut - t) / cut, curvature));
        else if (t < cut + cutLength)
        {
            const double residue = decibelsToGain (residueDb);
            level = residue + (1.0 - residue) * 0.5 * (1.0 + std::cos (kPi * (t - cut) / cutLength));
        }
        else
            level = decibelsToGain (residueDb) * std::exp (-kLn1000 * (t - cut - cutLength) / residueDecay);

        out[i] = body[i] * level;
    }

    applyRaisedCosineRise (out, toFrames (0.005));
}

double peakOf (const Channel& samples)
{
    double peak = 0.0;
    for (double x : samples)
        peak = std::max (peak, std::abs (x));
    return peak;
}

void lofi (Channel& out, const ImpulseRecipe& r, int channel)
{
    room (out, r, channel);

    FilterChain band;
    band.highPass4 (250.0).lowPass4 (3500.0);
    band.process (out);

    // Held at a quarter of the rate: 11025 Hz.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = out[i - i % 4];

    const double peak = peakOf (out);
    const double drive = 2.0, mu = 255.0;

    for (auto& x : out)
    {
        const double clipped = std::tanh (drive * x / peak) / std::tanh (drive);

        // 8-bit mu-law: coarse steps, yet the quiet tail keeps its shape.
        const double compressed = std::log1p (mu * std::abs (clipped)) / std::log1p (mu);
        const double stepped = std::round (compressed * 127.0) / 127.0;
        x = std::copysign ((std::pow (1.0 + mu, stepped) - 1.0) / mu, clipped);
    }
}

void shadow (Channel& out, const ImpulseRecipe& r, int channel)
{
    // The right channel starts 4 ms later: wider.
    addLateTail (out, r, channel, r.tail.onset + 0.004 * channel);

    FilterChain darkening;
    darkening.lowPass4 (2000.0);
    darkening.process (out);
}

void sheetMetal (Channel& out, const ImpulseRecipe& r, int channel)
{
    // Modes of a simply supported rectangular plate: f ~ m^2 + (n / aspect)^2.
    constexpr double aspect = 1.37, lowest = 80.0, highest = 12000.0;
    constexpr int numModes = 400;
    const double base = 14.0;

    std::vector<double> frequencies;
    for (int m = 1; m < 200; ++m)
        for (int n = 1; n < 200; ++n)
        {
            const double f = base * (m * m + (n / aspect) * (n / aspect));
            if (f >= lowest && f <= highest)
                frequencies.push_back (f);
        }

    std::sort (frequencies.begin(), frequencies.end());
    if ((int) frequencies.size() < numModes)
        throw std::logic_error ("too few plate modes");

    auto random = stream (r, channel, kModes);
    const double stride = (frequencies.size() - 1) / double (numModes - 1);

    for (int j = 0; j < numModes; ++j)
    {
        const double f = frequencies[(size_t) std::lround (j * stride)];
        const double decayTime = std::clamp (r.tail.decayTime * 0.95 * std::pow (f / 200.0, -0.45), 0.4, 7.0);
        const double amplitude = 0.1 * random.nextUniform (0.3, 1.0) * std::pow (f / 1000.0, -0.15);
        addDecayingSine (out, 0.0005, f, decayTime, amplitude, random.nextUniform (0.0, 2.0 * kPi));
    }
}

/** A spring: a loop of a delay and 100 first-order all-passes that disperse
    every round trip into a chirp, damped by a one-pole low-pass. */
Channel springLoop (int length, double recurrence, double decayTime, double dampingCutoff)
{
    constexpr int numAllPasses = 100;
    constexpr double a = -0.7;
    constexpr double chainDelay = 0.011; // the all-passes' group delay in the band, roughly

    const int delay = toFrames (recurrence - chainDelay);
    const double loopGain = std::pow (10.0, -3.0 * recurrence / decayTime);
    const double damping = std::exp (-2.0 * kPi * dampingCutoff / kRate);

    std::vector<double> apIn (numAllPasses, 0.0), apOut (numAllPasses, 0.0);
    Channel line ((size_t) delay, 0.0);
    Channel out ((size_t) length, 0.0);
    double lowPassState = 0.0;
    size_t writeIndex = 0;

    for (int i = 0; i < length; ++i)
    {
        lowPassState = (1.0 - damping) * line[writeIndex] + damping * lowPassState;
        double x = (i == 0 ? 1.0 : 0.0) + loopGain * lowPassState;

        for (int s = 0; s < numAllPasses; ++s)
        {
            const double y = a * x + apIn[(size_t) s] - a * apOut[(size_t) s];
            apIn[(size_t) s] = x;
            apOut[(size_t) s] = y;
            x = y;
        }

        out[(size_t) i] = x;
        line[writeIndex] = x;
        writeIndex = (writeIndex + 1) % line.size();
    }

    return out;
}

void spring (Channel& out, const ImpulseRecipe& r, int channel, bool twoSprings)
{
    // Each side's springs are a little longer or shorter than nominal.
    const double spread = stream (r, channel, kNoise).nextUniform (0.97, 1.03);
    const int length = (int) out.size();

    if (twoSprings)
    {
        addAt (out, springLoop (length, 0.028 * spread, r.tail.decayTime, 3000.0), 0);
        addAt (out, springLoop (length, 0.041 * spread, r.tail.decayTime, 3000.0), 0, 0.8);
    }
    else
    {
        addAt (out, springLoop (length, 0.035 * spread, r.tail.decayTime, 6000.0), 0);
    }

    FilterChain band;
    band.highPass4 (80.0).lowPass4 (twoSprings ? 3000.0 : 4500.0);
    band.process (out);
}

} // namespace

ImpulseSynthesiser::Channels ImpulseSynthesiser::synthesise (const ImpulseRecipe& r)
{
    Channels channels;

    for (int c = 0; c < 2; ++c)
    {
        Channel& out = channels[(size_t) c];
        out.assign ((size_t) r.numFrames, 0.0);

        switch (r.character)
        {
            case ImpulseCharacter::room:       room (out, r, c); break;
            case ImpulseCharacter::hangar:     hangar (out, r, c); break;
            case ImpulseCharacter::canyon:     canyon (out, r, c); break;
            case ImpulseCharacter::elevator:   elevator (out, r, c); break;
            case ImpulseCharacter::gated:      gated (out, r, c); break;
            case ImpulseCharacter::inverse:    inverse (out, r, c); break;
            case ImpulseCharacter::lofi:       lofi (out, r, c); break;
            case ImpulseCharacter::shadow:     shadow (out, r, c); break;
            case ImpulseCharacter::sheetMetal: sheetMetal (out, r, c); break;
            case ImpulseCharacter::nuvra:      room (out, r, c, 3.0); break;
            case ImpulseCharacter::spring:     spring (out, r, c, false); break;
            case ImpulseCharacter::twoSprings: spring (out, r, c, true); break;
        }
    }

    return channels;
}

} // namespace halcyra::impulses
