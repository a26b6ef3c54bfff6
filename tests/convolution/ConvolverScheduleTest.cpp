#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
// Loads a stereo impulse of `length` samples with a layout for `stored`.
void LoadNoise(quorinIf* engine, int blockSize, int length, int stored)
{
    ASSERT_EQ(engine->Initialize(44100, 2, blockSize), kQuorinNoError);
    ASSERT_EQ(LoadImpulse(engine, RandomPlanar(2, length, 3), stored), kQuorinNoError);
    ASSERT_EQ(Adopt(engine), kQuorinInvalidArgument);
}

// Runs one engine block per call and returns the top partitions each block
// multiplied, as [first, end).
std::vector<std::pair<int, int>> TopRanges(quorinIf* engine, int blockSize, int blocks)
{
    const Planar input = RandomPlanar(2, blockSize, 4);
    std::vector<std::pair<int, int>> ranges;
    for (int block = 0; block < blocks; ++block)
    {
        ProcessInBlocks(engine, input, {blockSize});
        ranges.emplace_back(Access::LastTopMacFirst(engine), Access::LastTopMacEnd(engine));
    }
    return ranges;
}
} // namespace

// B = 512 with a stored impulse of 3 s at 44.1 kHz: the cost model keeps the
// longest partition of 8·B = 4096 for this length, so the layout is that of
// the worked example, and the output is exact. The 30 older top partitions
// are taken once per period of 8 blocks, though no longer 3, 4, 4, 4, 3, 4,
// 4, 4 at a time: the blocks that run the top level's transforms take fewer.
TEST(ConvolverScheduleTest, WorkedExample)
{
    EngineHandle engine;
    LoadNoise(engine.get(), 512, 132300, 132300);
    EXPECT_EQ(Access::NumPartitions(engine.get()), 53);
    EXPECT_EQ(Access::NumLevels(engine.get()), 4);
    EXPECT_EQ(Access::SpectraLength(engine.get()), 399360);
    EXPECT_EQ(Access::NumActivePartitions(engine.get()), 37);
    const int sizes[] = {1024, 1024, 2048, 2048, 4096, 4096, 8192, 8192};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Access::PartSize(engine.get(), i), sizes[i]) << i;
    EXPECT_EQ(Access::PartSize(engine.get(), 52), 8192);

    std::vector<int> uses(53, 0);
    for (const auto& range : TopRanges(engine.get(), 512, 8))
        for (int i = range.first; i < range.second; ++i)
            ++uses[static_cast<std::size_t>(i)];
    for (int i = 0; i < 53; ++i)
        EXPECT_EQ(uses[static_cast<std::size_t>(i)], i > 6 && i < 37 ? 1 : 0) << "partition " << i;

    EngineHandle exact;
    ASSERT_EQ(exact->Initialize(44100, 2, 512), kQuorinNoError);
    ASSERT_EQ(exact->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    const Planar impulse = RandomPlanar(2, 132300, 7);
    ASSERT_EQ(LoadImpulse(exact.get(), impulse), kQuorinNoError);
    ASSERT_EQ(Adopt(exact.get()), kQuorinInvalidArgument);
    EXPECT_EQ(Access::MaxPartLength(exact.get()), 4096);
    const Planar input = RandomPlanar(2, 132300 + 3 * 4096, 8);
    const Planar output = ProcessInBlocks(exact.get(), input, {512});
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT(RelativeConvolutionError(output[channel], input[channel], impulse[channel], 512), 1e-5);
}

// Every period uses each of the older top partitions exactly once, each
// block taking up where the one before left off; a block takes at most
// twice its even share f, rounded up, plus two (the lighter blocks take more
// so that those of the large transforms take fewer).
TEST(ConvolverScheduleTest, TopPartitionsAreSpreadOverThePeriod)
{
    struct Case
    {
        int blockSize;
        int length;
        int stored;
    };
    const Case cases[] = {
        {512, 132300, 132300},
        {8, 14 * 8 + 31 * 64 + 5, 0},      // many top partitions, f above 1
        {64, 14 * 64 + 3 * 512, 0},        // three, f below 1
        {2048, 14 * 2048 + 4 * 16384, 0},  // M = 8B = 16384 with four
        {4096, 6 * 4096 + 9 * 16384, 0},   // M = 4B: top level 2
        {16384, 5 * 16384, 0},             // one level: every block is a period
        {64, 5 * 64, 40000},               // top level above the active partitions
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "B " << c.blockSize << ", impulse " << c.length);
        EngineHandle engine;
        LoadNoise(engine.get(), c.blockSize, c.length, c.stored);
        const int n = Access::NumActivePartitions(engine.get());
        const int top = std::min((n + 1) / 2, Access::NumLevels(engine.get()) - 1);
        const int numTop = std::max(n - 2 * top, 0);
        const int period = 1 << top;
        const double f =
            static_cast<double>(Access::PartSize(engine.get(), 0)) * numTop / Access::PartSize(engine.get(), n - 1);

        const auto ranges = TopRanges(engine.get(), c.blockSize, 3 * period);
        for (int p = 0; p < 3; ++p)
        {
            std::vector<int> uses(static_cast<std::size_t>(n + 1), 0);
            for (int block = 0; block < period; ++block)
            {
                const std::size_t at = static_cast<std::size_t>(p * period + block);
                const auto& range = ranges[at];
                const int count = range.second - range.first;
                EXPECT_GE(count, 0) << "block " << block;
                EXPECT_LE(count, 2 * std::ceil(f) + 2) << "block " << block;
                if (at > 0 && numTop > 1 && range.first != 2 * top + 1)
                {
                    EXPECT_EQ(range.first, ranges[at - 1].second) << "block " << block;
                }
                for (int i = range.first; i < range.second; ++i)
                    ++uses[static_cast<std::size_t>(std::min(i, n))];
            }
            for (int i = 0; i <= n; ++i)
                EXPECT_EQ(uses[static_cast<std::size_t>(i)], i > 2 * top && i < n ? 1 : 0) << "partition " << i;
        }
    }
}

// The layout covers one and a half times the stored impulse; a processed
// impulse that needs one sample more is cut at the coverage instead of
// reading past the layout, and a short one still uses one partition.
TEST(ConvolverScheduleTest, ActivePartitionsStayWithinTheLayout)
{
    constexpr int kBlock = 64;
    struct Case
    {
        int stored;
        int length;          // when 0: the coverage of the stored impulse's layout
        int pastCoverage;    // plus this
        bool cut;
    };
    const Case cases[] = {{0, 1, 0, false},    {50000, 1, 0, false},   {2000, 0, 0, false},
                          {2000, 0, 1, true},   {2000, 9000, 0, true}, {20000, 0, 1, true}};
    for (const Case& c : cases)
    {
        const int layoutCoverage = Access::LayoutCoverage(kBlock, c.stored > 0 ? c.stored : c.length, 48000.0f);
        const int length = c.length > 0 ? c.length : layoutCoverage + c.pastCoverage;
        SCOPED_TRACE(testing::Message() << "impulse " << length << ", stored " << c.stored);
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(48000, 1, kBlock), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
        const Planar impulse = RandomPlanar(1, length, 5);
        ASSERT_EQ(LoadImpulse(engine.get(), impulse, c.stored), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);

        const int partitions = Access::NumPartitions(engine.get());
        const int coverage = Access::SpectraLength(engine.get()) / 2;
        EXPECT_EQ(coverage, layoutCoverage);
        const int expected = c.cut ? coverage : length;
        EXPECT_EQ(c.cut, coverage < length);
        EXPECT_EQ(Access::ProcessedLength(engine.get()), expected);
        EXPECT_GE(Access::NumActivePartitions(engine.get()), 1);
        EXPECT_LE(Access::NumActivePartitions(engine.get()), partitions);
        if (c.cut)
        {
            EXPECT_EQ(Access::NumActivePartitions(engine.get()), partitions);
        }

        // The output is the convolution with the impulse as cut.
        ASSERT_LE(expected, length);
        const std::vector<float> cut(impulse[0].begin(), impulse[0].begin() + expected);
        const Planar input = RandomPlanar(1, expected + 2048, 6);
        const Planar output = ProcessInBlocks(engine.get(), input, {kBlock});
        EXPECT_LT(RelativeConvolutionError(output[0], input[0], cut, kBlock), 1e-5);
    }
}
