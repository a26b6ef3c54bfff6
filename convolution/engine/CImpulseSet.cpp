/*
 * Owns a table of per-channel float buffers from the kit's allocator. Allocate keeps a set that
 * already has the requested shape. Otherwise it releases the old set and builds a new one, calling
 * Release to unwind everything if any buffer fails.
 */
#include "engine/CImpulseSet.h"

#include "vecf/vecAllocator.h"
#include "vecf/vecLib.h"

#include <cstring>

CImpulseSet::~CImpulseSet()
{
    Release();
}

int CImpulseSet::Allocate(int numChannels, int length)
{
    if (m_ppfChannels != nullptr && numChannels == m_iNumChannels && length == m_iLength)
        return kQuorinNoError;
    Release();
    const std::size_t pointerBytes = static_cast<std::size_t>(numChannels) * sizeof(float*);
    m_ppfChannels = static_cast<float**>(vecAllocator::malloc(pointerBytes, alignof(float*)));
    if (m_ppfChannels == nullptr)
        return kQuorinOutOfMemory;
    // The table is zeroed and the counts are set before any channel is allocated. A Release after
    // a failed channel then walks every slot and finds null in those not yet filled.
    std::memset(m_ppfChannels, 0, pointerBytes);
    m_iNumChannels = numChannels;
    m_iLength = length;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        m_ppfChannels[channel] = vecfMalloc(static_cast<std::size_t>(length));
        if (m_ppfChannels[channel] == nullptr)
        {
            Release();
            return kQuorinOutOfMemory;
        }
    }
    return kQuorinNoError;
}

void CImpulseSet::Release()
{
    if (m_ppfChannels == nullptr)
        return;
    for (int channel = 0; channel < m_iNumChannels; ++channel)
        vecfFree(m_ppfChannels[channel]);
    vecAllocator::free(m_ppfChannels);
    m_ppfChannels = nullptr;
    m_iNumChannels = 0;
    m_iLength = 0;
}
