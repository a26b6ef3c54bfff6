#pragma once

#include "engine/CFloatControl.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// Threads that share the independent jobs of impulse preparations with the
// threads that run them. One pool serves every engine of the process: an
// engine acquires it when it is created and releases it when it goes, and the
// last release joins the threads. The threads start when a preparation first
// has jobs to share (never when an engine is created), and stay idle between
// preparations. Preparations of several engines may run at once; each caller
// takes part in its own jobs and only ever waits for those. When no thread
// can be started the caller runs every job itself.
class CPreparationWorkers
{
public:
    static constexpr int kMaxThreads = 8;

    // Threads that take part in a Run, the caller included: the cores this
    // process may use, at most kMaxThreads.
    static int CountUsableThreads();

    // The process's pool, made (without threads) for the first user; null
    // without memory. Every Acquire is matched by a Release, which nulls the
    // pointer; the last one joins the threads and frees the pool.
    static CPreparationWorkers* Acquire();
    static void Release(CPreparationWorkers*& pool);

    // Whether a pool exists, and the worker threads it has started; for tests.
    static bool Exists();
    int GetNumStartedWorkers() const;

    // Threads a Run may use, the caller included.
    int GetNumThreads() const { return m_iNumThreads; }

    // Calls task(context, index) once for every index in [0, count), spread
    // over the workers and the calling thread, every call under the caller's
    // floating-point control word; returns when all have ended. Starts the
    // workers the first time there is more than one job.
    void Run(int count, void (*task)(void*, int), void* context);

    CPreparationWorkers(const CPreparationWorkers&) = delete;
    CPreparationWorkers& operator=(const CPreparationWorkers&) = delete;

private:
    // The jobs of one Run, on its caller's stack while it runs.
    struct Batch
    {
        void (*task)(void*, int) = nullptr;
        void* context = nullptr;
        int count = 0;
        int next = 0;
        int running = 0;
        CFloatControl::Word floatControl = 0;
        Batch* later = nullptr;
    };

    explicit CPreparationWorkers(int numThreads);
    ~CPreparationWorkers();

    void StartWorkers();
    void WorkerLoop();
    // The oldest batch with a job left; null when none has.
    Batch* FindOpenBatch() const;
    // Runs one job of `batch` with the lock released.
    void RunOne(Batch& batch, std::unique_lock<std::mutex>& lock, bool adoptFloatControl);

    const int m_iNumThreads;
    std::thread m_aThreads[kMaxThreads];
    int m_iNumWorkers = 0;
    bool m_bStarted = false;
    mutable std::mutex m_Mutex;
    std::condition_variable m_WorkReady;
    std::condition_variable m_JobDone;
    Batch* m_pFirstBatch = nullptr;
    bool m_bStopping = false;
    int m_iUsers = 0;
};
