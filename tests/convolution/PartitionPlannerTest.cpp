#include "engine/CPartitionPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Planner = CPartitionPlanner;

namespace
{
constexpr float kFactor = CPartitionPlanner::kCoverageFactor;

long SpectraLength(int blockSize, int maxPartLength, int impulseLength)
{
    long spectra = 0;
    Planner::CountPartitions(blockSize, maxPartLength, kFactor * static_cast<float>(impulseLength), &spectra, nullptr);
    return spectra;
}

// The layout with partitions up to min(8·B, 16384), the longest partition
// before the cost model.
int EightBlocks(int blockSize)
{
    return std::min(8 * blockSize, Planner::kMaxPartLength);
}

struct Layout
{
    std::vector<int> sizes;
    int levels = 0;
    int active = 0;
};

// The layout the planner chooses for a stored impulse of `length`, with the
// partitions that cover it active.
Layout MakeLayout(int blockSize, int length)
{
    Layout layout;
    const int m = Planner::ChooseMaxPartLength(blockSize, length, 48000.0f);
    const int count = Planner::CountPartitions(blockSize, m, kFactor * static_cast<float>(length), nullptr,
                                               &layout.levels);
    layout.sizes.resize(static_cast<std::size_t>(count));
    Planner::FillPartSizes(blockSize, m, count, layout.sizes.data());
    long covered = 0;
    while (layout.active < count && covered < length)
        covered += layout.sizes[static_cast<std::size_t>(layout.active++)] / 2;
    return layout;
}
} // namespace

// For the cases of the benchmark and the extremes of B: the chosen longest
// partition is a power-of-two multiple of B up to 16384, its modelled block
// costs no more than with min(8·B, 16384) unless that layout's largest
// transform would not fit the period, its spectra take at most 25 % more
// memory, and a longer impulse never gets shorter partitions.
TEST(PartitionPlannerTest, ChosenLayoutIsCheaperWithinTheMemoryBound)
{
    for (float rate : {48000.0f, 96000.0f})
    {
        for (int blockSize : {1, 16, 64, 128, 256, 1024, 4096, 16384})
        {
            int previous = 0;
            for (int length : {1, 1000, 48000, 96000, 144000, 288000, 384000, 768000, 1248000, 2496000})
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz, B " << blockSize << ", impulse " << length);
                const int m = Planner::ChooseMaxPartLength(blockSize, length, rate);
                EXPECT_GE(m, blockSize);
                EXPECT_LE(m, Planner::kMaxPartLength);
                EXPECT_EQ(m % blockSize, 0);
                EXPECT_EQ(m & (m - 1), 0);
                EXPECT_GE(m, previous);
                previous = m;

                const int before = EightBlocks(blockSize);
                if (before <= m)
                {
                    EXPECT_LE(Planner::EstimateBlockCost(blockSize, m, length),
                              Planner::EstimateBlockCost(blockSize, before, length));
                }
                EXPECT_LE(static_cast<double>(SpectraLength(blockSize, m, length)),
                          1.25 * static_cast<double>(SpectraLength(blockSize, before, length)));
            }
        }
    }
}

// The old layout for a long impulse at a small block costs several times the
// chosen one in the model: what the cost model is there for.
TEST(PartitionPlannerTest, LongImpulsesAtSmallBlocksGetLongPartitions)
{
    EXPECT_EQ(Planner::ChooseMaxPartLength(64, 26 * 96000, 96000.0f), Planner::kMaxPartLength);
    EXPECT_GT(Planner::EstimateBlockCost(64, 512, 26 * 96000),
              4.0 * Planner::EstimateBlockCost(64, Planner::kMaxPartLength, 26 * 96000));
}

// Short block periods cap the partitions: the largest transform of the
// chosen layout takes at most a tenth of the period in the model, and a
// longer period never gets shorter partitions.
TEST(PartitionPlannerTest, LargestTransformFitsTheBlockPeriod)
{
    constexpr int kLength = 26 * 192000;
    int previous = 0;
    for (float rate : {384000.0f, 192000.0f, 96000.0f, 48000.0f})
    {
        for (int blockSize : {16, 32, 64, 128})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, B " << blockSize);
            const int m = Planner::ChooseMaxPartLength(blockSize, kLength, rate);
            const double periodNs = 1e9 * blockSize / rate;
            const double largestTask = std::max(Planner::ForwardCost(2 * m), Planner::InverseCost(2 * m, 1));
            if (m > blockSize)
            {
                EXPECT_LE(largestTask, Planner::kMaxTaskShare * periodNs);
            }
            if (blockSize == 16)
                previous = 0;
            EXPECT_GE(m, previous);
            previous = m;
        }
    }
    EXPECT_LT(Planner::ChooseMaxPartLength(32, kLength, 192000.0f), Planner::kMaxPartLength);
}

// Every phase lies in its level's period and the tasks of a chunk run in
// order, each in a block of its own once the period allows; level 0 runs at
// once, a top level from level 3 and 16384 points on in halves; and with up
// to two channels no block runs two tasks of the levels from 3 on: the large
// transforms never fall together.
TEST(PartitionPlannerTest, PhasesSeparateTheLargeTransforms)
{
    struct Case
    {
        int blockSize;
        int length;
    };
    const Case cases[] = {{64, 2000},   {64, 20000},     {64, 200000},    {64, 2496000}, {16, 800000},
                          {256, 96000}, {1024, 2496000}, {4096, 2496000}, {64, 60000},   {8192, 2496000}};
    constexpr int kTasks = Planner::kNumTasks;
    for (const Case& c : cases)
    {
        const Layout layout = MakeLayout(c.blockSize, c.length);
        for (int channels = 1; channels <= 2; ++channels)
        {
            SCOPED_TRACE(testing::Message() << "B " << c.blockSize << ", impulse " << c.length << ", channels "
                                            << channels << ", levels " << layout.levels);
            std::vector<int> phases(static_cast<std::size_t>(layout.levels * channels * kTasks), -2);
            Planner::PlanPhases(layout.sizes.data(), layout.levels, layout.active, channels, phases.data());

            const int hyperPeriod = 1 << (layout.levels - 1);
            std::vector<int> largeTasks(static_cast<std::size_t>(hyperPeriod), 0);
            for (int level = 0; level < layout.levels; ++level)
            {
                const int period = 1 << level;
                const bool active = Planner::GetLevelPartitions(level, layout.levels, layout.active) > 0;
                const int size = layout.sizes[static_cast<std::size_t>(2 * level)];
                const bool split = level == layout.levels - 1 && level >= 3 && size >= 16384;
                EXPECT_EQ(Planner::IsSplitLevel(level, layout.levels, size), split) << "level " << level;
                for (int channel = 0; channel < channels; ++channel)
                {
                    const int* p = &phases[static_cast<std::size_t>((level * channels + channel) * kTasks)];
                    if (!active)
                    {
                        EXPECT_TRUE(std::all_of(p, p + kTasks, [](int phase) { return phase == -1; }));
                        continue;
                    }
                    std::vector<int> chain = {p[Planner::kForward], p[Planner::kInverse]};
                    if (split)
                        chain = {p[Planner::kForward], p[Planner::kForwardOdd], p[Planner::kInverse],
                                 p[Planner::kInverseOdd]};
                    else
                        EXPECT_TRUE(p[Planner::kForwardOdd] == -1 && p[Planner::kInverseOdd] == -1);
                    for (std::size_t t = 0; t < chain.size(); ++t)
                    {
                        EXPECT_GE(chain[t], 0) << "level " << level;
                        EXPECT_LT(chain[t], period) << "level " << level;
                        if (t > 0 && period >= static_cast<int>(chain.size()))
                        {
                            EXPECT_LT(chain[t - 1], chain[t]) << "level " << level;
                        }
                    }
                    if (level == 0)
                    {
                        EXPECT_EQ(chain.back(), 0);
                    }
                    if (level < 3)
                        continue;
                    for (int block = 0; block < hyperPeriod; ++block)
                        for (int phase : chain)
                            largeTasks[static_cast<std::size_t>(block)] += block % period == phase;
                }
            }
            EXPECT_LE(*std::max_element(largeTasks.begin(), largeTasks.end()), 1);
        }
    }
}

// The older top partitions are shared out so that, in the model, the
// busiest block is no busier than with even shares (round(p·f) at the p-th
// block), and less busy with two channels; every partition is taken once per
// period and channel, and the block busiest with transforms takes no more
// of them than the least busy one.
TEST(PartitionPlannerTest, TopSharesLightenTheBusiestBlock)
{
    struct Case
    {
        int blockSize;
        int length;
    };
    const Case cases[] = {{64, 2496000}, {64, 768000}, {128, 2496000}, {256, 1248000}, {512, 132300},
                          {16, 800000},  {1024, 2496000}, {8, 505},   {16384, 2496000}};
    constexpr int kTasks = Planner::kNumTasks;
    for (const Case& c : cases)
    {
        const Layout layout = MakeLayout(c.blockSize, c.length);
        const int topLevel = layout.levels - 1;
        const int period = 1 << topLevel;
        const int older = Planner::GetLevelPartitions(topLevel, layout.levels, layout.active) - 1;
        for (int channels = 1; channels <= 2; ++channels)
        {
            SCOPED_TRACE(testing::Message() << "B " << c.blockSize << ", impulse " << c.length << ", channels "
                                            << channels << ", levels " << layout.levels);
            std::vector<int> phases(static_cast<std::size_t>(layout.levels * channels * kTasks));
            Planner::PlanPhases(layout.sizes.data(), layout.levels, layout.active, channels, phases.data());
            std::vector<int> starts(static_cast<std::size_t>(channels * (period + 1)), -1);
            Planner::PlanTopShares(layout.sizes.data(), layout.levels, layout.active, channels, phases.data(),
                                   starts.data());

            std::vector<int> even(starts.size());
            for (int channel = 0; channel < channels; ++channel)
            {
                const int* s = &starts[static_cast<std::size_t>(channel * (period + 1))];
                EXPECT_EQ(s[0], 1);
                EXPECT_EQ(s[period], std::max(older, 0) + 1);
                for (int p = 0; p < period; ++p)
                    EXPECT_LE(s[p], s[p + 1]) << "position " << p;
                for (int p = 0; p <= period; ++p)
                    even[static_cast<std::size_t>(channel * (period + 1) + p)] =
                        1 + static_cast<int>(std::floor(static_cast<double>(p) * older / period + 0.5));
            }
            if (older < 1)
                continue;

            std::vector<double> planned(static_cast<std::size_t>(period));
            std::vector<double> evenLoads(static_cast<std::size_t>(period));
            std::vector<double> transforms(static_cast<std::size_t>(period));
            Planner::GetBlockLoads(layout.sizes.data(), layout.levels, layout.active, channels, phases.data(),
                                   starts.data(), planned.data());
            Planner::GetBlockLoads(layout.sizes.data(), layout.levels, layout.active, channels, phases.data(),
                                   even.data(), evenLoads.data());
            Planner::GetBlockLoads(layout.sizes.data(), layout.levels, layout.active, channels, phases.data(),
                                   nullptr, transforms.data());
            const double plannedPeak = *std::max_element(planned.begin(), planned.end());
            const double evenPeak = *std::max_element(evenLoads.begin(), evenLoads.end());
            EXPECT_LE(plannedPeak, evenPeak * (1.0 + 1e-9));
            // Two channels' large transforms in a period of several blocks
            // always leave lighter blocks to take the partitions.
            if (channels == 2 && period >= 8)
            {
                EXPECT_LT(plannedPeak, evenPeak);
            }

            // The partitions each block takes, over all channels, against
            // the transforms' load: the busiest block by transforms takes no
            // more than the least busy one.
            const auto busiest = std::max_element(transforms.begin(), transforms.end()) - transforms.begin();
            const auto idlest = std::min_element(transforms.begin(), transforms.end()) - transforms.begin();
            const double mac = Planner::TopMacCost(layout.sizes.data(), layout.levels);
            const auto taken = [&](std::ptrdiff_t block) {
                return (planned[static_cast<std::size_t>(block)] - transforms[static_cast<std::size_t>(block)]) / mac;
            };
            EXPECT_LE(taken(busiest), taken(idlest) + 1e-6);
        }
    }
}

// Short block periods split every level from kMinSplitLevel on whose
// transform a piece could not hold (up to quarters), each piece within the
// modelled share of the period; a spread level runs its combination and its
// split between the forward and the inverse pieces, every task in a block of
// its own and in order. Periods of 64 samples at 48 kHz and longer keep the
// layout's halves of the top level alone; every partition is still taken
// once per top period.
TEST(PartitionPlannerTest, ShortPeriodsSplitEveryLongTransform)
{
    struct Case
    {
        float rate;
        int blockSize;
        int length;
    };
    const Case cases[] = {{96000.0f, 64, 26 * 96000}, {96000.0f, 64, 3 * 96000}, {48000.0f, 32, 26 * 48000},
                          {192000.0f, 64, 8 * 192000}, {48000.0f, 16, 800000},   {48000.0f, 64, 26 * 48000},
                          {96000.0f, 128, 26 * 96000}, {44100.0f, 64, 2496000}};
    constexpr int kTasks = Planner::kNumTasks;
    for (const Case& c : cases)
    {
        const int m = Planner::ChooseMaxPartLength(c.blockSize, c.length, c.rate);
        int levels = 0;
        const int count = Planner::CountPartitions(c.blockSize, m, kFactor * static_cast<float>(c.length), nullptr,
                                                   &levels);
        std::vector<int> sizes(static_cast<std::size_t>(count));
        Planner::FillPartSizes(c.blockSize, m, count, sizes.data());
        const int maxPiece = Planner::ChooseMaxPieceSize(c.blockSize, c.rate);
        const double periodNs = 1e9 * c.blockSize / c.rate;
        const bool longPeriod = c.blockSize / c.rate >= 64.0f / 48000.0f;
        constexpr int channels = 2;
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, B " << c.blockSize << ", impulse " << c.length
                                        << ", largest piece " << maxPiece);
        EXPECT_LE(Planner::ForwardCost(maxPiece), Planner::kMaxPieceShare * periodNs * 1.1);
        if (longPeriod)
        {
            EXPECT_GE(maxPiece, Planner::kMinSplitSize);
        }

        std::vector<int> phases(static_cast<std::size_t>(levels * channels * kTasks), -2);
        Planner::PlanPhases(sizes.data(), levels, count, channels, phases.data(), maxPiece);
        int spreadLevels = 0;
        int longTransforms = 0;
        for (int level = 0; level < levels; ++level)
        {
            const int size = sizes[static_cast<std::size_t>(2 * level)];
            // Longer than a piece may be, even in the layout's own halves.
            longTransforms +=
                level >= Planner::kMinSplitLevel && size / Planner::GetLevelPieces(level, levels, size) > maxPiece;
            const int pieces = Planner::GetLevelPieces(level, levels, size, maxPiece);
            const bool spread = Planner::IsSpreadLevel(level, levels, size, maxPiece);
            spreadLevels += spread ? 1 : 0;
            if (longPeriod)
            {
                EXPECT_EQ(pieces > 1, Planner::IsSplitLevel(level, levels, size)) << "level " << level;
                EXPECT_FALSE(spread) << "level " << level;
            }
            if (level >= Planner::kMinSplitLevel)
            {
                EXPECT_TRUE(size / pieces <= maxPiece || pieces == Planner::kMaxPieces) << "level " << level;
            }
            else
            {
                EXPECT_EQ(pieces, 1) << "level " << level;
            }
            for (int channel = 0; channel < channels; ++channel)
            {
                const int* p = &phases[static_cast<std::size_t>((level * channels + channel) * kTasks)];
                std::vector<int> chain;
                for (int piece = 0; piece < pieces; ++piece)
                    chain.push_back(p[Planner::ForwardTask(piece)]);
                if (spread)
                {
                    chain.push_back(p[Planner::kCombine]);
                    chain.push_back(p[Planner::kSplit]);
                    EXPECT_EQ(Planner::GetProductsTask(p), Planner::kSplit);
                }
                else
                {
                    EXPECT_EQ(p[Planner::kCombine], -1);
                    EXPECT_EQ(p[Planner::kSplit], -1);
                    EXPECT_EQ(Planner::GetProductsTask(p), Planner::kInverse);
                }
                for (int piece = 0; piece < pieces; ++piece)
                    chain.push_back(p[Planner::InverseTask(piece)]);
                for (int piece = pieces; piece < Planner::kMaxPieces; ++piece)
                {
                    EXPECT_EQ(p[Planner::ForwardTask(piece)], -1);
                    EXPECT_EQ(p[Planner::InverseTask(piece)], -1);
                }
                for (std::size_t t = 0; t < chain.size(); ++t)
                {
                    EXPECT_GE(chain[t], 0) << "level " << level;
                    EXPECT_LT(chain[t], 1 << level) << "level " << level;
                    if (t > 0 && pieces > 1)
                    {
                        EXPECT_LT(chain[t - 1], chain[t]) << "level " << level;
                    }
                }
            }
        }
        EXPECT_EQ(spreadLevels > 0, longTransforms > 0);

        const int topLevel = levels - 1;
        if (c.rate == 96000.0f && c.blockSize == 64 && c.length == 26 * 96000)
        {
            EXPECT_EQ(Planner::GetLevelPieces(topLevel, levels, sizes[static_cast<std::size_t>(2 * topLevel)], maxPiece),
                      4);
        }
        const int period = 1 << topLevel;
        const int older = Planner::GetLevelPartitions(topLevel, levels, count) - 1;
        std::vector<int> starts(static_cast<std::size_t>(channels * (period + 1)), -1);
        Planner::PlanTopShares(sizes.data(), levels, count, channels, phases.data(), starts.data(), maxPiece);
        for (int channel = 0; channel < channels; ++channel)
        {
            const int* s = &starts[static_cast<std::size_t>(channel * (period + 1))];
            EXPECT_EQ(s[0], 1);
            EXPECT_EQ(s[period], std::max(older, 0) + 1);
        }
    }
}
