#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Threads that share the independent jobs of an impulse preparation with the
// thread that runs it. Created with the engine (never on the audio thread),
// idle between preparations, joined when the engine goes. When no thread can
// be started the caller runs every job itself.
class CPreparationWorkers
{
public:
    static constexpr int kMaxThreads = 8;

    // Threads that take part in Run, the caller included: the cores this
    // process may use, at most kMaxThreads.
    static int CountUsableThreads();

    explicit CPreparationWorkers(int numThreads);
    ~CPreparationWorkers();

    // Threads a Run uses, the caller included.
    int GetNumThreads() const { return m_iNumWorkers + 1; }

    // Calls task(context, index) once for every index in [0, count), spread
    // over the workers and the calling thread; returns when all have ended.
    // One Run at a time.
    void Run(int count, void (*task)(void*, int), void* context);

    CPreparationWorkers(const CPreparationWorkers&) = delete;
    CPreparationWorkers& operator=(const CPreparationWorkers&) = delete;

private:
    void WorkerLoop();
    // Takes and runs jobs of the current Run until none is left.
    void Drain(std::unique_lock<std::mutex>& lock);

    std::thread m_aThreads[kMaxThreads];
    int m_iNumWorkers = 0;
    std::mutex m_Mutex;
    std::condition_variable m_WorkReady;
    std::condition_variable m_WorkDone;
    void (*m_pTask)(void*, int) = nullptr;
    void* m_pContext = nullptr;
    int m_iCount = 0;
    int m_iNext = 0;
    int m_iRunning = 0;
    long m_lGeneration = 0;
    bool m_bStopping = false;
};
