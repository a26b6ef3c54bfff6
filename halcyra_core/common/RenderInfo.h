#pragma once

#include <cstdint>

namespace halcyra
{

/** Per-block information handed to every module's render. */
struct RenderInfo
{
    /** Samples of this block; the buffer may be longer. */
    int32_t numSamples = 0;

    /** Apply pending reverb changes inside render instead of leaving them to
        the loader thread. The processor always passes false. */
    bool synchronousUpdate = false;
};

} // namespace halcyra
