/*
 * Construction, memory, lifecycle and parameter entry points of the convolution engine. Storage
 * comes in tiers: the scratch buffers (AllocScratch), the per-channel pointer arrays
 * (AllocChannelArrays), the block-size buffers (rings and output accumulators), the real-time
 * converters and the partition layout. Each tier has a free that nulls what it releases, and the
 * tiers above the channel arrays index those arrays, so they must be freed before them. Initialize
 * tears everything down and rebuilds it while the process gate is held in preparing. Parameters
 * either take effect at once through atomics a running Process block reads, or set bits in
 * m_iDirtyFlags instead.
 */
#include "engine/CConvolver.h"

#include "engine/quorinStageFlags.h"

#include "resample/Resample.h"
#include "vecf/CvecfFFT_If.h"
#include "vecf/vecAllocator.h"
#include "vecf/vecLib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
// Byte alignment passed to vecAllocator::malloc for every engine allocation.
constexpr std::size_t kConvAlignment = 8;

// A threshold at or below this turns trimming off, and GetParameter reports this value for any
// stored threshold at or below kThresholdOffLinear.
constexpr float kThresholdOffDb = -96.0f;
// -96 dB as a linear amplitude.
constexpr float kThresholdOffLinear = 1.5848931e-5f;
// Upper clamp of kQuorinPreDelayMs; the input ring reserves 0.3 s at the host rate to match it.
constexpr float kMaxPreDelayMs = 300.0f;
// Bounds that SetStretchnPitch checks for both the stretch and the pitch factor.
constexpr float kMinStretchOrPitch = 0.5f;
constexpr float kMaxStretchOrPitch = 1.5f;

float ClampFloat(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

float FlagValue(int flag)
{
    return flag != 0 ? 1.0f : 0.0f;
}
} // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

CConvolver::CConvolver()
{
    // Selects kvecLibBest in vecLib's dispatcher before any vector routine of the engine runs.
    vecLibDispatcher(kvecLibBest);
}

// Returns kQuorinOutOfMemory as soon as either scratch buffer is missing, without freeing the
// other; the destructor's convFree calls release whatever was obtained.
int CConvolver::AllocScratch()
{
    // Each buffer holds kScratchLength floats; m_pfWork0 is split at kWorkSplit into the padded
    // chunk and the inverse-transform area.
    m_pfWork0 = vecfCalloc(kScratchLength);
    m_pfWork1 = vecfCalloc(kScratchLength);
    if (m_pfWork0 == nullptr || m_pfWork1 == nullptr)
        return kQuorinOutOfMemory;
    // The process's preparation threads; they start with the first
    // preparation that shares work, not here.
    m_pWorkers = CPreparationWorkers::Acquire();
    return m_pWorkers != nullptr ? kQuorinNoError : kQuorinOutOfMemory;
}

// Order matters: FreeIRBlockBuffers, FreeBlockSizeBuffers and DestroyRealtimeResamplers walk the
// per-channel arrays up to m_iNumChannels, which FreeChannelArrays frees and zeroes, so it comes
// last before the scratch buffers.
CConvolver::~CConvolver()
{
    // A running Process block finishes before anything it reads goes away.
    m_ProcessGate.BeginPreparation();
    DestroyStretchers();
    CPreparationWorkers::Release(m_pWorkers);
    DestroyAllFilters();
    FreeEnvelope();
    DestroyRealtimeResamplers();
    FreeStoredImpulse();
    FreeIRBlockBuffers();
    FreeBlockSizeBuffers();
    FreeChannelArrays();
    convFree(m_pfWork0);
    convFree(m_pfWork1);
}

void CConvolver::DestroyStretchers()
{
    if (m_pStretcher != nullptr)
        CTimeStretchMCIf::DestroyInstance(m_pStretcher);
    for (CTimeStretchMCIf*& kit : m_apLaneStretchers)
        if (kit != nullptr)
            CTimeStretchMCIf::DestroyInstance(kit);
}

// Only glibc has malloc_trim; on other C libraries this does nothing.
void CConvolver::ReleaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Leaves the gate not ready and no impulse current, so Process does not read a half-built layout,
// and drops the kept stretched sets to give memory back.
int CConvolver::OnOutOfMemory()
{
    m_ProcessGate.SetNotReady();
    m_bHasIR = 0;
    ReleaseStretchedSets();
    return kQuorinOutOfMemory;
}

// ---------------------------------------------------------------------------
// Memory

int CConvolver::RoundUpToPowerOfTwo(int n)
{
    // Doubles from 1 until n is reached: 300 gives 512, 512 stays 512, and 0 or 1 give 1.
    // Initialize caps n at kMaxBlockSize first, so the shift stays far from overflow.
    int result = 1;
    while (result < n)
        result <<= 1;
    return result;
}

void* CConvolver::convMalloc(std::size_t bytes)
{
    return vecAllocator::malloc(bytes, kConvAlignment);
}

void CConvolver::convFree(void* p)
{
    vecAllocator::free(p);
}

// All arrays come zeroed, so every per-channel entry starts null and the later tiers can test it.
// Any failed allocation frees the whole set.
int CConvolver::AllocChannelArrays(int numChannels)
{
    const std::size_t count = static_cast<std::size_t>(numChannels);
    m_piCarryCount = convAllocArray<int>(count);
    m_ppfIRSpectra = convAllocArray<float*>(count);
    m_ppfOutAccum = convAllocArray<float*>(count);
    m_ppfFDL = convAllocArray<float*>(count);
    m_ppfCarry = convAllocArray<float*>(count);
    m_pppfFDLSlots = convAllocArray<float**>(count);
    m_pppfIRParts = convAllocArray<float**>(count);
    m_ppfTopAccum = convAllocArray<float*>(count);
    m_ppInRing = convAllocArray<CRingBuffer<float>*>(count);
    m_ppDryRing = convAllocArray<CRingBuffer<float>*>(count);
    m_ppOutRing = convAllocArray<CRingBuffer<float>*>(count);
    m_ppOutResampler = convAllocArray<void*>(count);
    m_ppInResampler = convAllocArray<void*>(count);
    if (m_piCarryCount == nullptr || m_ppfIRSpectra == nullptr || m_ppfOutAccum == nullptr || m_ppfFDL == nullptr ||
        m_ppfCarry == nullptr || m_pppfFDLSlots == nullptr || m_pppfIRParts == nullptr || m_ppfTopAccum == nullptr ||
        m_ppInRing == nullptr || m_ppDryRing == nullptr || m_ppOutRing == nullptr || m_ppOutResampler == nullptr ||
        m_ppInResampler == nullptr)
    {
        FreeChannelArrays();
        return kQuorinOutOfMemory;
    }
    // Set before the carry loop so that a failure there lets FreeChannelArrays walk and free the
    // carries already made; entries not yet made are still null from the zeroing.
    m_iNumChannels = numChannels;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // kCarryLength floats per channel, the most output samples one extra input sample of the
        // real-time conversion may yield (see kQuorinProcessingRate).
        m_ppfCarry[channel] = vecfCalloc(kCarryLength);
        if (m_ppfCarry[channel] == nullptr)
        {
            FreeChannelArrays();
            return kQuorinOutOfMemory;
        }
    }
    return kQuorinNoError;
}

// The contents of the arrays (rings, converters, partitions) are released
// before this.
void CConvolver::FreeChannelArrays()
{
    // The carry loop indexes m_ppfCarry, so it is skipped when the array was never made.
    if (m_ppfCarry != nullptr)
    {
        for (int channel = 0; channel < m_iNumChannels; ++channel)
            convFree(m_ppfCarry[channel]);
    }
    convFree(m_piCarryCount);
    convFree(m_ppfIRSpectra);
    convFree(m_ppfOutAccum);
    convFree(m_ppfFDL);
    convFree(m_ppfCarry);
    convFree(m_pppfFDLSlots);
    convFree(m_pppfIRParts);
    convFree(m_ppfTopAccum);
    convFree(m_ppInRing);
    convFree(m_ppDryRing);
    convFree(m_ppOutRing);
    convFree(m_ppOutResampler);
    convFree(m_ppInResampler);
    m_piCarryCount = nullptr;
    m_ppfIRSpectra = nullptr;
    m_ppfOutAccum = nullptr;
    m_ppfFDL = nullptr;
    m_ppfCarry = nullptr;
    m_pppfFDLSlots = nullptr;
    m_pppfIRParts = nullptr;
    m_ppfTopAccum = nullptr;
    m_ppInRing = nullptr;
    m_ppDryRing = nullptr;
    m_ppOutRing = nullptr;
    m_ppOutResampler = nullptr;
    m_ppInResampler = nullptr;
    m_iNumChannels = 0;
}

// At 48000 Hz and a block of 512, m_iMaxPartLength is 4096: the input ring is 14401 + 16384 + 8192
// = 38977 samples, the dry ring max(38977, 538·8 + 16385 = 20689) = 38977, the output ring 1024 +
// 16384 + 26 = 17434, each accumulator 16384 floats, and the head start 512 (538 while
// resampling).
int CConvolver::AllocBlockSizeBuffers(int blockSize)
{
    // The input ring holds a host block, the longest pre-delay and the
    // oldest chunk a level reads, which ends up to its period less one block
    // back (2M); the dry ring a host block behind the longest dry delay,
    // (B + 26) x 8 at the lowest processing rate; the output ring the
    // worst-case fill B + (B - 1) + a host block, plus the converters' head
    // start.
    const unsigned int inputRingSize =
        static_cast<unsigned int>(0.3f * m_fHostRate + 1.0f) + kMaxBlockSize + 2u * m_iMaxPartLength;
    const unsigned int dryRingSize =
        std::max(inputRingSize, static_cast<unsigned int>((blockSize + kResamplingHeadStart) * kMaxRateReduction +
                                                          kMaxBlockSize + 1));
    const unsigned int outputRingSize =
        static_cast<unsigned int>(2 * blockSize + kMaxBlockSize + kResamplingHeadStart);
    // The output accumulators are rings of 4·m_iMaxPartLength floats that m_iAccumFront walks.
    const std::size_t accumulatorLength = 4 * static_cast<std::size_t>(m_iMaxPartLength);
    const unsigned int headStart = static_cast<unsigned int>(blockSize + (m_bResampling ? kResamplingHeadStart : 0));

    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        m_ppfOutAccum[channel] = vecfCalloc(accumulatorLength);
        if (m_ppfOutAccum[channel] == nullptr ||
            CRingBuffer<float>::CreateInstance(m_ppInRing[channel], inputRingSize) != kQuorinNoError ||
            CRingBuffer<float>::CreateInstance(m_ppDryRing[channel], dryRingSize) != kQuorinNoError ||
            CRingBuffer<float>::CreateInstance(m_ppOutRing[channel], outputRingSize) != kQuorinNoError)
        {
            // Frees the buffers of every channel, including those made on earlier passes of this
            // loop.
            FreeBlockSizeBuffers();
            return kQuorinOutOfMemory;
        }
        // Writes lead reads of the output ring by the head start, so the first block's reads find
        // that many samples waiting.
        m_ppOutRing[channel]->SetWriteAhead(headStart);
    }
    return kQuorinNoError;
}

void CConvolver::FreeBlockSizeBuffers()
{
    // Without channel arrays there is nothing to walk.
    if (m_ppfOutAccum == nullptr)
        return;
    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        convFree(m_ppfOutAccum[channel]);
        m_ppfOutAccum[channel] = nullptr;
        CRingBuffer<float>::DestroyInstance(m_ppInRing[channel]);
        CRingBuffer<float>::DestroyInstance(m_ppDryRing[channel]);
        CRingBuffer<float>::DestroyInstance(m_ppOutRing[channel]);
    }
}

// Every channel gets an input and an output converter at kRealtimeResampleQuality for one channel
// of float32, up to kMaxBlockSize frames per call. The output one is made only when the input one
// succeeded.
int CConvolver::CreateRealtimeResamplers()
{
    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        int result = ResampleCreateInstance(&m_ppInResampler[channel], kRealtimeResampleQuality, kMaxBlockSize, 1,
                                            kResampleFloat32, 1);
        if (result == kQuorinNoError)
            result = ResampleCreateInstance(&m_ppOutResampler[channel], kRealtimeResampleQuality, kMaxBlockSize, 1,
                                            kResampleFloat32, 1);
        if (result != kQuorinNoError)
        {
            // Destroys the converters of all channels, not only the failing one's, and passes the
            // converter's error on.
            DestroyRealtimeResamplers();
            return result;
        }
    }
    return kQuorinNoError;
}

// Clears the converters' history without freeing them; converters that are missing are skipped one
// by one.
void CConvolver::ResetRealtimeResamplers()
{
    if (m_ppInResampler == nullptr)
        return;
    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        if (m_ppInResampler[channel] != nullptr)
            ResampleReset(m_ppInResampler[channel]);
        if (m_ppOutResampler[channel] != nullptr)
            ResampleReset(m_ppOutResampler[channel]);
    }
}

void CConvolver::DestroyRealtimeResamplers()
{
    if (m_ppInResampler == nullptr)
        return;
    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        ResampleDestroyInstance(&m_ppInResampler[channel]);
        ResampleDestroyInstance(&m_ppOutResampler[channel]);
    }
}

// The partition layout: spectra, input spectra, slots, top accumulators,
// partition sizes and transform objects.
void CConvolver::FreeIRBlockBuffers()
{
    // Returns the layout to its empty state: one level, no partitions, no spectra; the per-channel
    // entries are nulled so a second call does nothing.
    if (m_ppfIRSpectra != nullptr)
    {
        for (int channel = 0; channel < m_iNumChannels; ++channel)
        {
            convFree(m_ppfIRSpectra[channel]);
            convFree(m_ppfFDL[channel]);
            convFree(m_pppfFDLSlots[channel]);
            convFree(m_pppfIRParts[channel]);
            convFree(m_ppfTopAccum[channel]);
            m_ppfIRSpectra[channel] = nullptr;
            m_ppfFDL[channel] = nullptr;
            m_pppfFDLSlots[channel] = nullptr;
            m_pppfIRParts[channel] = nullptr;
            m_ppfTopAccum[channel] = nullptr;
        }
    }
    convFreeFFTHelpTables();
    convFree(m_piPartSizes);
    convFree(m_piPhases);
    convFree(m_piFrameSlots);
    convFree(m_piTopShares);
    convFree(m_piHoldOffsets);
    m_piPartSizes = nullptr;
    m_piPhases = nullptr;
    m_piFrameSlots = nullptr;
    m_piTopShares = nullptr;
    m_piHoldOffsets = nullptr;
    m_iNumLevels = 1;
    m_iNumPartitions = 0;
    m_iSpectraLength = 0;
}

// With nothing stored left there is no released impulse for kept sets to stand in for, so the
// released flag is cleared too.
void CConvolver::FreeStoredImpulse()
{
    ReleaseStretchedSets();
    FreeStoredSamples();
    m_bStoredImpulseReleased = false;
}

void CConvolver::FreeStoredSamples()
{
    if (m_ppfIR == nullptr)
        return;
    for (int channel = 0; channel < m_iNumIRChannels; ++channel)
        convFree(m_ppfIR[channel]);
    convFree(m_ppfIR);
    m_ppfIR = nullptr;
}

// The block size, plus kResamplingHeadStart while the processing rate differs from the host rate:
// 512 becomes 538.
int CConvolver::GetOutputHeadStart() const
{
    return m_iBlockSize + (m_bResampling ? kResamplingHeadStart : 0);
}

// Channels without an output ring are skipped.
void CConvolver::SetOutputHeadStart(int headStart)
{
    for (int channel = 0; channel < m_iNumChannels; ++channel)
        if (m_ppOutRing[channel] != nullptr)
            m_ppOutRing[channel]->SetWriteAhead(static_cast<unsigned int>(headStart));
}

// Zeroes numSamples samples in each of the m_iNumChannels output buffers.
void CConvolver::WriteSilence(float** output, int numSamples) const
{
    for (int channel = 0; channel < m_iNumChannels; ++channel)
        std::memset(output[channel], 0, static_cast<std::size_t>(numSamples) * sizeof(float));
}

// ---------------------------------------------------------------------------
// Lifecycle

int CConvolver::Initialize(int sampleRate, int numChannels, int blockSize)
{
    return Guarded([&]() -> int {
        if (sampleRate < 1)
            return kQuorinInvalidSampleRate;
        if (numChannels < 1)
            return kQuorinInvalidChannelCount;

        // 0 or less gives 512; otherwise the size is capped at 16384 and rounded up to a power of
        // two, so 300 becomes 512, 1000 becomes 1024 and 20000 becomes 16384.
        const int blockLength =
            blockSize < 1 ? kDefaultBlockSize : RoundUpToPowerOfTwo(std::min(blockSize, kMaxBlockSize));

        // Nothing prepared before survives: a pending impulse has the old layout.
        m_ProcessGate.BeginPreparation();
        m_ProcessGate.SetNotReady();
        m_bInitialized = 0;
        // Eight blocks, at most kMaxBlockSize: a 512 block gives 4096, a 4096 block gives 16384.
        m_iMaxPartLength = std::min(8 * blockLength, kMaxBlockSize);
        m_bHasIR = 0;
        m_iDirtyFlags = 0;
        m_iNumPendingPartitions = 0;
        m_iNumActivePartitions = 0;
        // The processing rate returns to the host rate.
        m_bResampling = 0;

        // Freed from the top tier down, before any change to the channel arrays that these frees
        // index.
        FreeStoredImpulse();
        FreeIRBlockBuffers();
        DestroyRealtimeResamplers();
        FreeBlockSizeBuffers();
        // The channel arrays are rebuilt only when the channel count changes.
        if (numChannels != m_iNumChannels)
        {
            FreeChannelArrays();
            if (AllocChannelArrays(numChannels) != kQuorinNoError)
                return kQuorinOutOfMemory;
        }
        if (AllocBlockSizeBuffers(blockLength) != kQuorinNoError)
        {
            // AllocBlockSizeBuffers has already freed its own buffers on failure.
            FreeChannelArrays();
            return kQuorinOutOfMemory;
        }
        if (CreateRealtimeResamplers() != kQuorinNoError)
        {
            FreeBlockSizeBuffers();
            FreeChannelArrays();
            return kQuorinOutOfMemory;
        }

        // Both rates start at the host rate, matching the m_bResampling cleared above.
        m_fHostRate = static_cast<float>(sampleRate);
        m_fProcRate = m_fHostRate;
        m_fProcRateRequested = m_fHostRate;
        m_iBlockSize = blockLength;
        m_iRequestedBlockSize = blockLength;
        // Set last, so a failed Initialize leaves it 0. The gate stays not ready until an impulse
        // is prepared.
        m_bInitialized = 1;
        return kQuorinNoError;
    });
}

// Clears the convolution history in place without reallocating: rings, carries, input spectra, top
// accumulators, output accumulators and frame slots. The block counter returns to 1, so every
// level's block schedule, taken modulo its period, starts again.
int CConvolver::Reset()
{
    return Guarded([&]() -> int {
        if (m_ppInRing != nullptr)
        {
            const std::size_t accumulatorLength = 4 * static_cast<std::size_t>(m_iMaxPartLength);
            const unsigned int headStart = static_cast<unsigned int>(GetOutputHeadStart());
            for (int channel = 0; channel < m_iNumChannels; ++channel)
            {
                // A channel without an input ring has no block-size buffers to clear.
                if (m_ppInRing[channel] == nullptr)
                    continue;
                m_ppInRing[channel]->Reset();
                m_ppDryRing[channel]->Reset();
                m_ppOutRing[channel]->Reset();
                m_ppOutRing[channel]->SetWriteAhead(headStart);
                m_piCarryCount[channel] = 0;
                vecfSetZero(m_ppfCarry[channel], kCarryLength);
                // The input spectra and top accumulators exist only once a layout is made;
                // GetTopAccumLength reads the partition sizes, hence that test.
                if (m_ppfFDL[channel] != nullptr)
                    vecfSetZero(m_ppfFDL[channel], static_cast<std::size_t>(m_iSpectraLength));
                if (m_ppfTopAccum[channel] != nullptr && m_piPartSizes != nullptr)
                    vecfSetZero(m_ppfTopAccum[channel], GetTopAccumLength());
                vecfSetZero(m_ppfOutAccum[channel], accumulatorLength);
            }
        }
        if (m_piFrameSlots != nullptr)
            std::fill(m_piFrameSlots, m_piFrameSlots + m_iNumLevels * m_iNumChannels, 0);
        m_iAccumFront = 0;
        // A converter's history belongs to the stream that is being restarted.
        ResetRealtimeResamplers();
        m_iBlockCounter = 1;
        return kQuorinNoError;
    });
}

// ---------------------------------------------------------------------------
// Parameters

int CConvolver::SetParameter(int id, float value)
{
    return Guarded([&]() -> int {
        switch (id)
        {
        // Maps a share of the processed impulse to a stored sample. Example: processed length
        // 48000, value 0.25, early stretch 1.5 at 24000 Hz of 48000 gives a factor of 0.75 and
        // 16000; reversed with an adapted length of 40000 that is 24000, plus an adapted start of
        // 1000 gives 25000. Values outside 0 to 1 are ignored but still return no error.
        case kQuorinSplit:
            if (value >= 0.0f && value <= 1.0f)
            {
                // A point of the processed impulse, back through the early
                // stretch and the reversal into the stored impulse.
                const float earlyStretch = m_fERStretch * m_fProcRate / m_fHostRate;
                float split = static_cast<float>(m_iProcessedLength) * value / earlyStretch;
                if (m_bSplitReversed)
                    split = static_cast<float>(m_iAdaptedLength) - split;
                m_iSplit = static_cast<int>(split + static_cast<float>(m_iAdaptedStart) + 0.5f);
                m_iDirtyFlags |= kMarksSplitOrCrossfade;
            }
            return kQuorinNoError;

        case kQuorinMix:
            // Takes effect at once: the atomic is read by a running Process block.
            m_fMix.store(ClampFloat(value, 0.0f, 1.0f), std::memory_order_relaxed);
            return kQuorinNoError;

        case kQuorinPreDelayMs:
            m_fPreDelayMs.store(ClampFloat(value, 0.0f, kMaxPreDelayMs), std::memory_order_relaxed);
            return kQuorinNoError;

        // Switching on starts a gain ramp; switching off sets the gain straight to 1.
        case kQuorinNormalize:
            if (value > 0.5f)
            {
                m_bNormalize.store(1, std::memory_order_relaxed);
                m_bGainRamp.store(1, std::memory_order_relaxed);
            }
            else
            {
                m_bNormalize.store(0, std::memory_order_relaxed);
                m_fGain.store(1.0f, std::memory_order_relaxed);
            }
            return kQuorinNoError;

        case kQuorinReverse:
        {
            // Only a change marks the reversal dirty.
            const int reverse = value > 0.5f ? 1 : 0;
            if (reverse != m_bReverse)
            {
                m_bReverse = reverse;
                m_iDirtyFlags |= kMarksReverse;
            }
            return kQuorinNoError;
        }

        case kQuorinThresholdDb:
            if (value <= kThresholdOffDb)
            {
                // The off state stores a threshold of 0, and only the first switch to off marks
                // it.
                if (!m_bTrimOff)
                {
                    m_fThreshold = 0.0f;
                    m_fThresholdSet = 0.0f;
                    m_bTrimOff = 1;
                    m_iDirtyFlags |= kMarksThreshold;
                }
            }
            else
            {
                // 10^(value/20) through exp: -60 dB gives 0.001. Only a new value, or leaving the
                // off state, marks it dirty.
                const float threshold = std::exp(0.05f * value * 2.3025851f);
                if (m_bTrimOff || threshold != m_fThreshold)
                {
                    m_fThreshold = threshold;
                    m_fThresholdSet = threshold;
                    m_bTrimOff = 0;
                    m_iDirtyFlags |= kMarksThreshold;
                }
            }
            return kQuorinNoError;

        case kQuorinDryOnly:
            m_bDryOnly.store(value > 0.5f ? 1 : 0, std::memory_order_relaxed);
            return kQuorinNoError;

        case kQuorinBlockSize:
            // Written so that NaN is refused.
            if (!(value >= 1.0f) || value > static_cast<float>(kMaxBlockSize))
                return kQuorinInvalidArgument;
            // Truncated, not rounded to a power of two; m_iBlockSize keeps its value until the
            // change is applied.
            m_iRequestedBlockSize = static_cast<int>(value);
            if (m_iRequestedBlockSize != m_iBlockSize)
                m_iDirtyFlags |= kMarksBlockSize;
            return kQuorinNoError;

        case kQuorinProcessingRate:
            // A processing rate below host / 8 would make one extra input sample
            // of the real-time conversion yield more output samples than the
            // carry holds.
            if (!(value >= 1.0f) || value > m_fHostRate ||
                value < m_fHostRate / static_cast<float>(kMaxRateReduction))
                return kQuorinInvalidArgument;
            if (value != m_fProcRate)
            {
                // Records whether the engine resampled before this change, for whatever applies
                // it.
                m_bWasResampling = m_fHostRate != m_fProcRate ? 1 : 0;
                m_iDirtyFlags |= kMarksProcessingRate;
            }
            // Stored even when it equals the current rate, which marks nothing.
            m_fProcRateRequested = value;
            return kQuorinNoError;

        case kQuorinMonoInput:
            m_bMonoInput.store(value > 0.5f ? 1 : 0, std::memory_order_relaxed);
            return kQuorinNoError;

        case kQuorinCrossfadeSec:
            // Values outside 0 to 1 s are ignored and still return no error.
            if (value >= 0.0f && value <= 1.0f)
            {
                m_fCrossfadeSec = value;
                m_iDirtyFlags |= kMarksSplitOrCrossfade;
            }
            return kQuorinNoError;

        // Unknown ids are refused.
        default:
            return kQuorinInvalidArgument;
        }
    });
}

// Reads without Guarded; every case only reads fields.
float CConvolver::GetParameter(int id)
{
    switch (id)
    {
    case kQuorinLatencySec:
        // One block at the processing rate: 512 at 48000 Hz is about 0.0107 s.
        return static_cast<float>(m_iBlockSize) / m_fProcRate;
    case kQuorinIRLengthSec:
        return static_cast<float>(m_iIRLength) / m_fHostRate;
    case kQuorinProcessedLengthSec:
        return static_cast<float>(m_iProcessedLength) / m_fProcRate;
    case kQuorinRT60:
        return m_fRT60;
    case kQuorinProcessedLength:
    case kQuorinProcessedLengthAlt:
        return static_cast<float>(m_iProcessedLength);
    case kQuorinERStretch:
        return m_fERStretch;
    case kQuorinERPitch:
        return m_fERPitch;
    case kQuorinLRStretch:
        return m_fLRStretch;
    case kQuorinLRPitch:
        return m_fLRPitch;
    case kQuorinNumIRChannels:
        return static_cast<float>(m_iNumIRChannels);
    case kQuorinSplit:
        // Without a processed impulse the share would divide by zero.
        if (m_iProcessedLength == 0)
            return 0.0f;
        // The inverse of kQuorinSplit's mapping in SetParameter, through the working split
        // (mirrored when reversed) and the early stretch.
        return static_cast<float>(GetWorkingSplit(m_bSplitReversed)) * m_fERStretch * m_fProcRate / m_fHostRate /
               static_cast<float>(m_iProcessedLength);
    case kQuorinMix:
        return m_fMix.load(std::memory_order_relaxed);
    case kQuorinPreDelayMs:
        return m_fPreDelayMs.load(std::memory_order_relaxed);
    case kQuorinNormalize:
        return FlagValue(m_bNormalize.load(std::memory_order_relaxed));
    case kQuorinReverse:
        return FlagValue(m_bReverse);
    case kQuorinThresholdDb:
        // 8.685889 is 20/ln 10, turning the linear threshold back into dB.
        if (m_fThresholdSet <= kThresholdOffLinear)
            return kThresholdOffDb;
        return std::log(m_fThresholdSet) * 8.685889f;
    case kQuorinDryOnly:
        return FlagValue(m_bDryOnly.load(std::memory_order_relaxed));
    case kQuorinBlockSize:
        return static_cast<float>(m_iBlockSize);
    case kQuorinProcessingRate:
        return m_fProcRate;
    case kQuorinMonoInput:
        return FlagValue(m_bMonoInput.load(std::memory_order_relaxed));
    case kQuorinCrossfadeSec:
        return m_fCrossfadeSec;
    case kQuorinReserved0:
    case kQuorinReserved1:
    case kQuorinReserved2:
    case kQuorinReserved3:
        return m_afReserved[id - kQuorinReserved0];
    default:
        // The value for an id this engine does not know.
        return -1000.0f;
    }
}

int CConvolver::SetStretchnPitch(float stretch, float pitch, _IRPart_ part)
{
    return Guarded([&]() -> int {
        // Both factors must lie in 0.5 to 1.5, or nothing changes. kIRPartLate sets the late part;
        // any other part value sets the early part.
        const bool inRange = stretch >= kMinStretchOrPitch && stretch <= kMaxStretchOrPitch &&
                             pitch >= kMinStretchOrPitch && pitch <= kMaxStretchOrPitch;
        if (!inRange)
            return kQuorinInvalidArgument;
        if (part == kIRPartLate)
        {
            m_fLRStretch = stretch;
            m_fLRPitch = pitch;
            m_iDirtyFlags |= kMarksLRStretch;
        }
        else
        {
            m_fERStretch = stretch;
            m_fERPitch = pitch;
            m_iDirtyFlags |= kMarksERStretch;
        }
        return kQuorinNoError;
    });
}
