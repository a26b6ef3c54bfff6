#pragma once

#include <cstdint>

namespace halcyra
{

/** What a module is prepared for: the rate and the shape of the buffer its
    render will receive, and whether the host renders offline (a bounce),
    as far as it has said so before preparing. */
struct RenderSpec
{
    double sampleRate = 44100.0;
    int32_t numChannels = 2;
    int32_t maxBlockSize = 0;
    bool nonRealtime = false;
};

} // namespace halcyra
