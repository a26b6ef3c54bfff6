#pragma once

#include "engine/CImpulseSet.h"
#include "engine/CPartitionPlanner.h"
#include "engine/CPreparationWorkers.h"
#include "engine/CProcessGate.h"
#include "engine/CRingBuffer.h"
#include "engine/quorinIf.h"
#include "engine/quorinPreparationStages.h"
#include "filter/CEqIf.h"
#include "timestretch/CTimeStretchMCIf.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

class CSplitTransform;
class CvecfFFT_If;

// The convolution engine behind quorinIf: non-uniformly partitioned FFT
// convolution of multichannel blocks with a prepared impulse response.
class CConvolver : public quorinIf
{
public:
    ~CConvolver() override;

    int Initialize(int sampleRate, int numChannels, int blockSize) override;
    int Process(const float** input, float** output, int numSamples) override;
    int Reset() override;
    int SetImpulseResponse(const float** impulse, int length, int numChannels, int sampleRate) override;
    int GetProcessImpulseResponse(float** buffers, int* length, int* numChannels) override;
    int SetParameter(int id, float value) override;
    float GetParameter(int id) override;
    int SetStretchnPitch(float stretch, float pitch, _IRPart_ part) override;
    int CreateFilter(void** handle, _FilterTypes_ type, _IRPart_ part) override;
    int DestroyFilter(void** handle) override;
    int SetFilterParameter(void* handle, float frequency, float gainDb, float q) override;
    int GetFilterParameter(void* handle, float* frequency, float* gainDb, float* q) override;
    int SetEnvelope(_EnvelopePoint_** points, int count) override;
    int GetEnvelope(_EnvelopePoint_** points) override;
    int ApplyParameterChanges(void (*callback)(void*), void* user) override;
    int ReleaseStoredImpulse() override;
    int RestoreImpulseResponse(const float** impulse, int length, int numChannels, int sampleRate) override;

    CConvolver(const CConvolver&) = delete;
    CConvolver& operator=(const CConvolver&) = delete;

private:
    friend class quorinIf;
    friend class CConvolverSeam;
    friend class CConvolverTestAccess;

    static constexpr int kMaxBlockSize = 16384;
    static constexpr int kDefaultBlockSize = 512;
    static constexpr int kScratchLength = 65536;
    static constexpr int kCarryLength = 12;
    // Extra head start of the output ring while the processing rate differs
    // from the host rate: the look-ahead the two real-time converters hold
    // back (2q + 2 = 12 frames each at quality 5, the input converter's
    // counted at the processing rate) plus two frames of fetch rounding.
    // Any less and the output ring runs dry at some block phases.
    static constexpr int kResamplingHeadStart = 26;
    static constexpr int kRealtimeResampleQuality = 5;
    // The processing rate is at least the host rate / 8 (kQuorinProcessingRate).
    static constexpr int kMaxRateReduction = 8;
    // m_pfWork0: the padded chunk below this offset, inverse transforms from it on.
    static constexpr int kWorkSplit = 32768;
    // Impulse channels the preparation handles (its per-channel pointer lists).
    static constexpr int kMaxIRChannels = 8;
    static constexpr int kNumFilterSlots = 10;
    // Output frames the time-stretch kit writes per call.
    static constexpr int kStretchBlock = 256;
    // Kits that stretch side by side (the first is m_pStretcher).
    static constexpr int kMaxStretchLanes = CPreparationWorkers::kMaxThreads;

    struct StretchJob;
    struct StretchPlan;
    // Plans the segment runs of one part into `plan`; false when it is full.
    bool PlanStretchSegments(StretchPlan& plan, float** dst, const float* const* src, float stretch, float pitch);
    int RunStretchPlan(StretchPlan& plan);
    int RunStretchJob(StretchJob& job, CTimeStretchMCIf* kit, float* scratch);
    static void RunStretchLane(void* context, int lane);
    // Destroys the kits; a stretched pass makes them and destroys them after
    // it, since they hold several MB each.
    void DestroyStretchers();
    // Gives what the C library's allocator keeps of freed memory back to the
    // system: the kits' memory is the library's own. Loader thread only.
    static void ReleaseFreedHeap();

    CConvolver();
    // Second construction phase: the scratch buffers. kQuorinNoError or
    // kQuorinOutOfMemory.
    int AllocScratch();

    // Runs one public operation; an allocation that throws gives
    // kQuorinOutOfMemory with no impulse current instead of an exception.
    template <typename Operation>
    int Guarded(Operation operation);
    int OnOutOfMemory();

    int AllocChannelArrays(int numChannels);
    void FreeChannelArrays();
    int AllocBlockSizeBuffers(int blockSize);
    void FreeBlockSizeBuffers();
    int CreateRealtimeResamplers();
    void DestroyRealtimeResamplers();
    void ResetRealtimeResamplers();
    void FreeIRBlockBuffers();
    // The stored impulse and the stretched sets made from it.
    void FreeStoredImpulse();
    // The stored impulse's samples alone.
    void FreeStoredSamples();
    int GetOutputHeadStart() const;
    void SetOutputHeadStart(int headStart);
    void WriteSilence(float** output, int numSamples) const;

    // Preparation tail. ApplyBlockSize restarts the convolution history and
    // lays out the partitions for m_iIRLength and the block size, enough of
    // them to cover coveredLength samples (all kCoverageFactor times the
    // stored impulse for 0), keeping a layout that is just that;
    // kQuorinNoError or kQuorinOutOfMemory.
    // PublishProcessedImpulse turns the processed impulse (`length` samples
    // per impulse channel, at the processing rate) into the partition spectra,
    // sets the gain target and the output head start and leaves it pending
    // for Process; kQuorinNoError or kQuorinInvalidArgument for a length below
    // 1. Both run while the process gate is held in "preparing".
    int ApplyBlockSize(int blockSize, int coveredLength);
    int PublishProcessedImpulse(const float* const* impulse, int length);
    // An impulse that is already processed and at the processing rate, as a
    // preparation would leave it; storedLength (when larger than 0) sizes the
    // layout instead of length. Reached through CConvolverSeam.
    int LoadProcessedImpulse(const float* const* impulse, int length, int numChannels, int storedLength);

    // Impulse storage and preparation.
    // kQuorinNoError for arguments SetImpulseResponse can store, else
    // kQuorinInvalidArgument.
    int CheckImpulseArguments(const float* const* impulse, int length, int numChannels, int sampleRate) const;
    // Stores the impulse at the host rate, converting it from sampleRate.
    int StoreGivenImpulse(const float* const* impulse, int length, int sampleRate);
    int StoreImpulse(const float* const* impulse, int length);
    int StoreConvertedImpulse(const float* const* impulse, int length, float sampleRate);
    // Converts one channel into `stored` (at most `capacity` frames, their
    // count in `produced`) with a converter of its own; kQuorinNoError or
    // kQuorinOutOfMemory.
    int ConvertChannel(const float* input, int length, float sampleRate, float* stored, int capacity,
                       int& produced);
    int AllocStoredImpulse(int expectedLength);
    void ResetImpulseSettings();
    int RunPreparation();
    // The split in the adapted impulse, mirrored when it is reversed.
    int GetWorkingSplit(int reversed) const;
    void ApplyDecayTimeRule(int split);

    // Stages. Each defines all m_iWorkLength samples of its destination set,
    // except the filtering, which defines each part set up to its stretched
    // length: all that the merge reads of it.
    // AnalyzeImpulseResponse and ApplyTimeStretching give kQuorinNoError or
    // kQuorinOutOfMemory.
    int AnalyzeImpulseResponse(int numChannels);
    void ApplyLengthAdaptation(float** dst, const float* const* src, int start, int end, int numChannels);
    void ApplyReversal(float** set);
    int ApplyTimeStretching(float** dst, const float* const* src, float stretch, float pitch);
    // Both parts at once: a part whose factors are 1 is copied, equal factors
    // are stretched once; the runs are shared out among the workers.
    int ApplyTimeStretchingToParts(float** early, float** late, const float* const* src, float earlyStretch,
                                   float earlyPitch, float lateStretch, float latePitch);
    // What the stretched sets are made from: the length adaptation, the
    // reversal and the factors of both parts.
    struct StretchedSetsKey
    {
        int start = 0;
        int end = 0;
        int reversed = 0;
        int numChannels = 0;
        int workLength = 0;
        float earlyStretch = 1.0f;
        float earlyPitch = 1.0f;
        float lateStretch = 1.0f;
        float latePitch = 1.0f;

        bool operator==(const StretchedSetsKey& other) const;
    };
    // Points earlySource and lateSource at the stretched early and late sets
    // for `key`: the adapted impulse itself for a part whose factors are 1,
    // the sets of the previous preparation when it had the same key, else
    // freshly stretched ones. kQuorinNoError or kQuorinOutOfMemory.
    int GetStretchedSets(const StretchedSetsKey& key, float** adapted, float**& earlySource, float**& lateSource);
    // The key of the settings in force; the trim range is the analysis's.
    StretchedSetsKey MakeStretchedSetsKey() const;
    // Both parts come from kept sets for this key, so a preparation reads
    // nothing of the adapted impulse.
    static bool StretchesBothParts(const StretchedSetsKey& key);
    // A preparation with the settings in force would read the stored impulse.
    bool NeedsStoredImpulse() const;
    void ReleaseStretchedSets();
    // Filtering of the early and the late set, side by side, from their sources.
    void ApplyFilteringToParts(float** early, float** late, const float* const* earlySource,
                               const float* const* lateSource);
    // Filters `frames` samples of every channel from src into dst (which
    // may be src); the rest of dst is left as it is.
    void ApplyFiltering(float** dst, const float* const* src, quorin::CEqIf* const* slots, int frames);
    void ApplyERLRMerge(float** dst, const float* const* early, const float* const* late, int numChannels,
                        int split);
    void ApplyEnvelope(float** dst, const float* const* src, int numChannels);

    // Filter slots and the envelope.
    int IsValidFilterHandle(void* handle) const;
    // The flags a change to a filter in this slot marks.
    int GetFilterMarks(void* handle) const;
    void DestroyAllFilters();
    void FreeEnvelope();

    // Partition layout and transforms. The layout's partitions run up to
    // m_iMaxPartLength (CPartitionPlanner).
    // Partitions of the layout with partitions up to maxPartLength for a
    // stored impulse of impulseLength samples that covers coveredLength
    // samples (0: CPartitionPlanner::kCoverageFactor times the impulse, the
    // most a layout covers); it has the levels of the longest layout whatever
    // it covers, so its top level sums the same partitions in the same order.
    static int CountLayoutPartitions(int impulseLength, int coveredLength, int blockSize, int maxPartLength);
    int AllocIRBlockBuffers(int count, int blockSize);
    int convBuildFFTHelpTables();
    void convFreeFFTHelpTables();
    // Samples covered by all partitions of the layout.
    long GetPartitionCoverage() const;
    // Floats of each top accumulator: the top transform size, and after it
    // the hold of every level that runs its transforms in pieces (the half
    // spectra its inverse pieces wait with, from m_piHoldOffsets on).
    std::size_t GetTopAccumLength() const;
    // The same, and where each level's hold starts into holdOffsets (one per
    // level) when it is not null.
    std::size_t LayOutTopAccum(int* holdOffsets) const;
    // Partitions that cover `length` samples, at least 1 and at most the layout.
    int convCountPartitions(int length) const;
    // Transforms the first `count` partitions of `signal` and scales each
    // spectrum by 1 / its size, so Process's inverse transforms need no
    // scaling; samples past signalLength read as zero.
    void convPaddedFFT(float** parts, const float* signal, int signalLength, float* scratch, int count,
                       const int* partSizes);
    // Inverse transform of one partition spectrum: the partition's samples.
    static void convPaddedIFFT(float* out, const float* spectrum, CvecfFFT_If* fft);
    void ComputeTargetGain(const float* const* impulse, int length);

    // Process stages.
    void StepGain();
    void SnapGainToTarget();
    int FeedInput(const float** input, int numSamples);
    void RunBlocks(int numFed);
    // One channel's frequency-domain work of the block with this counter:
    // the forward and inverse transforms whose phase it is, and its share of
    // the top level's multiply-accumulates.
    void convProcessCore(int channel, int blockCounter, int preDelay);
    // Copies the chunk of `length` samples of the channel's input that a
    // task at `phase` transforms: the one that ended `phase` blocks before
    // this block's end, preDelay samples late.
    void ReadChunk(int channel, float* chunk, int length, int phase, int preDelay) const;
    // Adds `count` samples into the channel's output accumulator, the n-th at
    // `offset` + n·stride samples after its front.
    void AddToOutput(int channel, int offset, const float* samples, int count, int stride);
    void WriteOutput(float** output, int numSamples, int numFed);
    void ReadWetResampled(int channel, float* wet, int numSamples);
    // Reads count samples of a channel's output ring; a shortfall reads as zeros.
    void ReadOutputRing(int channel, float* destination, int count);
    int GetDryDelay() const;
    static void convRealAddInvWeightAndScale(float* wet, float* dry, float* out, float mix, float gain, int n);

    static int RoundUpToPowerOfTwo(int n);
    static void* convMalloc(std::size_t bytes);
    static void convFree(void* p);
    // Zeroed array of count elements from convMalloc; null on failure.
    template <typename T>
    static T* convAllocArray(std::size_t count);

    float m_fHostRate = 48000.0f;
    float m_fProcRate = 48000.0f;
    float m_fProcRateRequested = 48000.0f;
    int m_iIRLength = 0;
    int m_iAdaptedLength = 0;
    int m_iProcessedLength = 0;
    int m_iNumIRChannels = 0;
    int m_iWorkLength = 0;
    // Frames of each stored channel's buffer.
    int m_iStoredCapacity = 0;
    int m_iSpectraLength = 0;
    int m_iNumPartitions = 0;
    float m_fRT60 = 0.0f;
    // Reset by kQuorinNormalize while Process ramps it.
    std::atomic<float> m_fGain{1.0f};
    float m_fTargetGain = 1.0f;
    int m_iTrimStart = 0;
    int m_iTrimEnd = 0;
    int m_iDecay5dB = 0;
    int m_iDecay35dB = 0;
    int m_iNumChannels = 0;
    int m_iNumActivePartitions = 0;
    int m_iNumPendingPartitions = 0;
    int m_iRequestedBlockSize = 0;
    int* m_piCarryCount = nullptr;
    int m_iBlockCounter = 1;
    // Parameters that apply at once are read by a running Process block.
    std::atomic<float> m_fPreDelayMs{0.0f};
    std::atomic<float> m_fMix{1.0f};
    float m_fLRStretch = 1.0f;
    float m_fERStretch = 1.0f;
    float m_fLRPitch = 1.0f;
    float m_fERPitch = 1.0f;
    float m_fCrossfadeSec = 0.05f;
    float m_afReserved[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fThreshold = 0.0f;
    float m_fThresholdSet = 0.0f;
    std::atomic<int> m_bNormalize{1};
    int m_bTrimOff = 1;
    std::atomic<int> m_bDryOnly{0};
    std::atomic<int> m_bMonoInput{0};
    int m_bReverse = 0;
    int m_bSplitReversed = 0;
    // Always in the coordinates of the stored, unreversed impulse.
    int m_iSplit = 0;
    _EnvelopePoint_* m_pEnvelope = nullptr;
    int m_iNumEnvelopePoints = 0;
    float** m_ppfIR = nullptr;
    float** m_ppfIRSpectra = nullptr;
    float** m_ppfOutAccum = nullptr;
    float** m_ppfFDL = nullptr;
    float** m_ppfCarry = nullptr;
    float*** m_pppfFDLSlots = nullptr;
    float*** m_pppfIRParts = nullptr;
    float** m_ppfTopAccum = nullptr;
    float* m_pfWork0 = nullptr;
    float* m_pfWork1 = nullptr;
    CRingBuffer<float>** m_ppInRing = nullptr;
    CRingBuffer<float>** m_ppDryRing = nullptr;
    CRingBuffer<float>** m_ppOutRing = nullptr;
    // The first lane's time-stretch kit and the further lanes' ones, while a
    // pass stretches (a kit put in place before the pass is used and then
    // destroyed with the others).
    CTimeStretchMCIf* m_pStretcher = nullptr;
    CTimeStretchMCIf* m_apLaneStretchers[kMaxStretchLanes] = {};
    // The process's preparation threads, shared by every engine; null means
    // the caller alone.
    CPreparationWorkers* m_pWorkers = nullptr;
    // The stretched sets of the last preparation, kept while the stored
    // impulse stays, for the next preparation with the same key (the late
    // one only when its factors differ from the early one's).
    CImpulseSet m_StretchedEarly;
    CImpulseSet m_StretchedLate;
    StretchedSetsKey m_StretchedKey;
    bool m_bStretchedSetsValid = false;
    // The stored impulse was given back (ReleaseStoredImpulse) and not yet
    // handed back; the kept sets stand in for it.
    bool m_bStoredImpulseReleased = false;
    // Preparations that stretched since the engine was made.
    long m_lStretchRuns = 0;
    // Most threads the last preparation ran on at once.
    int m_iPreparationThreads = 1;
    quorin::CEqIf* m_apERFilters[kNumFilterSlots] = {};
    quorin::CEqIf* m_apLRFilters[kNumFilterSlots] = {};
    void** m_ppOutResampler = nullptr;
    void** m_ppInResampler = nullptr;
    // Ready, pending and preparing, and the in-process flag.
    CProcessGate m_ProcessGate;
    int m_bHasIR = 0;
    std::atomic<int> m_bGainRamp{0};
    int m_bResampling = 0;
    int m_bWasResampling = 0;
    int m_iDirtyFlags = 0;
    int m_iBlockSize = kDefaultBlockSize;
    int* m_piPartSizes = nullptr;
    // The layout's longest partition (min(8·B, 16384) until a layout is made).
    int m_iMaxPartLength = kMaxBlockSize;
    CvecfFFT_If** m_ppFFT = nullptr;
    int m_iNumLevels = 1;
    // Block schedule, per level, channel and task at [(level ·
    // m_iNumChannels + channel) · CPartitionPlanner::kNumTasks + task]: the
    // block counter modulo the level's period at which the task runs, -1
    // for a task the level does not run (CPartitionPlanner).
    int* m_piPhases = nullptr;
    // Per level, its transforms in pieces when the planner splits them
    // (else null), and where in each top accumulator its hold starts.
    CSplitTransform** m_ppSplitTransforms = nullptr;
    int* m_piHoldOffsets = nullptr;
    // The largest transform a piece may have at the block size and
    // processing rate of the layout (CPartitionPlanner::ChooseMaxPieceSize).
    int m_iMaxPieceSize = CPartitionPlanner::kNoPieceLimit;
    // Per channel, where each block of the top period starts multiplying
    // the older top partitions, at [channel · (top period + 1) + position
    // after the block that takes the channel's top products]
    // (CPartitionPlanner).
    int* m_piTopShares = nullptr;
    // Per level and channel, the input-spectrum slot (within the level) of
    // the chunk whose inverse transform is next: the level's slots form a
    // ring, so nothing is moved.
    int* m_piFrameSlots = nullptr;
    // Start of the next output block in the output accumulators, which are
    // rings of 4·m_iMaxPartLength floats.
    int m_iAccumFront = 0;
    // Impulse length the partition layout was made for (its partition count
    // is m_iNumPartitions).
    int m_iLayoutLength = 0;
    // Set by a successful Initialize: rings and per-channel arrays exist.
    int m_bInitialized = 0;
    // First stored sample that the last length adaptation kept: with
    // m_iAdaptedLength it converts m_iSplit into the adapted impulse.
    int m_iAdaptedStart = 0;
    // Seconds each stage of the last preparation took.
    double m_adStageSeconds[kNumPreparationStages] = {};

    // Work counters of the audio thread, read by the tests between calls.
    long m_lCoreRuns = 0;           // convProcessCore calls
    int m_iLastTopMacFirst = 0;     // top partitions multiplied by the last
    int m_iLastTopMacEnd = 0;       // convProcessCore call: [first, end)
    long m_lOutputShortfall = 0;    // output-ring samples that were not there
};

template <typename T>
T* CConvolver::convAllocArray(std::size_t count)
{
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    void* p = convMalloc(count * sizeof(T));
    if (p != nullptr)
        std::memset(p, 0, count * sizeof(T));
    return static_cast<T*>(p);
}

template <typename Operation>
int CConvolver::Guarded(Operation operation)
{
    // Nothing in the engine throws; this keeps an exception from a future
    // allocation from reaching the host through the loader thread.
    try
    {
        return operation();
    }
    catch (const std::bad_alloc&)
    {
        return OnOutOfMemory();
    }
}
