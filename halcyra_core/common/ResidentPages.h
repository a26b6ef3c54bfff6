#pragma once

#include <cstddef>

namespace halcyra
{

/** Takes the whole pages of data that has just been read out of the
    process's resident memory. Meant for the embedded files of the binary
    (impulses, images), which are read once per decode and would otherwise
    sit in memory until the next one: their pages stay in the system's file
    cache and come back from there when read again. Only read-only data
    backed by a file is released; anything else (data on the heap, in a
    writable mapping) is left as it is, so no caller can lose data through
    it. Never call it on the audio thread. */
void releaseResidentPages (const void* data, size_t size) noexcept;

} // namespace halcyra
