/*
 * Creates a resampler converter in the constructor and keeps the creation result for the test to
 * check. The destructor destroys the converter, and deleted copying means it is destroyed only
 * once.
 */
#pragma once

#include "resample/Resample.h"

// Owns one converter handle for the length of a test.
class ConverterHandle
{
public:
    ConverterHandle(int quality, int maxBlock, int channels, int sampleType = kResampleFloat32)
    {
        m_iResult = ResampleCreateInstance(&m_pHandle, quality, maxBlock, channels, sampleType, 1);
    }
    ~ConverterHandle() { ResampleDestroyInstance(&m_pHandle); }
    ConverterHandle(const ConverterHandle&) = delete;
    ConverterHandle& operator=(const ConverterHandle&) = delete;

    void* get() const { return m_pHandle; }
    int GetCreationResult() const { return m_iResult; }

private:
    void* m_pHandle = nullptr;
    int m_iResult = kQuorinNoError;
};
