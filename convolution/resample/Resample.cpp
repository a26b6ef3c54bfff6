/*
 * Exposes the converter through a C-style interface. Each function casts the opaque handle back to
 * the converter and forwards the call, and creation and destruction go through the base class's
 * Create and Destroy.
 */
#include "resample/Resample.h"

#include "quorinResultCodes.h"
#include "resample/CResampleBase.h"

namespace
{
CResampleBase* ToConverter(void* handle)
{
    return static_cast<CResampleBase*>(handle);
}
} // namespace

int ResampleCreateInstance(void** handle, int quality, int maxBlock, int channels, int sampleType, int reserved)
{
    if (handle == nullptr)
        return kQuorinInvalidArgument;
    CResampleBase* converter = nullptr;
    // The handle is written even on failure, where Create leaves the converter null.
    const int result = CResampleBase::Create(converter, sampleType, quality, maxBlock, channels, reserved);
    *handle = converter;
    return result;
}

int Resample(void* handle, const void* input, void* output, float inRate, float outRate, int channels,
             int frames)
{
    // Negative counts return 0 before the cast to unsigned, as a refused call would.
    if (channels < 0 || frames < 0)
        return 0;
    return ToConverter(handle)->Process(static_cast<const char*>(input), static_cast<char*>(output), inRate,
                                        outRate, static_cast<unsigned>(channels), static_cast<unsigned>(frames));
}

int ResampleGetSamplesNeeded(void* handle, int outFrames, float inRate, float outRate)
{
    return ToConverter(handle)->getNumOfSamplesNeeded(outFrames, inRate, outRate);
}

int ResampleGetHistoryLength(void* handle)
{
    return ToConverter(handle)->GetHistoryLength();
}

int ResampleReset(void* handle)
{
    return ToConverter(handle)->Reset();
}

int ResampleDestroyInstance(void** handle)
{
    // Destroying twice is harmless, because the first call nulls the handle.
    if (handle != nullptr && *handle != nullptr)
    {
        CResampleBase::Destroy(ToConverter(*handle));
        *handle = nullptr;
    }
    return kQuorinNoError;
}
