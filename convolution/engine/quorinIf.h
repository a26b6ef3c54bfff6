#pragma once

#include "quorinResultCodes.h"

// Part of an impulse response: the early reflections (its start) or the late
// reverb (its tail). Every value other than kIRPartLate means the early part;
// the fixed underlying type makes any int a valid value.
enum _IRPart_ : int
{
    kIRPartEarly = 0,
    kIRPartLate = 1
};

enum _FilterTypes_ : int
{
    kFilterLowPass = 0,
    kFilterHighPass = 1,
    kFilterBandPass = 2,
    kFilterPeak = 3,
    kFilterLowShelf = 4,
    kFilterHighShelf = 5
};

// Parameter IDs of SetParameter and GetParameter. IDs below 100 are read-only.
enum _QuorinParameter_
{
    kQuorinLatencySec = 1,          // block length in seconds
    kQuorinIRLengthSec = 2,         // stored impulse length in seconds
    kQuorinProcessedLengthSec = 3,  // processed impulse length in seconds
    kQuorinRT60 = 4,                // decay-time estimate in seconds
    kQuorinProcessedLength = 5,     // processed impulse length in samples
    kQuorinERStretch = 6,
    kQuorinERPitch = 7,
    kQuorinLRStretch = 8,
    kQuorinLRPitch = 9,
    kQuorinProcessedLengthAlt = 10, // the same as kQuorinProcessedLength
    kQuorinNumIRChannels = 11,
    kQuorinSplit = 101,             // split point, fraction of the processed impulse
    kQuorinMix = 102,               // wet share 0..1
    kQuorinPreDelayMs = 103,        // 0..300 ms
    kQuorinNormalize = 104,         // gain normalisation on (> 0.5)
    kQuorinReverse = 105,           // play the impulse reversed (> 0.5)
    kQuorinThresholdDb = 106,       // trim threshold in dB, <= -96 is off
    kQuorinDryOnly = 107,           // output the delayed dry signal only (> 0.5)
    kQuorinBlockSize = 108,         // 1..16384 samples
    kQuorinProcessingRate = 109,    // host rate / 8 .. host rate
    kQuorinMonoInput = 110,         // feed the mean of all input channels (> 0.5)
    kQuorinCrossfadeSec = 111,      // early/late crossfade 0..1 s
    kQuorinReserved0 = 112,         // reserved: read as 0, refused by SetParameter
    kQuorinReserved1 = 113,
    kQuorinReserved2 = 114,
    kQuorinReserved3 = 115
};

// One envelope breakpoint: a gain in dB at a position from 0 to 1 of the
// processed impulse.
struct _EnvelopePoint_
{
    float fGainDb;
    float fPosition;
};

// Convolution engine: convolves multichannel audio in blocks with a prepared
// impulse response. Every operation reports an integer result code
// (quorinResultCodes.h); nothing throws.
//
// Threads: Process runs on the audio thread; every other operation runs on
// one configuration thread, never overlapping another configuration call.
// Process is guarded against a running preparation or destruction.
class quorinIf
{
public:
    virtual ~quorinIf() = default;

    virtual int Initialize(int sampleRate, int numChannels, int blockSize) = 0;
    virtual int Process(const float** input, float** output, int numSamples) = 0;
    virtual int Reset() = 0;
    virtual int SetImpulseResponse(const float** impulse, int length, int numChannels, int sampleRate) = 0;
    virtual int GetProcessImpulseResponse(float** buffers, int* length, int* numChannels) = 0;
    virtual int SetParameter(int id, float value) = 0;
    virtual float GetParameter(int id) = 0;
    virtual int SetStretchnPitch(float stretch, float pitch, _IRPart_ part) = 0;
    virtual int CreateFilter(void** handle, _FilterTypes_ type, _IRPart_ part) = 0;
    virtual int DestroyFilter(void** handle) = 0;
    virtual int SetFilterParameter(void* handle, float frequency, float gainDb, float q) = 0;
    virtual int GetFilterParameter(void* handle, float* frequency, float* gainDb, float* q) = 0;
    virtual int SetEnvelope(_EnvelopePoint_** points, int count) = 0;
    virtual int GetEnvelope(_EnvelopePoint_** points) = 0;
    virtual int ApplyParameterChanges(void (*callback)(void*), void* user) = 0;

    // The stored impulse is what a preparation starts from. While both parts
    // are stretched, a preparation that keeps the stretch starts from the
    // kept stretched sets instead, and the stored impulse only waits for the
    // next change of stretch, reverse or threshold. ReleaseStoredImpulse
    // gives its memory back then (kQuorinNoError; kQuorinNotReady while the
    // settings in force still read it, nothing changes). A preparation that
    // needs it again returns kQuorinImpulseNeeded, changing nothing, until
    // RestoreImpulseResponse hands back the impulse SetImpulseResponse was
    // given last, with the same arguments; settings and kept sets stay.
    // RestoreImpulseResponse gives kQuorinNoError (also when nothing was
    // released), kQuorinNotReady without an impulse, kQuorinInvalidArgument
    // for arguments that do not give back the impulse's stored length, or
    // kQuorinOutOfMemory.
    virtual int ReleaseStoredImpulse() = 0;
    virtual int RestoreImpulseResponse(const float** impulse, int length, int numChannels, int sampleRate) = 0;

    // Returns kQuorinNoError, or kQuorinOutOfMemory with a null pointer when
    // memory is missing.
    static int CreateInstance(quorinIf*& engine);
    // kQuorinInvalidArgument for a null pointer; otherwise destroys the
    // engine, nulls the pointer and returns kQuorinNoError.
    static int DestroyInstance(quorinIf*& engine);
};
