#pragma once

#include "quorinResultCodes.h"
#include "vecf/vecAllocator.h"

#include <cstring>
#include <new>

// Ring of samples with a power-of-two capacity; every index wraps through
// the mask. Transfers are block copies split at the wrap point. A transfer
// moves at most the capacity.
template <typename T>
class CRingBuffer
{
public:
    // Capacity: the smallest power of two of at least minSize (at least 1).
    // Returns kQuorinNoError, kQuorinInvalidArgument when no such capacity
    // fits 32 bits, or kQuorinOutOfMemory; the ring is null after any failure.
    static int CreateInstance(CRingBuffer<T>*& ring, unsigned int minSize);
    static int DestroyInstance(CRingBuffer<T>*& ring);

    // Indices to 0 and every sample to zero.
    void Reset();

    // n samples at the write index, which then advances by n.
    void Write(const T* source, unsigned int n);
    // n samples from the read index, which then advances by n.
    void Read(T* destination, unsigned int n);
    // Advances the read index by n without copying.
    void Skip(unsigned int n) { m_uiRead = (m_uiRead + n) & m_uiMask; }
    // n samples starting `distance` samples before the write index; no index moves.
    void CopyBeforeWrite(T* destination, unsigned int n, unsigned int distance);
    // n samples starting `distance` samples before the read index; no index moves.
    void CopyBeforeRead(T* destination, unsigned int n, unsigned int distance);

    // Samples written and not yet read, modulo the capacity.
    unsigned int GetFillLevel() const { return (m_uiWrite - m_uiRead) & m_uiMask; }
    // Puts the write index `headStart` samples ahead of the read index.
    void SetWriteAhead(unsigned int headStart) { m_uiWrite = (m_uiRead + headStart) & m_uiMask; }

    unsigned int GetSize() const { return m_uiSize; }
    unsigned int GetReadIndex() const { return m_uiRead; }
    unsigned int GetWriteIndex() const { return m_uiWrite; }

    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

private:
    static constexpr std::size_t kAlignment = 64;

    CRingBuffer(unsigned int size, T* buffer)
        : m_uiSize(size)
        , m_uiMask(size - 1)
        , m_pfBuffer(buffer)
    {
    }
    ~CRingBuffer() = default;

    void CopyFrom(T* destination, unsigned int start, unsigned int n) const;
    // memcpy that accepts an empty transfer from or to a null pointer.
    static void CopySamples(T* destination, const T* source, unsigned int n)
    {
        if (n > 0)
            std::memcpy(destination, source, n * sizeof(T));
    }

    unsigned int m_uiRead = 0;
    unsigned int m_uiWrite = 0;
    unsigned int m_uiLast = 0;
    unsigned int m_uiSize;
    unsigned int m_uiMask;
    T* m_pfBuffer;
};

template <typename T>
int CRingBuffer<T>::CreateInstance(CRingBuffer<T>*& ring, unsigned int minSize)
{
    ring = nullptr;
    unsigned int size = 1;
    while (size < minSize)
    {
        if (size > 0x7fffffffu)
            return kQuorinInvalidArgument;
        size <<= 1;
    }

    void* record = vecAllocator::malloc(sizeof(CRingBuffer<T>), alignof(CRingBuffer<T>));
    T* buffer = static_cast<T*>(vecAllocator::malloc(static_cast<std::size_t>(size) * sizeof(T), kAlignment));
    if (record == nullptr || buffer == nullptr)
    {
        vecAllocator::free(record);
        vecAllocator::free(buffer);
        return kQuorinOutOfMemory;
    }
    std::memset(static_cast<void*>(buffer), 0, static_cast<std::size_t>(size) * sizeof(T));
    ring = new (record) CRingBuffer<T>(size, buffer);
    return kQuorinNoError;
}

template <typename T>
int CRingBuffer<T>::DestroyInstance(CRingBuffer<T>*& ring)
{
    if (ring != nullptr)
    {
        T* buffer = ring->m_pfBuffer;
        ring->~CRingBuffer();
        vecAllocator::free(ring);
        vecAllocator::free(buffer);
        ring = nullptr;
    }
    return kQuorinNoError;
}

template <typename T>
void CRingBuffer<T>::Reset()
{
    m_uiRead = 0;
    m_uiWrite = 0;
    m_uiLast = 0;
    std::memset(static_cast<void*>(m_pfBuffer), 0, static_cast<std::size_t>(m_uiSize) * sizeof(T));
}

template <typename T>
void CRingBuffer<T>::Write(const T* source, unsigned int n)
{
    const unsigned int first = n < m_uiSize - m_uiWrite ? n : m_uiSize - m_uiWrite;
    CopySamples(m_pfBuffer + m_uiWrite, source, first);
    CopySamples(m_pfBuffer, source + first, n - first);
    m_uiLast = m_uiWrite;
    m_uiWrite = (m_uiWrite + n) & m_uiMask;
}

template <typename T>
void CRingBuffer<T>::Read(T* destination, unsigned int n)
{
    CopyFrom(destination, m_uiRead, n);
    m_uiLast = m_uiRead;
    m_uiRead = (m_uiRead + n) & m_uiMask;
}

template <typename T>
void CRingBuffer<T>::CopyBeforeWrite(T* destination, unsigned int n, unsigned int distance)
{
    const unsigned int start = (m_uiWrite - distance) & m_uiMask;
    CopyFrom(destination, start, n);
    m_uiLast = start;
}

template <typename T>
void CRingBuffer<T>::CopyBeforeRead(T* destination, unsigned int n, unsigned int distance)
{
    const unsigned int start = (m_uiRead - distance) & m_uiMask;
    CopyFrom(destination, start, n);
    m_uiLast = start;
}

template <typename T>
void CRingBuffer<T>::CopyFrom(T* destination, unsigned int start, unsigned int n) const
{
    const unsigned int first = n < m_uiSize - start ? n : m_uiSize - start;
    CopySamples(destination, m_pfBuffer + start, first);
    CopySamples(destination + first, m_pfBuffer, n - first);
}
