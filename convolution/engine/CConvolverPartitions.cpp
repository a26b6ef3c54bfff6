// The partition layout, the tail of an impulse preparation (layout, spectra,
// gain target, hand-over to Process) and the read-back of the processed
// impulse.
#include "engine/CConvolver.h"

#include "engine/CPartitionPlanner.h"
#include "engine/CSplitTransform.h"

#include "vecf/CvecfFFT_If.h"
#include "vecf/vecLib.h"

#include <algorithm>
#include <cmath>

namespace
{
// Normalisation: the loudest channel gets this energy, by at most +6 dB,
// and near-silent impulses stay as they are.
constexpr float kTargetEnergy = 0.5f;
// kSilentEnergy is compared with the largest per-channel sum of squares in ComputeTargetGain, and
// the target gain stays 1 at or below it. Worked example: an energy of 2.0 gives sqrt(0.5 / 2) =
// 0.5, while 0.05 gives sqrt(10) ≈ 3.16, which is clamped to 2.
constexpr float kMaxTargetGain = 2.0f;
constexpr float kSilentEnergy = 0.001f;
} // namespace

// ---------------------------------------------------------------------------
// Layout

int CConvolver::CountLayoutPartitions(int impulseLength, int coveredLength, int blockSize, int maxPartLength)
{
    // Transform sizes 2B, 2B, 4B, 4B, ... up to 2M; at most enough partitions
    // to cover the longest stretch of the impulse.
    int levels = 1;
    const float coverage = CPartitionPlanner::kCoverageFactor * static_cast<float>(impulseLength);
    // The count for the whole coverage is the upper bound of the result, and this call also
    // reports the number of levels through its last argument.
    const int longest = CPartitionPlanner::CountPartitions(blockSize, maxPartLength, coverage, nullptr, &levels);
    // A coveredLength below 1, which LoadProcessedImpulse passes as 0, or one at or past the
    // coverage takes the full layout.
    if (coveredLength < 1 || static_cast<float>(coveredLength) >= coverage)
        return longest;
    const int count =
        CPartitionPlanner::CountPartitions(blockSize, maxPartLength, static_cast<float>(coveredLength), nullptr, nullptr);
    // The floor 2 * (levels - 1) + 1 keeps both partitions of every lower level plus one top
    // partition. For example, with 3 levels a count of 3 becomes 5, still capped by the full
    // count.
    return std::min(longest, std::max(count, 2 * (levels - 1) + 1));
}

// Allocation failures return at once and leave earlier buffers in place. ApplyBlockSize then
// releases them with FreeIRBlockBuffers.
int CConvolver::AllocIRBlockBuffers(int count, int blockSize)
{
    m_piPartSizes = convAllocArray<int>(static_cast<std::size_t>(count));
    if (m_piPartSizes == nullptr)
        return kQuorinOutOfMemory;
    CPartitionPlanner::FillPartSizes(blockSize, m_iMaxPartLength, count, m_piPartSizes);
    // A level per partition size.
    int levels = 1;
    // Levels are counted as changes between neighbouring sizes: sizes 2B, 2B, 4B, 4B, 8B give 3
    // levels. The sum is the number of floats in one channel's spectra.
    long sum = m_piPartSizes[0];
    for (int i = 1; i < count; ++i)
    {
        levels += m_piPartSizes[i] != m_piPartSizes[i - 1] ? 1 : 0;
        sum += m_piPartSizes[i];
    }
    const std::size_t scheduleLength = static_cast<std::size_t>(levels) * static_cast<std::size_t>(m_iNumChannels);
    // The phase table holds kNumTasks entries per level and channel, in the same level-major order
    // Process indexes as level * channels + channel.
    m_piPhases = convAllocArray<int>(scheduleLength * CPartitionPlanner::kNumTasks);
    m_piFrameSlots = convAllocArray<int>(scheduleLength);
    // The top level's period is 2^(levels - 1) blocks. Each channel's share table has one more
    // entry because Process reads a range as [shares[position], shares[position + 1]).
    const std::size_t topPeriod = std::size_t{1} << (levels - 1);
    m_piTopShares = convAllocArray<int>((topPeriod + 1) * static_cast<std::size_t>(m_iNumChannels));
    m_piHoldOffsets = convAllocArray<int>(static_cast<std::size_t>(levels));
    if (m_piPhases == nullptr || m_piFrameSlots == nullptr || m_piTopShares == nullptr || m_piHoldOffsets == nullptr)
        return kQuorinOutOfMemory;
    // The counts are stored only once the schedule arrays exist. LayOutTopAccum and
    // convBuildFFTHelpTables read m_iNumLevels and the part sizes.
    m_iNumPartitions = count;
    m_iSpectraLength = static_cast<int>(sum);
    m_iNumLevels = levels;

    const std::size_t spectraLength = static_cast<std::size_t>(sum);
    const std::size_t topSize = LayOutTopAccum(m_piHoldOffsets);
    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        // The spectra and the delay line come zeroed, so a new layout starts with no history.
        m_ppfIRSpectra[channel] = vecfCalloc(spectraLength);
        m_ppfFDL[channel] = vecfCalloc(spectraLength);
        m_pppfIRParts[channel] = convAllocArray<float*>(static_cast<std::size_t>(count));
        m_pppfFDLSlots[channel] = convAllocArray<float*>(static_cast<std::size_t>(count));
        m_ppfTopAccum[channel] = vecfCalloc(topSize);
        if (m_ppfIRSpectra[channel] == nullptr || m_ppfFDL[channel] == nullptr ||
            m_pppfIRParts[channel] == nullptr || m_pppfFDLSlots[channel] == nullptr ||
            m_ppfTopAccum[channel] == nullptr)
            return kQuorinOutOfMemory;
        // Partition i starts at the sum of the earlier sizes. Sizes 2B, 2B, 4B give offsets 0, 2B
        // and 4B in both the impulse spectra and the delay line.
        std::size_t offset = 0;
        for (int i = 0; i < count; ++i)
        {
            m_pppfIRParts[channel][i] = m_ppfIRSpectra[channel] + offset;
            m_pppfFDLSlots[channel][i] = m_ppfFDL[channel] + offset;
            offset += static_cast<std::size_t>(m_piPartSizes[i]);
        }
    }
    // The transforms are built last because they need the level count and the part sizes set
    // above.
    return convBuildFFTHelpTables();
}

// m_piPartSizes[2 * level] is the first partition of a level and so its transform size.
int CConvolver::convBuildFFTHelpTables()
{
    m_ppFFT = convAllocArray<CvecfFFT_If*>(static_cast<std::size_t>(m_iNumLevels));
    m_ppSplitTransforms = convAllocArray<CSplitTransform*>(static_cast<std::size_t>(m_iNumLevels));
    if (m_ppFFT == nullptr || m_ppSplitTransforms == nullptr)
        return kQuorinOutOfMemory;
    // A level in pieces runs them on the transform of the level whose size
    // a piece has, and needs none of its own (so the largest size is never
    // planned for a split top level).
    const auto piecesOf = [&](int level) {
        // Levels past the top report 0 pieces, so the level + 1 and level + 2 tests below simply
        // fail there.
        return level < m_iNumLevels
                   ? CPartitionPlanner::GetLevelPieces(level, m_iNumLevels, m_piPartSizes[2 * level], m_iMaxPieceSize)
                   : 0;
    };
    for (int level = 0; level < m_iNumLevels; ++level)
    {
        // A level's transform is created if the level runs whole, or if a level one above splits
        // into 2 pieces, or one two above into 4. Sizes double per level, so those pieces have
        // this level's size.
        const bool needed = piecesOf(level) == 1 || piecesOf(level + 1) == 2 || piecesOf(level + 2) == 4;
        if (needed && vecfFFTCreateInstance(m_ppFFT[level], m_piPartSizes[2 * level], 1, kvecfNoWindow) != kQuorinNoError)
            return kQuorinOutOfMemory;
    }
    for (int level = 0; level < m_iNumLevels; ++level)
    {
        const int pieces = piecesOf(level);
        // Two pieces run on the transform one level down and four pieces on the one two levels
        // down.
        if (pieces > 1 && CSplitTransform::CreateInstance(m_ppSplitTransforms[level],
                                                          m_ppFFT[level - (pieces == 2 ? 1 : 2)], pieces) != kQuorinNoError)
            return kQuorinOutOfMemory;
    }
    return kQuorinNoError;
}

void CConvolver::convFreeFFTHelpTables()
{
    // Split transforms are destroyed before the plain transforms they were created over.
    if (m_ppSplitTransforms != nullptr)
        for (int level = 0; level < m_iNumLevels; ++level)
            CSplitTransform::DestroyInstance(m_ppSplitTransforms[level]);
    convFree(m_ppSplitTransforms);
    m_ppSplitTransforms = nullptr;
    if (m_ppFFT == nullptr)
        return;
    for (int level = 0; level < m_iNumLevels; ++level)
        vecfFFTDestroyInstance(m_ppFFT[level]);
    convFree(m_ppFFT);
    m_ppFFT = nullptr;
}

long CConvolver::GetPartitionCoverage() const
{
    // Each partition of size N holds N/2 impulse samples zero-padded to N, so sizes 2B, 2B, 4B
    // cover B + B + 2B samples.
    return m_iSpectraLength / 2;
}

std::size_t CConvolver::GetTopAccumLength() const
{
    return LayOutTopAccum(nullptr);
}

std::size_t CConvolver::LayOutTopAccum(int* holdOffsets) const
{
    const int topLevel = m_iNumLevels - 1;
    // The accumulator itself takes the top partition's size, and each level's hold follows it,
    // from the top level downwards. With a null pointer the method only measures the length.
    std::size_t length = static_cast<std::size_t>(m_piPartSizes[2 * topLevel]);
    // The top level's hold first, then those of the levels below.
    for (int level = topLevel; level >= 0; --level)
    {
        const int size = m_piPartSizes[2 * level];
        const int pieces = CPartitionPlanner::GetLevelPieces(level, m_iNumLevels, size, m_iMaxPieceSize);
        if (holdOffsets != nullptr)
            holdOffsets[level] = static_cast<int>(length);
        // A spread level holds both half spectra, another its later pieces'.
        if (CPartitionPlanner::IsSpreadLevel(level, m_iNumLevels, size, m_iMaxPieceSize))
            length += static_cast<std::size_t>(size);
        else if (pieces > 1)
            length += static_cast<std::size_t>(size - size / pieces);
    }
    return length;
}

int CConvolver::convCountPartitions(int length) const
{
    int count = 0;
    long covered = 0;
    // Partitions are taken in order until their halves reach the length, but never more than the
    // layout has and never fewer than 1. With B = 64 and sizes 128, 128, 256, a length of 200
    // covers 64, 128, 256 and gives 3.
    while (count < m_iNumPartitions && covered < length)
        covered += m_piPartSizes[count++] / 2;
    return std::max(count, 1);
}

void CConvolver::convPaddedFFT(float** parts, const float* signal, int signalLength, float* scratch, int count,
                               const int* partSizes)
{
    int position = 0;
    for (int i = 0; i < count; ++i)
    {
        const int size = partSizes[i];
        const int length = size / 2;
        // Past the end of the signal nothing is copied, and the partition is all padding.
        const int available = std::max(0, std::min(length, signalLength - position));
        if (available > 0)
            std::memcpy(scratch, signal + position, static_cast<std::size_t>(available) * sizeof(float));
        vecfSetZero(scratch + available, static_cast<std::size_t>(size - available));
        // Partitions 2k and 2k + 1 belong to level k, and every later one belongs to the top
        // level.
        const int level = std::min(i / 2, m_iNumLevels - 1);
        CSplitTransform* split = m_ppSplitTransforms[level];
        if (split == nullptr)
        {
            m_ppFFT[level]->vecfFFT(parts[i], scratch);
        }
        else
        {
            // A level in pieces, as Process runs it; the pieces take scratch
            // after the padded partition.
            for (int piece = 0; piece < split->GetNumPieces(); ++piece)
                split->ForwardPiece(parts[i], scratch, piece, scratch + size);
        }
        // The 1 / size is applied here once, so inverse transforms elsewhere need no scaling.
        vecfRealMulC_I(parts[i], 1.0f / static_cast<float>(size), size);
        position += length;
    }
}

void CConvolver::convPaddedIFFT(float* out, const float* spectrum, CvecfFFT_If* fft)
{
    // The spectra carry the 1 / size of the round trip already.
    fft->vecfIFFT(out, spectrum);
}

// ---------------------------------------------------------------------------
// Preparation tail

int CConvolver::ApplyBlockSize(int blockSize, int coveredLength)
{
    // The caller holds the gate in "preparing", so Process stays away from
    // everything released here.
    const int blockLength = RoundUpToPowerOfTwo(std::max(1, std::min(blockSize, kMaxBlockSize)));
    // An empty impulse is laid out as one sample.
    const int layoutLength = std::max(1, m_iIRLength);
    const int maxPartLength = CPartitionPlanner::ChooseMaxPartLength(blockLength, layoutLength, m_fProcRateRequested);
    const int maxPieceSize = CPartitionPlanner::ChooseMaxPieceSize(blockLength, m_fProcRateRequested);
    const int count = CountLayoutPartitions(layoutLength, coveredLength, blockLength, maxPartLength);
    // The layout is there already: the reset restarts its history, and the
    // spectra are rewritten.
    if (blockLength == m_iBlockSize && m_iNumPartitions == count && layoutLength == m_iLayoutLength &&
        maxPartLength == m_iMaxPartLength && maxPieceSize == m_iMaxPieceSize)
        return Reset();
    // A new layout: the old one goes first, so the reset clears no history
    // that is about to be freed (the new buffers start cleared).
    FreeIRBlockBuffers();
    Reset();
    FreeBlockSizeBuffers();
    // These are stored before allocating because AllocIRBlockBuffers and convBuildFFTHelpTables
    // read m_iMaxPartLength, m_iMaxPieceSize and the block size from the members.
    m_iMaxPartLength = maxPartLength;
    m_iMaxPieceSize = maxPieceSize;
    m_iBlockSize = blockLength;
    if (AllocBlockSizeBuffers(blockLength) != kQuorinNoError || AllocIRBlockBuffers(count, blockLength) != kQuorinNoError)
    {
        FreeIRBlockBuffers();
        FreeBlockSizeBuffers();
        return kQuorinOutOfMemory;
    }
    // The layout length is written only after both allocations succeeded.
    m_iLayoutLength = layoutLength;
    return kQuorinNoError;
}

int CConvolver::PublishProcessedImpulse(const float* const* impulse, int length)
{
    if (impulse == nullptr || length < 1)
        return kQuorinInvalidArgument;
    if (m_iNumPartitions < 1)
        return kQuorinNotReady;

    // Rounding in the stretch and the merge can take the impulse a sample
    // past what the layout covers; the excess is cut.
    const int processedLength = static_cast<int>(std::min<long>(length, GetPartitionCoverage()));
    // Only partitions that reach the processed length are transformed, and Process uses just these
    // many once it adopts the impulse.
    const int numPartitions = convCountPartitions(processedLength);
    for (int channel = 0; channel < m_iNumIRChannels; ++channel)
        convPaddedFFT(m_pppfIRParts[channel], impulse[channel], processedLength, m_pfWork0, numPartitions,
                      m_piPartSizes);
    // With fewer impulse channels, which LoadProcessedImpulse allows only as one, every other
    // channel gets channel 0's spectra.
    for (int channel = m_iNumIRChannels; channel < m_iNumChannels; ++channel)
        std::memcpy(m_ppfIRSpectra[channel], m_ppfIRSpectra[0], static_cast<std::size_t>(m_iSpectraLength) * sizeof(float));
    m_iProcessedLength = processedLength;
    m_iNumPendingPartitions = numPartitions;
    // The phases and top shares are planned for the partitions in use, not for the whole layout.
    CPartitionPlanner::PlanPhases(m_piPartSizes, m_iNumLevels, numPartitions, m_iNumChannels, m_piPhases,
                                  m_iMaxPieceSize);
    CPartitionPlanner::PlanTopShares(m_piPartSizes, m_iNumLevels, numPartitions, m_iNumChannels, m_piPhases,
                                     m_piTopShares, m_iMaxPieceSize);

    ComputeTargetGain(impulse, processedLength);

    // The head start for the processing rate that adoption puts in force.
    const bool resamplingAfterAdoption = m_fProcRateRequested != m_fHostRate;
    SetOutputHeadStart(m_iBlockSize + (resamplingAfterAdoption ? kResamplingHeadStart : 0));

    // The rate, the cleared flags and all counts are written before Publish, so Process sees them
    // complete when it adopts.
    m_fProcRate = m_fProcRateRequested;
    m_iDirtyFlags = 0;
    m_ProcessGate.Publish();
    return kQuorinNoError;
}

// The loudest channel sets the target, and with no channels or samples the target stays 1.
void CConvolver::ComputeTargetGain(const float* const* impulse, int length)
{
    float target = 1.0f;
    if (m_iNumIRChannels > 0 && length > 0)
    {
        double energy = 0.0;
        for (int channel = 0; channel < m_iNumIRChannels; ++channel)
        {
            double sum = 0.0;
            for (int i = 0; i < length; ++i)
            {
                // Each square is formed in float and summed in double.
                const float square = impulse[channel][i] * impulse[channel][i];
                sum += square;
            }
            energy = std::max(energy, sum);
        }
        if (energy > static_cast<double>(kSilentEnergy))
            target = std::min(std::sqrt(kTargetEnergy / static_cast<float>(energy)), kMaxTargetGain);
    }
    m_fTargetGain = target;
    // Raising the ramp flag lets SnapGainToTarget or StepGain move m_fGain towards the new target
    // in Process.
    m_bGainRamp.store(1);
}

int CConvolver::LoadProcessedImpulse(const float* const* impulse, int length, int numChannels, int storedLength)
{
    return Guarded([&]() -> int {
        if (!m_bInitialized)
            return kQuorinNotReady;
        // Either one impulse channel shared by all channels or one per channel is accepted.
        if (impulse == nullptr || length < 1 || (numChannels != 1 && numChannels != m_iNumChannels))
            return kQuorinInvalidArgument;
        for (int channel = 0; channel < numChannels; ++channel)
            if (impulse[channel] == nullptr)
                return kQuorinInvalidArgument;

        // An impulse still waiting for adoption keeps its place.
        if (m_ProcessGate.BeginPreparation() == CProcessGate::kPending)
        {
            // Publishing again leaves the waiting impulse for Process to adopt, and this load is
            // refused.
            m_ProcessGate.Publish();
            return kQuorinNotReady;
        }

        FreeStoredImpulse();
        // A storedLength sets the layout length, while length is the number of samples actually
        // given.
        m_iIRLength = storedLength > 0 ? storedLength : length;
        m_iAdaptedLength = m_iIRLength;
        m_iAdaptedStart = 0;
        m_iNumIRChannels = numChannels;
        m_bHasIR = 1;
        // A covered length of 0 asks CountLayoutPartitions for the full layout of m_iIRLength.
        if (ApplyBlockSize(m_iRequestedBlockSize, 0) != kQuorinNoError)
        {
            // On failure the gate is left not ready, and Process writes silence until a later
            // preparation succeeds.
            m_ProcessGate.SetNotReady();
            return kQuorinOutOfMemory;
        }
        return PublishProcessedImpulse(impulse, length);
    });
}

// ---------------------------------------------------------------------------
// Read-back

int CConvolver::GetProcessImpulseResponse(float** buffers, int* length, int* numChannels)
{
    return Guarded([&]() -> int {
        if (!m_bHasIR || !m_ProcessGate.IsReady() || m_iDirtyFlags != 0)
            return kQuorinNotReady;
        // With any pointer missing, the available sizes are reported and the call still fails, so
        // buffers can be allocated and the call repeated.
        if (buffers == nullptr || length == nullptr || numChannels == nullptr)
        {
            // Lets a caller size its buffers first.
            if (length != nullptr)
                *length = m_iProcessedLength;
            if (numChannels != nullptr)
                *numChannels = m_iNumIRChannels;
            return kQuorinInvalidArgument;
        }

        // Process may be running on the audio thread: this call brings its
        // own scratch and transforms and only reads the spectra, which stay
        // as they are until the next preparation.
        const int numPartitions = convCountPartitions(m_iProcessedLength);
        // The scratch and whole transforms for every level are made per call, so the engine's
        // split transforms and work buffers are never touched.
        float* scratch = vecfMalloc(4 * static_cast<std::size_t>(m_iMaxPartLength));
        CvecfFFT_If** transforms = convAllocArray<CvecfFFT_If*>(static_cast<std::size_t>(m_iNumLevels));
        bool complete = scratch != nullptr && transforms != nullptr;
        for (int level = 0; complete && level < m_iNumLevels; ++level)
            complete = vecfFFTCreateInstance(transforms[level], m_piPartSizes[2 * level], 1, kvecfNoWindow) ==
                       kQuorinNoError;

        if (complete)
        {
            for (int channel = 0; channel < m_iNumIRChannels; ++channel)
            {
                int position = 0;
                for (int i = 0; i < numPartitions; ++i)
                {
                    const int partLength = m_piPartSizes[i] / 2;
                    // The stored 1 / size makes the inverse give the samples directly, and only
                    // the first half of each partition's output carries impulse samples.
                    convPaddedIFFT(scratch, m_pppfIRParts[channel][i], transforms[std::min(i / 2, m_iNumLevels - 1)]);
                    // The last partition copies only the remainder: with 200 samples, at position
                    // 128 with halves of 128, 72 samples are copied.
                    const int count = std::min(m_iProcessedLength - position, partLength);
                    if (count > 0)
                        std::memcpy(buffers[channel] + position, scratch, static_cast<std::size_t>(count) * sizeof(float));
                    position += partLength;
                }
            }
            *length = m_iProcessedLength;
            *numChannels = m_iNumIRChannels;
        }

        // The transforms and buffers are released on both the success and the failure path.
        if (transforms != nullptr)
        {
            for (int level = 0; level < m_iNumLevels; ++level)
                vecfFFTDestroyInstance(transforms[level]);
        }
        convFree(transforms);
        convFree(scratch);
        return complete ? kQuorinNoError : kQuorinOutOfMemory;
    });
}
