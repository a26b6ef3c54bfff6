#pragma once

#include "filter/CEqIf.h"

namespace quorin
{
// Direct form I biquad with the coefficient formulas of the classic shelf,
// peak, Butterworth and band-pass designs, plus a one-pole low-pass.
class CEQ : public CEqIf
{
public:
    CEQ(int sampleRate, int channels, _EQ_Modes mode);
    ~CEQ() override;

    // Allocates the per-channel history; kQuorinNoError or
    // kQuorinOutOfMemory.
    int Init();

    int Process(const float* in, float* out, int frames) override;
    int Process(const float** in, float** out, int frames) override;
    int SetFilterParameter(float freqHz, float gainDb, float q) override;
    int GetFilterParameter(float* freqHz, float* gainDb, float* q) override;
    int GetFilterType() override { return m_iMode; }
    int Reset() override;

    CEQ(const CEQ&) = delete;
    CEQ& operator=(const CEQ&) = delete;

private:
    void UpdateCoefficients();
    // Runs the recursion over one channel's samples, `stride` apart; the
    // offset keeps it away from denormal numbers.
    void FilterChannel(int channel, const float* in, float* out, int frames, int stride, float offset);
    // Two channels' recursions in one loop: the same arithmetic per channel
    // as FilterChannel, with two independent chains for the processor to
    // overlap.
    void FilterChannelPair(int first, const float* const* in, float* const* out, int frames, float offset);
    // Stores the coefficients (a1 and a2 as in H(z)); a set with a
    // non-finite value leaves the filter bypassed instead.
    void SetCoefficients(float b0, float b1, float b2, float a1, float a2);

    int m_iNumChannels;
    int m_iMode;
    float m_fSampleRate;
    float* m_pfX1 = nullptr;
    float* m_pfX2 = nullptr;
    float* m_pfY1 = nullptr;
    float* m_pfY2 = nullptr;
    float m_fB0 = 0.0f;
    float m_fB1 = 0.0f;
    float m_fB2 = 0.0f;
    // Feedback coefficients with their sign inverted, so the recursion adds them.
    float m_fA1 = 0.0f;
    float m_fA2 = 0.0f;
    int m_bDirty = 1;
    int m_bBypass = 1;
    // Frequencies are normalised (Hz / sample rate).
    float m_fAppliedFrequency;
    float m_fAppliedGainDb = 0.0f;
    float m_fAppliedQ = 1.0f;
    float m_fFrequency;
    float m_fGainDb = 0.0f;
    float m_fQ = 1.0f;
};
} // namespace quorin
