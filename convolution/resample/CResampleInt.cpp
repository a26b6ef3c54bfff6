/*
 * Converts interleaved 16-bit integer frames between sample rates in the same way as the float
 * converter, but in fixed point. The tables hold the kernel scaled by 32767, with integer forward
 * differences. Convolve sums both wings in 64-bit accumulators and returns a value in sample
 * units. Process then applies a Q15 gain and saturates each result to the 16-bit range. History
 * growth, appending, output counting and advancing stay in the base class and are called in the
 * same order as in the float variant.
 */
#include "resample/CResampleInt.h"

#include "quorinResultCodes.h"
#include "vecf/vecAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr std::size_t kAlignment = 16;

// Clamps before narrowing: 40000 becomes 32767 and -40000 becomes -32768.
std::int16_t Saturate(std::int64_t value)
{
    return static_cast<std::int16_t>(std::min<std::int64_t>(32767, std::max<std::int64_t>(-32768, value)));
}
} // namespace

CResampleInt::CResampleInt(int quality, int maxBlock, int channels, int reserved)
    : CResampleBase(quality, maxBlock, channels, reserved, static_cast<int>(sizeof(std::int16_t)))
{
}

CResampleInt::~CResampleInt()
{
    DeInit();
}

void* CResampleInt::AllocMemory(std::size_t bytes)
{
    // Buffers and tables are taken 16-byte aligned from the kit allocator.
    return vecAllocator::malloc(bytes, kAlignment);
}

void CResampleInt::FreeMemory(void* p)
{
    vecAllocator::free(p);
}

int CResampleInt::InitTables(int length)
{
    std::int16_t* table = static_cast<std::int16_t*>(m_pTable);
    std::int16_t* diff = static_cast<std::int16_t*>(m_pDiffTable);
    // Entry 0 is the cutoff in the same 32767 scale, truncated, while the other entries are
    // rounded by lrint.
    table[0] = static_cast<std::int16_t>(m_fCutoff * 32767.0f);
    for (int i = 1; i < length; ++i)
    {
        const float position = static_cast<float>(i);
        const float value =
            sinc(position / static_cast<float>(m_iEntriesPerZeroCrossing)) * window(position, length);
        table[i] = static_cast<std::int16_t>(std::lrint(value * 32767.0f));
    }
    for (int i = 1; i < length; ++i)
        diff[i - 1] = static_cast<std::int16_t>(table[i] - table[i - 1]);
    diff[length - 1] = 0;
    return kQuorinNoError;
}

int CResampleInt::GrownHistory(float r) const
{
    // Uses the same widening as the float variant, computed in double instead of float.
    const double widening = std::max(1.0, 1.0 / static_cast<double>(r)) * m_iHalfTaps + 1.0;
    return static_cast<int>(std::max(static_cast<double>(m_iHistoryLength), widening));
}

std::int32_t CResampleInt::Convolve(double t, int channel, int step) const
{
    const std::int16_t* table = static_cast<const std::int16_t*>(m_pTable);
    const std::int16_t* diff = static_cast<const std::int16_t*>(m_pDiffTable);
    const int stride = m_iNumChannels;
    const std::int64_t position = static_cast<std::int64_t>(t * 32768.0);
    const int frame = static_cast<int>(position >> 15);
    const int fraction = static_cast<int>(position & 32767);

    std::int64_t left = 0;
    const std::int16_t* sample = reinterpret_cast<const std::int16_t*>(FrameAt(frame)) + channel;
    const int leftEnd = 128 * m_iTableLength;
    for (int phase = (fraction * step) >> 15; phase < leftEnd; phase += step, sample -= stride)
    {
        const int entry = phase >> 7;
        // The 1/128 interpolation is done in integers: phase 200 gives entry 1 plus (72 * diff[1])
        // >> 7. Each product carries the 32767 table scale, and the >> 8 here together with the
        // final >> 7 removes 15 bits in total.
        const std::int32_t tap = table[entry] + (((phase & 127) * diff[entry]) >> 7);
        left += (static_cast<std::int64_t>(tap) * *sample) >> 8;
    }

    std::int64_t right = 0;
    sample = reinterpret_cast<const std::int16_t*>(FrameAt(frame + 1)) + channel;
    int phase = (((32768 - fraction) & 32767) * step) >> 15;
    // At fraction 0 the masked distance is 0 while frame + 1 lies a whole frame away, so one step
    // is added.
    if (fraction == 0)
        phase += step;
    const int rightEnd = 128 * (m_iTableLength - 1);
    for (; phase < rightEnd; phase += step, sample += stride)
    {
        const int entry = phase >> 7;
        const std::int32_t tap = table[entry] + (((phase & 127) * diff[entry]) >> 7);
        right += (static_cast<std::int64_t>(tap) * *sample) >> 8;
    }
    // The two 64-bit wing sums are narrowed to 32 bits, added and shifted back to sample units.
    return (static_cast<std::int32_t>(left) + static_cast<std::int32_t>(right)) >> 7;
}

int CResampleInt::Process(const char* in, char* out, float inRate, float outRate, unsigned channels,
                          unsigned frames)
{
    if (!IsCallAllowed(inRate, outRate, channels, frames))
        return 0;

    const float r = outRate / inRate;
    // The read step is kept in double here, and FinishCall receives the t reached after count
    // steps.
    const double readStep = 1.0 / static_cast<double>(r);
    GrowHistory(GrownHistory(r));
    const int window = AppendBlock(in, channels, frames);
    const int count = CountOutputs(window, r);
    const int step = TableStep(r);
    const float gain = r >= 1.0f ? m_fGain : m_fGain * r;
    // The gain in Q15: 0.99 * 32768 truncates to 32440, so a sum of 32767 yields (32440 * 32767)
    // >> 15 = 32439.
    const std::int64_t fixedGain = static_cast<std::int32_t>(gain * 32768.0f);

    std::int16_t* output = reinterpret_cast<std::int16_t*>(out);
    double t = m_dReadPosition;
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        // Each channel restarts from the stored read position, so t after the loop is the same for
        // every channel.
        t = m_dReadPosition;
        for (int k = 0; k < count; ++k)
        {
            const std::int32_t sum = Convolve(t, static_cast<int>(channel), step);
            output[static_cast<std::size_t>(k) * channels + channel] = Saturate((fixedGain * sum) >> 15);
            t += readStep;
        }
    }
    FinishCall(window, t, count, step);
    return count;
}

int CResampleInt::FillPreBuffer(const char* in, unsigned /*channels*/, unsigned frames)
{
    // There is no channel check: the copy size uses m_iNumChannels, and frames may exceed the
    // maximum block by up to the tap count.
    if (frames > static_cast<unsigned>(m_iMaxBlock + m_iTaps))
        return kQuorinInvalidArgument;
    if (frames > 0)
        std::memcpy(m_pOrigin, in, static_cast<std::size_t>(frames) * m_iNumChannels * sizeof(std::int16_t));
    m_iAppendOffset = static_cast<int>(frames);
    return kQuorinNoError;
}

