#pragma once

#include "quorinResultCodes.h"

#include <cstddef>

// Streaming band-limited sample-rate converter: a Kaiser-windowed sinc kernel
// read from a table with linear interpolation, interleaved blocks, rates
// given on every call. The output is aligned in time with the input (output
// k is the kernel centred at input time k * inRate / outRate); a few input
// frames of look-ahead are held back.
//
// The base class keeps the stream bookkeeping shared by the float and the
// 16-bit variants; each variant supplies its tables and its kernel sums.
// A converter is used by one thread at a time.
class CResampleBase
{
public:
    enum SampleType
    {
        kSampleFloat32 = 0,
        kSampleInt16 = 1
    };

    static constexpr int kMinQuality = 1;
    static constexpr int kMaxQuality = 120;
    // Ratios inRate / outRate above this do not fit the history into the reserve.
    static constexpr float kMaxDownsamplingRatio = 500.0f;

    // Builds the variant for sampleType and runs Init. Returns kQuorinNoError,
    // kQuorinInvalidArgument for a bad argument or kQuorinOutOfMemory without
    // memory; the converter is null after any failure.
    static int Create(CResampleBase*& converter, int sampleType, int quality, int maxBlock, int channels,
                      int reserved);
    static void Destroy(CResampleBase* converter);

    // One conversion call of `frames` interleaved frames; returns the number
    // of output frames written. A call with more frames than the maximum
    // block, no channels or more channels than at creation, or a ratio
    // inRate / outRate that is not a positive number up to 500 is refused:
    // it writes nothing, returns 0 and leaves the stream as it was.
    virtual int Process(const char* in, char* out, float inRate, float outRate, unsigned channels,
                        unsigned frames) = 0;
    // Preloads context at the buffer origin (the engine does not use it).
    // Returns kQuorinNoError, or kQuorinInvalidArgument when the frames do not
    // fit.
    virtual int FillPreBuffer(const char* in, unsigned channels, unsigned frames) = 0;
    // The output count that a call with inFrames frames would produce now.
    // The same for every variant: it depends only on the stream's bookkeeping.
    int GetNumOfOutputSamples(int inFrames, float inRate, float outRate);
    // Back to the start state: a new stream.
    virtual int Reset();
    // Allocates the zeroed buffer and the tables, then fills the tables.
    virtual int Init();
    virtual void DeInit();
    virtual ~CResampleBase();
    virtual int InitTables(int length) = 0;

    // Input frames to pass for `outFrames` output frames.
    int getNumOfSamplesNeeded(int outFrames, float inRate, float outRate) const;

    float sinc(float x) const;
    float window(float i, int length) const;

    int GetHistoryLength() const { return m_iHistoryLength; }

    CResampleBase(const CResampleBase&) = delete;
    CResampleBase& operator=(const CResampleBase&) = delete;

protected:
    CResampleBase(int quality, int maxBlock, int channels, int reserved, int sampleBytes);

    bool IsCallAllowed(float inRate, float outRate, unsigned channels, unsigned frames) const;
    // Widens the history to newLength frames when that is larger; the stored
    // frames keep their place as the origin moves back into the reserve.
    void GrowHistory(int newLength);
    // Appends the block after the buffered frames; returns the window n.
    int AppendBlock(const char* in, unsigned channels, unsigned frames);
    // Advances the stream past a window of n frames and compacts the buffer.
    void FinishCall(int n, double readPosition, int outputCount, int tableStep);
    // The window a call of inFrames frames would convert, with the history
    // widened to historyLength.
    int WindowFor(int inFrames, int historyLength) const;

    // Output count for a window of n frames at ratio r, decided on hundredths.
    static int CountOutputs(int n, float r);
    // History the kernel needs at ratio r (each variant in its own arithmetic).
    virtual int GrownHistory(float r) const = 0;
    // Distance of two adjacent input frames in 1/128 table entries.
    static int TableStep(float r);

    char* FrameAt(int frame) const
    {
        return m_pOrigin + static_cast<std::ptrdiff_t>(frame) * m_iNumChannels * m_iSampleBytes;
    }

    // The converter's record.
    int m_iTableLength;
    int m_iHistoryLength;
    int m_iAppendOffset;
    int m_iWindowBase;
    int m_iOutputCount = 0;
    int m_iTableStep = 0;
    int m_iEntriesPerZeroCrossing = 256;
    int m_iBufferedCount = 0;
    int m_iHalfTaps;
    int m_iOriginMovement = 0;
    int m_iReserve;
    int m_iNumChannels;
    int m_iBufferSize;
    int m_bFirstBlock = 1;
    float m_fCutoff;
    float m_fBeta = 9.0f;
    float m_fGain = 0.99f;
    double m_dReadPosition;
    int m_iReserved;
    void* m_pTable = nullptr;
    void* m_pDiffTable = nullptr;
    char* m_pOrigin = nullptr;
    char* m_pBuffer = nullptr;

    // Fixed at creation.
    const int m_iMaxBlock;
    const int m_iMaxChannels;
    const int m_iSampleBytes;
    const int m_iTaps;

private:
    // The variants take their memory from different kit allocators.
    virtual void* AllocMemory(std::size_t bytes) = 0;
    virtual void FreeMemory(void* p) = 0;

    std::size_t GetBufferBytes() const;
};
