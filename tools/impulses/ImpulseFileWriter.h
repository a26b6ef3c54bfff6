#pragma once

#include "ImpulseFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halcyra::impulses
{

/** Writes stereo 24-bit 44100 Hz PCM files with exactly the chunks the
    impulse loader expects: WAV with "fmt " and "data" only, AIFF-C with
    "FVER", "COMM" (compression "NONE") and "SSND" only. JUCE's own writers
    add a padding chunk (WAV) or write plain AIFF, hence this writer.
*/
class ImpulseFileWriter
{
public:
    static constexpr int kNumChannels = 2;
    static constexpr int kBitsPerSample = 24;
    static constexpr int kSampleRate = 44100;
    static constexpr int kBytesPerFrame = kNumChannels * kBitsPerSample / 8;
    static constexpr int kWavHeaderBytes = 44;
    static constexpr int kAiffcHeaderBytes = 86;
    static constexpr int32_t kMinSample = -8388608;
    static constexpr int32_t kMaxSample = 8388607;

    /** The complete file. Both channels hold the same number of frames of
        24-bit values (kMinSample to kMaxSample). */
    static std::vector<uint8_t> write (ImpulseFileFormat format,
                                       const std::vector<int32_t>& left,
                                       const std::vector<int32_t>& right);

    static size_t fileSize (ImpulseFileFormat format, size_t numFrames) noexcept;
};

} // namespace halcyra::impulses
