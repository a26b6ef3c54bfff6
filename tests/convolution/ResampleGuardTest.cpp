/*
 * Checks the argument limits of the Resample interface. Creation with a quality outside 1 to 120,
 * an unknown sample type, a zero maximum block or zero channels fails and nulls the handle. A call
 * that exceeds the creation limits, or has a zero, negative, NaN or over-500 rate ratio, is
 * refused without side effects. This is checked against a twin converter fed the same calls, while
 * a ratio of exactly 500 still converts.
 */
#include "resample/Resample.h"
#include "support/ConverterHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

TEST(ResampleCreationTest, BadArgumentsLeaveANullHandle)
{
    struct Case
    {
        int quality;
        int maxBlock;
        int channels;
        int sampleType;
    };
    const Case cases[] = {
        {0, 1024, 1, kResampleFloat32},  {121, 1024, 1, kResampleFloat32}, {-3, 1024, 1, kResampleInt16},
        {7, 1024, 1, 2},                 {7, 1024, 1, -1},                 {7, 0, 1, kResampleFloat32},
        {7, 1024, 0, kResampleFloat32},
    };
    for (const Case& c : cases)
    {
        int dummy = 0;
        void* handle = &dummy; // not null, to see it cleared
        EXPECT_EQ(ResampleCreateInstance(&handle, c.quality, c.maxBlock, c.channels, c.sampleType, 1),
                  kQuorinInvalidArgument)
            << "quality " << c.quality << " type " << c.sampleType;
        // On failure the handle is overwritten with null, not left as it came in.
        EXPECT_EQ(handle, nullptr);
    }

    // 1 and 120 succeed while 0 and 121 fail above, so both ends of the quality range are
    // inclusive.
    for (int quality : {1, 120})
    {
        ConverterHandle converter(quality, 256, 2, kResampleInt16);
        EXPECT_EQ(converter.GetCreationResult(), kQuorinNoError) << quality;
        EXPECT_NE(converter.get(), nullptr);
    }
}

// A refused call writes nothing, returns 0 and leaves the stream as if it had
// never been made.
TEST(ResampleCallTest, CallsBeyondTheLimitsAreRefused)
{
    constexpr int kMaxBlock = 256;
    constexpr int kChannels = 2;
    constexpr float kSentinel = -7.0f;
    struct Case
    {
        const char* name;
        int channels;
        int frames;
        float inRate;
        float outRate;
    };
    const Case refused[] = {
        {"more frames than the maximum block", kChannels, kMaxBlock + 1, 48000.0f, 48000.0f},
        {"more channels than at creation", kChannels + 1, 16, 48000.0f, 48000.0f},
        {"no channels", 0, 16, 48000.0f, 48000.0f},
        {"ratio above 500", kChannels, 64, 48000.0f * 501.0f, 48000.0f},
        {"output rate zero", kChannels, 64, 48000.0f, 0.0f},
        {"NaN rate", kChannels, 64, std::nanf(""), 48000.0f},
        {"negative rate", kChannels, 64, 48000.0f, -44100.0f},
        {"input rate zero", kChannels, 64, 0.0f, 48000.0f},
    };

    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    // Large enough for any call above to read from without overrunning.
    std::vector<float> input((kChannels + 1) * (kMaxBlock + 1) * 4);
    for (float& x : input)
        x = uniform(random);

    for (const Case& c : refused)
    {
        // Two converters are made alike and given the same first call; only probed then gets the
        // refused call, so any state it changed shows up as a difference in the next call.
        ConverterHandle probed(7, kMaxBlock, kChannels);
        ConverterHandle reference(7, kMaxBlock, kChannels);
        std::vector<float> first(kChannels * 2 * kMaxBlock), firstReference(first.size());
        Resample(probed.get(), input.data(), first.data(), 44100.0f, 48000.0f, kChannels, 200);
        Resample(reference.get(), input.data(), firstReference.data(), 44100.0f, 48000.0f, kChannels, 200);

        // 16 × 2 × 256 = 8192 sentinel values, so a stray write anywhere in that range is seen.
        std::vector<float> output(16 * kChannels * kMaxBlock, kSentinel);
        EXPECT_EQ(Resample(probed.get(), input.data(), output.data(), c.inRate, c.outRate, c.channels, c.frames), 0)
            << c.name;
        EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](float x) { return x == kSentinel; })) << c.name;

        std::vector<float> next(kChannels * 2 * kMaxBlock), nextReference(next.size());
        // An offset of 400 floats starts right after the 200 stereo frames the first call
        // consumed.
        const int count = Resample(probed.get(), input.data() + 400, next.data(), 44100.0f, 48000.0f, kChannels, 200);
        const int referenceCount =
            Resample(reference.get(), input.data() + 400, nextReference.data(), 44100.0f, 48000.0f, kChannels, 200);
        EXPECT_EQ(count, referenceCount) << c.name;
        // Both the count and the samples must match bit for bit.
        EXPECT_EQ(next, nextReference) << c.name;
    }
}

TEST(ResampleCallTest, RatioOfExactly500IsAccepted)
{
    ConverterHandle converter(7, 4096, 1);
    std::vector<float> input(4096, 0.25f), output(64);
    // The history grows to 500 * h + 1 frames and still fits the reserve.
    for (int call = 0; call < 4; ++call)
        Resample(converter.get(), input.data(), output.data(), 500.0f * 96.0f, 96.0f, 1, 4096);
    // Input rate 48000 over output 96 is a ratio of exactly 500; after four calls have grown the
    // history, a fifth must still return output.
    EXPECT_GT(Resample(converter.get(), input.data(), output.data(), 500.0f * 96.0f, 96.0f, 1, 4096), 0);
}
