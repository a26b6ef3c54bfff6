#include "engine/CPartitionPlanner.h"

#include <algorithm>
#include <vector>

namespace
{
// The cost model, in nanoseconds, fitted to FFTW 3.3 in single precision
// with AVX2 (convolution_vecf_bench): a real transform of S points costs
// about 0.11·S·log2(S) plus a call; a complex multiply-accumulate about 0.35
// per bin once the spectra stream from memory; a copy, zero fill or add
// about 0.05 per float.
constexpr double kTransformNsPerPoint = 0.11;
constexpr double kCallNs = 60.0;
constexpr double kMacNsPerBin = 0.35;
constexpr double kVectorNsPerFloat = 0.05;
// A combination or a split of split transforms' spectra (SSE, two bins at
// a time) takes about 0.4 ns per float, measured where the transforms take
// about 1.4 times their modelled time: 0.3 in the model's terms.
constexpr double kSplitPassNsPerFloat = 0.3;

int Log2(int n)
{
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

double TransformCost(int size)
{
    return kTransformNsPerPoint * size * Log2(size) + kCallNs;
}

double MacCost(int bins)
{
    return kMacNsPerBin * bins + kCallNs;
}

// Length of partition `index` in a layout with partitions up to maxPartLength.
int PartLength(int blockSize, int maxPartLength, int index)
{
    const int doublings = std::min(index / 2, Log2(maxPartLength / blockSize));
    return blockSize << doublings;
}
} // namespace

int CPartitionPlanner::CountPartitions(int blockSize, int maxPartLength, float coverage, long* spectraLength,
                                       int* numLevels)
{
    // Transform sizes 2B, 2B, 4B, 4B, ... up to 2M, enough partitions that
    // the transform sizes add up to twice the coverage (compared in single
    // precision).
    const int largestSize = 2 * maxPartLength;
    const float needed = 2.0f * coverage;
    int count = 0;
    long sum = 0;
    int levels = 1;
    for (int size = 2 * blockSize; count == 0 || static_cast<float>(sum) < needed; ++count)
    {
        sum += size;
        if (count % 2 == 1 && size < largestSize)
        {
            size *= 2;
            if (static_cast<float>(sum) < needed)
                ++levels;
        }
    }
    if (spectraLength != nullptr)
        *spectraLength = sum;
    if (numLevels != nullptr)
        *numLevels = levels;
    return count;
}

void CPartitionPlanner::FillPartSizes(int blockSize, int maxPartLength, int count, int* sizes)
{
    for (int i = 0; i < count; ++i)
        sizes[i] = 2 * PartLength(blockSize, maxPartLength, i);
}

int CPartitionPlanner::ChooseMaxPartLength(int blockSize, int impulseLength, float sampleRate)
{
    const float coverage = kCoverageFactor * static_cast<float>(impulseLength);
    const double periodNs = 1e9 * static_cast<double>(blockSize) / std::max(1.0, static_cast<double>(sampleRate));
    constexpr int kMaxCandidates = 32;
    int lengths[kMaxCandidates];
    long spectra[kMaxCandidates];
    int numCandidates = 0;
    for (int length = blockSize; length <= kMaxPartLength && numCandidates < kMaxCandidates; length *= 2)
    {
        int levels = 0;
        CountPartitions(blockSize, length, coverage, &spectra[numCandidates], &levels);
        // The impulse ends before partitions of this length: every longer
        // candidate is the same layout as the previous one.
        if (length > blockSize && (blockSize << (levels - 1)) < length)
            break;
        lengths[numCandidates++] = length;
    }

    const long leanest = *std::min_element(spectra, spectra + numCandidates);
    int chosen = blockSize;
    double cheapest = -1.0;
    for (int i = 0; i < numCandidates; ++i)
    {
        if (static_cast<double>(spectra[i]) > kMaxMemoryGrowth * static_cast<double>(leanest))
            continue;
        if (i > 0 && LargestTaskCost(blockSize, lengths[i]) > kMaxTaskShare * periodNs)
            continue;
        const double cost = EstimateBlockCost(blockSize, lengths[i], impulseLength);
        if (cheapest < 0.0 || cost < cheapest)
        {
            cheapest = cost;
            chosen = lengths[i];
        }
    }
    return chosen;
}

double CPartitionPlanner::EstimateBlockCost(int blockSize, int maxPartLength, int impulseLength)
{
    // Partitions that cover the impulse, level by level (level l has length
    // B·2^l and runs every 2^l blocks).
    const int topLevel = Log2(maxPartLength / blockSize);
    double cost = 0.0;
    long covered = 0;
    for (int level = 0; level <= topLevel && (level == 0 || covered < impulseLength); ++level)
    {
        const int length = blockSize << level;
        int partitions = 0;
        while ((level == topLevel || partitions < 2) && (partitions == 0 || covered < impulseLength))
        {
            covered += length;
            ++partitions;
        }
        const int period = 1 << level;
        cost += (ForwardCost(2 * length) + InverseCost(2 * length, 0) + partitions * MacCost(length)) / period;
    }
    return cost;
}

int CPartitionPlanner::GetLevelPartitions(int level, int numLevels, int numPartitions)
{
    const int beyond = std::max(numPartitions - 2 * level, 0);
    return level < numLevels - 1 ? std::min(beyond, 2) : beyond;
}

int CPartitionPlanner::ChooseMaxPieceSize(int blockSize, float sampleRate)
{
    const double periodNs = 1e9 * static_cast<double>(blockSize) / std::max(1.0, static_cast<double>(sampleRate));
    int size = 2 * kMaxPartLength;
    while (size > 4 && TransformCost(size) > kMaxPieceShare * periodNs)
        size /= 2;
    return size;
}

int CPartitionPlanner::GetLevelPieces(int level, int numLevels, int transformSize, int maxPieceSize)
{
    if (level < kMinSplitLevel)
        return 1;
    int pieces = level == numLevels - 1 && transformSize >= kMinSplitSize ? 2 : 1;
    while (pieces < kMaxPieces && transformSize / pieces > maxPieceSize)
        pieces *= 2;
    return pieces;
}

bool CPartitionPlanner::IsSpreadLevel(int level, int numLevels, int transformSize, int maxPieceSize)
{
    const int pieces = GetLevelPieces(level, numLevels, transformSize, maxPieceSize);
    return pieces > GetLevelPieces(level, numLevels, transformSize) && (1 << level) >= 2 * pieces + 2;
}

int CPartitionPlanner::GetProductsTask(const int* levelPhases)
{
    return levelPhases[kSplit] >= 0 ? kSplit : kInverse;
}

bool CPartitionPlanner::IsSplitLevel(int level, int numLevels, int transformSize, int maxPieceSize)
{
    return GetLevelPieces(level, numLevels, transformSize, maxPieceSize) > 1;
}

double CPartitionPlanner::ForwardCost(int transformSize)
{
    // The chunk and its zero padding, the transform, the kit's copy into the slot.
    return TransformCost(transformSize) + kVectorNsPerFloat * 2.0 * transformSize;
}

double CPartitionPlanner::InverseCost(int transformSize, int macs)
{
    // Products, unpacking, transform, overlap-add and the cleared accumulator.
    return macs * MacCost(transformSize / 2) + TransformCost(transformSize) +
           kVectorNsPerFloat * 3.0 * transformSize;
}

double CPartitionPlanner::LargestTaskCost(int blockSize, int maxPartLength)
{
    const int numLevels = Log2(maxPartLength / blockSize) + 1;
    double largest = 0.0;
    // The top level (its newest product after its forward transform) and
    // the level below it (both products before its inverse).
    for (int level = std::max(0, numLevels - 2); level < numLevels; ++level)
    {
        double costs[kNumTasks] = {};
        const int size = 2 * (blockSize << level);
        const bool top = level == numLevels - 1;
        const bool split = IsSplitLevel(level, numLevels, size);
        GetTaskCosts(size, split, top ? 0 : 2, costs);
        if (top)
            costs[split ? kForwardOdd : kForward] += MacCost(size / 2);
        largest = std::max(largest, *std::max_element(costs, costs + kNumTasks));
    }
    return largest;
}

void CPartitionPlanner::GetTaskCosts(int transformSize, bool split, int macs, double* costs)
{
    GetPieceTaskCosts(transformSize, split ? 2 : 1, macs, costs);
}

void CPartitionPlanner::GetPieceTaskCosts(int transformSize, int pieces, int macs, double* costs)
{
    std::fill(costs, costs + kNumTasks, 0.0);
    if (pieces <= 1)
    {
        costs[kForward] = ForwardCost(transformSize);
        costs[kInverse] = InverseCost(transformSize, macs);
        return;
    }
    const int half = transformSize / 2;
    if (pieces == 2)
    {
        // Each half: a transform of half the size on a quarter of the
        // points; the odd forward half adds the combination, the even
        // inverse half its `macs` products and the split of the spectrum.
        costs[kForward] = TransformCost(half) + kVectorNsPerFloat * 2.0 * transformSize;
        costs[kForwardOdd] = TransformCost(half) + kVectorNsPerFloat * 4.0 * transformSize;
        costs[kInverse] = macs * MacCost(half) + TransformCost(half) + kVectorNsPerFloat * 5.0 * transformSize;
        costs[kInverseOdd] = TransformCost(half) + kVectorNsPerFloat * 1.5 * transformSize;
        return;
    }
    // Each piece as a half, and besides: a forward piece the combinations
    // it completes, the first inverse piece the splits down to its own
    // spectrum and the hold of the rest of that half, a later one the
    // splits it completes.
    const int pieceSize = transformSize / pieces;
    for (int p = 0; p < pieces; ++p)
    {
        double combined = 0.0;
        for (int size = 2 * pieceSize; size <= transformSize && (p + 1) % (size / pieceSize) == 0; size *= 2)
            combined += size;
        costs[ForwardTask(p)] = TransformCost(pieceSize) + kVectorNsPerFloat * (2.0 * transformSize + 2.0 * combined);
        double split = 0.0;
        for (int size = 2 * pieceSize; size < transformSize && p % (size / pieceSize) == 0; size *= 2)
            split += size;
        const double hold = p == 0 ? half - pieceSize : 0.0;
        const double first = p == 0 ? macs * MacCost(half) + kVectorNsPerFloat * 5.0 * transformSize : 0.0;
        costs[InverseTask(p)] =
            first + TransformCost(pieceSize) + kVectorNsPerFloat * (3.0 * pieceSize + 2.0 * split + hold);
    }
}

void CPartitionPlanner::GetSpreadTaskCosts(int transformSize, int pieces, int macs, double* costs)
{
    // As the pieces, but the last combination and the first split each in
    // a task of their own; the split writes the two half spectra into the
    // hold and starts the products over.
    std::fill(costs, costs + kNumTasks, 0.0);
    const int pieceSize = transformSize / pieces;
    for (int p = 0; p < pieces; ++p)
    {
        double combined = 0.0;
        for (int size = 2 * pieceSize; size < transformSize && (p + 1) % (size / pieceSize) == 0; size *= 2)
            combined += size;
        costs[ForwardTask(p)] = TransformCost(pieceSize) + kVectorNsPerFloat * 2.0 * transformSize +
                                kSplitPassNsPerFloat * combined;
        double split = 0.0;
        for (int size = 2 * pieceSize; size < transformSize && p % (size / pieceSize) == 0; size *= 2)
            split += size;
        costs[InverseTask(p)] =
            TransformCost(pieceSize) + kVectorNsPerFloat * 3.0 * pieceSize + kSplitPassNsPerFloat * split;
    }
    costs[kCombine] = kSplitPassNsPerFloat * transformSize;
    costs[kSplit] = macs * MacCost(transformSize / 2) + kSplitPassNsPerFloat * transformSize +
                    kVectorNsPerFloat * transformSize;
}

void CPartitionPlanner::PlanPhases(const int* partSizes, int numLevels, int numPartitions, int numChannels,
                                   int* phases, int maxPieceSize)
{
    // Load of each block of the longest period, by block counter modulo the
    // period. Loads that every block carries alike (the top level's share of
    // multiply-accumulates) do not change the placement and are left out.
    constexpr int kMaxLevels = 31;
    const int hyperPeriod = 1 << std::min(numLevels - 1, kMaxLevels - 1);
    std::vector<double> load(static_cast<std::size_t>(hyperPeriod), 0.0);
    // Tasks of the large levels in each block: they are kept one to a block
    // where the periods leave room, whatever the small levels add.
    std::vector<int> largeTasks(static_cast<std::size_t>(hyperPeriod), 0);
    std::vector<double> residueLoad(static_cast<std::size_t>(hyperPeriod), 0.0);
    std::vector<int> residueLarge(static_cast<std::size_t>(hyperPeriod), 0);
    // Per task of a chain and phase: the best placement of the chain up to
    // that task with the task at that phase, as (most large tasks in one of
    // its blocks, peak, sum), and where the task before it went.
    std::vector<int> crowds(static_cast<std::size_t>(kNumTasks * hyperPeriod), 0);
    std::vector<double> peaks(static_cast<std::size_t>(kNumTasks * hyperPeriod), 0.0);
    std::vector<double> sums(static_cast<std::size_t>(kNumTasks * hyperPeriod), 0.0);
    std::vector<int> previous(static_cast<std::size_t>(kNumTasks * hyperPeriod), 0);
    const auto better = [&](std::size_t a, std::size_t b) {
        if (crowds[a] != crowds[b])
            return crowds[a] < crowds[b];
        if (peaks[a] != peaks[b])
            return peaks[a] < peaks[b];
        return sums[a] < sums[b];
    };

    // Shortest periods first. A level's phases are residues modulo its
    // period, and every residue class of a longer period lies wholly inside
    // one of a shorter period, so the blocks of a class carry the same load
    // from the levels placed before it: each chain of tasks goes to the least
    // loaded classes of its window. The levels from kMinSplitLevel on have
    // room for one task per block in all (4 per period of 8, 4 per period of
    // 16, ..., the split top 8 per its period), so their large transforms
    // land in blocks that no other large task uses. The pieces of a short
    // period's splits need more room than that: the ones left over share
    // the blocks the model finds least loaded.
    for (int level = 0; level < numLevels; ++level)
    {
        const int partitions = GetLevelPartitions(level, numLevels, numPartitions);
        const int period = 1 << level;
        const int pieces = GetLevelPieces(level, numLevels, partSizes[2 * level], maxPieceSize);
        const int large = level >= kMinSplitLevel ? 1 : 0;
        double costs[kNumTasks] = {};
        GetLevelTaskCosts(partSizes, level, numLevels, numPartitions, costs, maxPieceSize);
        // The forward pieces, a spread level's combination and split, then
        // the inverse pieces.
        int chain[kNumTasks] = {};
        int chainLength = 0;
        for (int piece = 0; piece < pieces; ++piece)
            chain[chainLength++] = ForwardTask(piece);
        if (IsSpreadLevel(level, numLevels, partSizes[2 * level], maxPieceSize))
        {
            chain[chainLength++] = kCombine;
            chain[chainLength++] = kSplit;
        }
        for (int piece = 0; piece < pieces; ++piece)
            chain[chainLength++] = InverseTask(piece);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            int* levelPhases = phases + (level * numChannels + channel) * kNumTasks;
            std::fill(levelPhases, levelPhases + kNumTasks, -1);
            if (partitions == 0)
                continue;
            if (period < chainLength)
            {
                // Level 0 runs everything in every block.
                for (int t = 0; t < chainLength; ++t)
                    levelPhases[chain[t]] = 0;
                for (int block = 0; block < hyperPeriod; ++block)
                    for (int t = 0; t < chainLength; ++t)
                        load[static_cast<std::size_t>(block)] += costs[chain[t]];
                continue;
            }

            for (int phase = 0; phase < period; ++phase)
            {
                double highest = 0.0;
                int crowd = 0;
                for (int block = phase; block < hyperPeriod; block += period)
                {
                    highest = std::max(highest, load[static_cast<std::size_t>(block)]);
                    crowd = std::max(crowd, largeTasks[static_cast<std::size_t>(block)]);
                }
                residueLoad[static_cast<std::size_t>(phase)] = highest;
                residueLarge[static_cast<std::size_t>(phase)] = crowd;
            }

            // The tasks in rising phases, each in a block of its own: the
            // placement that puts the fewest large tasks into one block, then
            // the one whose busiest block is least busy, then the one with
            // the least load in all; ties go to the earliest phases.
            for (int t = 0; t < chainLength; ++t)
            {
                int best = -1;
                for (int phase = t; phase < period; ++phase)
                {
                    const std::size_t at = static_cast<std::size_t>(t * hyperPeriod + phase);
                    const double here = residueLoad[static_cast<std::size_t>(phase)] + costs[chain[t]];
                    const int crowd = residueLarge[static_cast<std::size_t>(phase)] + large;
                    crowds[at] = crowd;
                    peaks[at] = here;
                    sums[at] = here;
                    if (t == 0)
                        continue;
                    // The best placement of the tasks before, ending before this phase.
                    const std::size_t before = static_cast<std::size_t>((t - 1) * hyperPeriod + phase - 1);
                    if (best < 0 || better(before, static_cast<std::size_t>((t - 1) * hyperPeriod + best)))
                        best = phase - 1;
                    const std::size_t chosen = static_cast<std::size_t>((t - 1) * hyperPeriod + best);
                    crowds[at] = std::max(crowds[chosen], crowd);
                    peaks[at] = std::max(peaks[chosen], here);
                    sums[at] = sums[chosen] + here;
                    previous[at] = best;
                }
            }
            const int last = chainLength - 1;
            int phase = last;
            for (int candidate = last + 1; candidate < period; ++candidate)
                if (better(static_cast<std::size_t>(last * hyperPeriod + candidate),
                           static_cast<std::size_t>(last * hyperPeriod + phase)))
                    phase = candidate;
            for (int t = last; t >= 0; --t)
            {
                levelPhases[chain[t]] = phase;
                for (int block = phase; block < hyperPeriod; block += period)
                {
                    load[static_cast<std::size_t>(block)] += costs[chain[t]];
                    largeTasks[static_cast<std::size_t>(block)] += large;
                }
                if (t > 0)
                    phase = previous[static_cast<std::size_t>(t * hyperPeriod + phase)];
            }
        }
    }
}

void CPartitionPlanner::GetLevelTaskCosts(const int* partSizes, int level, int numLevels, int numPartitions,
                                          double* costs, int maxPieceSize)
{
    const int size = partSizes[2 * level];
    const bool top = level == numLevels - 1;
    const int pieces = GetLevelPieces(level, numLevels, size, maxPieceSize);
    const int macs = top ? 0 : GetLevelPartitions(level, numLevels, numPartitions);
    const bool spread = IsSpreadLevel(level, numLevels, size, maxPieceSize);
    if (spread)
        GetSpreadTaskCosts(size, pieces, macs, costs);
    else
        GetPieceTaskCosts(size, pieces, macs, costs);
    // The top level multiplies its newest partition right after the forward
    // transform.
    if (top)
        costs[spread ? kCombine : ForwardTask(pieces - 1)] += MacCost(size / 2);
}

double CPartitionPlanner::TopMacCost(const int* partSizes, int numLevels)
{
    return MacCost(partSizes[2 * (numLevels - 1)] / 2);
}

void CPartitionPlanner::GetBlockLoads(const int* partSizes, int numLevels, int numPartitions, int numChannels,
                                      const int* phases, const int* starts, double* loads, int maxPieceSize)
{
    const int topLevel = numLevels - 1;
    const int period = 1 << topLevel;
    std::fill(loads, loads + period, 0.0);
    for (int level = 0; level < numLevels; ++level)
    {
        if (GetLevelPartitions(level, numLevels, numPartitions) == 0)
            break;
        double costs[kNumTasks] = {};
        GetLevelTaskCosts(partSizes, level, numLevels, numPartitions, costs, maxPieceSize);
        const int levelPeriod = 1 << level;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const int* levelPhases = phases + (level * numChannels + channel) * kNumTasks;
            for (int task = 0; task < kNumTasks; ++task)
                if (levelPhases[task] >= 0)
                    for (int block = levelPhases[task]; block < period; block += levelPeriod)
                        loads[block] += costs[task];
        }
    }

    if (starts == nullptr || GetLevelPartitions(topLevel, numLevels, numPartitions) < 2)
        return;
    const double macCost = TopMacCost(partSizes, numLevels);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const int* channelStarts = starts + channel * (period + 1);
        const int* topPhases = phases + (topLevel * numChannels + channel) * kNumTasks;
        const int inversePhase = topPhases[GetProductsTask(topPhases)];
        for (int position = 0; position < period; ++position)
        {
            const int block = (position + 1 + inversePhase) & (period - 1);
            loads[block] += macCost * (channelStarts[position + 1] - channelStarts[position]);
        }
    }
}

void CPartitionPlanner::PlanTopShares(const int* partSizes, int numLevels, int numPartitions, int numChannels,
                                      const int* phases, int* starts, int maxPieceSize)
{
    const int topLevel = numLevels - 1;
    const int period = 1 << topLevel;
    const int older = std::max(GetLevelPartitions(topLevel, numLevels, numPartitions) - 1, 0);
    std::vector<double> loads(static_cast<std::size_t>(period), 0.0);
    GetBlockLoads(partSizes, numLevels, numPartitions, numChannels, phases, nullptr, loads.data(), maxPieceSize);
    const double macCost = TopMacCost(partSizes, numLevels);

    // One partition at a time into the least loaded block, the earliest of
    // equals: the lightest blocks fill up until they reach the next ones.
    // Channel by channel, on the loads the channels before left.
    std::vector<int> counts(static_cast<std::size_t>(period), 0);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const int* topPhases = phases + (topLevel * numChannels + channel) * kNumTasks;
        const int inversePhase = topPhases[GetProductsTask(topPhases)];
        std::fill(counts.begin(), counts.end(), 0);
        for (int placed = 0; placed < older; ++placed)
        {
            int lightest = 0;
            for (int position = 1; position < period; ++position)
            {
                const int block = (position + 1 + inversePhase) & (period - 1);
                const int best = (lightest + 1 + inversePhase) & (period - 1);
                if (loads[static_cast<std::size_t>(block)] < loads[static_cast<std::size_t>(best)])
                    lightest = position;
            }
            ++counts[static_cast<std::size_t>(lightest)];
            loads[static_cast<std::size_t>((lightest + 1 + inversePhase) & (period - 1))] += macCost;
        }
        int* channelStarts = starts + channel * (period + 1);
        channelStarts[0] = 1;
        for (int position = 0; position < period; ++position)
            channelStarts[position + 1] = channelStarts[position] + counts[static_cast<std::size_t>(position)];
    }
}
