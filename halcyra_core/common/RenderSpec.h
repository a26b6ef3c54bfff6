#pragma once

#include <cstdint>

namespace halcyra
{

/** What a module is prepared for: the rate and the shape of the buffer its
    render will receive. */
struct RenderSpec
{
    double sampleRate = 44100.0;
    int32_t numChannels = 2;
    int32_t maxBlockSize = 0;
};

} // namespace halcyra
