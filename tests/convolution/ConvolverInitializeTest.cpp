/*
 * Checks what Initialize leaves behind, reading private state through CConvolverTestAccess. Block
 * sizes are rounded up to a power of two and capped, and the part length follows from the block.
 * Rejected arguments leave an engine exactly as it was, and re-initialisation with other block
 * sizes or channel counts rebuilds everything. ExpectInitialisedAs holds the post-conditions that
 * every successful call must meet.
 */
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

using Access = CConvolverTestAccess;

namespace
{
// A successful Initialize also takes the requested block size as the applied one and clears every
// dirty flag, so no parameter change is left pending.
void ExpectInitialisedAs(const quorinIf* engine, float rate, int channels, int blockSize, int maxPartLength)
{
    EXPECT_EQ(Access::Initialized(engine), 1);
    EXPECT_EQ(Access::BlockSize(engine), blockSize);
    EXPECT_EQ(Access::RequestedBlockSize(engine), blockSize);
    EXPECT_EQ(Access::MaxPartLength(engine), maxPartLength);
    EXPECT_EQ(Access::NumChannels(engine), channels);
    EXPECT_EQ(Access::HostRate(engine), rate);
    EXPECT_EQ(Access::DirtyFlags(engine), 0);
    for (int channel = 0; channel < channels; ++channel)
    {
        SCOPED_TRACE(channel);
        // Worst-case output fill: B + (B - 1) + a host block, plus the converters' head start.
        EXPECT_GE(Access::OutRing(engine, channel)->GetSize(), 2u * blockSize + 16384u + 17u);
        // The output ring starts out holding one block, the head start, while the input and dry
        // rings start empty.
        EXPECT_EQ(Access::OutRing(engine, channel)->GetFillLevel(), static_cast<unsigned>(blockSize));
        EXPECT_EQ(Access::InRing(engine, channel)->GetFillLevel(), 0u);
        EXPECT_EQ(Access::DryRing(engine, channel)->GetFillLevel(), 0u);
        EXPECT_TRUE(Access::HasConverters(engine, channel));
    }
}
} // namespace

TEST(ConvolverInitializeTest, BlockSizeIsRoundedAndCapped)
{
    struct Case
    {
        int blockSize;
        int expectedBlock;
        int expectedMaxPart;
    };
    // Sizes round up to the next power of two (500 to 512, 3 to 4, 2049 to 4096), zero and
    // negative sizes fall back to 512, and anything above 16384 is capped there. The part length
    // is eight blocks up to 16384, so 1 gives 8, 4 gives 32 and 2048 gives 16384.
    const Case cases[] = {
        {500, 512, 4096},     {512, 512, 4096},       {0, 512, 4096},   {-7, 512, 4096},   {1, 1, 8},
        {3, 4, 32},           {2048, 2048, 16384},    {2049, 4096, 16384}, {16384, 16384, 16384},
        {20000, 16384, 16384}, {2147483647, 16384, 16384},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, 2, c.blockSize), kQuorinNoError);
        ExpectInitialisedAs(engine.get(), 44100.0f, 2, c.expectedBlock, c.expectedMaxPart);
        EXPECT_EQ(engine->GetParameter(kQuorinBlockSize), static_cast<float>(c.expectedBlock));
        EXPECT_EQ(engine->GetParameter(kQuorinProcessingRate), 44100.0f);
        // Latency is one block at the host rate, for example 512 / 44100, about 11.6 ms.
        EXPECT_FLOAT_EQ(engine->GetParameter(kQuorinLatencySec), c.expectedBlock / 44100.0f);
    }
}

TEST(ConvolverInitializeTest, BadRateOrChannelCountChangesNothing)
{
    struct Case
    {
        int sampleRate;
        int numChannels;
        int expected;
    };
    // With both values bad the sample rate error is the one reported, so the rate is checked
    // first.
    const Case cases[] = {
        {0, 2, kQuorinInvalidSampleRate},
        {-44100, 2, kQuorinInvalidSampleRate},
        {44100, 0, kQuorinInvalidChannelCount},
        {44100, -1, kQuorinInvalidChannelCount},
        {0, 0, kQuorinInvalidSampleRate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, " << c.numChannels << " channels");
        EngineHandle fresh;
        EXPECT_EQ(fresh->Initialize(c.sampleRate, c.numChannels, 512), c.expected);
        EXPECT_EQ(Access::Initialized(fresh.get()), 0);
        EXPECT_EQ(Access::NumChannels(fresh.get()), 0);
        // A fresh engine keeps its defaults: not initialised, no channels and a block of 512.
        EXPECT_EQ(Access::BlockSize(fresh.get()), 512);

        EngineHandle initialised;
        ASSERT_EQ(initialised->Initialize(48000, 2, 256), kQuorinNoError);
        ASSERT_EQ(initialised->SetParameter(kQuorinBlockSize, 1024), kQuorinNoError);
        EXPECT_EQ(initialised->Initialize(c.sampleRate, c.numChannels, 512), c.expected);
        // The rejected call keeps the requested block size of 1024 and the dirty flags that
        // SetParameter raised, as well as the applied block of 256.
        EXPECT_EQ(Access::RequestedBlockSize(initialised.get()), 1024);
        EXPECT_EQ(Access::DirtyFlags(initialised.get()), 0x1c0);
        EXPECT_EQ(Access::Initialized(initialised.get()), 1);
        EXPECT_EQ(Access::BlockSize(initialised.get()), 256);
        EXPECT_EQ(Access::NumChannels(initialised.get()), 2);
        EXPECT_EQ(Access::HostRate(initialised.get()), 48000.0f);
    }
}

// A larger block on re-initialisation is not capped by the previous M.
TEST(ConvolverInitializeTest, ReinitialisationTakesALargerBlock)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(44100, 2, 64), kQuorinNoError);
    ExpectInitialisedAs(engine.get(), 44100.0f, 2, 64, 512);
    ASSERT_EQ(engine->Initialize(44100, 2, 4096), kQuorinNoError);
    ExpectInitialisedAs(engine.get(), 44100.0f, 2, 4096, 16384);
}

// Run under LeakSanitizer: every change of channel count reallocates the
// per-channel arrays, rings and converters.
TEST(ConvolverInitializeTest, ReinitialisationWithOtherChannelCounts)
{
    EngineHandle engine;
    // Shrinking, growing and repeating the same count must all leave a consistent engine; a block
    // of 1024 gives a part length of 8192 every time.
    const int channelCounts[] = {2, 1, 3, 3, 8, 2};
    for (int channels : channelCounts)
    {
        SCOPED_TRACE(channels);
        ASSERT_EQ(engine->Initialize(96000, channels, 1024), kQuorinNoError);
        ExpectInitialisedAs(engine.get(), 96000.0f, channels, 1024, 8192);
    }
}
