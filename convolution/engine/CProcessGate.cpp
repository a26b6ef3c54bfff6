#include "engine/CProcessGate.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
// A Process block is short; spinning briefly avoids a scheduler round trip
// in the common case of waiting for one block to finish.
constexpr int kSpinsBeforeYield = 1000;

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}
} // namespace

bool CProcessGate::Enter()
{
    return m_bInProcess.exchange(1) == 0;
}

void CProcessGate::Leave()
{
    m_bInProcess.store(0);
}

bool CProcessGate::AdoptPending()
{
    int expected = kPending;
    return m_iState.compare_exchange_strong(expected, kReady);
}

bool CProcessGate::IsReady() const
{
    return m_iState.load() == kReady;
}

int CProcessGate::BeginPreparation()
{
    const int previous = m_iState.exchange(kPreparing);
    for (int spins = 0; m_bInProcess.load() != 0; ++spins)
    {
        if (spins < kSpinsBeforeYield)
            CpuRelax();
        else
            std::this_thread::yield();
    }
    return previous;
}

void CProcessGate::Publish()
{
    m_iState.store(kPending);
}

void CProcessGate::SetNotReady()
{
    m_iState.store(kNotReady);
}

int CProcessGate::GetState() const
{
    return m_iState.load();
}

bool CProcessGate::IsInProcess() const
{
    return m_bInProcess.load() != 0;
}
