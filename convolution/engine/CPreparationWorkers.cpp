#include "engine/CPreparationWorkers.h"

#include <algorithm>
#include <sched.h>
#include <system_error>

int CPreparationWorkers::CountUsableThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int usable = 1;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        usable = CPU_COUNT(&set);
    else
        usable = static_cast<int>(std::thread::hardware_concurrency());
    return std::min(std::max(usable, 1), kMaxThreads);
}

CPreparationWorkers::CPreparationWorkers(int numThreads)
{
    const int wanted = std::min(std::max(numThreads, 1), kMaxThreads) - 1;
    try
    {
        for (; m_iNumWorkers < wanted; ++m_iNumWorkers)
            m_aThreads[m_iNumWorkers] = std::thread([this] { WorkerLoop(); });
    }
    catch (const std::exception&)
    {
        // Fewer workers: the caller takes their share.
    }
}

CPreparationWorkers::~CPreparationWorkers()
{
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_bStopping = true;
    }
    m_WorkReady.notify_all();
    for (int i = 0; i < m_iNumWorkers; ++i)
        m_aThreads[i].join();
}

void CPreparationWorkers::Drain(std::unique_lock<std::mutex>& lock)
{
    while (m_iNext < m_iCount)
    {
        const int index = m_iNext++;
        ++m_iRunning;
        lock.unlock();
        m_pTask(m_pContext, index);
        lock.lock();
        --m_iRunning;
    }
}

void CPreparationWorkers::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    long seen = m_lGeneration;
    for (;;)
    {
        m_WorkReady.wait(lock, [&] { return m_bStopping || m_lGeneration != seen; });
        if (m_bStopping)
            return;
        seen = m_lGeneration;
        Drain(lock);
        if (m_iRunning == 0)
            m_WorkDone.notify_all();
    }
}

void CPreparationWorkers::Run(int count, void (*task)(void*, int), void* context)
{
    if (count <= 0)
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_pTask = task;
    m_pContext = context;
    m_iCount = count;
    m_iNext = 0;
    ++m_lGeneration;
    if (m_iNumWorkers > 0 && count > 1)
        m_WorkReady.notify_all();
    Drain(lock);
    m_WorkDone.wait(lock, [&] { return m_iNext >= m_iCount && m_iRunning == 0; });
    m_pTask = nullptr;
    m_pContext = nullptr;
    m_iCount = 0;
}
