#include "engine/CConvolverSeam.h"

#include "engine/CConvolver.h"

int CConvolverSeam::LoadProcessedImpulse(quorinIf* engine, const float* const* impulse, int length, int numChannels,
                                         int storedLength)
{
    if (engine == nullptr)
        return kQuorinInvalidArgument;
    return static_cast<CConvolver*>(engine)->LoadProcessedImpulse(impulse, length, numChannels, storedLength);
}
