#pragma once

#include "quorinResultCodes.h"

// One temporary working set of a preparation: a buffer of `length` floats
// per impulse channel, released when the set goes out of scope. The contents
// start undefined; each stage defines all of its destination.
class CImpulseSet
{
public:
    CImpulseSet() = default;
    ~CImpulseSet();

    // kQuorinNoError or kQuorinOutOfMemory (nothing is kept after a failure).
    // A set that has this shape already keeps its buffers and contents.
    int Allocate(int numChannels, int length);
    void Release();

    float** Get() const { return m_ppfChannels; }
    long GetBytes() const { return static_cast<long>(m_iNumChannels) * m_iLength * static_cast<long>(sizeof(float)); }

    CImpulseSet(const CImpulseSet&) = delete;
    CImpulseSet& operator=(const CImpulseSet&) = delete;

private:
    float** m_ppfChannels = nullptr;
    int m_iNumChannels = 0;
    int m_iLength = 0;
};
