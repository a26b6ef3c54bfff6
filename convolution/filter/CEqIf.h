#pragma once

#include "quorinResultCodes.h"

namespace quorin
{
// Multichannel second-order filter of the engine's impulse shaping. Settings
// are taken at once and applied lazily: the coefficients are recomputed at
// the start of the next processing call, and the history is kept across
// changes. One thread at a time.
class CEqIf
{
public:
    enum _EQ_Modes : int
    {
        kLowShelf = 0,
        kHighShelf = 1,
        kPeak = 2,
        kLowPass = 3,       // second-order Butterworth
        kHighPass = 4,      // second-order Butterworth
        kBandPass = 5,
        kOnePoleLowPass = 6
    };

    // Sets the pointer to null, then to a new filter; kQuorinNoError, or
    // kQuorinOutOfMemory when memory is missing (the pointer stays null).
    static int CreateInstance(CEqIf*& filter, int sampleRate, int channels, _EQ_Modes mode);
    // kQuorinInvalidArgument for a null pointer; otherwise destroys the filter
    // and nulls it.
    static int DestroyInstance(CEqIf*& filter);

    // Interleaved frames of `channels` samples; in place allowed.
    virtual int Process(const float* in, float* out, int frames) = 0;
    // One buffer per channel; in place allowed.
    virtual int Process(const float** in, float** out, int frames) = 0;
    virtual int SetFilterParameter(float freqHz, float gainDb, float q) = 0;
    // The values the coefficients were last computed from; null pointers are skipped.
    virtual int GetFilterParameter(float* freqHz, float* gainDb, float* q) = 0;
    virtual int GetFilterType() = 0;
    // Clears the history; coefficients and settings stay.
    virtual int Reset() = 0;
    virtual ~CEqIf() = default;
};
} // namespace quorin
