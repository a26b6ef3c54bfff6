#pragma once

#include <cstddef>
#include <vector>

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

/** The modes with a file, one each: resources/CMakeLists.txt lists the
    files by mode, and EmbeddedImpulses.cpp checks the list against these. */
constexpr int kFirstEmbeddedImpulseMode = 2;
constexpr int kLastEmbeddedImpulseMode = 22;

/** The impulse file of a convolution mode (kFirstEmbeddedImpulseMode to
    kLastEmbeddedImpulseMode): stereo, 24-bit, 44100 Hz, WAV or AIFF-C.
    Empty for every other mode. */
EmbeddedImpulse getEmbeddedImpulse (int mode) noexcept;

/** The files of modes 0 to numModes - 1, indexed by mode: the table the
    impulse loader takes. */
std::vector<EmbeddedImpulse> getEmbeddedImpulsesByMode (int numModes);

} // namespace halcyra
