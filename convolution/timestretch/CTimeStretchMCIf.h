#pragma once

#include "quorinResultCodes.h"

// Multichannel time-stretch and pitch-shift kit. A run feeds the input block
// after block and then flushes; every processing call writes exactly one
// block of output frames per channel, from the first output frame on, so the
// output stays aligned with the input at frame 0. One thread at a time.
class CTimeStretchMCIf
{
public:
    static constexpr int kMaxChannels = 48;

    enum ProcessingMode
    {
        kModeRealtime = 0   // streaming, the faster engine
    };

    // ProcessData's result once the flush has no more output.
    static constexpr int kFlushComplete = -1;

    // blockSize output frames per call (1 to 16384), 1 to 48 channels, the
    // rate in Hz. Returns kQuorinNoError; kQuorinInvalidArgument for a bad
    // argument; kQuorinOutOfMemory without memory. The pointer is null after
    // any failure.
    static int CreateInstance(CTimeStretchMCIf*& instance, int blockSize, int numChannels, float sampleRate,
                              int mode);
    // kQuorinInvalidArgument for a null pointer; otherwise destroys the
    // instance and nulls it.
    static int DestroyInstance(CTimeStretchMCIf*& instance);

    virtual ~CTimeStretchMCIf() = default;

    // Time-stretch factor (output over input duration) and pitch factor
    // (frequency ratio) of the next run; stretch x pitch must lie in
    // [0.1, 10]. The factor in use is written back into `stretch`.
    // kQuorinNoError, kQuorinInvalidArgument for factors out of range,
    // kQuorinOutOfMemory without memory.
    virtual int SetStretchQPitchFactor(float& stretch, float pitch, bool preserveFormant) = 0;

    // Input frames per channel the next ProcessData call consumes, at least 1.
    virtual int GetFramesNeeded() = 0;

    // Consumes `frames` frames of every input channel and writes exactly one
    // block of frames to every output channel. A null input (or no frames)
    // flushes: the remaining output, zero-padded, then kFlushComplete (with
    // a silent block) once nothing is left. kQuorinNoError; kFlushComplete;
    // kQuorinInvalidArgument for null output pointers; kQuorinNotReady for
    // input after the flush began; kQuorinOutOfMemory without memory.
    virtual int ProcessData(const float* const* input, int frames, float* const* output) = 0;

    // Clears all buffers and keeps the factors: the next run starts from silence.
    virtual int Reset() = 0;
};
