/*
 * Creates a sample-rate converter for float or 16-bit samples and holds the buffer bookkeeping
 * both share. One allocation holds a front reserve, the history, room for an appended block with
 * its taps, and a back reserve, with m_pOrigin past the front reserve. AppendBlock copies input
 * after the history and buffered frames. FinishCall, given the frames n a call consumed, moves
 * what is still needed back to the front and rebases the read position. GrowHistory moves the
 * origin back into the front reserve when more history is needed, and sinc and window give
 * Kaiser-windowed sinc values.
 */
#include "resample/CResampleBase.h"

#include "quorinResultCodes.h"
#include "resample/CResampleFloat.h"
#include "resample/CResampleInt.h"
#include "vecf/vecLib.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr float kPi = 3.1415927f;

// Modified Bessel function of order 0 by its power series, summed in single
// precision until a term falls below 1e-21 of the sum.
float BesselI0(float x)
{
    const float halfX = 0.5f * x;
    float sum = 1.0f;
    float term = 1.0f;
    for (int k = 1; k < 1000; ++k)
    {
        // Each term is the previous one times (x/2k)², which sums ((x/2)^k / k!)²; for x = 2 that
        // is 1 + 1 + 0.25 + 0.0278 + … ≈ 2.2796.
        const float ratio = halfX / static_cast<float>(k);
        term *= ratio * ratio;
        sum += term;
        if (static_cast<double>(term) < 1e-21 * static_cast<double>(sum))
            break;
    }
    return sum;
}
} // namespace

int CResampleBase::Create(CResampleBase*& converter, int sampleType, int quality, int maxBlock, int channels,
                          int reserved)
{
    converter = nullptr;
    if (quality < kMinQuality || quality > kMaxQuality || maxBlock < 1 || channels < 1)
        return kQuorinInvalidArgument;
    // The record counts samples in ints: a buffer beyond that cannot be had.
    const long long reserveFrames = 1000LL * (quality + 1) + 1;
    // This is the frame count of GetBufferBytes times the channels; quality 4, block 512 and 2
    // channels give (2·5001 + 512 + 10)·2 = 21048 samples.
    if ((2 * reserveFrames + maxBlock + 2 * quality + 2) * channels > INT_MAX)
        return kQuorinOutOfMemory;

    vecLibDispatcher(kvecLibBest);
    CResampleBase* instance = nullptr;
    switch (sampleType)
    {
    case kSampleFloat32:
        instance = new (std::nothrow) CResampleFloat(quality, maxBlock, channels, reserved);
        break;
    case kSampleInt16:
        instance = new (std::nothrow) CResampleInt(quality, maxBlock, channels, reserved);
        break;
    default:
        // An unknown sample type is refused before anything is allocated.
        return kQuorinInvalidArgument;
    }
    if (instance == nullptr)
        return kQuorinOutOfMemory;

    const int result = instance->Init();
    if (result != kQuorinNoError)
    {
        delete instance;
        return result;
    }
    converter = instance;
    return kQuorinNoError;
}

void CResampleBase::Destroy(CResampleBase* converter)
{
    delete converter;
}

// History length, append offset, window base and read position all start at the tap count
// 2·quality + 2. Quality 4 gives 10 taps, 5 half taps, a 1024-entry table and a cutoff of
// 0.903125.
CResampleBase::CResampleBase(int quality, int maxBlock, int channels, int reserved, int sampleBytes)
    : m_iTableLength(256 * quality)
    , m_iHistoryLength(2 * quality + 2)
    , m_iAppendOffset(2 * quality + 2)
    , m_iWindowBase(2 * quality + 2)
    , m_iHalfTaps(quality + 1)
    , m_iReserve((1000 * (quality + 1) + 1) * channels)
    , m_iNumChannels(channels)
    , m_iBufferSize(0)
    , m_fCutoff(0.9f + static_cast<float>(quality) * 0.025f * 0.03125f)
    , m_dReadPosition(2 * quality + 2)
    , m_iReserved(reserved)
    , m_iMaxBlock(maxBlock)
    , m_iMaxChannels(channels)
    , m_iSampleBytes(sampleBytes)
    , m_iTaps(2 * quality + 2)
{
}

CResampleBase::~CResampleBase() = default;

std::size_t CResampleBase::GetBufferBytes() const
{
    // Reserve, block plus taps, reserve: history may lie up to a reserve
    // before the origin once down-sampling has widened it.
    const std::size_t frames = 2 * static_cast<std::size_t>(m_iReserve / m_iMaxChannels) +
                               static_cast<std::size_t>(m_iMaxBlock) + static_cast<std::size_t>(m_iTaps);
    return frames * static_cast<std::size_t>(m_iMaxChannels) * static_cast<std::size_t>(m_iSampleBytes);
}

int CResampleBase::Init()
{
    // Counted in samples as the front reserve plus block and taps; quality 4, block 512 and 2
    // channels give 10002 + 522·2 = 11046.
    m_iBufferSize = (m_iMaxBlock + m_iTaps) * m_iMaxChannels + m_iReserve;

    const std::size_t bufferBytes = GetBufferBytes();
    m_pBuffer = static_cast<char*>(AllocMemory(bufferBytes));
    m_pTable = AllocMemory(static_cast<std::size_t>(m_iTableLength) * m_iSampleBytes);
    m_pDiffTable = AllocMemory(static_cast<std::size_t>(m_iTableLength) * m_iSampleBytes);
    if (m_pBuffer == nullptr || m_pTable == nullptr || m_pDiffTable == nullptr)
    {
        DeInit();
        return kQuorinOutOfMemory;
    }
    std::memset(m_pBuffer, 0, bufferBytes);
    // The origin sits one reserve into the buffer, leaving GrowHistory room to move it back.
    m_pOrigin = m_pBuffer + static_cast<std::size_t>(m_iReserve) * m_iSampleBytes;
    return InitTables(m_iTableLength);
}

void CResampleBase::DeInit()
{
    FreeMemory(m_pBuffer);
    FreeMemory(m_pTable);
    FreeMemory(m_pDiffTable);
    m_pBuffer = nullptr;
    m_pOrigin = nullptr;
    m_pTable = nullptr;
    m_pDiffTable = nullptr;
}

int CResampleBase::Reset()
{
    // Restores the state after Init: zeroed buffer, origin after the reserve, history back to the
    // tap count, and the first-block look-ahead pending again.
    std::memset(m_pBuffer, 0, GetBufferBytes());
    m_pOrigin = m_pBuffer + static_cast<std::size_t>(m_iReserve) * m_iSampleBytes;
    m_iHistoryLength = m_iTaps;
    m_iAppendOffset = m_iTaps;
    m_iWindowBase = m_iTaps;
    m_dReadPosition = m_iTaps;
    m_iBufferedCount = 0;
    m_iOutputCount = 0;
    m_iTableStep = 0;
    m_iOriginMovement = 0;
    m_bFirstBlock = 1;
    return kQuorinNoError;
}

float CResampleBase::sinc(float x) const
{
    // sin(cutoff·π·x)/(π·x) is a low-pass at m_fCutoff of the Nyquist band, tending to m_fCutoff
    // as x nears 0.
    return std::sin(m_fCutoff * kPi * x) / (kPi * x);
}

float CResampleBase::window(float i, int length) const
{
    // Kaiser window over i from 0, the centre with value 1, to length - 1, the edge with value
    // 1/I0(beta).
    const float relative = i / static_cast<float>(length - 1);
    return BesselI0(m_fBeta * std::sqrt(1.0f - relative * relative)) / BesselI0(m_fBeta);
}

bool CResampleBase::IsCallAllowed(float inRate, float outRate, unsigned channels, unsigned frames) const
{
    // A ratio that is not a positive number up to the limit (NaN, a zero or
    // negative rate) would stall the output count; written to refuse NaN.
    const float ratio = inRate / outRate;
    return frames <= static_cast<unsigned>(m_iMaxBlock) && channels >= 1 &&
           channels <= static_cast<unsigned>(m_iMaxChannels) && ratio > 0.0f && ratio <= kMaxDownsamplingRatio;
}

void CResampleBase::GrowHistory(int newLength)
{
    // History never shrinks. Growing it moves the origin back by growth frames and raises every
    // offset by the same amount, so the append point, window and read position keep their
    // addresses; 10 to 15 frames of stereo moves the origin back 10 samples.
    if (newLength <= m_iHistoryLength)
        return;
    const int growth = newLength - m_iHistoryLength;
    m_pOrigin -= static_cast<std::ptrdiff_t>(growth) * m_iNumChannels * m_iSampleBytes;
    m_iOriginMovement += growth * m_iNumChannels;
    m_iAppendOffset += growth;
    m_iWindowBase += growth;
    m_dReadPosition += growth;
    m_iHistoryLength = newLength;
}

int CResampleBase::AppendBlock(const char* in, unsigned channels, unsigned frames)
{
    // The channel count is taken from each call. Frames go after the history and whatever is
    // already buffered.
    m_iNumChannels = static_cast<int>(channels);
    if (frames > 0)
        std::memcpy(FrameAt(m_iAppendOffset + m_iBufferedCount), in,
                    static_cast<std::size_t>(frames) * channels * m_iSampleBytes);
    m_iBufferedCount += static_cast<int>(frames);
    // On the first call 512 frames with a history of 10 give a window of 502.
    int window = m_iBufferedCount;
    if (m_bFirstBlock)
    {
        // The first call holds back H frames of look-ahead.
        window -= m_iHistoryLength;
        m_bFirstBlock = 0;
    }
    return window;
}

int CResampleBase::WindowFor(int inFrames, int historyLength) const
{
    // Gives the window AppendBlock would give for a proposed history length, without appending or
    // clearing the first-block flag.
    const int window = m_iBufferedCount + inFrames;
    return m_bFirstBlock ? window - historyLength : window;
}

void CResampleBase::FinishCall(int n, double readPosition, int outputCount, int tableStep)
{
    const int history = m_iHistoryLength;
    m_iOutputCount = outputCount;
    m_iTableStep = tableStep;

    // The buffered count and read position are rebased by the n consumed frames.
    m_iBufferedCount += m_iAppendOffset - (n + 2 * history);
    m_dReadPosition = readPosition - n;
    m_iWindowBase += n;
    // The whole frames of read position beyond history move into the window base, leaving it
    // within one frame of history. With history 10, read position 523.4 and n = 512: 11.4, shift
    // 1, read position 10.4.
    const int shift = static_cast<int>(m_dReadPosition - history);
    if (shift != 0)
    {
        m_dReadPosition -= shift;
        m_iWindowBase += shift;
    }

    // Keep H frames of history before the read position and move everything
    // from there on back to the front.
    const int appendOffset = n + 3 * history - m_iWindowBase;
    // The copy shifts the buffer down by distance frames, so the window base lands at history. It
    // starts 2·history frames before the window base and goes to FrameAt(-history) in the front
    // reserve; with history 10 and window base 523, frames from 503 move to -10.
    const int distance = m_iWindowBase - history;
    const int framesToMove = m_iBufferedCount + appendOffset + history;
    if (distance != 0 && framesToMove > 0)
        std::memmove(FrameAt(-history), FrameAt(-history + distance),
                     static_cast<std::size_t>(framesToMove) * m_iNumChannels * m_iSampleBytes);
    m_iAppendOffset = appendOffset;
    m_iWindowBase = history;
}

int CResampleBase::CountOutputs(int n, float r)
{
    if (n <= 0)
        return 0;
    if (r >= 1.0f)
    {
        const long limit = std::lrint(static_cast<float>(n) * r * 100.0f);
        return limit > 0 ? static_cast<int>((limit + 99) / 100) : 0;
    }
    const float step = 1.0f / r;
    const long limit = 100L * n;
    int count = 0;
    while (std::lrint(static_cast<float>(count) * step * 100.0f) < limit)
        ++count;
    return count;
}

int CResampleBase::TableStep(float r)
{
    // Step in 1/128 of a table entry: 256 entries per input frame, scaled by r when r is below 1;
    // r = 1 gives 32768 and r = 0.5 gives 16384.
    const float entries = r < 1.0f ? 256.0f * r : 256.0f;
    return static_cast<int>(entries * 128.0f + 0.5f);
}

int CResampleBase::getNumOfSamplesNeeded(int outFrames, float inRate, float outRate) const
{
    // x input frames cover outFrames outputs; later calls subtract what is already buffered. The
    // first call also needs the larger of the history and ratio·half taps + 1. For 100 outputs at
    // 48000 to 44100 with quality 4: x ≈ 108.84, history is the larger of 6.44 and 10, and
    // ceil(118.84) = 119.
    const float x = static_cast<float>(outFrames) * inRate / outRate;
    double needed;
    if (m_bFirstBlock)
    {
        const double ratio = static_cast<double>(inRate) / static_cast<double>(outRate);
        const double history = (ratio > 1.0 ? ratio : 1.0) * m_iHalfTaps + 1.0;
        needed = std::ceil((history > m_iHistoryLength ? history : m_iHistoryLength) + static_cast<double>(x));
    }
    else
    {
        needed = std::ceil(static_cast<double>(x) - m_iBufferedCount);
    }
    return needed > 0.0 ? static_cast<int>(needed) : 0;
}

int CResampleBase::GetNumOfOutputSamples(int inFrames, float inRate, float outRate)
{
    // Negative counts and refused rates or sizes give 0. Otherwise CountOutputs counts the window
    // that inFrames would give with the history GrownHistory returns for r.
    if (inFrames < 0 || !IsCallAllowed(inRate, outRate, 1, static_cast<unsigned>(inFrames)))
        return 0;
    const float r = outRate / inRate;
    return CountOutputs(WindowFor(inFrames, GrownHistory(r)), r);
}
