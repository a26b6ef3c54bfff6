/*
 * Factory for the stretcher interface. CreateInstance checks the arguments, builds a
 * CTimeStretchMC and runs its Init, and hands the object out only when both succeed.
 * DestroyInstance deletes through the virtual destructor and nulls the caller's pointer.
 */
#include "timestretch/CTimeStretchMCIf.h"

#include "timestretch/CTimeStretchMC.h"

#include <new>

int CTimeStretchMCIf::CreateInstance(CTimeStretchMCIf*& instance, int blockSize, int numChannels, float sampleRate,
                                     int mode)
{
    // Nulled first, so every early return leaves the caller's pointer null.
    instance = nullptr;
    // Written as !(rate > 0) so that a NaN rate is rejected too.
    if (numChannels < 1 || numChannels > kMaxChannels || blockSize < 1 || blockSize > CTimeStretchMC::kMaxBlockSize ||
        !(sampleRate > 0.0f) || mode != kModeRealtime)
        return kQuorinInvalidArgument;
    CTimeStretchMC* stretcher = new (std::nothrow) CTimeStretchMC(blockSize, numChannels, sampleRate);
    if (stretcher == nullptr)
        return kQuorinOutOfMemory;
    const int result = stretcher->Init();
    if (result != kQuorinNoError)
    {
        delete stretcher;
        return result;
    }
    instance = stretcher;
    return kQuorinNoError;
}

int CTimeStretchMCIf::DestroyInstance(CTimeStretchMCIf*& instance)
{
    if (instance == nullptr)
        return kQuorinInvalidArgument;
    delete instance;
    instance = nullptr;
    return kQuorinNoError;
}
