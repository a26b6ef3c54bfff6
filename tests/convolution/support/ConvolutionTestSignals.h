#pragma once

#include "engine/CConvolverSeam.h"
#include "engine/quorinIf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Planar multichannel signal.
using Planar = std::vector<std::vector<float>>;

// Uniform noise in [-1, 1).
inline std::vector<float> RandomSignal(int length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> signal(static_cast<std::size_t>(length));
    for (float& x : signal)
        x = uniform(random);
    return signal;
}

inline Planar RandomPlanar(int channels, int length, uint32_t seed)
{
    Planar signal;
    for (int channel = 0; channel < channels; ++channel)
        signal.push_back(RandomSignal(length, seed + 7919u * static_cast<uint32_t>(channel)));
    return signal;
}

// A stereo impulse of Gaussian noise decaying by 60 dB over its length.
inline Planar DecayingNoise(int length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, 0.3f);
    Planar impulse(2, std::vector<float>(static_cast<std::size_t>(length)));
    for (std::vector<float>& channel : impulse)
        for (int i = 0; i < length; ++i)
            channel[static_cast<std::size_t>(i)] =
                gauss(random) * static_cast<float>(std::pow(10.0, -3.0 * i / length));
    return impulse;
}

// A 1 followed by zeros.
inline std::vector<float> UnitImpulse(int length)
{
    std::vector<float> impulse(static_cast<std::size_t>(length), 0.0f);
    impulse[0] = 1.0f;
    return impulse;
}

// Linear convolution of x with h at time t, in double precision.
inline double DirectConvolutionAt(const std::vector<float>& x, const std::vector<float>& h, long t)
{
    const long first = std::max(0L, t - static_cast<long>(x.size()) + 1);
    const long last = std::min(t, static_cast<long>(h.size()) - 1);
    double sum = 0.0;
    for (long k = first; k <= last; ++k)
        sum += static_cast<double>(h[static_cast<std::size_t>(k)]) * x[static_cast<std::size_t>(t - k)];
    return sum;
}

inline int LoadImpulse(quorinIf* engine, const Planar& impulse, int storedLength = 0)
{
    std::vector<const float*> channels;
    for (const std::vector<float>& channel : impulse)
        channels.push_back(channel.data());
    return CConvolverSeam::LoadProcessedImpulse(engine, channels.data(), static_cast<int>(impulse[0].size()),
                                                static_cast<int>(impulse.size()), storedLength);
}

// SetImpulseResponse with a planar impulse.
inline int SetImpulse(quorinIf* engine, const Planar& impulse, int sampleRate)
{
    std::vector<const float*> channels;
    for (const std::vector<float>& channel : impulse)
        channels.push_back(channel.data());
    return engine->SetImpulseResponse(channels.data(), static_cast<int>(impulse[0].size()),
                                      static_cast<int>(impulse.size()), sampleRate);
}

// The processed impulse as Process uses it; empty when it cannot be read.
inline Planar ReadProcessedImpulse(quorinIf* engine)
{
    int length = 0;
    int channels = 0;
    if (engine->GetProcessImpulseResponse(nullptr, &length, &channels) != kQuorinInvalidArgument || length < 1)
        return {};
    Planar impulse(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(length)));
    std::vector<float*> pointers;
    for (std::vector<float>& channel : impulse)
        pointers.push_back(channel.data());
    if (engine->GetProcessImpulseResponse(pointers.data(), &length, &channels) != kQuorinNoError)
        return {};
    return impulse;
}

// The call the loader makes after a preparation: adopts the pending impulse.
inline int Adopt(quorinIf* engine)
{
    return engine->Process(nullptr, nullptr, 0);
}

// Runs `input` through the engine in place, host block sizes taken from
// `pattern` in turn. Every call must succeed.
inline Planar ProcessInBlocks(quorinIf* engine, const Planar& input, const std::vector<int>& pattern,
                              int* failures = nullptr)
{
    Planar output = input;
    const int length = static_cast<int>(input[0].size());
    std::vector<float*> pointers(output.size());
    std::size_t step = 0;
    for (int position = 0; position < length; ++step)
    {
        const int count = std::min(pattern[step % pattern.size()], length - position);
        for (std::size_t channel = 0; channel < output.size(); ++channel)
            pointers[channel] = output[channel].data() + position;
        const int result =
            engine->Process(const_cast<const float**>(pointers.data()), pointers.data(), count);
        if (result != kQuorinNoError && failures != nullptr)
            ++*failures;
        position += count;
    }
    return output;
}

inline float PeakOf(const std::vector<float>& signal)
{
    float peak = 0.0f;
    for (float x : signal)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

// Largest |output[t + delay] - (x * h)[t]| over the checked times, divided by
// the output's peak. Long cases check every stride-th sample so the double
// reference stays cheap; the first `delay` samples must be exactly zero.
inline double RelativeConvolutionError(const std::vector<float>& output, const std::vector<float>& x,
                                       const std::vector<float>& h, int delay, double budget = 1e7)
{
    const long length = static_cast<long>(output.size());
    for (long t = 0; t < std::min<long>(delay, length); ++t)
        if (output[static_cast<std::size_t>(t)] != 0.0f)
            return 1.0;
    const double cost = static_cast<double>(length) * static_cast<double>(h.size());
    const long stride = std::max(1L, static_cast<long>(std::ceil(cost / budget))) | 1L;
    const double peak = std::max(1e-30, static_cast<double>(PeakOf(output)));
    double worst = 0.0;
    for (long t = 0; t + delay < length; t += stride)
    {
        const double expected = DirectConvolutionAt(x, h, t);
        worst = std::max(worst, std::fabs(output[static_cast<std::size_t>(t + delay)] - expected));
    }
    return worst / peak;
}
