/*
 * Converts interleaved 32-bit float frames between sample rates on top of the base class's stream
 * bookkeeping. InitTables fills the kernel table and its forward differences once. Each Process
 * call widens the history for the ratio, appends the block and counts the outputs. Then, for every
 * channel, it evaluates Convolve at read positions spaced inRate / outRate input frames apart, and
 * FinishCall advances the stream. Convolve splits the kernel into two wings around the read
 * position, and SumWing walks each wing in 1/128 table-entry phase steps, interpolating linearly
 * between entries.
 */
#include "resample/CResampleFloat.h"

#include "quorinResultCodes.h"
#include "vecf/vecAllocator.h"
#include "vecf/vecLib.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>

CResampleFloat::CResampleFloat(int quality, int maxBlock, int channels, int reserved)
    : CResampleBase(quality, maxBlock, channels, reserved, static_cast<int>(sizeof(float)))
{
}

CResampleFloat::~CResampleFloat()
{
    DeInit();
}

void* CResampleFloat::AllocMemory(std::size_t bytes)
{
    // vecfMalloc takes a count of floats, not bytes.
    return vecfMalloc(bytes / sizeof(float));
}

void CResampleFloat::FreeMemory(void* p)
{
    vecfFree(p);
}

int CResampleFloat::InitTables(int length)
{
    float* table = static_cast<float*>(m_pTable);
    float* diff = static_cast<float*>(m_pDiffTable);
    // Entry 0 is the kernel centre, set to the cutoff instead of being computed through sinc.
    table[0] = m_fCutoff;
    for (int i = 1; i < length; ++i)
    {
        const float position = static_cast<float>(i);
        table[i] = sinc(position / static_cast<float>(m_iEntriesPerZeroCrossing)) * window(position, length);
    }
    // Each diff entry is the step to the next table entry, which the wing sums scale by the
    // phase's 1/128 fraction; the last entry has no successor and stays zero.
    for (int i = 1; i < length; ++i)
        diff[i - 1] = table[i] - table[i - 1];
    diff[length - 1] = 0.0f;
    return kQuorinNoError;
}

int CResampleFloat::GrownHistory(float r) const
{
    // When down-sampling the kernel stretches by 1/r: 16 half taps at r = 0.5 need 33 frames. The
    // result never falls below the current history, so the history only grows.
    const float widening = std::max(1.0f, 1.0f / r) * static_cast<float>(m_iHalfTaps) + 1.0f;
    return static_cast<int>(std::max(static_cast<float>(m_iHistoryLength), widening));
}

namespace
{
constexpr float kInterpolation = 1.0f / 128.0f;

// The taps of one wing, summed in order: from table phase `phase` and
// `sample`, a sample `advance` floats further for every `step` of phase
// below `end`.
float SumWing(const float* table, const float* diff, const float* sample, int phase, int end, int step,
              std::ptrdiff_t advance)
{
    float sum = 0.0f;
    if ((step & 127) == 0)
    {
        // A step of whole table entries (up-sampling, 1:1) keeps the
        // interpolation weight of the first phase: it is worked out once.
        const float weight = static_cast<float>(phase & 127) * kInterpolation;
        const int entryStep = step >> 7;
        // The entry index advances with the phase, so phase >> 7 is not recomputed inside the
        // loop.
        for (int entry = phase >> 7; phase < end; phase += step, entry += entryStep, sample += advance)
        {
            const float tap = table[entry] + weight * diff[entry];
            sum += tap * *sample;
        }
        return sum;
    }
    for (; phase < end; phase += step, sample += advance)
    {
        const int entry = phase >> 7;
        const float tap = table[entry] + static_cast<float>(phase & 127) * kInterpolation * diff[entry];
        sum += tap * *sample;
    }
    return sum;
}
} // namespace

float CResampleFloat::Convolve(double t, int channel, int step) const
{
    const float* table = static_cast<const float*>(m_pTable);
    const float* diff = static_cast<const float*>(m_pDiffTable);
    const std::ptrdiff_t stride = m_iNumChannels;
    // Fixed point with 15 fraction bits: t = 2.25 gives position 73728, frame 2 and fraction 8192.
    const std::int64_t position = static_cast<std::int64_t>(t * 32768.0);
    const int frame = static_cast<int>(position >> 15);
    const int fraction = static_cast<int>(position & 32767);

    // Left wing: from the frame at or before t backwards.
    const float left = SumWing(table, diff, reinterpret_cast<const float*>(FrameAt(frame)) + channel,
                               (fraction * step) >> 15, 128 * m_iTableLength, step, -stride);

    // Right wing: from the next frame forwards, one table entry shorter.
    int phase = (((32768 - fraction) & 32767) * step) >> 15;
    // At fraction 0 the masked distance is 0, but frame + 1 lies a whole frame away, so one step
    // is added and the centre tap belongs to the left wing alone. With step 128 and t = 2.25, the
    // left wing starts at phase 32 (weight 0.25) and the right wing at phase 96 (weight 0.75).
    if (fraction == 0)
        phase += step;
    const float right = SumWing(table, diff, reinterpret_cast<const float*>(FrameAt(frame + 1)) + channel, phase,
                                128 * (m_iTableLength - 1), step, stride);
    return left + right;
}

int CResampleFloat::Process(const char* in, char* out, float inRate, float outRate, unsigned channels,
                            unsigned frames)
{
    if (!IsCallAllowed(inRate, outRate, channels, frames))
        return 0;

    // r is output frames per input frame, and readStep is input frames per output frame: 44100 to
    // 48000 Hz gives r ≈ 1.088 and readStep ≈ 0.919.
    const float r = outRate / inRate;
    const float readStep = 1.0f / r;
    // The history is widened for this ratio before the block is appended and the window is taken.
    GrowHistory(GrownHistory(r));
    const int window = AppendBlock(in, channels, frames);
    const int count = CountOutputs(window, r);
    const int step = TableStep(r);
    // The stretched kernel of down-sampling gains 1/r; r restores unity.
    const float gain = r >= 1.0f ? m_fGain : m_fGain * r;

    float* output = reinterpret_cast<float*>(out);
    double t = m_dReadPosition;
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        // Every channel restarts at the stored read position, so t after the last channel is the
        // position after count steps, which FinishCall keeps for the next call.
        t = m_dReadPosition;
        for (int k = 0; k < count; ++k)
        {
            output[static_cast<std::size_t>(k) * channels + channel] = Convolve(t, static_cast<int>(channel), step) * gain;
            t += readStep;
        }
    }
    FinishCall(window, t, count, step);
    return count;
}

int CResampleFloat::FillPreBuffer(const char* in, unsigned channels, unsigned frames)
{
    // Unlike Process, this call sets the channel count itself, and it accepts up to the tap count
    // more frames than the maximum block.
    if (channels < 1 || channels > static_cast<unsigned>(m_iMaxChannels) ||
        frames > static_cast<unsigned>(m_iMaxBlock + m_iTaps))
        return kQuorinInvalidArgument;
    m_iNumChannels = static_cast<int>(channels);
    if (frames > 0)
        std::memcpy(m_pOrigin, in, static_cast<std::size_t>(frames) * channels * sizeof(float));
    // The next appended block lands after the preloaded frames.
    m_iAppendOffset = static_cast<int>(frames);
    return kQuorinNoError;
}

