#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace halcyra::impulses
{

/** The last steps of every impulse: end fade, level and 24-bit
    quantisation. */
class ImpulseMastering
{
public:
    static constexpr double kFadeSeconds = 0.02;
    static constexpr double kTargetEnergy = 0.5;
    static constexpr double kPeakLimit = 0.89; // -1 dBFS

    using Channels = std::array<std::vector<double>, 2>;
    using Quantised = std::array<std::vector<int32_t>, 2>;

    /** A raised-cosine fade over the last 20 ms that reaches exactly 0 at
        the last frame. */
    static void applyEndFade (Channels& channels, double sampleRate);

    /** The gain that gives the loudest channel an energy (sum of squares) of
        0.5, or less when the peak would then exceed 0.89. */
    static double levelGain (const Channels& channels);

    /** Rounds to the nearest 24-bit step, clamped to the 24-bit range. */
    static int32_t quantise (double sample) noexcept;

    /** All three steps. */
    static Quantised master (Channels channels, double sampleRate);
};

} // namespace halcyra::impulses
