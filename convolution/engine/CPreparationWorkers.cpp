/*
 * Shares the jobs of preparations between callers and a lazily started set of worker threads, all
 * in one process-wide pool counted by Acquire and Release under a mutex that is never freed. Each
 * multi-job Run puts a Batch from its own stack at the tail of a list guarded by m_Mutex. Workers
 * take jobs from the oldest batch with an unclaimed index, while the caller takes jobs only from
 * its own batch. Indices and running counts change only under the lock, and the jobs themselves
 * run with the lock released.
 */
#include "engine/CPreparationWorkers.h"

#include <algorithm>
#include <new>
#include <sched.h>
#include <system_error>

namespace
{
// Guards the process's pool pointer and its user count. Never destroyed, so
// an engine released during static destruction still finds it.
std::mutex& PoolMutex()
{
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

CPreparationWorkers* g_pPool = nullptr;
} // namespace

int CPreparationWorkers::CountUsableThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int usable = 1;
    // hardware_concurrency may return 0, so the clamp below keeps the count at 1 or more; for
    // example, 16 usable cores give 8.
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        usable = CPU_COUNT(&set);
    else
        usable = static_cast<int>(std::thread::hardware_concurrency());
    return std::min(std::max(usable, 1), kMaxThreads);
}

CPreparationWorkers* CPreparationWorkers::Acquire()
{
    std::lock_guard<std::mutex> guard(PoolMutex());
    if (g_pPool == nullptr)
        g_pPool = new (std::nothrow) CPreparationWorkers(CountUsableThreads());
    if (g_pPool != nullptr)
        ++g_pPool->m_iUsers;
    return g_pPool;
}

void CPreparationWorkers::Release(CPreparationWorkers*& pool)
{
    if (pool == nullptr)
        return;
    CPreparationWorkers* last = nullptr;
    {
        std::lock_guard<std::mutex> guard(PoolMutex());
        if (--pool->m_iUsers == 0)
        {
            // A later Acquire makes a new pool while this one is joined.
            last = pool;
            g_pPool = nullptr;
        }
    }
    pool = nullptr;
    // Deleting outside PoolMutex keeps other Acquire and Release calls from waiting on the join;
    // when users remain, last is null.
    delete last;
}

bool CPreparationWorkers::Exists()
{
    std::lock_guard<std::mutex> guard(PoolMutex());
    return g_pPool != nullptr;
}

CPreparationWorkers::CPreparationWorkers(int numThreads)
    : m_iNumThreads(std::min(std::max(numThreads, 1), kMaxThreads))
{
}

CPreparationWorkers::~CPreparationWorkers()
{
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        // Setting the flag under m_Mutex means a worker cannot test the predicate and then miss
        // this notification.
        m_bStopping = true;
    }
    m_WorkReady.notify_all();
    for (int i = 0; i < m_iNumWorkers; ++i)
        m_aThreads[i].join();
}

int CPreparationWorkers::GetNumStartedWorkers() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_iNumWorkers;
}

void CPreparationWorkers::StartWorkers()
{
    m_bStarted = true;
    try
    {
        // One thread fewer than m_iNumThreads, because the caller is the last one: 8 gives 7
        // workers. If a thread fails to start, m_iNumWorkers counts only the started threads,
        // which are the ones the destructor joins.
        for (; m_iNumWorkers < m_iNumThreads - 1; ++m_iNumWorkers)
            m_aThreads[m_iNumWorkers] = std::thread([this] { WorkerLoop(); });
    }
    catch (const std::exception&)
    {
        // Fewer workers: the callers take their share.
    }
}

CPreparationWorkers::Batch* CPreparationWorkers::FindOpenBatch() const
{
    for (Batch* batch = m_pFirstBatch; batch != nullptr; batch = batch->later)
        if (batch->next < batch->count)
            return batch;
    return nullptr;
}

void CPreparationWorkers::RunOne(Batch& batch, std::unique_lock<std::mutex>& lock, bool adoptFloatControl)
{
    // Claiming the index and counting it as running under the lock lets Run's wait see this job.
    const int index = batch.next++;
    ++batch.running;
    lock.unlock();
    if (adoptFloatControl)
    {
        const CScopedFloatControl control(batch.floatControl);
        batch.task(batch.context, index);
    }
    else
    {
        batch.task(batch.context, index);
    }
    lock.lock();
    // Run waits for this: no job of the batch is left to claim or still running.
    if (--batch.running == 0 && batch.next >= batch.count)
        m_JobDone.notify_all();
}

void CPreparationWorkers::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        Batch* batch = nullptr;
        m_WorkReady.wait(lock, [&] { return m_bStopping || (batch = FindOpenBatch()) != nullptr; });
        if (m_bStopping)
            return;
        // Workers take on the caller's floating-point control word, while a caller runs its own
        // jobs under its own word.
        RunOne(*batch, lock, true);
    }
}

void CPreparationWorkers::Run(int count, void (*task)(void*, int), void* context)
{
    if (count <= 0)
        return;
    Batch batch;
    batch.task = task;
    batch.context = context;
    batch.count = count;
    batch.floatControl = CFloatControl::Get();

    std::unique_lock<std::mutex> lock(m_Mutex);
    // With one job or one thread, the batch is never linked and the caller runs every job itself.
    if (count > 1 && m_iNumThreads > 1)
    {
        if (!m_bStarted)
            StartWorkers();
        // Appended: the workers serve earlier preparations first.
        Batch** last = &m_pFirstBatch;
        while (*last != nullptr)
            last = &(*last)->later;
        *last = &batch;
        m_WorkReady.notify_all();
    }
    while (batch.next < batch.count)
        RunOne(batch, lock, false);
    // The batch lives on this stack, so Run must not return while a worker still runs one of its
    // jobs.
    m_JobDone.wait(lock, [&] { return batch.running == 0; });
    // Earlier batches from other callers may come before this one, so the list is searched for it.
    for (Batch** link = &m_pFirstBatch; *link != nullptr; link = &(*link)->later)
        if (*link == &batch)
        {
            *link = batch.later;
            break;
        }
}
