/*
 * Time-stretches and pitch-shifts multichannel float audio in fixed-size blocks with the Rubber
 * Band library in streaming mode. Init allocates a per-channel output FIFO and the stretcher, and
 * SetStretchQPitchFactor sets the ratios. Each ProcessData call feeds input in pieces of at most
 * kFeedLength frames, drains the library's ready output into the FIFO and pops one block,
 * zero-filled when short. The start pad of zeros is fed before the first input, and the start
 * delay is dropped from the output. A call without input flushes; after that only flushes or Reset
 * are accepted.
 */
#include "timestretch/CTimeStretchMC.h"

#include "vecf/vecAllocator.h"
#include "vecf/vecLib.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
using RubberBand::RubberBandStretcher;

// The library supports these rates only.
constexpr float kMinLibraryRate = 8000.0f;
constexpr float kMaxLibraryRate = 192000.0f;
// These are the bounds on stretch * pitch that SetStretchQPitchFactor accepts.
constexpr float kMinFactorProduct = 0.1f;
constexpr float kMaxFactorProduct = 10.0f;

// Streaming R2 on the calling thread; high-quality pitch suits a fixed shift.
constexpr RubberBandStretcher::Options kOptions =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
    RubberBandStretcher::OptionThreadingNever | RubberBandStretcher::OptionPitchHighQuality;

template <typename T>
T* AllocPointers(int count)
{
    // Entries are zeroed so that pointers never set stay null, which lets the destructor run after
    // a partial Init.
    void* p = vecAllocator::malloc(static_cast<std::size_t>(count) * sizeof(T), alignof(T));
    if (p != nullptr)
        std::memset(p, 0, static_cast<std::size_t>(count) * sizeof(T));
    return static_cast<T*>(p);
}
} // namespace

// The rate is clamped into the library's range, so 4000 Hz becomes 8000 Hz; the stretcher itself
// is created in Init.
CTimeStretchMC::CTimeStretchMC(int blockSize, int numChannels, float sampleRate)
    : m_iBlockSize(blockSize)
    , m_iNumChannels(numChannels)
    , m_fSampleRate(std::min(std::max(sampleRate, kMinLibraryRate), kMaxLibraryRate))
{
}

CTimeStretchMC::~CTimeStretchMC()
{
    delete m_pStretcher;
    // Per-channel buffers are freed only when the pointer array exists; any entries Init did not
    // reach are null.
    if (m_ppfFifo != nullptr)
        for (int channel = 0; channel < m_iNumChannels; ++channel)
            vecfFree(m_ppfFifo[channel]);
    vecAllocator::free(m_ppfFifo);
    vecfFree(m_pfZeros);
    vecAllocator::free(m_ppfZeroInputs);
    vecAllocator::free(m_ppfInputs);
    vecAllocator::free(m_ppfOutputs);
}

int CTimeStretchMC::Init()
{
    // Room for the margin and a block, plus what one piece of input can
    // bring at the largest stretch, twice over.
    m_iFifoCapacity = 4 * (m_iBlockSize + kMargin);
    m_ppfFifo = AllocPointers<float*>(m_iNumChannels);
    m_ppfZeroInputs = AllocPointers<const float*>(m_iNumChannels);
    m_ppfInputs = AllocPointers<const float*>(m_iNumChannels);
    m_ppfOutputs = AllocPointers<float*>(m_iNumChannels);
    // One zero buffer is shared by every channel's zero input, both for the start pad and for the
    // final flush.
    m_pfZeros = vecfMalloc(kFeedLength);
    if (m_ppfFifo == nullptr || m_ppfZeroInputs == nullptr || m_ppfInputs == nullptr || m_ppfOutputs == nullptr ||
        m_pfZeros == nullptr)
        return kQuorinOutOfMemory;
    vecfSetZero(m_pfZeros, kFeedLength);
    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        m_ppfZeroInputs[channel] = m_pfZeros;
        m_ppfFifo[channel] = vecfMalloc(static_cast<std::size_t>(m_iFifoCapacity));
        if (m_ppfFifo[channel] == nullptr)
            return kQuorinOutOfMemory;
    }

    try
    {
        // nothrow covers only the allocation of the object. The library can still throw bad_alloc
        // from its constructor or from the calls below, and the catch turns that into
        // out-of-memory.
        m_pStretcher = new (std::nothrow) RubberBandStretcher(static_cast<std::size_t>(m_fSampleRate),
                                                              static_cast<std::size_t>(m_iNumChannels), kOptions);
        if (m_pStretcher == nullptr)
            return kQuorinOutOfMemory;
        // Feed and FeedStartPad never pass more than kFeedLength frames per process call, which
        // matches this limit.
        m_pStretcher->setMaxProcessSize(kFeedLength);
        // This needs the stretcher, so it follows its creation.
        QueryStartAlignment();
    }
    catch (const std::bad_alloc&)
    {
        return kQuorinOutOfMemory;
    }
    return kQuorinNoError;
}

void CTimeStretchMC::QueryStartAlignment()
{
    // Valid for the factors in force; asked again whenever a run starts afresh.
    const int pad = static_cast<int>(m_pStretcher->getPreferredStartPad());
    const int delay = static_cast<int>(m_pStretcher->getStartDelay());
    double drop = delay;
    if (m_fPitch >= 1.0f)
    {
        // With the pitch shift after the stretch, the library steers each
        // frame's quarter point (a quarter window after its start) to the
        // stretched input time, which leaves the output a quarter window
        // times (1 / pitch - stretch) late. Half the window is the larger
        // of the pad and the delay.
        const double quarterWindow = 0.5 * static_cast<double>(std::max(pad, delay));
        drop += quarterWindow * (1.0 / static_cast<double>(m_fPitch) - static_cast<double>(m_fStretch));
    }
    m_iStartPadPending = pad;
    // The drop is rounded and kept non-negative. Pad 2048, delay 1024, pitch 2 and stretch 1 give
    // 1024 + 1024 * (0.5 - 1) = 512, and a pitch below 1 leaves the drop at the delay.
    m_iStartDelayPending = std::max(0, static_cast<int>(std::lround(drop)));
}

int CTimeStretchMC::SetStretchQPitchFactor(float& stretch, float pitch, bool preserveFormant)
{
    const float product = stretch * pitch;
    // The negated comparisons also reject NaN; stretch 4 with pitch 3 gives a product of 12 and is
    // refused.
    if (!(stretch > 0.0f) || !(pitch > 0.0f) || !(product >= kMinFactorProduct) || !(product <= kMaxFactorProduct))
        return kQuorinInvalidArgument;
    try
    {
        m_pStretcher->setTimeRatio(static_cast<double>(stretch));
        m_pStretcher->setPitchScale(static_cast<double>(pitch));
        m_pStretcher->setFormantOption(preserveFormant ? RubberBandStretcher::OptionFormantPreserved
                                                       : RubberBandStretcher::OptionFormantShifted);
        // The members change only after all three library calls have returned.
        m_fStretch = stretch;
        m_fPitch = pitch;
        // Once input has started, the start alignment is kept; Reset queries it again.
        if (!m_bStarted)
            QueryStartAlignment();
    }
    catch (const std::bad_alloc&)
    {
        return kQuorinOutOfMemory;
    }
    return kQuorinNoError;
}

int CTimeStretchMC::GetFramesNeeded()
{
    const int target = m_iBlockSize + kMargin;
    // When the FIFO already holds a block plus the margin, only one frame is asked for.
    if (m_iFifoFill >= target)
        return 1;
    // This is the input that yields the missing output at this stretch, plus what the library
    // still needs: target 1000, fill 200 and stretch 2 give 400 plus getSamplesRequired().
    const int forMargin = static_cast<int>(std::ceil(static_cast<float>(target - m_iFifoFill) / m_fStretch));
    return forMargin + static_cast<int>(m_pStretcher->getSamplesRequired());
}

void CTimeStretchMC::FeedStartPad()
{
    // The flag is set first so the pad is fed once per run, even when the first ProcessData call
    // is a flush.
    m_bStarted = true;
    while (m_iStartPadPending > 0)
    {
        const int count = std::min(m_iStartPadPending, kFeedLength);
        m_pStretcher->process(m_ppfZeroInputs, static_cast<std::size_t>(count), false);
        m_iStartPadPending -= count;
        // Draining after each piece lets Drain drop the start delay as output appears.
        Drain();
    }
}

void CTimeStretchMC::Feed(const float* const* input, int frames)
{
    for (int position = 0; position < frames;)
    {
        const int count = std::min(frames - position, kFeedLength);
        for (int channel = 0; channel < m_iNumChannels; ++channel)
            m_ppfInputs[channel] = input[channel] + position;
        m_pStretcher->process(m_ppfInputs, static_cast<std::size_t>(count), false);
        position += count;
        Drain();
    }
}

void CTimeStretchMC::Drain()
{
    for (;;)
    {
        const int available = m_pStretcher->available();
        if (available <= 0)
            return;
        // The FIFO is compacted to the front only when the tail lacks room for everything
        // available.
        if (m_iFifoStart > 0 && m_iFifoStart + m_iFifoFill + available > m_iFifoCapacity)
        {
            for (int channel = 0; channel < m_iNumChannels; ++channel)
                std::memmove(m_ppfFifo[channel], m_ppfFifo[channel] + m_iFifoStart,
                             static_cast<std::size_t>(m_iFifoFill) * sizeof(float));
            m_iFifoStart = 0;
        }
        const int end = m_iFifoStart + m_iFifoFill;
        // At most the tail room is retrieved; count is 0 when the FIFO is full.
        const int count = std::min(available, m_iFifoCapacity - end);
        if (count <= 0)
            return;  // the rest waits in the library until the FIFO has room
        for (int channel = 0; channel < m_iNumChannels; ++channel)
            m_ppfOutputs[channel] = m_ppfFifo[channel] + end;
        const int retrieved = static_cast<int>(m_pStretcher->retrieve(m_ppfOutputs, static_cast<std::size_t>(count)));
        if (retrieved <= 0)
            return;
        // The library's start delay: frames that precede input frame 0.
        const int dropped = std::min(retrieved, m_iStartDelayPending);
        m_iStartDelayPending -= dropped;
        // The kept frames are shifted down over the dropped ones. Retrieving 300 with 100 pending
        // keeps 200 frames at end, and when all frames are dropped nothing moves.
        if (dropped > 0 && retrieved > dropped)
            for (int channel = 0; channel < m_iNumChannels; ++channel)
                std::memmove(m_ppfFifo[channel] + end, m_ppfFifo[channel] + end + dropped,
                             static_cast<std::size_t>(retrieved - dropped) * sizeof(float));
        m_iFifoFill += retrieved - dropped;
    }
}

void CTimeStretchMC::PopBlock(float* const* output)
{
    // Always writes blockSize frames per channel: count real frames, then zeros.
    const int count = std::min(m_iFifoFill, m_iBlockSize);
    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        if (count > 0)
            std::memcpy(output[channel], m_ppfFifo[channel] + m_iFifoStart, static_cast<std::size_t>(count) * sizeof(float));
        std::memset(output[channel] + count, 0, static_cast<std::size_t>(m_iBlockSize - count) * sizeof(float));
    }
    m_iFifoStart += count;
    m_iFifoFill -= count;
    // An empty FIFO restarts at the front, which saves a later compaction.
    if (m_iFifoFill == 0)
        m_iFifoStart = 0;
}

int CTimeStretchMC::ProcessData(const float* const* input, int frames, float* const* output)
{
    if (output == nullptr)
        return kQuorinInvalidArgument;
    for (int channel = 0; channel < m_iNumChannels; ++channel)
        if (output[channel] == nullptr)
            return kQuorinInvalidArgument;
    // A null input or a non-positive frame count means end of stream.
    const bool flush = input == nullptr || frames <= 0;
    if (!flush)
    {
        for (int channel = 0; channel < m_iNumChannels; ++channel)
            if (input[channel] == nullptr)
                return kQuorinInvalidArgument;
        // Once flushing has begun, new input is refused until Reset.
        if (m_bFlushing)
            return kQuorinNotReady;
    }

    try
    {
        // Runs before the first feed or flush of each run.
        if (!m_bStarted)
            FeedStartPad();
        if (flush)
        {
            // The final process call is issued once, and later flush calls only drain.
            if (!m_bFlushing)
            {
                // Valid channel pointers even for no frames: a null input
                // at the end of the stream crashes the library.
                m_pStretcher->process(m_ppfZeroInputs, 0, true);
                m_bFlushing = true;
            }
            Drain();
        }
        else
        {
            Feed(input, frames);
        }
    }
    catch (const std::bad_alloc&)
    {
        return kQuorinOutOfMemory;
    }

    // A flush call that finds the FIFO empty after draining reports completion and writes an
    // all-zero block.
    if (flush && m_iFifoFill == 0)
    {
        PopBlock(output);
        return kFlushComplete;
    }
    // Counts input calls whose block is padded with zeros; Reset does not clear this counter.
    if (!flush && m_iFifoFill < m_iBlockSize)
        ++m_lShortCalls;
    PopBlock(output);
    return kQuorinNoError;
}

int CTimeStretchMC::Reset()
{
    try
    {
        m_pStretcher->reset();
        // The alignment is queried again for the current factors, so the next run gets the pad and
        // the delay again.
        QueryStartAlignment();
    }
    catch (const std::bad_alloc&)
    {
        return kQuorinOutOfMemory;
    }
    m_iFifoStart = 0;
    m_iFifoFill = 0;
    m_bStarted = false;
    m_bFlushing = false;
    return kQuorinNoError;
}
