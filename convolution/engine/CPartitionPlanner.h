#pragma once

// Chooses the partition layout of the convolution and the block in which each
// level's transforms run, from a model of what a block costs.
//
// Layout: partition lengths B, B, 2B, 2B, 4B, 4B, ... doubling after every
// second partition up to the largest length M, then M until the layout covers
// what it must. Level l holds partitions 2l and 2l + 1 (length B·2^l); the
// top level holds every partition from 2(L - 1) on. The longer M, the fewer
// top partitions each block multiplies, but the more levels of transforms it
// runs, and the longer the one block that runs the largest transform: the
// planner takes the M whose modelled cost per block is lowest, among those
// whose largest transform fits a tenth of the block period.
//
// Schedule: level l (period p = 2^l blocks) gets a new input chunk every p
// blocks and its first output sample is due p - 1 blocks later, so its forward
// and its inverse transform may each run in any block of that window. The
// planner gives every level and channel a phase for each, so that the large
// transforms fall into different blocks and every block's load stays even.
// The top level's transforms, the largest, run in pieces once they are large
// (halves: a transform of half the size on the even and one on the odd
// samples, CSplitTransform), each piece in a block of its own; where the
// block period is short, any level whose transform would take too much of
// it runs in halves or quarters too. The products of the older top
// partitions, which may run in any block of the top period, then go to the
// blocks that the transforms leave least loaded.
class CPartitionPlanner
{
public:
    // The tasks of a level in one period, in the order they run: the
    // pieces of the forward transform, then those of the inverse. A level
    // whose transforms are not split runs only kForward and kInverse; one in
    // halves the odd pieces too, one in quarters all. A level that runs in
    // more pieces for a short block period (a spread level) runs two more
    // between them, each in a block of its own: the last combination of the
    // forward pieces (with the top level's newest product), and the products
    // and the first split of the inverse.
    static constexpr int kMaxPieces = 4;
    enum Task
    {
        kForward = 0,                    // the whole forward transform, or its first piece
        kForwardOdd = 1,                 // the second piece (the odd half), and the combination
        kInverse = kMaxPieces,           // the products and the whole inverse, or its first piece
        kInverseOdd = kMaxPieces + 1,    // the second piece of the inverse
        kCombine = 2 * kMaxPieces,       // a spread level's last combination
        kSplit = 2 * kMaxPieces + 1,     // a spread level's products and first split
        kNumTasks
    };
    static constexpr int ForwardTask(int piece) { return kForward + piece; }
    static constexpr int InverseTask(int piece) { return kInverse + piece; }
    // The levels from this one on have room for one large task per block;
    // the top level runs its transforms in halves from this level on (a
    // period of 8 blocks, room for the four tasks of each of two channels)
    // and from this transform size on (below it, a transform is short against
    // any block period and the halves cost more than they save). Levels run
    // in pieces from this level on only: their periods take the tasks.
    static constexpr int kMinSplitLevel = 3;
    static constexpr int kMinSplitSize = 16384;
    // The modelled share of the block period one piece's transform may
    // take. Lower than kMaxTaskShare: on a slower processor, and cold after
    // the multiply-accumulates have swept the cache, a transform takes about
    // three times its modelled time, and it comes on top of the block's
    // other work. From a period of 64 samples at 48 kHz on, a piece may
    // have 16384 points: only the top level runs in halves. At 96 kHz and
    // 64 samples the pieces have 8192 points.
    static constexpr double kMaxPieceShare = 0.03;
    // No limit on the pieces' size: the top level alone runs in halves, from
    // kMinSplitSize on.
    static constexpr int kNoPieceLimit = 1 << 30;

    // The longest partition: its transform of 2·16384 points is the largest
    // the scratch buffers take.
    static constexpr int kMaxPartLength = 16384;
    // Candidates may take at most this much more spectra memory than the
    // leanest candidate.
    static constexpr float kMaxMemoryGrowth = 1.25f;
    // A layout covers one and a half times the stored impulse, the room that
    // the longest stretch needs.
    static constexpr float kCoverageFactor = 1.5f;
    // The modelled share of the block period that one transform task may
    // take: room for the block's other work, cold caches (a large transform
    // after the multiply-accumulates have swept the cache takes about twice
    // its modelled time) and a slower processor.
    static constexpr double kMaxTaskShare = 0.1;

    // The layout with partitions up to maxPartLength that covers `coverage`
    // samples: its partition count, and the sum of its transform sizes and
    // its level count when the pointers are not null.
    static int CountPartitions(int blockSize, int maxPartLength, float coverage, long* spectraLength, int* numLevels);
    // Transform sizes of that layout into sizes[0 .. count).
    static void FillPartSizes(int blockSize, int maxPartLength, int count, int* sizes);

    // The largest partition length for an impulse of `impulseLength`
    // samples at `sampleRate`, whose layout covers kCoverageFactor times it:
    // the cheapest modelled block among the candidates B·2^t up to
    // kMaxPartLength whose spectra stay within kMaxMemoryGrowth of the
    // leanest and whose largest task takes at most kMaxTaskShare of the
    // block period (B itself always qualifies).
    static int ChooseMaxPartLength(int blockSize, int impulseLength, float sampleRate);

    // Modelled cost in nanoseconds of one channel's block, averaged over the
    // longest period, with partitions up to maxPartLength and an impulse of
    // impulseLength samples.
    static double EstimateBlockCost(int blockSize, int maxPartLength, int impulseLength);

    // Active partitions in each of numLevels levels for numPartitions active
    // partitions in all.
    static int GetLevelPartitions(int level, int numLevels, int numPartitions);

    // The largest transform a piece may have for this block at this rate:
    // the largest power of two whose modelled transform takes at most
    // kMaxPieceShare of the block period.
    static int ChooseMaxPieceSize(int blockSize, float sampleRate);

    // The pieces (1, 2 or 4) the level, of this transform size, runs its
    // transforms in: the top level from kMinSplitLevel and kMinSplitSize on
    // at least in halves, and every level from kMinSplitLevel on in as many
    // as keep each piece within maxPieceSize (up to kMaxPieces).
    static int GetLevelPieces(int level, int numLevels, int transformSize, int maxPieceSize = kNoPieceLimit);
    // True when the level is spread: the piece limit splits it further than
    // the top level's halves from kMinSplitSize on, and its period has a
    // block for each of its tasks.
    static bool IsSpreadLevel(int level, int numLevels, int transformSize, int maxPieceSize = kNoPieceLimit);
    // The task of a level whose block takes its products (and, for the top
    // level, starts its accumulator over): kSplit when it runs, else kInverse.
    static int GetProductsTask(const int* levelPhases);
    // True when the level, of this transform size, runs its transforms in
    // pieces.
    static bool IsSplitLevel(int level, int numLevels, int transformSize, int maxPieceSize = kNoPieceLimit);

    // Phases for every level, channel and task, at [(level·numChannels +
    // channel)·kNumTasks + task]: a task of a chunk runs in the block whose
    // counter c (1-based) has c mod 2^level == its phase. The phases of a
    // level lie in 0 .. 2^level - 1 and rise in task order, each task in a
    // block of its own when the period allows; a task the level does not run
    // gets -1. partSizes are the layout's transform sizes, numPartitions the
    // active partitions.
    // maxPieceSize as for GetLevelPieces, here and below.
    static void PlanPhases(const int* partSizes, int numLevels, int numPartitions, int numChannels, int* phases,
                           int maxPieceSize = kNoPieceLimit);

    // Which blocks of the top period multiply the older top partitions, per
    // channel at [channel · (period + 1) + position], period = 2^(numLevels
    // - 1): the block `position` blocks after the one that takes the
    // channel's top products (GetProductsTask: its inverse transform, or a
    // spread top level's split) multiplies partitions starts[position] up
    // to, not including, starts[position + 1] of the level (1 up to its
    // active count). Each
    // partition goes to the block that the phases and the partitions placed
    // before leave least loaded, so the blocks of the large transforms take
    // few of them or none.
    static void PlanTopShares(const int* partSizes, int numLevels, int numPartitions, int numChannels,
                              const int* phases, int* starts, int maxPieceSize = kNoPieceLimit);

    // Modelled nanoseconds of every block of the top period for these
    // phases and shares (loads[2^(numLevels - 1)], by block counter modulo
    // the period); starts may be null for the transforms alone.
    static void GetBlockLoads(const int* partSizes, int numLevels, int numPartitions, int numChannels,
                              const int* phases, const int* starts, double* loads,
                              int maxPieceSize = kNoPieceLimit);

    // Modelled nanoseconds of a level's forward task (chunk, zero padding,
    // transform) and of its inverse task (macs multiply-accumulates of the
    // level's size, inverse transform, overlap-add), and of the longest task
    // of a layout with partitions up to maxPartLength.
    static double ForwardCost(int transformSize);
    static double InverseCost(int transformSize, int macs);
    static double LargestTaskCost(int blockSize, int maxPartLength);
    // Modelled nanoseconds of each task of a level with this transform size
    // (costs[kNumTasks]; 0 for a task the level does not run), its inverse
    // with `macs` multiply-accumulates, whole, in halves (split) or in
    // `pieces` pieces.
    static void GetTaskCosts(int transformSize, bool split, int macs, double* costs);
    static void GetPieceTaskCosts(int transformSize, int pieces, int macs, double* costs);
    // The same for a spread level.
    static void GetSpreadTaskCosts(int transformSize, int pieces, int macs, double* costs);
    // The task costs of a level of the layout (GetPieceTaskCosts), with the
    // top level's newest product in its last forward piece or on its own.
    static void GetLevelTaskCosts(const int* partSizes, int level, int numLevels, int numPartitions, double* costs,
                                  int maxPieceSize = kNoPieceLimit);
    // Modelled nanoseconds of one top-level multiply-accumulate.
    static double TopMacCost(const int* partSizes, int numLevels);
};
