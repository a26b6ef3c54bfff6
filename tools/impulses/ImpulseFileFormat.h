#pragma once

namespace halcyra::impulses
{

/** Container of an impulse file: RIFF WAVE or AIFF-C, both with 24-bit
    stereo PCM at 44100 Hz. */
enum class ImpulseFileFormat
{
    wav,
    aiffc
};

} // namespace halcyra::impulses
