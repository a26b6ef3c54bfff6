#pragma once

// Result codes shared by the engine, its converter and its vector kit.
// Every operation reports its outcome through one of these; nothing throws.
enum _QuorinResult_
{
    kQuorinNoError = 0,
    kQuorinOutOfMemory = 1000001,
    kQuorinNotReady = 5000002,
    kQuorinInvalidArgument = 5000003,
    kQuorinInvalidSampleRate = 5000004,
    kQuorinInvalidChannelCount = 5000005,
    // The preparation needs the stored impulse, which the caller let the
    // engine release: hand it back with RestoreImpulseResponse.
    kQuorinImpulseNeeded = 5000006
};
