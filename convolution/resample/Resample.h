#pragma once

#include "quorinResultCodes.h"

// C-style interface of the sample-rate converter. The handle is an opaque
// pointer to the converter; rates are in Hz; buffers are interleaved, of the
// sample type chosen at creation.

enum _ResampleSampleType_
{
    kResampleFloat32 = 0,
    kResampleInt16 = 1
};

// quality 1 to 120 (zero crossings of the kernel per side); maxBlock is the
// largest frame count a call may pass; reserved is stored without effect.
// Returns kQuorinNoError; kQuorinInvalidArgument for a bad quality, sample
// type, block length or channel count; kQuorinOutOfMemory without memory. The
// handle is null after any failure.
int ResampleCreateInstance(void** handle, int quality, int maxBlock, int channels, int sampleType, int reserved);

// Converts `frames` frames; returns the number of output frames written. A
// call beyond the converter's limits (more than maxBlock frames, no channels or
// more than at creation, inRate / outRate not a positive number up to 500)
// writes nothing and returns 0.
int Resample(void* handle, const void* input, void* output, float inRate, float outRate, int channels,
             int frames);

// Input frames to pass for `outFrames` output frames.
int ResampleGetSamplesNeeded(void* handle, int outFrames, float inRate, float outRate);

// Frames of look-ahead the converter holds back now: feeding that many zero
// frames after the last input delivers the rest of the stream.
int ResampleGetHistoryLength(void* handle);

// Clears history and position: the next call starts a new stream.
int ResampleReset(void* handle);

// Destroys the converter and nulls the handle; a null handle is left alone.
int ResampleDestroyInstance(void** handle);
