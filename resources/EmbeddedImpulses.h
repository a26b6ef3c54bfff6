#pragma once

#include <cstddef>

namespace halcyra
{

/** One embedded impulse file: the whole file as the generator wrote it. */
struct EmbeddedImpulse
{
    const void* data = nullptr;
    size_t size = 0;
    const char* fileName = nullptr;

    bool isEmpty() const noexcept { return data == nullptr || size == 0; }
};

/** The impulse file of a convolution mode (2 to 22): stereo, 24-bit,
    44100 Hz, WAV or AIFF-C. Empty for every other mode. */
EmbeddedImpulse getEmbeddedImpulse (int mode) noexcept;

} // namespace halcyra
