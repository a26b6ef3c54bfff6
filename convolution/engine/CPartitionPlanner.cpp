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
        const int largestSize = 2 * lengths[i];
        const double largestTask = std::max(ForwardCost(largestSize), InverseCost(largestSize, 1));
        if (i > 0 && largestTask > kMaxTaskShare * periodNs)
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

void CPartitionPlanner::PlanPhases(const int* partSizes, int numLevels, int numPartitions, int numChannels,
                                   int* forwardPhases, int* inversePhases)
{
    // Load of each block of the longest period, by block counter modulo the
    // period. Loads that every block carries alike (the top level's share of
    // multiply-accumulates) do not change the placement and are left out.
    constexpr int kMaxLevels = 31;
    const int hyperPeriod = 1 << std::min(numLevels - 1, kMaxLevels - 1);
    std::vector<double> load(static_cast<std::size_t>(hyperPeriod), 0.0);
    std::vector<double> residueLoad(static_cast<std::size_t>(hyperPeriod), 0.0);

    // Shortest periods first. A level's phases are residues modulo its
    // period, and every residue class of a longer period lies wholly inside
    // one of a shorter period, so the blocks of a class carry the same load
    // from the levels placed before it: each task goes to the least loaded
    // class of its window, and the large transforms of the long levels,
    // placed last, land in blocks that no other long level uses.
    for (int level = 0; level < numLevels; ++level)
    {
        const int partitions = GetLevelPartitions(level, numLevels, numPartitions);
        const int period = 1 << level;
        const int size = partSizes[2 * level];
        const double forwardCost = ForwardCost(size);
        const double inverseCost = InverseCost(size, level == numLevels - 1 ? 1 : partitions);
        for (int channel = 0; channel < numChannels; ++channel)
        {
            int& forward = forwardPhases[level * numChannels + channel];
            int& inverse = inversePhases[level * numChannels + channel];
            forward = 0;
            inverse = 0;
            if (partitions == 0)
                continue;

            for (int phase = 0; phase < period; ++phase)
            {
                double highest = 0.0;
                for (int block = phase; block < hyperPeriod; block += period)
                    highest = std::max(highest, load[static_cast<std::size_t>(block)]);
                residueLoad[static_cast<std::size_t>(phase)] = highest;
            }

            // For each forward phase, the least loaded later inverse phase
            // or the same block; the pair whose busier block is least busy
            // wins, then the pair with less load in all.
            double bestPeak = -1.0;
            double bestSum = 0.0;
            int leastLater = -1;
            for (int phase = period - 1; phase >= 0; --phase)
            {
                const double here = residueLoad[static_cast<std::size_t>(phase)];
                double peak = here + forwardCost + inverseCost;
                double sum = peak;
                int inversePhase = phase;
                if (leastLater >= 0)
                {
                    const double later = residueLoad[static_cast<std::size_t>(leastLater)];
                    const double apartPeak = std::max(here + forwardCost, later + inverseCost);
                    const double apartSum = here + later + forwardCost + inverseCost;
                    if (apartPeak < peak || (apartPeak == peak && apartSum <= sum))
                    {
                        peak = apartPeak;
                        sum = apartSum;
                        inversePhase = leastLater;
                    }
                }
                // Going down, so ties go to the earliest forward phase.
                if (bestPeak < 0.0 || peak < bestPeak || (peak == bestPeak && sum <= bestSum))
                {
                    bestPeak = peak;
                    bestSum = sum;
                    forward = phase;
                    inverse = inversePhase;
                }
                if (leastLater < 0 || here <= residueLoad[static_cast<std::size_t>(leastLater)])
                    leastLater = phase;
            }

            for (int block = forward; block < hyperPeriod; block += period)
                load[static_cast<std::size_t>(block)] += forwardCost;
            for (int block = inverse; block < hyperPeriod; block += period)
                load[static_cast<std::size_t>(block)] += inverseCost;
        }
    }
}
