// Process: the audio thread's side of the engine. Nothing here allocates,
// locks or waits; all buffers and transforms exist before an impulse is
// adopted.
#include "engine/CConvolver.h"

#include "engine/CPartitionPlanner.h"
#include "engine/CSplitTransform.h"

#include "resample/Resample.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecLib.h"

#include <algorithm>
#include <cmath>

namespace
{
// The gain rises towards a higher target by a tenth of the distance per
// call and snaps to it once this close.
constexpr float kGainRampCoefficient = 0.9f;
constexpr float kGainSnapDistance = 0.01f;
} // namespace

int CConvolver::Process(const float** input, float** output, int numSamples)
{
    return Guarded([&]() -> int {
        // Before Initialize no channel count is known: nothing may be written.
        if (!m_bInitialized)
            return kQuorinNotReady;

        const bool validArguments = input != nullptr && output != nullptr && numSamples <= kMaxBlockSize;
        CProcessGate::CScope scope(m_ProcessGate);
        if (!scope.IsEntered())
        {
            if (validArguments && numSamples > 0)
                WriteSilence(output, numSamples);
            return kQuorinNotReady;
        }

        // A prepared impulse becomes current whatever the arguments. Its
        // spectra were written in place; only the counts and flags change.
        if (m_ProcessGate.AdoptPending())
        {
            // Before the first impulse nothing was heard at another gain, so
            // it starts at its own: a render then comes out the same whether
            // its impulse was made current at its first block or long before.
            if (m_iNumActivePartitions == 0)
                SnapGainToTarget();
            m_iNumActivePartitions = m_iNumPendingPartitions;
            m_iNumPendingPartitions = 0;
            m_bResampling = m_fProcRate != m_fHostRate ? 1 : 0;
        }

        if (!validArguments)
            return kQuorinInvalidArgument;
        if (numSamples <= 0)
            return kQuorinNoError;
        if (!m_ProcessGate.IsReady())
        {
            WriteSilence(output, numSamples);
            return kQuorinNotReady;
        }

        StepGain();
        const int numFed = FeedInput(input, numSamples);
        RunBlocks(numFed);
        WriteOutput(output, numSamples, numFed);
        return kQuorinNoError;
    });
}

void CConvolver::SnapGainToTarget()
{
    if (m_bNormalize.load(std::memory_order_relaxed) == 0 || m_bGainRamp.load(std::memory_order_relaxed) == 0)
        return;
    m_fGain.store(m_fTargetGain, std::memory_order_relaxed);
    m_bGainRamp.store(0, std::memory_order_relaxed);
}

void CConvolver::StepGain()
{
    if (m_bNormalize.load(std::memory_order_relaxed) == 0 || m_bGainRamp.load(std::memory_order_relaxed) == 0)
        return;
    float gain = m_fGain.load(std::memory_order_relaxed);
    if (m_fTargetGain - kGainSnapDistance <= gain)
    {
        gain = m_fTargetGain;
        m_bGainRamp.store(0, std::memory_order_relaxed);
    }
    else
    {
        gain = kGainRampCoefficient * gain + (1.0f - kGainRampCoefficient) * m_fTargetGain;
    }
    m_fGain.store(gain, std::memory_order_relaxed);
}

// Writes the block into the dry rings and, at the processing rate, into the
// input rings. Returns the number of channels fed.
int CConvolver::FeedInput(const float** input, int numSamples)
{
    const std::size_t bytes = static_cast<std::size_t>(numSamples) * sizeof(float);
    const bool monoInput = m_bMonoInput.load(std::memory_order_relaxed) != 0;
    // A mono impulse on mono input is convolved once and copied.
    const int numFed = monoInput && m_iNumIRChannels == 1 ? 1 : m_iNumChannels;

    float* mean = m_pfWork1;
    if (monoInput)
    {
        std::memcpy(mean, input[0], bytes);
        for (int channel = 1; channel < m_iNumChannels; ++channel)
            vecfRealAdd_I(mean, input[channel], numSamples);
        vecfRealMulC_I(mean, 1.0f / static_cast<float>(m_iNumChannels), numSamples);
    }

    for (int channel = 0; channel < numFed; ++channel)
    {
        const float* block = monoInput ? mean : input[channel];
        const unsigned int count = static_cast<unsigned int>(numSamples);
        m_ppDryRing[channel]->Write(block, count);
        if (m_bResampling)
        {
            const int produced =
                Resample(m_ppInResampler[channel], block, m_pfWork0, m_fHostRate, m_fProcRate, 1, numSamples);
            m_ppInRing[channel]->Write(m_pfWork0, static_cast<unsigned int>(produced));
        }
        else
        {
            m_ppInRing[channel]->Write(block, count);
        }
    }
    return numFed;
}

void CConvolver::RunBlocks(int numFed)
{
    const int blockLength = m_iBlockSize;
    const unsigned int blockCount = static_cast<unsigned int>(blockLength);
    const int counterPeriod = 1 << (m_iNumLevels - 1);
    const int accumulatorMask = 4 * m_iMaxPartLength - 1;

    while (m_ppInRing[0]->GetFillLevel() >= blockCount)
    {
        const int preDelay = static_cast<int>(m_fPreDelayMs.load(std::memory_order_relaxed) * 0.001f * m_fProcRate + 0.5f);
        for (int channel = 0; channel < numFed; ++channel)
        {
            convProcessCore(channel, m_iBlockCounter, preDelay);
            m_ppInRing[channel]->Skip(blockCount);

            // The accumulator's front block is complete: out it goes, and
            // its place becomes the far end of the ring.
            float* front = m_ppfOutAccum[channel] + m_iAccumFront;
            m_ppOutRing[channel]->Write(front, blockCount);
            if (numFed == 1)
                for (int other = 1; other < m_iNumChannels; ++other)
                    m_ppOutRing[other]->Write(front, blockCount);
            vecfSetZero(front, blockCount);
        }
        m_iAccumFront = (m_iAccumFront + blockLength) & accumulatorMask;
        m_iBlockCounter = m_iBlockCounter % counterPeriod + 1;
    }
}

void CConvolver::convProcessCore(int channel, int blockCounter, int preDelay)
{
    using Planner = CPartitionPlanner;
    const int blockLength = m_iBlockSize;
    const int numLevels = m_iNumLevels;
    const int numPartitions = m_iNumActivePartitions;
    const int numChannels = m_iNumChannels;
    const int topLevel = numLevels - 1;
    float** slots = m_pppfFDLSlots[channel];
    float** parts = m_pppfIRParts[channel];
    float* topAccum = m_ppfTopAccum[channel];
    float* chunk = m_pfWork0;
    // Above the longest chunk: the samples a piece of a split transform takes.
    float* pieceChunk = m_pfWork0 + kMaxBlockSize;
    float* inverse = m_pfWork0 + kWorkSplit;
    float* work = m_pfWork1;

    // Forward transforms. A level's chunk is complete in the blocks whose
    // counter its period divides; a task transforms it `phase` blocks later.
    for (int level = 0; level < numLevels; ++level)
    {
        if (Planner::GetLevelPartitions(level, numLevels, numPartitions) == 0)
            break;
        const int index = level * numChannels + channel;
        const int* phases = m_piPhases + index * Planner::kNumTasks;
        const int residue = blockCounter & ((1 << level) - 1);
        const int size = m_piPartSizes[2 * level];
        const int half = size / 2;
        float* slot = slots[2 * level + m_piFrameSlots[index]];
        CSplitTransform* split = m_ppSplitTransforms[level];
        const int pieces = split != nullptr ? split->GetNumPieces() : 1;
        const bool spread = phases[Planner::kCombine] >= 0;
        for (int piece = 0; piece < pieces; ++piece)
        {
            if (residue != phases[Planner::ForwardTask(piece)])
                continue;
            ReadChunk(channel, chunk, half, residue, preDelay);
            if (split != nullptr)
            {
                split->ForwardPiece(slot, chunk, piece, pieceChunk, !spread);
            }
            else
            {
                vecfSetZero(chunk + half, static_cast<std::size_t>(half));
                m_ppFFT[level]->vecfFFT(slot, chunk);
            }
        }
        if (spread && residue == phases[Planner::kCombine])
            split->CombineWhole(slot);
        // The top level's newest product joins its accumulator while the
        // new spectrum is still in the cache.
        const int newestTask = spread ? Planner::kCombine : Planner::ForwardTask(pieces - 1);
        if (level == topLevel && residue == phases[newestTask])
            vecfCompMac_I(topAccum, slot, parts[2 * level], half);
    }

    // The older top partitions, shared out over the period that ends with
    // the top level's inverse transform, most to the least loaded blocks.
    const int topPartitions = Planner::GetLevelPartitions(topLevel, numLevels, numPartitions);
    m_iLastTopMacFirst = 0;
    m_iLastTopMacEnd = 0;
    if (topPartitions > 1)
    {
        const int topIndex = topLevel * numChannels + channel;
        const int period = 1 << topLevel;
        const int* topPhases = m_piPhases + topIndex * Planner::kNumTasks;
        const int inversePhase = topPhases[Planner::GetProductsTask(topPhases)];
        const int position = (blockCounter - 1 - inversePhase) & (period - 1);
        const int* shares = m_piTopShares + channel * (period + 1);
        const int first = shares[position];
        const int end = shares[position + 1];
        const int topFirst = 2 * topLevel;
        const int numSlots = m_iNumPartitions - topFirst;
        const int half = m_piPartSizes[topFirst] / 2;
        int slot = m_piFrameSlots[topIndex] - first;
        if (slot < 0)
            slot += numSlots;
        for (int j = first; j < end; ++j)
        {
            vecfCompMac_I(topAccum, slots[topFirst + slot], parts[topFirst + j], half);
            slot = slot == 0 ? numSlots - 1 : slot - 1;
        }
        m_iLastTopMacFirst = topFirst + first;
        m_iLastTopMacEnd = topFirst + std::max(first, end);
    }

    // Inverse transforms: the products of the level's partitions with the
    // chunks they meet, overlap-added where their first sample is due,
    // (period - 1 - phase) blocks ahead.
    for (int level = 0; level < numLevels; ++level)
    {
        const int partitions = Planner::GetLevelPartitions(level, numLevels, numPartitions);
        if (partitions == 0)
            break;
        const int index = level * numChannels + channel;
        const int* phases = m_piPhases + index * Planner::kNumTasks;
        const int period = 1 << level;
        const int residue = blockCounter & (period - 1);
        const int size = m_piPartSizes[2 * level];
        const int half = size / 2;
        const int offset = (period - 1 - residue) * blockLength;
        CSplitTransform* split = m_ppSplitTransforms[level];
        float* hold = topAccum + m_piHoldOffsets[level];
        const int productsTask = Planner::GetProductsTask(phases);
        if (residue == phases[productsTask])
        {
            const int first = 2 * level;
            const int slot = m_piFrameSlots[index];
            // The products of the level's partitions: the top level's are
            // complete in its accumulator, which starts over for the next
            // chunk; the others' are made here.
            const float* products = topAccum;
            if (level == topLevel)
            {
                m_piFrameSlots[index] = slot + 1 < m_iNumPartitions - first ? slot + 1 : 0;
            }
            else
            {
                vecfSetZero(work, static_cast<std::size_t>(size));
                vecfCompMac_I(work, slots[first + slot], parts[first], half);
                if (partitions > 1)
                    vecfCompMac_I(work, slots[first + (slot ^ 1)], parts[first + 1], half);
                m_piFrameSlots[index] = slot ^ 1;
                products = work;
            }
            if (productsTask == Planner::kSplit)
            {
                // A spread level: its pieces come from the hold in blocks of their own.
                split->SplitWhole(products, hold);
                if (level == topLevel)
                    vecfSetZero(topAccum, static_cast<std::size_t>(size));
            }
            else if (split != nullptr)
            {
                // The other pieces wait in the level's hold for their blocks.
                // The top level's first half goes to the scratch, the others'
                // below the inverse's output.
                float* evenScratch = level == topLevel ? work : m_pfWork0;
                split->InverseFirst(inverse, products, evenScratch, hold);
                if (level == topLevel)
                    vecfSetZero(topAccum, static_cast<std::size_t>(size));
                AddToOutput(channel, offset, inverse, split->GetPieceSize(), split->GetNumPieces());
            }
            else
            {
                m_ppFFT[level]->vecfIFFT(inverse, products);
                if (level == topLevel)
                    vecfSetZero(topAccum, static_cast<std::size_t>(size));
                AddToOutput(channel, offset, inverse, size, 1);
            }
        }
        const bool spread = productsTask == Planner::kSplit;
        for (int piece = spread ? 0 : 1; split != nullptr && piece < split->GetNumPieces(); ++piece)
        {
            if (residue != phases[Planner::InverseTask(piece)])
                continue;
            if (spread)
                split->InverseLeaf(inverse, piece, hold);
            else
                split->InversePiece(inverse, piece, hold);
            AddToOutput(channel, offset + split->GetPieceOffset(piece), inverse, split->GetPieceSize(),
                        split->GetNumPieces());
        }
    }
    ++m_lCoreRuns;
}

void CConvolver::ReadChunk(int channel, float* chunk, int length, int phase, int preDelay) const
{
    m_ppInRing[channel]->CopyBeforeRead(chunk, static_cast<unsigned int>(length),
                                        static_cast<unsigned int>(length + preDelay + (phase - 1) * m_iBlockSize));
}

void CConvolver::AddToOutput(int channel, int offset, const float* samples, int count, int stride)
{
    const int mask = 4 * m_iMaxPartLength - 1;
    float* accumulator = m_ppfOutAccum[channel];
    const int start = (m_iAccumFront + offset) & mask;
    if (stride == 1)
    {
        const int first = std::min(count, mask + 1 - start);
        vecfRealAdd_I(accumulator + start, samples, first);
        if (first < count)
            vecfRealAdd_I(accumulator, samples + first, count - first);
        return;
    }
    // Every second sample: the run up to the end of the ring, then the rest
    // from its start.
    const int beforeEnd = std::min(count, (mask + 1 - start + stride - 1) / stride);
    float* at = accumulator + start;
    for (int n = 0; n < beforeEnd; ++n)
        at[n * stride] += samples[n];
    at = accumulator + ((start + beforeEnd * stride) & mask);
    for (int n = beforeEnd; n < count; ++n)
        at[(n - beforeEnd) * stride] += samples[n];
}

int CConvolver::GetDryDelay() const
{
    if (!m_bResampling)
        return m_iBlockSize;
    // The wet path's latency in host samples: the head start at the
    // processing rate, carried through the time-aligned converters.
    return static_cast<int>(static_cast<float>(m_iBlockSize + kResamplingHeadStart) * m_fHostRate / m_fProcRate +
                            0.5f);
}

void CConvolver::WriteOutput(float** output, int numSamples, int numFed)
{
    const float mix = m_fMix.load(std::memory_order_relaxed);
    const float gain = m_fGain.load(std::memory_order_relaxed);
    const bool dryOnly = m_bDryOnly.load(std::memory_order_relaxed) != 0;
    const unsigned int count = static_cast<unsigned int>(numSamples);
    const unsigned int dryDistance = static_cast<unsigned int>(numSamples + GetDryDelay());
    float* wet = m_pfWork0;
    float* dry = m_pfWork1;

    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        // Channels that were not fed carry the mono mean of channel 0.
        m_ppDryRing[channel < numFed ? channel : 0]->CopyBeforeWrite(dry, count, dryDistance);
        // The wet stream is consumed even when only the dry signal is heard.
        if (m_bResampling)
            ReadWetResampled(channel, wet, numSamples);
        else
            ReadOutputRing(channel, wet, numSamples);

        if (dryOnly)
            std::memcpy(output[channel], dry, static_cast<std::size_t>(numSamples) * sizeof(float));
        else
            convRealAddInvWeightAndScale(wet, dry, output[channel], mix, gain, numSamples);
    }
}

void CConvolver::ReadOutputRing(int channel, float* destination, int count)
{
    CRingBuffer<float>& ring = *m_ppOutRing[channel];
    const int available = static_cast<int>(ring.GetFillLevel());
    if (available >= count)
    {
        ring.Read(destination, static_cast<unsigned int>(count));
        return;
    }
    ring.Read(destination, static_cast<unsigned int>(available));
    vecfSetZero(destination + available, static_cast<std::size_t>(count - available));
    m_lOutputShortfall += count - available;
}

// Converts output-ring samples back to the host rate into wet[0, n). Output
// beyond n is held over in the channel's carry for the next call.
void CConvolver::ReadWetResampled(int channel, float* wet, int numSamples)
{
    float* carry = m_ppfCarry[channel];
    const int carried = m_piCarryCount[channel];
    const std::size_t carriedBytes = static_cast<std::size_t>(carried) * sizeof(float);
    if (carried >= numSamples)
    {
        std::memcpy(wet, carry, static_cast<std::size_t>(numSamples) * sizeof(float));
        std::memmove(carry, carry + numSamples, carriedBytes - static_cast<std::size_t>(numSamples) * sizeof(float));
        m_piCarryCount[channel] = carried - numSamples;
        return;
    }

    void* converter = m_ppOutResampler[channel];
    float* source = m_pfWork0 + kWorkSplit;
    auto convert = [&](int frames, float* destination) {
        ReadOutputRing(channel, source, frames);
        int produced = 0;
        for (int offset = 0; offset < frames; offset += kMaxBlockSize)
            produced += Resample(converter, source + offset, destination + produced, m_fProcRate, m_fHostRate, 1,
                                 std::min(kMaxBlockSize, frames - offset));
        return produced;
    };

    std::memcpy(wet, carry, carriedBytes);
    int produced = carried;
    produced += convert(ResampleGetSamplesNeeded(converter, numSamples - carried, m_fProcRate, m_fHostRate),
                        wet + produced);
    if (produced < numSamples)
        produced += convert(1, wet + produced);
    if (produced < numSamples)
    {
        vecfSetZero(wet + produced, static_cast<std::size_t>(numSamples - produced));
        produced = numSamples;
    }

    // One extra input sample yields at most ratio + 1 outputs, which the
    // bound on the processing rate keeps within the carry.
    const int held = std::min(produced - numSamples, kCarryLength);
    std::memcpy(carry, wet + numSamples, static_cast<std::size_t>(held) * sizeof(float));
    m_piCarryCount[channel] = held;
}

void CConvolver::convRealAddInvWeightAndScale(float* wet, float* dry, float* out, float mix, float gain, int n)
{
    vecfRealMulC_I(wet, mix * gain, n);
    vecfRealMulC_I(dry, 1.0f - mix, n);
    std::memcpy(out, wet, static_cast<std::size_t>(n) * sizeof(float));
    vecfRealAdd_I(out, dry, n);
}
