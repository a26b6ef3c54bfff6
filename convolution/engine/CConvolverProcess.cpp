// Process: the audio thread's side of the engine. Nothing here allocates,
// locks or waits; all buffers and transforms exist before an impulse is
// adopted.
#include "engine/CConvolver.h"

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

float RoundToNearest(float x)
{
    return std::floor(x + 0.5f);
}

// Largest level l <= topLevel whose period 2^l divides the block counter.
int GetDueLevel(int blockCounter, int topLevel)
{
    int level = 0;
    while (level < topLevel && blockCounter % (2 << level) == 0)
        ++level;
    return level;
}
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
    const int numPartitions = m_iNumActivePartitions;
    const int topLevel = GetTopLevel(numPartitions);
    const int counterPeriod = 1 << (m_iNumLevels - 1);
    // The accumulator span that can hold output: twice the last active transform.
    const int accumulatorSpan = 2 * m_piPartSizes[numPartitions - 1];

    while (m_ppInRing[0]->GetFillLevel() >= blockCount)
    {
        const int dueLevel = GetDueLevel(m_iBlockCounter, topLevel);
        const int chunkLength = m_piPartSizes[2 * dueLevel] / 2;
        const int preDelay = static_cast<int>(m_fPreDelayMs.load(std::memory_order_relaxed) * 0.001f * m_fProcRate + 0.5f);

        for (int channel = 0; channel < numFed; ++channel)
        {
            // The newest chunk of this block, preDelay samples late.
            CRingBuffer<float>& inRing = *m_ppInRing[channel];
            inRing.CopyBeforeRead(m_pfWork0, static_cast<unsigned int>(chunkLength),
                                  static_cast<unsigned int>(chunkLength + preDelay - blockLength));
            inRing.Skip(blockCount);

            float* outAccum = m_ppfOutAccum[channel];
            convProcessCore(m_pppfFDLSlots[channel], m_pppfIRParts[channel], m_pfWork0, m_pfWork1,
                            m_ppfTopAccum[channel], outAccum, m_piPartSizes, numPartitions, m_iBlockCounter);

            m_ppOutRing[channel]->Write(outAccum, blockCount);
            if (numFed == 1)
                for (int other = 1; other < m_iNumChannels; ++other)
                    m_ppOutRing[other]->Write(outAccum, blockCount);

            RotateSlots(m_pppfFDLSlots[channel], dueLevel, topLevel, numPartitions);

            std::memmove(outAccum, outAccum + blockLength,
                         static_cast<std::size_t>(accumulatorSpan - blockLength) * sizeof(float));
            vecfSetZero(outAccum + accumulatorSpan - blockLength, blockCount);
        }
        m_iBlockCounter = m_iBlockCounter % counterPeriod + 1;
    }
}

void CConvolver::convProcessCore(float** fdlSlots, float** irParts, float* chunk, float* work, float* topAccum,
                                 float* outAccum, const int* partSizes, int numPartitions, int blockCounter)
{
    const int blockLength = m_iBlockSize;
    const int topLevel = GetTopLevel(numPartitions);
    const int topFirst = 2 * topLevel;
    const int numTop = std::max(numPartitions - topFirst, 0);
    const int topPeriod = 1 << topLevel;
    const int topPosition = (blockCounter - 1) % topPeriod + 1;
    const int dueLevel = GetDueLevel(blockCounter, topLevel);
    const int topSize = partSizes[topFirst];

    // The older top partitions, a share per block over the period; the newest
    // one joins in the block where the top level is due.
    if (topPosition == 1)
        vecfSetZero(topAccum, static_cast<std::size_t>(topSize));
    const float share = static_cast<float>(partSizes[0]) * static_cast<float>(numTop) /
                        static_cast<float>(partSizes[numPartitions - 1]);
    const int first = std::max(topFirst + static_cast<int>(RoundToNearest(static_cast<float>(topPosition - 1) * share)),
                               topFirst + 1);
    // Never past the active partitions.
    const int end = std::min(topFirst + static_cast<int>(RoundToNearest(static_cast<float>(topPosition) * share)),
                             topFirst + numTop);
    for (int i = first; i < end; ++i)
        vecfCompMac_I(topAccum, fdlSlots[i], irParts[i], topSize / 2);
    m_iLastTopMacFirst = first;
    m_iLastTopMacEnd = std::max(first, end);

    // The chunk followed by as many zeros: each level transforms its newest
    // half-size samples and their zero padding.
    const int chunkLength = partSizes[2 * dueLevel] / 2;
    vecfSetZero(chunk + chunkLength, static_cast<std::size_t>(chunkLength));
    float* inverse = chunk + kWorkSplit;
    for (int level = dueLevel; level >= 0; --level)
    {
        const int size = partSizes[2 * level];
        const int half = size / 2;
        const int newest = 2 * level;
        CvecfFFT_If& fft = *m_ppFFT[level];
        fft.vecfFFT(fdlSlots[newest], chunk + chunkLength - half);

        float* spectrum = topAccum;
        if (level < topLevel)
        {
            spectrum = work;
            vecfSetZero(work, static_cast<std::size_t>(size));
            vecfCompMac_I(work, fdlSlots[newest], irParts[newest], half);
            vecfCompMac_I(work, fdlSlots[newest + 1], irParts[newest + 1], half);
        }
        else
        {
            vecfCompMac_I(topAccum, fdlSlots[newest], irParts[newest], half);
        }

        fft.vecfIFFT(inverse, spectrum);
        vecfRealMulC_I(inverse, 1.0f / static_cast<float>(size), size);
        vecfRealAdd_I(outAccum + half - blockLength, inverse, size);
    }
    ++m_lCoreRuns;
}

void CConvolver::RotateSlots(float** fdlSlots, int dueLevel, int topLevel, int numPartitions) const
{
    // Below the top the slot just written becomes the older one; a level whose
    // second partition is not active keeps its single slot.
    for (int level = 0; level <= dueLevel && level < topLevel; ++level)
        if (2 * level + 1 < numPartitions)
            std::swap(fdlSlots[2 * level], fdlSlots[2 * level + 1]);

    // The top level's slots move one place older; the oldest is overwritten next.
    if (dueLevel == topLevel)
    {
        const int topFirst = 2 * topLevel;
        const int count = std::max(numPartitions - topFirst, 1);
        float* oldest = fdlSlots[topFirst + count - 1];
        for (int i = topFirst + count - 1; i > topFirst; --i)
            fdlSlots[i] = fdlSlots[i - 1];
        fdlSlots[topFirst] = oldest;
    }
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
