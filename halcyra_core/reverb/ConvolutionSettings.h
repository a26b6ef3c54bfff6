#pragma once

#include <atomic>
#include <cstdint>

namespace halcyra
{

/** The seven settings of a convolution pass. The loader keeps two records:
    requested (written by the reverb module from any thread) and applied (the
    settings of the last pass). Every field is an atomic value, so a reader
    never sees a half-written field; relaxed ordering is enough, since a value
    written during a pass simply differs from the applied copy and triggers
    the next pass.
*/
class ConvolutionSettings
{
public:
    ConvolutionSettings() = default;
    ConvolutionSettings (const ConvolutionSettings&) = delete;
    ConvolutionSettings& operator= (const ConvolutionSettings&) = delete;

    /** "ImpulseDecay", 0 to 1: how far the impulse is faded out. */
    float getImpulseDecay() const noexcept { return impulseDecay.load (relaxed); }
    void setImpulseDecay (float value) noexcept { impulseDecay.store (value, relaxed); }

    /** Time-stretch factor of the impulse, 0.5 to 1.5. */
    float getStretch() const noexcept { return stretch.load (relaxed); }
    void setStretch (float value) noexcept { stretch.store (value, relaxed); }

    /** Pre-delay in whole milliseconds. */
    int32_t getPreDelayMs() const noexcept { return preDelayMs.load (relaxed); }
    void setPreDelayMs (int32_t value) noexcept { preDelayMs.store (value, relaxed); }

    /** Damping low-pass frequency in Hz. */
    float getLowPassHz() const noexcept { return lowPassHz.load (relaxed); }
    void setLowPassHz (float value) noexcept { lowPassHz.store (value, relaxed); }

    /** Damping high-pass frequency in Hz. */
    float getHighPassHz() const noexcept { return highPassHz.load (relaxed); }
    void setHighPassHz (float value) noexcept { highPassHz.store (value, relaxed); }

    /** Pitch factor of the impulse. */
    float getPitch() const noexcept { return pitch.load (relaxed); }
    void setPitch (float value) noexcept { pitch.store (value, relaxed); }

    /** Play the impulse reversed. */
    bool getReverse() const noexcept { return reverse.load (relaxed); }
    void setReverse (bool value) noexcept { reverse.store (value, relaxed); }

    /** True when any field differs from the same field of other (exact
        comparison). */
    bool differsFrom (const ConvolutionSettings& other) const noexcept;

    /** Copies all seven fields of other. */
    void copyFrom (const ConvolutionSettings& other) noexcept;

private:
    static constexpr auto relaxed = std::memory_order_relaxed;

    std::atomic<float> impulseDecay { 1.0f };
    std::atomic<float> stretch { 1.0f };
    std::atomic<int32_t> preDelayMs { 0 };
    std::atomic<float> lowPassHz { 22000.0f };
    std::atomic<float> highPassHz { 10.0f };
    std::atomic<float> pitch { 1.0f };
    std::atomic<bool> reverse { false };
};

} // namespace halcyra
