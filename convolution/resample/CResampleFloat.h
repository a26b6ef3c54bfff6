/*
 * Declares the 32-bit float converter, which overrides the base class's processing, table, memory
 * and history hooks and adds a per-channel kernel sum that Process evaluates once for each output
 * frame.
 */
#pragma once

#include "resample/CResampleBase.h"

// The 32-bit float converter.
class CResampleFloat : public CResampleBase
{
public:
    CResampleFloat(int quality, int maxBlock, int channels, int reserved);
    ~CResampleFloat() override;

    int Process(const char* in, char* out, float inRate, float outRate, unsigned channels,
                unsigned frames) override;
    int FillPreBuffer(const char* in, unsigned channels, unsigned frames) override;
    int InitTables(int length) override;

private:
    void* AllocMemory(std::size_t bytes) override;
    void FreeMemory(void* p) override;

    int GrownHistory(float r) const override;
    // Kernel sum of one channel at read position t.
    float Convolve(double t, int channel, int step) const;
};
