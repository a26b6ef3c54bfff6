#include "Tessival_ShimmerReverb.h"

#include "FeedbackTail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halcyra
{

namespace
{
    constexpr double maxFeedback = 0.3535;
    constexpr double modulationSeconds = 0.002;
    constexpr float rightOffsetSeconds = 0.0001f;
} // namespace

double Tessival_ShimmerReverb::tailSeconds (float decay, float sizeStride) noexcept
{
    // As render shapes the feedback; the Hadamard matrix is unnormalised, so
    // a pass through it gains sqrt (8).
    const double shaped = std::pow (std::clamp (decay, 0.001f, 1.0f), 0.2f);
    const int stride = std::clamp (static_cast<int> (sizeStride), 0, 10);

    double longestLine = 0.0;
    for (int line = 0; line < ShimmerReverb8x8::numLines; ++line)
        longestLine = std::max (longestLine, (double) ShimmerReverb8x8::lineDelaySeconds (stride, line));

    longestLine += rightOffsetSeconds + modulationSeconds;
    return feedbackTailSeconds (shaped * maxFeedback * std::sqrt (8.0), longestLine);
}

Tessival_ShimmerReverb::Tessival_ShimmerReverb()
    : modulationValues (static_cast<size_t> (maxBlockSize), 0.0f),
      feedbackValues (static_cast<size_t> (maxBlockSize), 0.0f)
{
}

void Tessival_ShimmerReverb::prepare (double sampleRate, int maximumBlockSize)
{
    const auto rate = static_cast<float> (sampleRate);
    leftNetwork.setSampleRate (rate);
    rightNetwork.setSampleRate (rate);

    // Two steps of rate x pi / sampleRate per sample turn the oscillator by
    // 2 pi x rate / sampleRate.
    oscillatorCoefficient = static_cast<float> (3.141592653589793 / sampleRate);

    for (auto* smoother : { &decaySmoother, &rateSmoother, &depthSmoother })
    {
        smoother->prepare (sampleRate);
        smoother->allocate (maximumBlockSize);
    }

    // Written again, not only at construction: a page shared since then with
    // a forked child would fault at the first block of the mode.
    std::fill (modulationValues.begin(), modulationValues.end(), 0.0f);
    std::fill (feedbackValues.begin(), feedbackValues.end(), 0.0f);

    preparedBlockSize = maximumBlockSize;
    // Fresh buffers are silent already.
    idleClearing.markSilent();
}

void Tessival_ShimmerReverb::reset() noexcept
{
    // The delay memory the idle blocks have not silenced yet.
    idleClearing.clear (SIZE_MAX, [this] (std::size_t& skip, std::size_t& budget) { clearSlice (skip, budget); });

    leftNetwork.resetState();
    rightNetwork.resetState();
    decaySmoother.reset();
    rateSmoother.reset();
    depthSmoother.reset();
}

void Tessival_ShimmerReverb::clearWhileIdle (std::size_t maxSamples) noexcept
{
    idleClearing.clear (maxSamples, [this] (std::size_t& skip, std::size_t& budget) { clearSlice (skip, budget); });
}

void Tessival_ShimmerReverb::clearSlice (std::size_t& skip, std::size_t& budget) noexcept
{
    leftNetwork.clearSlice (skip, budget);
    rightNetwork.clearSlice (skip, budget);
}

void Tessival_ShimmerReverb::render (float* left, float* right, int numSamples) noexcept
{
    // Checked before any smoother vector or work array is written.
    if (numSamples > maxBlockSize || numSamples > preparedBlockSize)
        return;

    idleClearing.markPlaying();
    decaySmoother.fill (numSamples);
    rateSmoother.fill (numSamples);
    depthSmoother.fill (numSamples);

    const auto stride = static_cast<int> (sizeStride);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto n = static_cast<size_t> (i);
        const float shaped = std::pow (decaySmoother.values[n], 0.2f);
        feedbackValues[n] = static_cast<float> (static_cast<double> (shaped) * maxFeedback);
    }

    generateModulation (numSamples);

    leftNetwork.processBlock (left, preDelaySeconds, stride, feedbackValues.data(), pitchSemitones,
                              modulationValues.data(), damping, 0.0f, left, numSamples);

    if (right != nullptr)
        rightNetwork.processBlock (right, preDelaySeconds, stride, feedbackValues.data(), pitchSemitones,
                                   modulationValues.data(), damping, rightOffsetSeconds, right, numSamples);
}

void Tessival_ShimmerReverb::generateModulation (int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto n = static_cast<size_t> (i);
        const float w = rateSmoother.values[n] * oscillatorCoefficient;

        // Two rotations per sample; sine and cosine stay in quadrature.
        oscillatorSine += w * oscillatorCosine;
        oscillatorCosine -= w * oscillatorSine;
        oscillatorSine += w * oscillatorCosine;
        oscillatorCosine -= w * oscillatorSine;

        const double depthSeconds = static_cast<double> (depthSmoother.values[n]) * modulationSeconds;
        modulationValues[n] = static_cast<float> (static_cast<double> (oscillatorSine) * depthSeconds);
    }
}

} // namespace halcyra
