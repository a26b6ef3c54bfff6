#pragma once

#include <cstdint>

namespace halcyra::impulses
{

/** Steele, Lea and Flood's SplitMix64: expands one 64-bit seed into a
    sequence of well-mixed words. Used only to seed the main generator.
*/
class SplitMix64
{
public:
    explicit SplitMix64 (uint64_t seed) noexcept : state (seed) {}

    uint64_t next() noexcept
    {
        uint64_t z = (state += UINT64_C (0x9e3779b97f4a7c15));
        z = (z ^ (z >> 30)) * UINT64_C (0xbf58476d1ce4e5b9);
        z = (z ^ (z >> 27)) * UINT64_C (0x94d049bb133111eb);
        return z ^ (z >> 31);
    }

private:
    uint64_t state;
};

} // namespace halcyra::impulses
