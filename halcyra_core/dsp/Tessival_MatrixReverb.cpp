/*
 * Runs the Matrix reverb mode. Each block fills five smoothers, pre-delays each channel in place,
 * turns smoothed decay into feedback gains and the oscillator into modulation in seconds, then
 * drives one 8x8 network per channel with opposite line offsets. prepare must come before render.
 * reset and clearWhileIdle share one idle-clearing run over both networks' and both pre-delays'
 * memory, and render restarts that run.
 */
#include "Tessival_MatrixReverb.h"

#include "FeedbackTail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halcyra
{

namespace
{
    // The feedback gain at decay 1; the shaping in render and tailSeconds gives 0 at decay 0.
    constexpr float maxFeedback = 0.35f;
    // At depth 1 the oscillator's swing of -1..1 moves the lines by up to 1 ms either way.
    constexpr float modulationSeconds = 0.001f;

    // The left network's even lines get shorter, the right network's longer.
    constexpr float leftOffsetSeconds = -0.0005f;
    constexpr float rightOffsetSeconds = 0.0005f;
} // namespace

double Tessival_MatrixReverb::tailSeconds (float decay, float size) noexcept
{
    // As render shapes the feedback; the Hadamard matrix is unnormalised, so
    // a pass through it gains sqrt (8). Lines reach 31 ms stretched by up to
    // ten times the size, plus the swing of offset and modulation.
    const float remaining = 1.0f - std::clamp (decay, 0.0f, 1.0f);
    // Decay 0.5 gives remaining 0.5, so (1 - 0.25) x 0.35 = 0.2625.
    const double feedback = (1.0 - remaining * remaining) * maxFeedback;
    // Size 1 stretches 0.031 s ten times to 0.31 s, then adds 0.0005 and 0.001 for 0.3115 s.
    const double longestLine = 0.031 * (1.0 + 9.0 * std::clamp (size, 0.0f, 1.0f))
                               + std::abs (rightOffsetSeconds) + modulationSeconds;
    // At decay 1 a pass gains 0.35 x 2.83, about 0.99.
    return feedbackTailSeconds (feedback * std::sqrt (8.0), longestLine);
}

void Tessival_MatrixReverb::prepare (double sampleRate, int maximumBlockSize)
{
    const auto rate = static_cast<float> (sampleRate);
    leftNetwork.setSampleRate (rate);
    rightNetwork.setSampleRate (rate);

    const auto oneSecond = static_cast<int> (rate);
    leftPreDelay.prepare (rate, oneSecond);
    rightPreDelay.prepare (rate, oneSecond);

    modulationOscillator.prepare (sampleRate);

    for (auto* smoother : smoothers())
    {
        smoother->prepare (sampleRate);
        smoother->allocate (maximumBlockSize);
    }

    preparedBlockSize = maximumBlockSize;
    // Fresh buffers are silent already.
    idleClearing.markSilent();
}

void Tessival_MatrixReverb::reset() noexcept
{
    // The delay memory the idle blocks have not silenced yet.
    idleClearing.clear (SIZE_MAX, [this] (std::size_t& skip, std::size_t& budget) { clearSlice (skip, budget); });

    leftNetwork.resetState();
    rightNetwork.resetState();

    for (auto* smoother : smoothers())
        smoother->reset();
}

void Tessival_MatrixReverb::clearWhileIdle (std::size_t maxSamples) noexcept
{
    idleClearing.clear (maxSamples, [this] (std::size_t& skip, std::size_t& budget) { clearSlice (skip, budget); });
}

void Tessival_MatrixReverb::clearSlice (std::size_t& skip, std::size_t& budget) noexcept
{
    // The order fixes where each buffer sits in the run, so a skip carried over from an earlier
    // call lands on the same samples; changing it would leave parts unsilenced.
    leftNetwork.clearSlice (skip, budget);
    rightNetwork.clearSlice (skip, budget);
    leftPreDelay.clearSlice (skip, budget);
    rightPreDelay.clearSlice (skip, budget);
}

void Tessival_MatrixReverb::render (float* left, float* right, int numSamples) noexcept
{
    // Checked before any work array is written.
    if (numSamples > maxBlockSize || numSamples > preparedBlockSize)
        return;

    // A played block writes into the delay memory again, so idle clearing has to start over.
    idleClearing.markPlaying();
    for (auto* smoother : smoothers())
        smoother->fill (numSamples);

    leftPreDelay.process (left, left, preDelaySeconds, numSamples);
    if (right != nullptr)
        rightPreDelay.process (right, right, preDelaySeconds, numSamples);

    const float* const decay = decaySmoother.values.data();
    const float* const depth = depthSmoother.values.data();
    // A negative numSamples gives a count of 0, so the loops below do nothing.
    const auto count = static_cast<size_t> (std::max (numSamples, 0));

    for (size_t i = 0; i < count; ++i)
    {
        const float remaining = 1.0f - decay[i];
        feedbackValues[i] = (1.0f - remaining * remaining) * maxFeedback;
    }

    modulationOscillator.generateBlock (rateSmoother.values.data(), nullptr, modulationValues.data(), numSamples);
    for (size_t i = 0; i < count; ++i)
        modulationValues[i] = modulationValues[i] * depth[i] * modulationSeconds;

    leftNetwork.processBlock (left, sizeSmoother.values.data(), feedbackValues.data(), modulationValues.data(),
                              dampingSmoother.values.data(), leftOffsetSeconds, interpolation, left, numSamples);

    if (right != nullptr)
        rightNetwork.processBlock (right, sizeSmoother.values.data(), feedbackValues.data(), modulationValues.data(),
                                   dampingSmoother.values.data(), rightOffsetSeconds, interpolation, right, numSamples);
}

} // namespace halcyra
