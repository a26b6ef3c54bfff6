// Storing an impulse response and preparing it: the order of the stages,
// the hand-over to Process and the decay-time estimate.
#include "engine/CConvolver.h"

#include "engine/CFloatControl.h"
#include "engine/CImpulseSet.h"
#include "engine/quorinStageFlags.h"
#include "resample/Resample.h"
#include "vecf/vecLib.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr int kConverterQuality = 7;
constexpr int kConverterBlock = 1024;
// Input pieces are shortened so that one piece yields at most about this
// many output frames, which the scratch holds with room to spare.
constexpr float kMaxPieceOutput = 16384.0f;
// The converter's history reserve holds at most a 500:1 reduction.
constexpr double kMaxDownsamplingRatio = 500.0;
// Stored impulses longer than this (about 46 minutes at 48 kHz) cannot be
// prepared: the three working sets alone would not fit 32-bit indices.
constexpr double kMaxStoredLength = 134217728.0;
// Working sets hold one and a half times the stored impulse (the longest
// stretch) plus at least one storage period.
constexpr float kWorkFactor = 1.5f;
constexpr float kDefaultCrossfadeSec = 0.05f;

using Clock = std::chrono::steady_clock;
} // namespace

// ---------------------------------------------------------------------------
// Storing

int CConvolver::SetImpulseResponse(const float** impulse, int length, int numChannels, int sampleRate)
{
    return Guarded([&]() -> int {
        if (!m_bInitialized)
            return kQuorinNotReady;
        if (CheckImpulseArguments(impulse, length, numChannels, sampleRate) != kQuorinNoError)
            return kQuorinInvalidArgument;
        const CScopedFloatControl floatControl(CFloatControl::WithFlushToZero(CFloatControl::Get()));

        // Process stays silent until an impulse made from this one is adopted;
        // a prepared impulse still waiting for adoption is dropped.
        m_ProcessGate.BeginPreparation();
        m_ProcessGate.SetNotReady();
        m_bHasIR = 0;
        ResetImpulseSettings();
        FreeStoredImpulse();
        DestroyStretchers();
        m_iIRLength = 0;
        m_iAdaptedLength = 0;
        m_iAdaptedStart = 0;
        m_iNumIRChannels = numChannels;

        const int result = StoreGivenImpulse(impulse, length, sampleRate);
        if (result != kQuorinNoError)
        {
            FreeStoredImpulse();
            m_iIRLength = 0;
            return result;
        }

        m_iAdaptedLength = m_iIRLength;
        m_iDirtyFlags = kMarksNewImpulse;
        m_bHasIR = 1;
        return kQuorinNoError;
    });
}

int CConvolver::RestoreImpulseResponse(const float** impulse, int length, int numChannels, int sampleRate)
{
    return Guarded([&]() -> int {
        if (!m_bInitialized || !m_bHasIR)
            return kQuorinNotReady;
        if (!m_bStoredImpulseReleased)
            return kQuorinNoError;
        if (numChannels != m_iNumIRChannels ||
            CheckImpulseArguments(impulse, length, numChannels, sampleRate) != kQuorinNoError)
            return kQuorinInvalidArgument;
        const CScopedFloatControl floatControl(CFloatControl::WithFlushToZero(CFloatControl::Get()));

        // Only the storage comes back: the analysis, the settings and the
        // kept sets stay. An impulse of another stored length is not the one
        // released, and is not taken.
        const int storedLength = m_iIRLength;
        const int workLength = m_iWorkLength;
        const int result = StoreGivenImpulse(impulse, length, sampleRate);
        if (result != kQuorinNoError || m_iIRLength != storedLength || m_iWorkLength != workLength)
        {
            FreeStoredSamples();
            m_iIRLength = storedLength;
            m_iWorkLength = workLength;
            return result == kQuorinOutOfMemory ? kQuorinOutOfMemory : kQuorinInvalidArgument;
        }
        m_bStoredImpulseReleased = false;
        return kQuorinNoError;
    });
}

int CConvolver::ReleaseStoredImpulse()
{
    return Guarded([&]() -> int {
        if (!m_bInitialized || !m_bHasIR || m_ppfIR == nullptr || NeedsStoredImpulse())
            return kQuorinNotReady;
        FreeStoredSamples();
        m_bStoredImpulseReleased = true;
        return kQuorinNoError;
    });
}

int CConvolver::CheckImpulseArguments(const float* const* impulse, int length, int numChannels,
                                      int sampleRate) const
{
    if (impulse == nullptr || length < 1 || numChannels < 1 || numChannels > kMaxIRChannels ||
        (numChannels != m_iNumChannels && numChannels != 1) || sampleRate < 1)
        return kQuorinInvalidArgument;
    for (int channel = 0; channel < numChannels; ++channel)
        if (impulse[channel] == nullptr)
            return kQuorinInvalidArgument;
    // Rates whose conversion the converter cannot hold (a reduction above
    // 500), whose single input sample would fill more than the scratch, or
    // impulses too long to prepare. In double precision: a float rate would
    // round 500 x host + 1 down.
    const double rateRatio = static_cast<double>(sampleRate) / static_cast<double>(m_fHostRate);
    if (rateRatio > kMaxDownsamplingRatio || rateRatio * kMaxPieceOutput < 1.0 ||
        !(static_cast<double>(length) / rateRatio < kMaxStoredLength))
        return kQuorinInvalidArgument;
    return kQuorinNoError;
}

int CConvolver::StoreGivenImpulse(const float* const* impulse, int length, int sampleRate)
{
    const float rate = static_cast<float>(sampleRate);
    return rate == m_fHostRate ? StoreImpulse(impulse, length) : StoreConvertedImpulse(impulse, length, rate);
}

// What a new impulse resets; mix, normalisation, dry-only, mono input, block
// size, processing rate and the envelope stay.
void CConvolver::ResetImpulseSettings()
{
    m_bTrimOff = 1;
    m_fPreDelayMs.store(0.0f, std::memory_order_relaxed);
    m_bReverse = 0;
    m_bSplitReversed = 0;
    m_fERStretch = 1.0f;
    m_fLRStretch = 1.0f;
    m_fERPitch = 1.0f;
    m_fLRPitch = 1.0f;
    m_fCrossfadeSec = kDefaultCrossfadeSec;
    DestroyAllFilters();
}

// The stored impulse ends on zeros up to a whole number of storage periods
// past its length; the working sets are sized from that.
int CConvolver::AllocStoredImpulse(int expectedLength)
{
    const int period = std::max(m_iBlockSize, kMaxBlockSize);
    const int size = (expectedLength / period + 1) * period;
    m_ppfIR = convAllocArray<float*>(static_cast<std::size_t>(m_iNumIRChannels));
    if (m_ppfIR == nullptr)
        return kQuorinOutOfMemory;
    for (int channel = 0; channel < m_iNumIRChannels; ++channel)
    {
        m_ppfIR[channel] = vecfCalloc(static_cast<std::size_t>(size));
        if (m_ppfIR[channel] == nullptr)
            return kQuorinOutOfMemory;
    }
    m_iStoredCapacity = size;
    const float periods = std::ceil(static_cast<float>(size) * kWorkFactor / static_cast<float>(period) + 1.0f);
    m_iWorkLength = static_cast<int>(periods) * period;
    return kQuorinNoError;
}

int CConvolver::StoreImpulse(const float* const* impulse, int length)
{
    if (AllocStoredImpulse(length) != kQuorinNoError)
        return kQuorinOutOfMemory;
    for (int channel = 0; channel < m_iNumIRChannels; ++channel)
        std::memcpy(m_ppfIR[channel], impulse[channel], static_cast<std::size_t>(length) * sizeof(float));
    m_iIRLength = length;
    return kQuorinNoError;
}

int CConvolver::StoreConvertedImpulse(const float* const* impulse, int length, float sampleRate)
{
    const int expectedLength = static_cast<int>(m_fHostRate * static_cast<float>(length) / sampleRate + 1.0f);
    if (AllocStoredImpulse(expectedLength) != kQuorinNoError)
        return kQuorinOutOfMemory;
    const int period = std::max(m_iBlockSize, kMaxBlockSize);

    // Each channel has a converter of its own, so the channels convert side
    // by side; a fresh converter per channel gives what one converter reset
    // between the channels would.
    struct Conversion
    {
        CConvolver* engine;
        const float* const* impulse;
        int length;
        int capacity;
        float sampleRate;
        int produced[kMaxIRChannels];
        int result[kMaxIRChannels];
    } conversion{this, impulse, length, (expectedLength / period + 1) * period, sampleRate, {}, {}};

    const auto convert = [](void* context, int channel) {
        Conversion& c = *static_cast<Conversion*>(context);
        c.result[channel] =
            c.engine->ConvertChannel(c.impulse[channel], c.length, c.sampleRate, c.engine->m_ppfIR[channel],
                                     c.capacity, c.produced[channel]);
    };
    if (m_pWorkers != nullptr && m_iNumIRChannels > 1)
        m_pWorkers->Run(m_iNumIRChannels, convert, &conversion);
    else
        for (int channel = 0; channel < m_iNumIRChannels; ++channel)
            convert(&conversion, channel);

    for (int channel = 0; channel < m_iNumIRChannels; ++channel)
        if (conversion.result[channel] != kQuorinNoError)
            return kQuorinOutOfMemory;
    m_iIRLength = conversion.produced[m_iNumIRChannels - 1];
    // Nothing left to convolve, as with a length below 1.
    return m_iIRLength < 1 ? kQuorinInvalidArgument : kQuorinNoError;
}

int CConvolver::ConvertChannel(const float* input, int length, float sampleRate, float* stored, int capacity,
                               int& produced)
{
    produced = 0;
    const float ratio = m_fHostRate / sampleRate;
    const int piece = std::max(1, std::min(kConverterBlock, static_cast<int>(kMaxPieceOutput / ratio)));
    // One piece yields at most about kMaxPieceOutput frames; twice that is room to spare.
    const std::size_t scratchLength = 2 * static_cast<std::size_t>(kMaxPieceOutput) + static_cast<std::size_t>(piece);
    void* converter = nullptr;
    float* scratch = vecfMalloc(scratchLength);
    if (scratch == nullptr ||
        ResampleCreateInstance(&converter, kConverterQuality, kConverterBlock, 1, kResampleFloat32, 1) !=
            kQuorinNoError)
    {
        vecfFree(scratch);
        return kQuorinOutOfMemory;
    }
    float* converted = scratch;
    float* zeros = scratch + 2 * static_cast<std::size_t>(kMaxPieceOutput);
    vecfSetZero(zeros, static_cast<std::size_t>(piece));

    const auto append = [&](int count) {
        const int kept = std::min(count, capacity - produced);
        if (kept > 0)
        {
            std::memcpy(stored + produced, converted, static_cast<std::size_t>(kept) * sizeof(float));
            produced += kept;
        }
    };
    for (int position = 0; position < length; position += piece)
        append(Resample(converter, input + position, converted, sampleRate, m_fHostRate, 1,
                        std::min(piece, length - position)));
    // The converter holds back its look-ahead; as many zeros bring out the
    // end of the impulse.
    for (int remaining = ResampleGetHistoryLength(converter); remaining > 0; remaining -= piece)
        append(Resample(converter, zeros, converted, sampleRate, m_fHostRate, 1, std::min(piece, remaining)));
    ResampleDestroyInstance(&converter);
    vecfFree(scratch);
    return kQuorinNoError;
}

// ---------------------------------------------------------------------------
// Preparation

int CConvolver::ApplyParameterChanges(void (*callback)(void*), void* user)
{
    return Guarded([&]() -> int {
        if (!m_bInitialized)
            return kQuorinNotReady;
        // The released impulse is asked for before anything changes: the
        // current impulse plays on meanwhile.
        if (m_bStoredImpulseReleased && NeedsStoredImpulse())
            return kQuorinImpulseNeeded;
        // From here Process outputs silence; a running block finishes first.
        const int previous = m_ProcessGate.BeginPreparation();
        m_iDirtyFlags |= kMarksEveryPreparation;
        if (previous == CProcessGate::kPending)
        {
            // The prepared impulse still waits for Process to adopt it.
            m_ProcessGate.Publish();
            return kQuorinNotReady;
        }
        // The same result whichever thread prepares, and on whichever threads
        // the workers share it out.
        const CScopedFloatControl floatControl(CFloatControl::WithFlushToZero(CFloatControl::Get()));
        const int result = m_bHasIR && (m_ppfIR != nullptr || m_bStoredImpulseReleased) ? RunPreparation()
                                                                                         : kQuorinNotReady;
        if (result != kQuorinNoError)
        {
            m_ProcessGate.SetNotReady();
            return result;
        }
        if (callback != nullptr)
            callback(user);
        return kQuorinNoError;
    });
}

int CConvolver::RunPreparation()
{
    std::fill(std::begin(m_adStageSeconds), std::end(m_adStageSeconds), 0.0);
    m_iPreparationThreads = 1;
    Clock::time_point lapStart = Clock::now();
    const auto lap = [&](int stage) {
        const Clock::time_point now = Clock::now();
        m_adStageSeconds[stage] += std::chrono::duration<double>(now - lapStart).count();
        lapStart = now;
    };

    const int numChannels = m_iNumIRChannels;
    CImpulseSet impulseSet;
    CImpulseSet earlySet;
    CImpulseSet lateSet;
    if (impulseSet.Allocate(numChannels, m_iWorkLength) != kQuorinNoError ||
        earlySet.Allocate(numChannels, m_iWorkLength) != kQuorinNoError ||
        lateSet.Allocate(numChannels, m_iWorkLength) != kQuorinNoError)
        return kQuorinOutOfMemory;
    float** impulse = impulseSet.Get();
    float** early = earlySet.Get();
    float** late = lateSet.Get();

    if ((m_iDirtyFlags & kStageAnalysis) != 0 && AnalyzeImpulseResponse(numChannels) != kQuorinNoError)
        return kQuorinOutOfMemory;
    lap(kPreparationAnalysis);

    const StretchedSetsKey key = MakeStretchedSetsKey();
    // Without a stored impulse the kept sets serve both parts
    // (ApplyParameterChanges made sure), and the adapted impulse is never
    // read: its length and start stay those of the pass that made the sets.
    if (m_ppfIR != nullptr)
    {
        ApplyLengthAdaptation(impulse, m_ppfIR, key.start, key.end, numChannels);
        if (m_bReverse)
            ApplyReversal(impulse);
    }
    const int split = GetWorkingSplit(m_bReverse);
    m_bSplitReversed = m_bReverse;
    lap(kPreparationLengthAdaptation);

    float** earlySource = nullptr;
    float** lateSource = nullptr;
    if (GetStretchedSets(key, impulse, earlySource, lateSource) != kQuorinNoError)
        return kQuorinOutOfMemory;
    // Both parts are stretched together; their time shows as the early stretch.
    lap(kPreparationEarlyStretch);
    lap(kPreparationLateStretch);

    ApplyFilteringToParts(early, late, earlySource, lateSource);
    lap(kPreparationFiltering);

    ApplyERLRMerge(impulse, early, late, numChannels, split);
    // The parts are merged: their sets go before the layout is made, which
    // keeps the pass's peak memory down.
    earlySet.Release();
    lateSet.Release();
    lap(kPreparationMerge);
    ApplyEnvelope(impulse, impulse, numChannels);
    lap(kPreparationEnvelope);

    // A layout for the processed impulse: no more partitions than it fills.
    if (ApplyBlockSize(m_iRequestedBlockSize, std::max(m_iProcessedLength, 1)) != kQuorinNoError)
        return kQuorinOutOfMemory;
    m_iNumPendingPartitions = convCountPartitions(m_iProcessedLength);
    lap(kPreparationBlockSizeAndLayout);

    // Nothing that could be convolved.
    if (m_iProcessedLength < 1)
        return kQuorinNotReady;
    ApplyDecayTimeRule(split);
    const int result = PublishProcessedImpulse(impulse, m_iProcessedLength);
    lap(kPreparationSpectra);
    return result;
}

int CConvolver::GetWorkingSplit(int reversed) const
{
    const int split = std::min(std::max(m_iSplit - m_iAdaptedStart, 0), m_iAdaptedLength);
    return reversed ? m_iAdaptedLength - split : split;
}

// Each decay point follows the early stretch before the stretched split and
// the late stretch after it; twice the -5 to -35 dB time is the estimate.
void CConvolver::ApplyDecayTimeRule(int split)
{
    const float earlyStretch = m_fERStretch;
    const float lateStretch = m_fLRStretch;
    const int earlySplit = static_cast<int>(earlyStretch * static_cast<float>(split) + 0.5f);
    const int lateSplit = static_cast<int>(lateStretch * static_cast<float>(split) + 0.5f);
    const auto stretched = [&](int time) {
        const float early = earlyStretch * static_cast<float>(time);
        const float u = static_cast<float>(earlySplit) > early
                            ? early
                            : lateStretch * static_cast<float>(time) + static_cast<float>(earlySplit - lateSplit);
        return static_cast<int>(u + 0.5f);
    };
    m_fRT60 = 2.0f * static_cast<float>(stretched(m_iDecay35dB) - stretched(m_iDecay5dB)) / m_fHostRate;
}
