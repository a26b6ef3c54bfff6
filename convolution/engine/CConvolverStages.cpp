// The shaping stages of a preparation. Every stage defines all
// m_iWorkLength samples of its destination set, but the filtering, which
// defines what the merge reads.
#include "engine/CConvolver.h"

#include "vecf/vecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kHalfPi = 1.5707964f;

void Clear(float* p, long from, long to)
{
    if (to > from)
        vecfSetZero(p + from, static_cast<std::size_t>(to - from));
}

void Copy(float* destination, const float* source, long count)
{
    if (count > 0)
        std::memcpy(destination, source, static_cast<std::size_t>(count) * sizeof(float));
}
} // namespace

void CConvolver::ApplyLengthAdaptation(float** dst, const float* const* src, int start, int end, int numChannels)
{
    const int length = m_iIRLength;
    const int fadeIn = static_cast<int>(0.002f * m_fHostRate + 0.5f);
    const int fadeOut = static_cast<int>(0.4f * m_fHostRate + 0.5f);
    const int first = std::max(start, 0);
    const int last = std::min(length, end);
    const int count = std::max(last - first, 0);
    const int pre = std::max(-start, 0);
    const int tail = std::max(end - length, 0);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        Copy(dst[channel], src[channel] + first, count);
        Clear(dst[channel], count, m_iWorkLength);
    }
    // A ramp of fadeIn samples that begins `pre` samples before the first
    // copied one, and one of fadeOut samples that reaches 0 `tail` samples
    // after the last.
    for (int i = 0; i < std::min(fadeIn - pre, count); ++i)
    {
        const float g = static_cast<float>(pre + i) / static_cast<float>(fadeIn);
        for (int channel = 0; channel < numChannels; ++channel)
            dst[channel][i] *= g;
    }
    for (int k = 0; k < std::min(fadeOut - tail, count); ++k)
    {
        const float g = static_cast<float>(tail + k) / static_cast<float>(fadeOut);
        for (int channel = 0; channel < numChannels; ++channel)
            dst[channel][count - 1 - k] *= g;
    }

    m_iAdaptedLength = count;
    m_iAdaptedStart = first;
    m_iNumPendingPartitions = count / m_iBlockSize + 1;
}

void CConvolver::ApplyReversal(float** set)
{
    for (int channel = 0; channel < m_iNumIRChannels; ++channel)
        std::reverse(set[channel], set[channel] + m_iAdaptedLength);
}

void CConvolver::ApplyFilteringToParts(float** early, float** late, const float* const* earlySource,
                                       const float* const* lateSource)
{
    // Only what the merge reads is filtered: up to the part's stretched
    // length (with a sample to spare for rounding), never past the set.
    const float rateFactor = m_fProcRateRequested / m_fHostRate;
    const float adapted = static_cast<float>(m_iAdaptedLength);
    const auto stretchedLength = [&](float stretch) {
        return std::min(static_cast<int>(stretch * rateFactor * adapted + 0.5f) + 2, m_iWorkLength);
    };

    // The early and the late filters are separate objects on separate sets.
    struct Context
    {
        CConvolver* engine;
        float** sets[2];
        const float* const* sources[2];
        int frames[2];
    } context{this, {early, late}, {earlySource, lateSource}, {stretchedLength(m_fERStretch), stretchedLength(m_fLRStretch)}};
    const auto task = [](void* user, int part) {
        Context& c = *static_cast<Context*>(user);
        c.engine->ApplyFiltering(c.sets[part], c.sources[part],
                                 part == 0 ? c.engine->m_apERFilters : c.engine->m_apLRFilters, c.frames[part]);
    };
    if (m_pWorkers != nullptr && m_pWorkers->GetNumThreads() > 1)
    {
        m_pWorkers->Run(2, task, &context);
        m_iPreparationThreads = std::max(m_iPreparationThreads, 2);
    }
    else
    {
        task(&context, 0);
        task(&context, 1);
    }
}

void CConvolver::ApplyFiltering(float** dst, const float* const* src, quorin::CEqIf* const* slots, int frames)
{
    // Block by block, every filter in turn: each block is read from the
    // source once and stays in the cache while the filters run over it. The
    // filters carry their state from one block to the next, so the result
    // is that of filtering the whole set at once.
    constexpr int kFilterBlock = 4096;
    const float* inputs[kMaxIRChannels] = {};
    float* outputs[kMaxIRChannels] = {};
    for (int from = 0; from < frames; from += kFilterBlock)
    {
        const int count = std::min(kFilterBlock, frames - from);
        for (int channel = 0; channel < m_iNumIRChannels; ++channel)
        {
            inputs[channel] = src[channel] + from;
            outputs[channel] = dst[channel] + from;
        }
        bool filtered = false;
        for (int slot = 0; slot < kNumFilterSlots; ++slot)
            if (slots[slot] != nullptr)
            {
                slots[slot]->Process(filtered ? const_cast<const float**>(outputs) : inputs, outputs, count);
                filtered = true;
            }
        if (!filtered)
            for (int channel = 0; channel < m_iNumIRChannels; ++channel)
                if (outputs[channel] != inputs[channel])
                    Copy(outputs[channel], inputs[channel], count);
    }
}

void CConvolver::ApplyERLRMerge(float** dst, const float* const* early, const float* const* late, int numChannels,
                                int split)
{
    const float rateFactor = m_fProcRateRequested / m_fHostRate;
    const float earlyStretch = m_fERStretch * rateFactor;
    const float lateStretch = m_fLRStretch * rateFactor;
    const float adapted = static_cast<float>(m_iAdaptedLength);
    const float splitPoint = static_cast<float>(split);
    const int crossfade = static_cast<int>(m_fHostRate * m_fCrossfadeSec + 0.5f);
    const float half = 0.5f * static_cast<float>(crossfade);

    const int earlyRaw = static_cast<int>(earlyStretch * splitPoint - half + 0.5f);
    const int earlyStart = std::max(earlyRaw, 0);
    const int earlyEnd = std::min(static_cast<int>(earlyStretch * splitPoint + half + 0.5f),
                                  static_cast<int>(earlyStretch * adapted + 0.5f));
    const int lateStart = std::max(static_cast<int>(lateStretch * splitPoint - half + 0.5f), 0);
    const int lateTotal = static_cast<int>(lateStretch * adapted + 0.5f);
    const int lateEnd = std::min(static_cast<int>(lateStretch * splitPoint + half + 0.5f), lateTotal);

    // Both windows end together; the crossfade spans the longer one.
    int fadeStart = 0;
    int lateFrom = 0;
    if (lateEnd - lateStart >= earlyEnd - earlyStart)
    {
        fadeStart = earlyEnd - (lateEnd - lateStart);
        lateFrom = lateStart;
        if (fadeStart < 0)
        {
            lateFrom -= fadeStart;
            fadeStart = 0;
        }
    }
    else
    {
        lateFrom = lateEnd - (earlyEnd - earlyStart);
        fadeStart = earlyStart;
        if (lateFrom < 0)
        {
            fadeStart -= lateFrom;
            lateFrom = 0;
        }
    }

    const int processed = earlyEnd + std::max(lateTotal - lateEnd, 0);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        Copy(dst[channel], early[channel], earlyEnd);
        Copy(dst[channel] + std::max(earlyEnd, 0), late[channel] + lateEnd, lateTotal - lateEnd);
        Clear(dst[channel], std::max(processed, 0), m_iWorkLength);
    }
    // Without a crossfade length there is nothing to weigh.
    if (crossfade > 0)
    {
        for (int i = fadeStart; i < earlyEnd; ++i)
        {
            const int j = lateFrom + (i - fadeStart);
            const float g = std::cos(static_cast<float>(i - earlyRaw) * kHalfPi / static_cast<float>(crossfade));
            const float w = g * g;
            for (int channel = 0; channel < numChannels; ++channel)
                dst[channel][i] = dst[channel][i] * w + late[channel][j] * (1.0f - w);
        }
    }

    m_iProcessedLength = processed;
    m_iNumPendingPartitions = convCountPartitions(processed);
}

void CConvolver::ApplyEnvelope(float** dst, const float* const* src, int numChannels)
{
    if (!m_bHasIR || m_iWorkLength < 1)
        return;
    const int length = m_iProcessedLength;
    if (dst != src)
        for (int channel = 0; channel < numChannels; ++channel)
        {
            Copy(dst[channel], src[channel], length);
            Clear(dst[channel], length, m_iWorkLength);
        }
    // Outside the first and the last point the impulse stays as it is.
    for (int k = 0; k + 1 < m_iNumEnvelopePoints; ++k)
    {
        const _EnvelopePoint_& from = m_pEnvelope[k];
        const _EnvelopePoint_& to = m_pEnvelope[k + 1];
        const int first = static_cast<int>(from.fPosition * static_cast<float>(length) + 0.5f);
        const int next = static_cast<int>(to.fPosition * static_cast<float>(length) + 0.5f);
        if (next <= first)
            continue;
        const float gainFrom = std::pow(10.0f, from.fGainDb / 20.0f);
        const float gainTo = std::pow(10.0f, to.fGainDb / 20.0f);
        const int span = next - first;
        for (int t = 0; t < span; ++t)
        {
            const float g = gainFrom + static_cast<float>(t) * (gainTo - gainFrom) / static_cast<float>(span);
            for (int channel = 0; channel < numChannels; ++channel)
                dst[channel][first + t] = src[channel][first + t] * g;
        }
    }
}
