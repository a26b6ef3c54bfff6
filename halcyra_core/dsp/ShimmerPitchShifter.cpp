#include "ShimmerPitchShifter.h"

#include <algorithm>

#include "RingInterpolation.h"
#include "SliceClearing.h"

#include <new>

namespace
{
    // As long as the longest Shimmer line.
    constexpr float shifterWindowSeconds = 0.397f;
} // namespace

void ShimmerPitchShifter::setSampleRate (float rate)
{
    sampleRate = rate;
    inverseSampleRate = 1.0f / rate;
    windowSeconds = shifterWindowSeconds;
    inverseWindowSeconds = 1.0f / windowSeconds;
    windowSamples = static_cast<int> (windowSeconds * rate);

    // The shifter is optional: without memory the network runs without it.
    buffer.reset (new (std::nothrow) float[static_cast<size_t> (windowSamples)]());
    writeIndex = 0;

    headPhase1 = windowSeconds;
    headPhase2 = 0.5f * windowSeconds;
}

float ShimmerPitchShifter::process (float input, float ratio) noexcept
{
    if (buffer == nullptr)
        return 0.0f;

    // Head 1 fades in over the first half of its sweep and out over the
    // second; head 2 takes the rest.
    const float u = headPhase1 * inverseWindowSeconds;
    float gain = 1.0f;
    if (u < 0.5f)
        gain = 2.0f * u;
    else if (u > 0.5f)
        gain = 1.0f - 2.0f * (u - 0.5f);

    buffer[static_cast<size_t> (writeIndex)] = input;
    const float head1 = readHead (headPhase1);
    const float head2 = readHead (headPhase2);

    if (++writeIndex >= windowSamples)
        writeIndex = 0;

    const float phaseStep = inverseSampleRate * (ratio - 1.0f);
    headPhase1 = wrapPhase (headPhase1 - phaseStep);
    headPhase2 = wrapPhase (headPhase2 - phaseStep);

    return gain * head1 + (1.0f - gain) * head2;
}

float ShimmerPitchShifter::readHead (float phaseSeconds) const noexcept
{
    // A head's phase may reach a whole window (it starts there), and the
    // window in seconds is a fraction of a sample longer than in samples, so
    // one wrap is not always enough to land inside the buffer.
    const auto window = static_cast<float> (windowSamples);
    float position = static_cast<float> (writeIndex) - phaseSeconds * sampleRate;
    while (position < 0.0f)
        position += window;
    while (position >= window)
        position -= window;

    return RingInterpolation::cubic (buffer.get(), windowSamples, position);
}

float ShimmerPitchShifter::wrapPhase (float phaseSeconds) const noexcept
{
    if (phaseSeconds < 0.0f)
        return phaseSeconds + windowSeconds;
    if (phaseSeconds >= windowSeconds)
        return phaseSeconds - windowSeconds;
    return phaseSeconds;
}

void ShimmerPitchShifter::clear() noexcept
{
    if (buffer != nullptr)
        std::fill (buffer.get(), buffer.get() + windowSamples, 0.0f);
}

void ShimmerPitchShifter::clearSlice (std::size_t& skip, std::size_t& budget) noexcept
{
    ::clearSlice (buffer.get(), buffer != nullptr ? static_cast<std::size_t> (windowSamples) : 0, skip, budget);
}
