/*
 * Gives tests and benchmarks a view into a CConvolver through its quorinIf pointer by static_cast,
 * so every function assumes the engine really is a CConvolver, and only LoadProcessedImpulse
 * rejects null. LoadProcessedImpulse forwards to the engine's own loader. The getters read the
 * last preparation's stage timings and thread count, and add up the bytes the engine currently
 * holds.
 */
#include "engine/CConvolverSeam.h"

#include "engine/CConvolver.h"

int CConvolverSeam::LoadProcessedImpulse(quorinIf* engine, const float* const* impulse, int length, int numChannels,
                                         int storedLength)
{
    if (engine == nullptr)
        return kQuorinInvalidArgument;
    return static_cast<CConvolver*>(engine)->LoadProcessedImpulse(impulse, length, numChannels, storedLength);
}

void CConvolverSeam::GetPreparationStageSeconds(const quorinIf* engine, double (&seconds)[kNumPreparationStages])
{
    const CConvolver& convolver = *static_cast<const CConvolver*>(engine);
    for (int stage = 0; stage < kNumPreparationStages; ++stage)
        seconds[stage] = convolver.m_adStageSeconds[stage];
}

int CConvolverSeam::GetPreparationThreads(const quorinIf* engine)
{
    return static_cast<const CConvolver*>(engine)->m_iPreparationThreads;
}

long CConvolverSeam::GetSpectraBytes(const quorinIf* engine)
{
    const CConvolver& convolver = *static_cast<const CConvolver*>(engine);
    // The factor 2 counts the partition spectra and the input spectra, each m_iSpectraLength
    // floats per channel, as GetMemoryUse splits them; e.g. 1024 and 2 channels give 2*1024*2*4 =
    // 16384 bytes.
    return 2L * convolver.m_iSpectraLength * convolver.m_iNumChannels * static_cast<long>(sizeof(float));
}

CConvolverSeam::MemoryUse CConvolverSeam::GetMemoryUse(const quorinIf* engine)
{
    const CConvolver& convolver = *static_cast<const CConvolver*>(engine);
    constexpr long kFloat = static_cast<long>(sizeof(float));
    MemoryUse use;
    use.partitionSpectra = static_cast<long>(convolver.m_iSpectraLength) * convolver.m_iNumChannels * kFloat;
    use.inputSpectra = use.partitionSpectra;
    // The scratch is counted once for the engine, not per channel.
    use.ringsAndScratch = 2L * CConvolver::kScratchLength * kFloat;
    for (int channel = 0; channel < convolver.m_iNumChannels; ++channel)
    {
        for (const CRingBuffer<float>* ring :
             {convolver.m_ppInRing[channel], convolver.m_ppDryRing[channel], convolver.m_ppOutRing[channel]})
            if (ring != nullptr)
                use.ringsAndScratch += static_cast<long>(ring->GetSize()) * kFloat;
        // Each allocated output accumulator counts as 4 * m_iMaxPartLength floats.
        if (convolver.m_ppfOutAccum[channel] != nullptr)
            use.ringsAndScratch += 4L * convolver.m_iMaxPartLength * kFloat;
        if (convolver.m_ppfTopAccum[channel] != nullptr)
            use.ringsAndScratch += static_cast<long>(convolver.GetTopAccumLength()) * kFloat;
    }
    if (convolver.m_ppfIR != nullptr)
        use.storedImpulse = static_cast<long>(convolver.m_iStoredCapacity) * convolver.m_iNumIRChannels * kFloat;
    use.stretchedSets = convolver.m_StretchedEarly.GetBytes() + convolver.m_StretchedLate.GetBytes();
    // stretchKits counts kit objects, not bytes: the main stretcher plus each non-null lane kit.
    use.stretchKits = convolver.m_pStretcher != nullptr ? 1 : 0;
    for (const CTimeStretchMCIf* kit : convolver.m_apLaneStretchers)
        use.stretchKits += kit != nullptr ? 1 : 0;
    return use;
}
