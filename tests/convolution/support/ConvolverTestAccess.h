/*
 * Gives tests direct access to a convolution engine's members by casting the quorinIf pointer that
 * the public API hands out to CConvolver. Most functions only read a field. SetGain, Disturb,
 * MakePending, Mutable and ReplaceStretcher write engine state. Analyze, AdaptLength and Merge
 * drive the engine's impulse-preparation steps on buffers the test supplies. Functions taking an
 * engine assume it really is a CConvolver, and their channel, partition and sample indexes must
 * lie within the engine's current counts and buffer lengths.
 */
#pragma once

#include "engine/CConvolver.h"
#include "engine/CPartitionPlanner.h"
#include "support/ConvolutionTestSignals.h"

#include <vector>

// Test-only view of an engine's inner state.
class CConvolverTestAccess
{
public:
    // The static_cast is correct only when the object behind engine is a CConvolver; every getter
    // below goes through it.
    static const CConvolver& Of(const quorinIf* engine) { return *static_cast<const CConvolver*>(engine); }

    static int DirtyFlags(const quorinIf* engine) { return Of(engine).m_iDirtyFlags; }
    static int BlockSize(const quorinIf* engine) { return Of(engine).m_iBlockSize; }
    static int RequestedBlockSize(const quorinIf* engine) { return Of(engine).m_iRequestedBlockSize; }
    static int MaxPartLength(const quorinIf* engine) { return Of(engine).m_iMaxPartLength; }
    static int NumChannels(const quorinIf* engine) { return Of(engine).m_iNumChannels; }
    static float HostRate(const quorinIf* engine) { return Of(engine).m_fHostRate; }
    static float ProcRateRequested(const quorinIf* engine) { return Of(engine).m_fProcRateRequested; }
    // m_fGain and m_bGainRamp are atomics, so they are read and written with load and store at the
    // default sequentially consistent ordering.
    static float Gain(const quorinIf* engine) { return Of(engine).m_fGain.load(); }
    static void SetGain(quorinIf* engine, float gain) { static_cast<CConvolver*>(engine)->m_fGain.store(gain); }
    static int GainRamp(const quorinIf* engine) { return Of(engine).m_bGainRamp.load(); }
    static int WasResampling(const quorinIf* engine) { return Of(engine).m_bWasResampling; }
    static int TrimOff(const quorinIf* engine) { return Of(engine).m_bTrimOff; }
    static int Initialized(const quorinIf* engine) { return Of(engine).m_bInitialized; }
    static int GateState(const quorinIf* engine) { return Of(engine).m_ProcessGate.GetState(); }
    static int BlockCounter(const quorinIf* engine) { return Of(engine).m_iBlockCounter; }

    // Each ring accessor returns the channel's stored pointer as it is; channel must be below the
    // engine's channel count.
    static const CRingBuffer<float>* OutRing(const quorinIf* engine, int channel)
    {
        return Of(engine).m_ppOutRing[channel];
    }
    static const CRingBuffer<float>* InRing(const quorinIf* engine, int channel)
    {
        return Of(engine).m_ppInRing[channel];
    }
    static const CRingBuffer<float>* DryRing(const quorinIf* engine, int channel)
    {
        return Of(engine).m_ppDryRing[channel];
    }
    // True only when both the input and the output resampler of the channel exist.
    static bool HasConverters(const quorinIf* engine, int channel)
    {
        return Of(engine).m_ppInResampler[channel] != nullptr && Of(engine).m_ppOutResampler[channel] != nullptr;
    }

    // Puts the engine into the state of an adopted impulse whose block
    // counter, rings and accumulators have run, to see what Reset restores.
    static void Disturb(quorinIf* engine)
    {
        CConvolver& convolver = *static_cast<CConvolver*>(engine);
        // A nonzero block counter, so a test can see whether Reset sets it back.
        convolver.m_iBlockCounter = 5;
        // Per channel: 100 ones go into the input and dry rings, 100 samples are read out of the
        // output ring, the carry count becomes 3 and output accumulator sample 7 becomes 1. Each
        // ring must be allocated and each accumulator must hold at least 8 samples.
        for (int channel = 0; channel < convolver.m_iNumChannels; ++channel)
        {
            float samples[100];
            for (float& x : samples)
                x = 1.0f;
            convolver.m_ppInRing[channel]->Write(samples, 100);
            convolver.m_ppDryRing[channel]->Write(samples, 100);
            // The read uses samples as its destination, so it comes after both writes; otherwise
            // the rings would receive ring contents instead of ones.
            convolver.m_ppOutRing[channel]->Read(samples, 100);
            convolver.m_piCarryCount[channel] = 3;
            convolver.m_ppfOutAccum[channel][7] = 1.0f;
        }
    }
    // A prepared impulse of `partitions` partitions waiting for adoption.
    static void MakePending(quorinIf* engine, int partitions)
    {
        CConvolver& convolver = *static_cast<CConvolver*>(engine);
        // The pending count is set between BeginPreparation and Publish, so it is already in place
        // when the gate publishes the preparation.
        convolver.m_ProcessGate.BeginPreparation();
        convolver.m_iNumPendingPartitions = partitions;
        convolver.m_ProcessGate.Publish();
    }
    static int NumActivePartitions(const quorinIf* engine) { return Of(engine).m_iNumActivePartitions; }
    static int NumPendingPartitions(const quorinIf* engine) { return Of(engine).m_iNumPendingPartitions; }
    static int CarryCount(const quorinIf* engine, int channel) { return Of(engine).m_piCarryCount[channel]; }
    static float OutAccumSample(const quorinIf* engine, int channel, int index)
    {
        return Of(engine).m_ppfOutAccum[channel][index];
    }

    // Partition layout and the work counters of Process.
    static int NumPartitions(const quorinIf* engine) { return Of(engine).m_iNumPartitions; }
    static int NumLevels(const quorinIf* engine) { return Of(engine).m_iNumLevels; }
    static int SpectraLength(const quorinIf* engine) { return Of(engine).m_iSpectraLength; }
    static int PartSize(const quorinIf* engine, int partition) { return Of(engine).m_piPartSizes[partition]; }
    static int ProcessedLength(const quorinIf* engine) { return Of(engine).m_iProcessedLength; }
    static int IRLength(const quorinIf* engine) { return Of(engine).m_iIRLength; }
    static float TargetGain(const quorinIf* engine) { return Of(engine).m_fTargetGain; }
    static int Resampling(const quorinIf* engine) { return Of(engine).m_bResampling; }
    static long CoreRuns(const quorinIf* engine) { return Of(engine).m_lCoreRuns; }
    static int LastTopMacFirst(const quorinIf* engine) { return Of(engine).m_iLastTopMacFirst; }
    static int LastTopMacEnd(const quorinIf* engine) { return Of(engine).m_iLastTopMacEnd; }
    static long OutputShortfall(const quorinIf* engine) { return Of(engine).m_lOutputShortfall; }

    // Samples that the layout for a stored impulse of storedLength covers.
    static int LayoutCoverage(int blockSize, int storedLength, float sampleRate)
    {
        // The coverage is the planner's factor times the stored length, and the maximum part
        // length is chosen by the planner from the same inputs, so this mirrors the layout the
        // engine would build.
        const float coverage = CPartitionPlanner::kCoverageFactor * static_cast<float>(storedLength);
        const int maxPartLength = CPartitionPlanner::ChooseMaxPartLength(blockSize, storedLength, sampleRate);
        long spectraLength = 0;
        // Only the spectra length is requested; the last output is passed as null.
        CPartitionPlanner::CountPartitions(blockSize, maxPartLength, coverage, &spectraLength, nullptr);
        // The returned sample count is half the counted spectra length.
        return static_cast<int>(spectraLength / 2);
    }

    // Impulse preparation.
    static CConvolver& Mutable(quorinIf* engine) { return *static_cast<CConvolver*>(engine); }
    static int HasIR(const quorinIf* engine) { return Of(engine).m_bHasIR; }
    static int NumIRChannels(const quorinIf* engine) { return Of(engine).m_iNumIRChannels; }
    static int AdaptedLength(const quorinIf* engine) { return Of(engine).m_iAdaptedLength; }
    static int AdaptedStart(const quorinIf* engine) { return Of(engine).m_iAdaptedStart; }
    static int WorkLength(const quorinIf* engine) { return Of(engine).m_iWorkLength; }
    static int Split(const quorinIf* engine) { return Of(engine).m_iSplit; }
    static int TrimStart(const quorinIf* engine) { return Of(engine).m_iTrimStart; }
    static int TrimEnd(const quorinIf* engine) { return Of(engine).m_iTrimEnd; }
    static int Decay5dB(const quorinIf* engine) { return Of(engine).m_iDecay5dB; }
    static int Decay35dB(const quorinIf* engine) { return Of(engine).m_iDecay35dB; }
    static const float* StoredChannel(const quorinIf* engine, int channel) { return Of(engine).m_ppfIR[channel]; }
    // Preparations that ran the stretch, and the engine's preparation threads.
    static long StretchRuns(const quorinIf* engine) { return Of(engine).m_lStretchRuns; }
    static CPreparationWorkers* Workers(const quorinIf* engine) { return Of(engine).m_pWorkers; }
    static int NumFilters(const quorinIf* engine)
    {
        int count = 0;
        // Adds one for each slot's early filter and one for its late filter when present, so the
        // count lies between 0 and twice kNumFilterSlots.
        for (int slot = 0; slot < CConvolver::kNumFilterSlots; ++slot)
            count += (Of(engine).m_apERFilters[slot] != nullptr) + (Of(engine).m_apLRFilters[slot] != nullptr);
        return count;
    }

    // Runs the analysis over as many channels as the stored impulse has and returns its result
    // unchanged.
    static int Analyze(quorinIf* engine) { return Mutable(engine).AnalyzeImpulseResponse(Of(engine).m_iNumIRChannels); }
    // Length adaptation of the stored impulse into `dst` (work length per channel).
    static void AdaptLength(quorinIf* engine, Planar& dst, int start, int end)
    {
        // Each channel of dst must already be sized to the work length; the raw pointers stay
        // valid only while dst's channels are not resized.
        std::vector<float*> channels = Pointers(dst);
        Mutable(engine).ApplyLengthAdaptation(channels.data(), Of(engine).m_ppfIR, start, end,
                                              Of(engine).m_iNumIRChannels);
    }
    // The merge of two sets (work length per channel) at `split` of an
    // adapted impulse of adaptedLength samples.
    static void Merge(quorinIf* engine, Planar& dst, const Planar& early, const Planar& late, int adaptedLength,
                      int split)
    {
        // The given adapted length replaces the engine's own before the merge, so a test chooses
        // it without running a preparation.
        Mutable(engine).m_iAdaptedLength = adaptedLength;
        std::vector<float*> out = Pointers(dst);
        std::vector<const float*> first = ConstPointers(early);
        std::vector<const float*> second = ConstPointers(late);
        // The channel count is taken from dst, so early and late need at least as many channels,
        // each as long as dst's.
        Mutable(engine).ApplyERLRMerge(out.data(), first.data(), second.data(), static_cast<int>(dst.size()), split);
    }
    // Puts a stretcher of the caller's in place of the engine's (the engine
    // destroys it).
    static void ReplaceStretcher(quorinIf* engine, CTimeStretchMCIf* stretcher)
    {
        CConvolver& convolver = Mutable(engine);
        // Any current stretcher is destroyed first; from then on the engine owns the caller's
        // stretcher and the caller must not destroy it.
        if (convolver.m_pStretcher != nullptr)
            CTimeStretchMCIf::DestroyInstance(convolver.m_pStretcher);
        convolver.m_pStretcher = stretcher;
    }

private:
    // Collects each channel's data pointer in channel order; the pointers point into set and are
    // valid only as long as its channels are.
    static std::vector<float*> Pointers(Planar& set)
    {
        std::vector<float*> pointers;
        for (std::vector<float>& channel : set)
            pointers.push_back(channel.data());
        return pointers;
    }
    static std::vector<const float*> ConstPointers(const Planar& set)
    {
        std::vector<const float*> pointers;
        for (const std::vector<float>& channel : set)
            pointers.push_back(channel.data());
        return pointers;
    }
};
