// The embedded impulse responses: file layout, decoding through JUCE, level,
// character, and the generator that makes them.

#include "reverb/ConvolutionReverb.h"
#include "impulses/GaussianSource.h"
#include "impulses/ImpulseFileWriter.h"
#include "impulses/ImpulseRecipes.h"
#include "impulses/ImpulseRenderer.h"
#include "EmbeddedImpulses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace halcyra;
using impulses::ImpulseFileFormat;
using impulses::ImpulseFileWriter;

namespace
{

constexpr double kRate = 44100.0;

// fileBytes is the header plus 6 bytes per frame: 44 for WAV and 86 for AIFF-C. For example,
// Elevator is 44 + 6 × 66150 = 396944.
struct ImpulseFacts
{
    int mode;
    const char* name;
    ImpulseFileFormat format;
    int numFrames;
    size_t fileBytes;
};

void PrintTo (const ImpulseFacts& f, std::ostream* os) { *os << f.mode << " " << f.name; }

constexpr auto wav = ImpulseFileFormat::wav;
constexpr auto aiffc = ImpulseFileFormat::aiffc;

// The product's mode-to-file table.
const ImpulseFacts kImpulses[] = {
    { 2, "Aircraft Hangar", wav, 437858, 2627192 },
    { 3, "Canyon", wav, 440097, 2640626 },
    { 4, "Elevator", wav, 66150, 396944 },
    { 5, "Gated", wav, 124032, 744236 },
    { 6, "Hall Dark", wav, 223257, 1339586 },
    { 7, "Hall Linear", wav, 217423, 1304582 },
    { 8, "Hall Long", aiffc, 1157192, 6943238 },
    { 9, "Hall Short", wav, 87921, 527570 },
    { 10, "Inverse", wav, 135344, 812108 },
    { 11, "Lofi", wav, 218618, 1311752 },
    { 12, "Plate Long", wav, 308700, 1852244 },
    { 13, "Plate Large", wav, 102473, 614882 },
    { 14, "Plate Medium 1", wav, 173644, 1041908 },
    { 15, "Plate Medium 2", wav, 218354, 1310168 },
    { 16, "Room Medium", wav, 132300, 793844 },
    { 17, "Room Small", wav, 68552, 411356 },
    { 18, "Shadow", wav, 214988, 1289972 },
    { 19, "Sheet Metal", wav, 231525, 1389194 },
    { 20, "Nuvra", wav, 219395, 1316414 },
    { 21, "Spring 1", wav, 143156, 858980 },
    { 22, "Spring 2", aiffc, 340198, 2041274 },
};

//==============================================================================
class ByteReader
{
public:
    // Reads fixed-size fields at byte offsets. Callers keep each offset and width within size.
    ByteReader (const void* data, size_t numBytes) : bytes (static_cast<const uint8_t*> (data)), size (numBytes) {}

    std::string tag (size_t offset) const { return std::string (reinterpret_cast<const char*> (bytes + offset), 4); }

    // Builds the value from the highest byte down, so the first byte is the least significant; for
    // example, bytes 10 00 00 00 give 16.
    uint32_t little (size_t offset, int numBytes) const
    {
        uint32_t value = 0;
        for (int i = numBytes - 1; i >= 0; --i)
            value = (value << 8) | bytes[offset + (size_t) i];
        return value;
    }

    // The first byte is the most significant; for example, bytes 00 02 give 2.
    uint32_t big (size_t offset, int numBytes) const
    {
        uint32_t value = 0;
        for (int i = 0; i < numBytes; ++i)
            value = (value << 8) | bytes[offset + (size_t) i];
        return value;
    }

    const uint8_t* at (size_t offset) const { return bytes + offset; }

    const uint8_t* bytes;
    size_t size;
};

// PCM WAV, 24-bit stereo: the RIFF size is 36 plus the data size, and the fmt chunk is 16 bytes
// with format 1. The byte rate is 264600 = 44100 × 6, and each frame is 6 bytes (2 channels × 3
// bytes). The file is the 44-byte header plus the data.
void expectWavHeader (const ByteReader& file, uint32_t numFrames)
{
    EXPECT_EQ (file.tag (0), "RIFF");
    EXPECT_EQ (file.little (4, 4), 36 + 6 * numFrames);
    EXPECT_EQ (file.tag (8), "WAVE");
    EXPECT_EQ (file.tag (12), "fmt ");
    EXPECT_EQ (file.little (16, 4), 16u);
    EXPECT_EQ (file.little (20, 2), 1u);
    EXPECT_EQ (file.little (22, 2), 2u);
    EXPECT_EQ (file.little (24, 4), 44100u);
    EXPECT_EQ (file.little (28, 4), 264600u);
    EXPECT_EQ (file.little (32, 2), 6u);
    EXPECT_EQ (file.little (34, 2), 24u);
    EXPECT_EQ (file.tag (36), "data");
    EXPECT_EQ (file.little (40, 4), 6 * numFrames);
    EXPECT_EQ (file.size, 44 + 6 * (size_t) numFrames);
}

// AIFF-C is big-endian. The FORM size excludes its own 8-byte chunk head, so it is 86 - 8 + data.
// COMM holds the channels, frames and bits. Compression NONE takes a length-prefixed name padded
// to even length, and SSND counts its zero offset and block-size fields plus the data. The rate
// bytes are compared verbatim.
void expectAiffcHeader (const ByteReader& file, uint32_t numFrames)
{
    const uint8_t rate[] = { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 };
    const uint8_t compressionName[] = { 14, 'n', 'o', 't', ' ', 'c', 'o', 'm', 'p', 'r', 'e', 's', 's', 'e', 'd', 0 };

    EXPECT_EQ (file.tag (0), "FORM");
    EXPECT_EQ (file.big (4, 4), 78 + 6 * numFrames);
    EXPECT_EQ (file.tag (8), "AIFC");
    EXPECT_EQ (file.tag (12), "FVER");
    EXPECT_EQ (file.big (16, 4), 4u);
    EXPECT_EQ (file.big (20, 4), 0xA2805140u);
    EXPECT_EQ (file.tag (24), "COMM");
    EXPECT_EQ (file.big (28, 4), 38u);
    EXPECT_EQ (file.big (32, 2), 2u);
    EXPECT_EQ (file.big (34, 4), numFrames);
    EXPECT_EQ (file.big (38, 2), 24u);
    EXPECT_EQ (std::memcmp (file.at (40), rate, sizeof (rate)), 0);
    EXPECT_EQ (file.tag (50), "NONE");
    EXPECT_EQ (std::memcmp (file.at (54), compressionName, sizeof (compressionName)), 0);
    EXPECT_EQ (file.tag (70), "SSND");
    EXPECT_EQ (file.big (74, 4), 8 + 6 * numFrames);
    EXPECT_EQ (file.big (78, 4), 0u);
    EXPECT_EQ (file.big (82, 4), 0u);
    EXPECT_EQ (file.size, 86 + 6 * (size_t) numFrames);
}

// The stream is built without an internal copy, so data must outlive the returned reader.
std::unique_ptr<juce::AudioFormatReader> openThroughJuce (const void* data, size_t size)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));
}

// Reads the whole file into a buffer sized from the reader's own header.
juce::AudioBuffer<float> decode (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> samples ((int) reader.numChannels, (int) reader.lengthInSamples);
    EXPECT_TRUE (reader.read (&samples, 0, samples.getNumSamples(), 0, true, true));
    return samples;
}

// Sum of squared samples over both channels in [from, to) frames. to is clamped to the length, so
// a huge toSeconds means the end.
double energy (const juce::AudioBuffer<float>& samples, double fromSeconds, double toSeconds)
{
    const int from = (int) (fromSeconds * kRate);
    const int to = std::min (samples.getNumSamples(), (int) (toSeconds * kRate));
    double sum = 0.0;

    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
        for (int i = from; i < to; ++i)
            sum += (double) samples.getSample (ch, i) * samples.getSample (ch, i);

    return sum;
}

// For example, an energy ratio of 1e-6 gives -60 dB.
double decibels (double energyRatio) { return 10.0 * std::log10 (energyRatio); }

//==============================================================================
class EmbeddedImpulseTest : public testing::TestWithParam<ImpulseFacts>
{
protected:
    // The embedded file for this case's mode, fetched afresh for each test.
    EmbeddedImpulse file = getEmbeddedImpulse (GetParam().mode);
};

TEST_P (EmbeddedImpulseTest, HeaderMatchesItsLayout)
{
    const auto& facts = GetParam();
    ASSERT_FALSE (file.isEmpty());
    ASSERT_EQ (file.size, facts.fileBytes);

    const ByteReader bytes (file.data, file.size);
    if (facts.format == wav)
        expectWavHeader (bytes, (uint32_t) facts.numFrames);
    else
        expectAiffcHeader (bytes, (uint32_t) facts.numFrames);
}

TEST_P (EmbeddedImpulseTest, JuceDecodesIt)
{
    const auto& facts = GetParam();
    auto reader = openThroughJuce (file.data, file.size);
    ASSERT_NE (reader, nullptr);

    // JUCE names both AIFF and AIFF-C readers "AIFF file".
    EXPECT_EQ (reader->getFormatName(), facts.format == wav ? "WAV file" : "AIFF file");
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, facts.numFrames);
}

TEST_P (EmbeddedImpulseTest, LevelAndEnd)
{
    auto reader = openThroughJuce (file.data, file.size);
    ASSERT_NE (reader, nullptr);
    const auto samples = decode (*reader);
    const int last = samples.getNumSamples() - 1;

    double loudestEnergy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        // Each channel peaks at or below 0.89 and ends on an exact zero.
        EXPECT_LE (samples.getMagnitude (ch, 0, samples.getNumSamples()), 0.89f);
        EXPECT_EQ (samples.getSample (ch, last), 0.0f) << "channel " << ch;

        double sum = 0.0;
        for (int i = 0; i <= last; ++i)
            sum += (double) samples.getSample (ch, i) * samples.getSample (ch, i);
        loudestEnergy = std::max (loudestEnergy, sum);
    }

    // The louder channel's total energy must lie between 0.125 and 1.
    EXPECT_GE (loudestEnergy, 0.125);
    EXPECT_LE (loudestEnergy, 1.0);
}

TEST_P (EmbeddedImpulseTest, NameAndFileMatchTheGeneratorsRecipe)
{
    const auto& facts = GetParam();
    const auto* recipe = impulses::findImpulseRecipe (facts.mode);
    ASSERT_NE (recipe, nullptr);

    EXPECT_STREQ (recipe->name, facts.name);
    EXPECT_STREQ (recipe->fileName, file.fileName);
    EXPECT_EQ (recipe->format, facts.format);
    EXPECT_EQ (recipe->numFrames, facts.numFrames);
}

INSTANTIATE_TEST_SUITE_P (Modes, EmbeddedImpulseTest, testing::ValuesIn (kImpulses),
                          [] (const auto& testParam) { return "Mode" + std::to_string (testParam.param.mode); });

// Modes outside 2 to 22 have no file, and the generator has exactly one recipe per table row.
TEST (EmbeddedImpulses, OnlyTheConvolutionModesHaveOne)
{
    for (int mode : { -1, 0, 1, 23 })
        EXPECT_TRUE (getEmbeddedImpulse (mode).isEmpty()) << mode;

    EXPECT_EQ (impulses::impulseRecipes().size(), std::size (kImpulses));
}

//==============================================================================
// The characters the tests can pin down.

juce::AudioBuffer<float> decodedMode (int mode)
{
    const auto file = getEmbeddedImpulse (mode);
    auto reader = openThroughJuce (file.data, file.size);
    EXPECT_NE (reader, nullptr);
    // An empty buffer when the file cannot be opened, after the expectation has already failed.
    return reader != nullptr ? decode (*reader) : juce::AudioBuffer<float>();
}

TEST (ImpulseCharacter, GatedFallsSilentAfterItsGate)
{
    const auto gated = decodedMode (5);
    // Everything after 0.4 s must be at least 60 dB below the first 0.35 s.
    EXPECT_LE (decibels (energy (gated, 0.4, 1.0e9) / energy (gated, 0.0, 0.35)), -60.0);
}

TEST (ImpulseCharacter, InverseRisesTowardsItsCut)
{
    constexpr double cut = 2.9;
    const auto inverse = decodedMode (10);
    // The last half-second before the 2.9 s cut must be at least 20 dB above the first
    // half-second.
    EXPECT_GE (decibels (energy (inverse, cut - 0.5, cut) / energy (inverse, 0.0, 0.5)), 20.0);
}

TEST (ImpulseCharacter, ShadowStaysSilentForItsFirst60Milliseconds)
{
    const auto shadow = decodedMode (18);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (shadow.getMagnitude (ch, 0, (int) (0.06 * kRate)), 0.0f) << "channel " << ch;
}

//==============================================================================
// The project's own writer, read back through JUCE.

struct RoundTripCase
{
    ImpulseFileFormat format;
    const char* juceFormat;
};

class WriterRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P (WriterRoundTripTest, JuceReadsBackEveryValue)
{
    // Includes both 24-bit extremes, 8388607 and -8388608, and small values of either sign.
    const std::vector<int32_t> left { 0, 1, -1, 8388607, -8388608, 123456, -654321, 4096 };
    const std::vector<int32_t> right { -8388608, 8388607, 0, -1, 1, 7, -7, -4096 };

    const auto bytes = ImpulseFileWriter::write (GetParam().format, left, right);
    EXPECT_EQ (bytes.size(), ImpulseFileWriter::fileSize (GetParam().format, left.size()));

    auto reader = openThroughJuce (bytes.data(), bytes.size());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), GetParam().juceFormat);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) left.size());

    // JUCE hands integer samples over left-aligned in 32 bits.
    std::vector<int> readLeft (left.size()), readRight (right.size());
    int* channels[] = { readLeft.data(), readRight.data() };
    // A 24-bit value comes back shifted left by 8. The arithmetic >> 8 recovers it with its sign,
    // and the low byte must be zero.
    ASSERT_TRUE (reader->read (channels, 2, 0, (int) left.size(), false));

    for (size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_EQ (readLeft[i] >> 8, left[i]) << i;
        EXPECT_EQ (readRight[i] >> 8, right[i]) << i;
        EXPECT_EQ (readLeft[i] & 0xff, 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, WriterRoundTripTest, testing::Values (
    RoundTripCase { ImpulseFileFormat::wav, "WAV file" },
    RoundTripCase { ImpulseFileFormat::aiffc, "AIFF file" }));

TEST (ImpulseFileWriter, RefusesValuesOutside24Bits)
{
    // 8388608 is one above the 24-bit maximum, and -8388609 is one below the minimum. Both must
    // throw instead of wrapping.
    EXPECT_THROW (ImpulseFileWriter::write (ImpulseFileFormat::wav, { 8388608 }, { 0 }), std::out_of_range);
    EXPECT_THROW (ImpulseFileWriter::write (ImpulseFileFormat::aiffc, { 0 }, { -8388609 }), std::out_of_range);
}

//==============================================================================
// Reproducibility.

TEST (ImpulseGenerator, RandomStreamsMatchTheirKnownAnswers)
{
    // Known answers pin each stream bit for bit, so any change to a generator shows up here before
    // it alters the embedded files.
    impulses::SplitMix64 splitMix (0);
    EXPECT_EQ (splitMix.next(), 0xe220a8397b1dcdafull);
    EXPECT_EQ (splitMix.next(), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ (splitMix.next(), 0x06c45d188009454full);

    impulses::Xoshiro256StarStar xoshiro (0x0123456789abcdefull);
    EXPECT_EQ (xoshiro.next(), 0xa2c2a42038d4ec3dull);
    EXPECT_EQ (xoshiro.next(), 0x05fc25d0738e7b0full);
    EXPECT_EQ (xoshiro.next(), 0x625e7bff938e701eull);
    EXPECT_EQ (xoshiro.next(), 0x1ba4ddc6fe2b5726ull);

    EXPECT_EQ (impulses::Xoshiro256StarStar::forStream (0x0123456789abcdefull, 1, 10).next(), 0xe08b44e8ea8fe750ull);

    impulses::GaussianSource gaussian (impulses::Xoshiro256StarStar (0x0123456789abcdefull));
    for (double expected : { 0.051604331838444352, -0.18114061075111476, -0.25423443291384645,
                             -0.86105824837490608, 0.4455382651226637, -0.33178162316450727 })
        EXPECT_NEAR (gaussian.next(), expected, 1.0e-15);
}

class ImpulseDeterminismTest : public testing::TestWithParam<int> {};

TEST_P (ImpulseDeterminismTest, GeneratingTwiceGivesTheEmbeddedBytes)
{
    const auto* recipe = impulses::findImpulseRecipe (GetParam());
    ASSERT_NE (recipe, nullptr);

    // Rendering twice shows that a recipe carries no state between renders. Comparing with the
    // embedded bytes shows that those bytes are exactly what the generator makes.
    const auto first = impulses::renderImpulseFile (*recipe);
    const auto second = impulses::renderImpulseFile (*recipe);
    EXPECT_TRUE (first == second);

    const auto embedded = getEmbeddedImpulse (GetParam());
    ASSERT_EQ (embedded.size, first.size());
    EXPECT_EQ (std::memcmp (embedded.data, first.data(), first.size()), 0);
}

// One of each kind of synthesis, both formats.
INSTANTIATE_TEST_SUITE_P (Modes, ImpulseDeterminismTest, testing::Values (4, 5, 11, 17, 19, 22));

} // namespace
