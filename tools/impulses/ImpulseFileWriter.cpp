/*
 * Serialises two equal-length channels of 24-bit samples into a complete WAV or AIFF-C file in
 * memory. write checks the channel lengths, reserves fileSize bytes in a ByteSink, and hands it to
 * the format's writer. That writer appends the header fields in order and then the interleaved
 * frames, little-endian for WAV and big-endian for AIFF-C. Each sample passes through
 * twosComplement24, which throws on an out-of-range value, so one bad sample aborts the whole
 * file. The final assertion ties the header sizes in the class constants to what the writers emit.
 */
#include "ImpulseFileWriter.h"

#include <cassert>
#include <stdexcept>

namespace halcyra::impulses
{

namespace
{

class ByteSink
{
public:
    explicit ByteSink (size_t capacity) { bytes.reserve (capacity); }

    // Takes a four-character string literal and writes its four characters without the terminating
    // null.
    void tag (const char (&fourCharacters)[5])
    {
        bytes.insert (bytes.end(), fourCharacters, fourCharacters + 4);
    }

    void littleEndian (uint32_t value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
            bytes.push_back (static_cast<uint8_t> (value >> (8 * i)));
    }

    void bigEndian (uint32_t value, int numBytes)
    {
        // Most significant byte first, so 0x123456 in 3 bytes gives 12 34 56.
        for (int i = numBytes - 1; i >= 0; --i)
            bytes.push_back (static_cast<uint8_t> (value >> (8 * i)));
    }

    void raw (std::initializer_list<uint8_t> values)
    {
        bytes.insert (bytes.end(), values.begin(), values.end());
    }

    std::vector<uint8_t> bytes;
};

uint32_t twosComplement24 (int32_t sample)
{
    if (sample < ImpulseFileWriter::kMinSample || sample > ImpulseFileWriter::kMaxSample)
        throw std::out_of_range ("sample outside 24 bits");

    // Masking keeps the low 24 bits of the two's complement: −1 becomes 0xFFFFFF and −8388608
    // becomes 0x800000.
    return static_cast<uint32_t> (sample) & 0xffffffu;
}

void writeWav (ByteSink& out, const std::vector<int32_t>& left, const std::vector<int32_t>& right)
{
    const auto dataBytes = static_cast<uint32_t> (left.size() * ImpulseFileWriter::kBytesPerFrame);

    out.tag ("RIFF");
    // The RIFF size counts everything after its own 8 bytes. That is 4 ("WAVE") + 24 ("fmt "
    // chunk) + 8 ("data" header) = 36, plus the sample bytes.
    out.littleEndian (36 + dataBytes, 4);
    out.tag ("WAVE");
    out.tag ("fmt ");
    out.littleEndian (16, 4);
    out.littleEndian (1, 2); // PCM
    out.littleEndian (ImpulseFileWriter::kNumChannels, 2);
    out.littleEndian (ImpulseFileWriter::kSampleRate, 4);
    // The byte rate is 44100 × 6 = 264600.
    out.littleEndian (ImpulseFileWriter::kSampleRate * ImpulseFileWriter::kBytesPerFrame, 4);
    out.littleEndian (ImpulseFileWriter::kBytesPerFrame, 2);
    out.littleEndian (ImpulseFileWriter::kBitsPerSample, 2);
    out.tag ("data");
    out.littleEndian (dataBytes, 4);

    for (size_t i = 0; i < left.size(); ++i)
    {
        out.littleEndian (twosComplement24 (left[i]), 3);
        out.littleEndian (twosComplement24 (right[i]), 3);
    }
}

void writeAiffc (ByteSink& out, const std::vector<int32_t>& left, const std::vector<int32_t>& right)
{
    const auto numFrames = static_cast<uint32_t> (left.size());
    const uint32_t dataBytes = numFrames * ImpulseFileWriter::kBytesPerFrame;

    out.tag ("FORM");
    // The FORM size counts everything after its own 8 bytes. That is 4 ("AIFC") + 12 (FVER) + 46
    // (COMM) + 16 (SSND header) = 78, so the header totals 86.
    out.bigEndian (78 + dataBytes, 4);
    out.tag ("AIFC");
    out.tag ("FVER");
    out.bigEndian (4, 4);
    out.bigEndian (0xA2805140u, 4); // AIFF-C version 1
    out.tag ("COMM");
    out.bigEndian (38, 4);
    out.bigEndian (ImpulseFileWriter::kNumChannels, 2);
    out.bigEndian (numFrames, 4);
    out.bigEndian (ImpulseFileWriter::kBitsPerSample, 2);
    out.raw ({ 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }); // 44100 as an 80-bit extended
    out.tag ("NONE");
    // The compression name is a Pascal string: a length byte of 14, the 14 characters, then a pad
    // byte that keeps the chunk even, 16 bytes in all.
    out.raw ({ 14, 'n', 'o', 't', ' ', 'c', 'o', 'm', 'p', 'r', 'e', 's', 's', 'e', 'd', 0 });
    out.tag ("SSND");
    // The SSND size includes its 8 bytes of offset and block size fields.
    out.bigEndian (8 + dataBytes, 4);
    out.bigEndian (0, 4); // offset
    out.bigEndian (0, 4); // block size

    for (size_t i = 0; i < left.size(); ++i)
    {
        out.bigEndian (twosComplement24 (left[i]), 3);
        out.bigEndian (twosComplement24 (right[i]), 3);
    }
}

} // namespace

size_t ImpulseFileWriter::fileSize (ImpulseFileFormat format, size_t numFrames) noexcept
{
    // For example, 1000 frames give 44 + 6000 = 6044 bytes as WAV and 86 + 6000 = 6086 as AIFF-C.
    const size_t header = format == ImpulseFileFormat::wav ? kWavHeaderBytes : kAiffcHeaderBytes;
    return header + numFrames * kBytesPerFrame;
}

std::vector<uint8_t> ImpulseFileWriter::write (ImpulseFileFormat format,
                                               const std::vector<int32_t>& left,
                                               const std::vector<int32_t>& right)
{
    // Checked up front, because each writer takes its frame count from the left channel alone.
    if (left.size() != right.size())
        throw std::invalid_argument ("channels of different lengths");

    ByteSink out (fileSize (format, left.size()));

    if (format == ImpulseFileFormat::wav)
        writeWav (out, left, right);
    else
        writeAiffc (out, left, right);

    assert (out.bytes.size() == fileSize (format, left.size()));
    return std::move (out.bytes);
}

} // namespace halcyra::impulses
