#pragma once

#include "engine/quorinIf.h"
#include "engine/quorinPreparationStages.h"

// Internal entry for tests and benchmarks: loads an impulse that is already
// processed and at the processing rate straight into an engine's partitions,
// through the same layout, transform and hand-over steps a preparation ends
// with. The impulse becomes current with the next Process call.
class CConvolverSeam
{
public:
    // impulse: numChannels buffers of length samples (numChannels 1 or the
    // engine's channel count). storedLength, when larger than 0, is the
    // stored impulse length that sizes the partition layout (the default is
    // length). Returns kQuorinNoError; kQuorinInvalidArgument for a bad
    // argument (nothing changes); kQuorinNotReady when the engine is not
    // initialised or an impulse still waits for adoption; kQuorinOutOfMemory
    // without memory.
    static int LoadProcessedImpulse(quorinIf* engine, const float* const* impulse, int length, int numChannels,
                                    int storedLength = 0);

    // Seconds each stage of the engine's last preparation took.
    static void GetPreparationStageSeconds(const quorinIf* engine, double (&seconds)[kNumPreparationStages]);

    // Most threads the engine's last preparation ran on at once.
    static int GetPreparationThreads(const quorinIf* engine);

    // Bytes of the partition spectra and the input spectra of all channels.
    static long GetSpectraBytes(const quorinIf* engine);

    // What an engine holds, by owner, in bytes.
    struct MemoryUse
    {
        long partitionSpectra = 0; // the impulse's partition spectra
        long inputSpectra = 0;     // the spectra of past input chunks
        long ringsAndScratch = 0;  // rings, output accumulators and scratch
        long storedImpulse = 0;    // kept so a settings pass need not convert again
        long stretchedSets = 0;    // kept for the next pass with the same stretch
        int stretchKits = 0;       // live time-stretch kits (their memory is the library's)
    };
    static MemoryUse GetMemoryUse(const quorinIf* engine);
};
