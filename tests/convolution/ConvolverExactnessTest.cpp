#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <vector>

using Access = CConvolverTestAccess;

namespace
{
constexpr int kChannels = 2;

struct ExactnessCase
{
    int blockSize;
    std::vector<int> lengths;
};

// Impulses ending in a single partition, in each lower level, and in top
// levels of 1 to 4 and of many partitions. The longest rows are left out for
// the large blocks to keep the run short.
ExactnessCase MakeCase(int blockSize)
{
    const int b = blockSize;
    const int m = std::min(8 * b, 16384);
    std::vector<int> lengths = {1, b - 1, b, b + 1, 2 * b + 3, 6 * b, 7 * b};
    if (b <= 2048)
    {
        for (int length : {14 * b - 1, 14 * b, 14 * b + 1})
            lengths.push_back(length);
        for (int k = 1; k <= 4; ++k)
            lengths.push_back(14 * b + k * m);
    }
    if (b <= 512)
        lengths.push_back(14 * b + 32 * m + 5);
    if (b == 4096) // M = 4B: the top level starts one level earlier
        lengths.push_back(6 * b + 5 * m + 3);
    lengths.erase(std::remove(lengths.begin(), lengths.end(), 0), lengths.end());
    return {blockSize, lengths};
}

class ConvolverExactnessTest : public testing::TestWithParam<int>
{
};
} // namespace

// The output is the linear convolution delayed by B, with a layout made for
// exactly the processed length and with one made for a much longer stored
// impulse (fewer active partitions than allocated, top level over-estimated).
TEST_P(ConvolverExactnessTest, OutputIsTheConvolutionDelayedByOneBlock)
{
    const ExactnessCase c = MakeCase(GetParam());
    const int b = c.blockSize;
    const int m = std::min(8 * b, 16384);
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(48000, kChannels, b), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);

    uint32_t seed = 1;
    for (int length : c.lengths)
    {
        for (bool longerStore : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "B " << b << ", impulse " << length << ", stored "
                                            << (longerStore ? "longer" : "same"));
            const Planar impulse = RandomPlanar(kChannels, length, seed++);
            const int stored = longerStore ? 4 * length + 16 * m : 0;
            ASSERT_EQ(LoadImpulse(engine.get(), impulse, stored), kQuorinNoError);
            ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
            if (longerStore)
            {
                EXPECT_LT(Access::NumActivePartitions(engine.get()), Access::NumPartitions(engine.get()));
            }

            // Several top periods past the end of the impulse.
            const Planar input = RandomPlanar(kChannels, length + 4 * m + 2 * b, seed++);
            const Planar output = ProcessInBlocks(engine.get(), input, {b});
            for (int channel = 0; channel < kChannels; ++channel)
            {
                EXPECT_LT(RelativeConvolutionError(output[channel], input[channel], impulse[channel], b), 1e-5)
                    << "channel " << channel;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, ConvolverExactnessTest, testing::Values(8, 64, 512, 2048, 4096, 16384));

// The engine's block size decouples the output from the host's block pattern.
TEST(ConvolverHostBlockTest, OutputDoesNotDependOnTheHostBlocks)
{
    constexpr int kBlock = 512;
    constexpr int kTopLength = 4096;
    const Planar impulse = RandomPlanar(kChannels, 14 * kBlock + 5 * kTopLength + 3, 11);
    const Planar input = RandomPlanar(kChannels, impulse[0].size() + 6 * kTopLength, 12);
    const std::vector<std::vector<int>> patterns = {{kBlock}, {kBlock / 8}, {1500}, {1, 7, 2 * kBlock, 3}};

    Planar reference;
    for (const std::vector<int>& pattern : patterns)
    {
        SCOPED_TRACE(testing::Message() << "pattern starting " << pattern[0]);
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, kChannels, kBlock), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinMix, 0.7f), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinPreDelayMs, 12.5f), kQuorinNoError);
        ASSERT_EQ(LoadImpulse(engine.get(), impulse), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
        int failures = 0;
        const Planar output = ProcessInBlocks(engine.get(), input, pattern, &failures);
        EXPECT_EQ(failures, 0);
        if (reference.empty())
            reference = output;
        else
            EXPECT_TRUE(output == reference);
    }
}
