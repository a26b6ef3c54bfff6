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
    return 2L * convolver.m_iSpectraLength * convolver.m_iNumChannels * static_cast<long>(sizeof(float));
}
