#pragma once

#include "SplitMix64.h"

#include <array>
#include <cstdint>

namespace halcyra::impulses
{

/** Blackman and Vigna's xoshiro256**. The impulses must come out byte for
    byte the same with any standard library, so none of <random>'s engines
    or distributions is used.
*/
class Xoshiro256StarStar
{
public:
    explicit Xoshiro256StarStar (uint64_t seed) noexcept
    {
        SplitMix64 seeder (seed);

        for (auto& word : state)
            word = seeder.next();
    }

    /** An independent stream for one component of one channel of an
        impulse: every (seed, channel, component) triple gets its own seed. */
    static Xoshiro256StarStar forStream (uint64_t seed, int channel, int component) noexcept
    {
        constexpr uint64_t channelSpread = 0xd1b54a32d192ed03u;
        constexpr uint64_t componentSpread = 0x8cb92ba72f3d8dd7u;

        SplitMix64 mixer (seed ^ (channelSpread * static_cast<uint64_t> (channel + 1)));
        const uint64_t channelSeed = mixer.next();
        SplitMix64 componentMixer (channelSeed ^ (componentSpread * static_cast<uint64_t> (component + 1)));
        return Xoshiro256StarStar (componentMixer.next());
    }

    uint64_t next() noexcept
    {
        const uint64_t result = rotateLeft (state[1] * 5, 7) * 9;
        const uint64_t t = state[1] << 17;

        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotateLeft (state[3], 45);

        return result;
    }

    /** Uniform in [0, 1), 53 random bits. */
    double nextUniform() noexcept
    {
        return static_cast<double> (next() >> 11) * 0x1.0p-53;
    }

    /** Uniform in [low, high). */
    double nextUniform (double low, double high) noexcept
    {
        return low + (high - low) * nextUniform();
    }

    /** +1 or -1 with equal odds. */
    double nextSign() noexcept
    {
        return (next() >> 63) != 0 ? 1.0 : -1.0;
    }

private:
    static uint64_t rotateLeft (uint64_t x, int k) noexcept
    {
        return (x << k) | (x >> (64 - k));
    }

    std::array<uint64_t, 4> state {};
};

} // namespace halcyra::impulses
