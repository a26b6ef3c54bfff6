#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include "engine/CPartitionPlanner.h"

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

// Every layout the cost model can choose for a block size (one per longest
// partition), each with impulses that end in its last levels, with one and
// three top partitions, and at the layout's full coverage (the stretch of
// 1.5); the largest layout with impulses that end in each of its levels.
class ConvolverLayoutExactnessTest : public testing::TestWithParam<int>
{
};

TEST_P(ConvolverLayoutExactnessTest, EveryLayoutOfTheCostModelIsExact)
{
    const int b = GetParam();
    const float factor = CPartitionPlanner::kCoverageFactor;
    constexpr float kRate = 48000.0f;

    // The shortest stored impulse (on a scan in steps of 5 %) that gets each
    // longest partition.
    std::vector<std::pair<int, int>> layouts; // longest partition, stored length
    for (double stored = 1.0; stored < 400000.0; stored *= 1.05)
    {
        const int m = CPartitionPlanner::ChooseMaxPartLength(b, static_cast<int>(stored), kRate);
        if (layouts.empty() || m != layouts.back().first)
            layouts.emplace_back(m, static_cast<int>(stored));
    }
    ASSERT_EQ(layouts.back().first, CPartitionPlanner::ChooseMaxPartLength(b, 1 << 26, kRate));

    uint32_t seed = 100;
    for (std::size_t i = 0; i < layouts.size(); ++i)
    {
        const int m = layouts[i].first;
        const int stored = layouts[i].second;
        int levels = 0;
        long spectra = 0;
        CPartitionPlanner::CountPartitions(b, m, factor * stored, &spectra, &levels);
        const int coverage = static_cast<int>(spectra / 2);
        // Level l starts at 2B(2^l - 1).
        const auto levelStart = [&](int level) { return 2 * b * ((1 << level) - 1); };
        const int top = levels - 1;

        std::vector<int> lengths = {1, levelStart(top) - 1, levelStart(top) + 1, levelStart(top) + 2 * m + 5,
                                    coverage};
        if (i + 1 == layouts.size())
            for (int level = 1; level < top; ++level)
                lengths.push_back(levelStart(level) + b / 2 + 1);
        for (int length : lengths)
        {
            if (length < 1 || length > coverage)
                continue;
            SCOPED_TRACE(testing::Message() << "B " << b << ", M " << m << ", stored " << stored << ", impulse "
                                            << length);
            EngineHandle engine;
            ASSERT_EQ(engine->Initialize(static_cast<int>(kRate), kChannels, b), kQuorinNoError);
            ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
            const Planar impulse = RandomPlanar(kChannels, length, seed++);
            ASSERT_EQ(LoadImpulse(engine.get(), impulse, stored), kQuorinNoError);
            ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
            ASSERT_EQ(Access::MaxPartLength(engine.get()), m);
            ASSERT_EQ(Access::NumLevels(engine.get()), levels);
            ASSERT_EQ(Access::ProcessedLength(engine.get()), length);

            // Past the impulse by more than the longest period.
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

INSTANTIATE_TEST_SUITE_P(BlockSizes, ConvolverLayoutExactnessTest, testing::Values(16, 256, 4096, 16384));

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

// The longest partitions read chunks that ended up to a period back, behind
// the longest pre-delay and a host block of 16384: at 96 kHz, every host
// block pattern still gives the same, exact output.
TEST(ConvolverHostBlockTest, LongestChunksBehindTheLongestPreDelay)
{
    constexpr int kRate = 96000;
    constexpr int kBlock = 64;
    constexpr int kStored = 400000;
    constexpr int kPreDelay = 28800; // 300 ms
    const int m = CPartitionPlanner::kMaxPartLength;
    const int topStart = 2 * m - 2 * kBlock;
    const Planar impulse = RandomPlanar(kChannels, topStart + 2 * m + 5, 13);
    const Planar input = RandomPlanar(kChannels, static_cast<int>(impulse[0].size()) + kPreDelay + 2 * m, 14);
    const std::vector<std::vector<int>> patterns = {
        {kBlock}, {16384}, {kBlock - 1}, {1, 7, 2 * kBlock, 3}, {16384, 1, 4000, 255}};

    Planar reference;
    for (const std::vector<int>& pattern : patterns)
    {
        SCOPED_TRACE(testing::Message() << "pattern starting " << pattern[0]);
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(kRate, kChannels, kBlock), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinPreDelayMs, 300.0f), kQuorinNoError);
        ASSERT_EQ(LoadImpulse(engine.get(), impulse, kStored), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
        ASSERT_EQ(Access::MaxPartLength(engine.get()), m);
        int failures = 0;
        const Planar output = ProcessInBlocks(engine.get(), input, pattern, &failures);
        EXPECT_EQ(failures, 0);
        if (reference.empty())
        {
            reference = output;
            for (int channel = 0; channel < kChannels; ++channel)
            {
                EXPECT_LT(RelativeConvolutionError(output[channel], input[channel], impulse[channel],
                                                   kBlock + kPreDelay),
                          1e-5)
                    << "channel " << channel;
            }
        }
        else
        {
            EXPECT_TRUE(output == reference);
        }
    }
}
