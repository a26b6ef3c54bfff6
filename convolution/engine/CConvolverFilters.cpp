// Filter slots of the early and the late part, and the envelope.
#include "engine/CConvolver.h"

#include "engine/quorinStageFlags.h"

#include <algorithm>

namespace
{
// _FilterTypes_ to the filter's mode.
const quorin::CEqIf::_EQ_Modes kFilterModes[] = {quorin::CEqIf::kLowPass,  quorin::CEqIf::kHighPass,
                                                 quorin::CEqIf::kBandPass, quorin::CEqIf::kPeak,
                                                 quorin::CEqIf::kLowShelf, quorin::CEqIf::kHighShelf};
// Counts the entries of kFilterModes; CreateFilter rejects any type at or above it, so this count
// must change whenever the table does.
constexpr int kNumFilterTypes = 6;
} // namespace

int CConvolver::CreateFilter(void** handle, _FilterTypes_ type, _IRPart_ part)
{
    return Guarded([&]() -> int {
        if (handle == nullptr)
            return kQuorinInvalidArgument;
        // kIRPartEarly selects the early slots and any other part value selects the late ones; the
        // first null slot receives the new filter.
        quorin::CEqIf** slots = part == kIRPartEarly ? m_apERFilters : m_apLRFilters;
        quorin::CEqIf** slot = std::find(slots, slots + kNumFilterSlots, nullptr);
        // When every slot of the part is taken the result is kQuorinNotReady, and this is checked
        // before the type, so a full part reports that even for a bad type.
        if (slot == slots + kNumFilterSlots)
            return kQuorinNotReady;
        if (type < 0 || type >= kNumFilterTypes)
            return kQuorinInvalidArgument;
        // The handle given back is the instance pointer itself, which is what IsValidFilterHandle
        // and GetFilterMarks later compare against; a slot still null after creation means it
        // failed.
        quorin::CEqIf::CreateInstance(*slot, static_cast<int>(m_fHostRate), m_iNumIRChannels, kFilterModes[type]);
        if (*slot == nullptr)
            return kQuorinOutOfMemory;
        *handle = *slot;
        return kQuorinNoError;
    });
}

// A handle counts as valid only while a slot of either part holds exactly that pointer.
int CConvolver::IsValidFilterHandle(void* handle) const
{
    if (handle == nullptr)
        return 0;
    for (int slot = 0; slot < kNumFilterSlots; ++slot)
        if (m_apERFilters[slot] == handle || m_apLRFilters[slot] == handle)
            return 1;
    return 0;
}

int CConvolver::GetFilterMarks(void* handle) const
{
    // Any pointer not found among the early slots, including null or unknown ones, is reported as
    // late, so callers check validity first.
    const bool early = std::find(m_apERFilters, m_apERFilters + kNumFilterSlots, handle) !=
                       m_apERFilters + kNumFilterSlots;
    return early ? kMarksERFilter : kMarksLRFilter;
}

int CConvolver::DestroyFilter(void** handle)
{
    return Guarded([&]() -> int {
        if (handle == nullptr)
            return kQuorinNoError;
        if (IsValidFilterHandle(*handle))
        {
            // The marks are read while the handle still sits in its slot, before the instance is
            // destroyed.
            m_iDirtyFlags |= GetFilterMarks(*handle);
            for (quorin::CEqIf** slots : {m_apERFilters, m_apLRFilters})
                for (int slot = 0; slot < kNumFilterSlots; ++slot)
                    if (slots[slot] == *handle)
                        quorin::CEqIf::DestroyInstance(slots[slot]);
        }
        *handle = nullptr;
        // Null or unknown handles are not errors, and *handle is cleared either way, so destroying
        // through the same variable twice also returns kQuorinNoError.
        return kQuorinNoError;
    });
}

int CConvolver::SetFilterParameter(void* handle, float frequency, float gainDb, float q)
{
    return Guarded([&]() -> int {
        if (!IsValidFilterHandle(handle))
            return kQuorinInvalidArgument;
        const int result = static_cast<quorin::CEqIf*>(handle)->SetFilterParameter(frequency, gainDb, q);
        if (result != kQuorinNoError)
            return result;
        // Part marks are added only when the filter accepted the values, so a rejected setting
        // does not force a new preparation.
        m_iDirtyFlags |= GetFilterMarks(handle);
        return kQuorinNoError;
    });
}

int CConvolver::GetFilterParameter(void* handle, float* frequency, float* gainDb, float* q)
{
    return Guarded([&]() -> int {
        if (!IsValidFilterHandle(handle))
            return kQuorinInvalidArgument;
        return static_cast<quorin::CEqIf*>(handle)->GetFilterParameter(frequency, gainDb, q);
    });
}

void CConvolver::DestroyAllFilters()
{
    for (int slot = 0; slot < kNumFilterSlots; ++slot)
    {
        if (m_apERFilters[slot] != nullptr)
            quorin::CEqIf::DestroyInstance(m_apERFilters[slot]);
        if (m_apLRFilters[slot] != nullptr)
            quorin::CEqIf::DestroyInstance(m_apLRFilters[slot]);
    }
}

// ---------------------------------------------------------------------------
// Envelope

int CConvolver::SetEnvelope(_EnvelopePoint_** points, int count)
{
    return Guarded([&]() -> int {
        // Every pointer is checked before anything is allocated, so a rejected call keeps the
        // current envelope.
        if (points == nullptr || count < 2)
            return kQuorinInvalidArgument;
        for (int k = 0; k < count; ++k)
            if (points[k] == nullptr)
                return kQuorinInvalidArgument;
        _EnvelopePoint_* envelope = convAllocArray<_EnvelopePoint_>(static_cast<std::size_t>(count));
        if (envelope == nullptr)
            return kQuorinOutOfMemory;
        for (int k = 0; k < count; ++k)
            envelope[k] = *points[k];

        // Ascending positions: each place takes the first later point that
        // lies before it, until none does.
        for (int k = 0; k < count; ++k)
            for (int later = k + 1; later < count; ++later)
                if (envelope[later].fPosition < envelope[k].fPosition)
                {
                    // Setting later to k restarts the scan at k + 1 after each swap, leaving the
                    // smallest position at k. With 0.5, 0.2, 0.1: k = 0 gives 0.2, 0.5, 0.1, then
                    // 0.1, 0.5, 0.2; k = 1 gives 0.1, 0.2, 0.5. NaN positions never compare less
                    // and stay put.
                    std::swap(envelope[k], envelope[later]);
                    later = k;
                }

        // The old envelope is freed only after the new copy exists.
        FreeEnvelope();
        m_pEnvelope = envelope;
        m_iNumEnvelopePoints = count;
        m_iDirtyFlags |= kStageEnvelope;

        // Positions outside [0, 1] are limited, and the limited envelope stays.
        bool limited = false;
        for (int k = 0; k < count; ++k)
        {
            float& position = m_pEnvelope[k].fPosition;
            // The negated test also catches NaN, which becomes 0.
            if (!(position >= 0.0f))
            {
                position = 0.0f;
                limited = true;
            }
            else if (position > 1.0f)
            {
                position = 1.0f;
                limited = true;
            }
        }
        // Clamped positions still yield kQuorinInvalidArgument although the clamped envelope is
        // installed and marked for preparation.
        return limited ? kQuorinInvalidArgument : kQuorinNoError;
    });
}

int CConvolver::GetEnvelope(_EnvelopePoint_** points)
{
    // With null points only the count comes back, so a caller can size its array first; a non-null
    // array needs that many entries, and null entries are skipped.
    if (points == nullptr || m_pEnvelope == nullptr)
        return m_iNumEnvelopePoints;
    for (int k = 0; k < m_iNumEnvelopePoints; ++k)
        if (points[k] != nullptr)
            *points[k] = m_pEnvelope[k];
    return m_iNumEnvelopePoints;
}

void CConvolver::FreeEnvelope()
{
    convFree(m_pEnvelope);
    m_pEnvelope = nullptr;
    // A zero count makes GetEnvelope report no points.
    m_iNumEnvelopePoints = 0;
}
