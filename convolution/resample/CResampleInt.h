#pragma once

#include "resample/CResampleBase.h"

#include <cstdint>

// The 16-bit integer converter: integer table and sums; the result is
// saturated to the 16-bit range, since the kernel overshoots on full-scale
// input.
class CResampleInt : public CResampleBase
{
public:
    CResampleInt(int quality, int maxBlock, int channels, int reserved);
    ~CResampleInt() override;

    int Process(const char* in, char* out, float inRate, float outRate, unsigned channels,
                unsigned frames) override;
    // Uses the channel count of the last call; the argument is ignored.
    int FillPreBuffer(const char* in, unsigned channels, unsigned frames) override;
    int InitTables(int length) override;

private:
    void* AllocMemory(std::size_t bytes) override;
    void FreeMemory(void* p) override;

    int GrownHistory(float r) const override;
    // Kernel sum of one channel at read position t, before the gain (>> 7 done).
    std::int32_t Convolve(double t, int channel, int step) const;
};
