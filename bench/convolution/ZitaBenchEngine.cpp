// zita-convolver 4 with two paths (in 0 -> out 0, in 1 -> out 1), quantum =
// minpart = the host block, so a cycle's output already holds its input.
//
// Its levels above the first run on worker threads of their own, which
// start_process() creates but does not wait for. Until a worker has run, its
// level's state is still idle, and zita then goes wrong twice: process()
// runs that level on the calling thread instead, a partition early (wrong
// output, and other work than the one timed), and stop_process() does not
// tell it to end, so cleanup() frees the level under a worker that starts
// later (or waits forever for one that starts in between). The engine
// therefore waits until every worker runs before the first block, and at
// the end until every worker has left its level.
#include "BenchEngine.h"

#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// zita keeps its levels and their workers' state private. The names of
// private members may appear in an explicit instantiation, which hands
// their member pointers out through the friend function below.
template <typename Tag, typename Tag::Type Member>
struct PrivateMember
{
    friend typename Tag::Type Get(Tag) { return Member; }
};

struct Levels
{
    using Type = Convlevel* (Convproc::*)[Convproc::MAXLEV];
    friend Type Get(Levels);
};
struct LevelCount
{
    using Type = uint32_t Convproc::*;
    friend Type Get(LevelCount);
};
struct Quantum
{
    using Type = uint32_t Convproc::*;
    friend Type Get(Quantum);
};
struct MinPart
{
    using Type = uint32_t Convproc::*;
    friend Type Get(MinPart);
};
struct LevelState
{
    using Type = volatile uint32_t Convlevel::*;
    friend Type Get(LevelState);
};
struct LevelThread
{
    using Type = pthread_t Convlevel::*;
    friend Type Get(LevelThread);
};
struct IdleState
{
    using Type = uint32_t;
    friend Type Get(IdleState);
};
struct RunningState
{
    using Type = uint32_t;
    friend Type Get(RunningState);
};

template struct PrivateMember<Levels, &Convproc::_convlev>;
template struct PrivateMember<LevelCount, &Convproc::_nlevels>;
template struct PrivateMember<Quantum, &Convproc::_quantum>;
template struct PrivateMember<MinPart, &Convproc::_minpart>;
template struct PrivateMember<LevelState, &Convlevel::_stat>;
template struct PrivateMember<LevelThread, &Convlevel::_pthr>;
// A worker's first step sets its level's state to ST_PROC, before it waits
// for its first cycle; told to end, it sets ST_IDLE and then clears its
// thread handle, its last touch of the level.
template struct PrivateMember<IdleState, Convlevel::ST_IDLE>;
template struct PrivateMember<RunningState, Convlevel::ST_PROC>;

constexpr auto kStartDeadline = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::microseconds(100);

class ZitaBenchEngine : public BenchEngine
{
public:
    ZitaBenchEngine(const BenchSignal& impulse, int block)
        : m_pConvolver(std::make_unique<Convproc>())
        , m_iBlock(block)
    {
        const int length = static_cast<int>(impulse[0].size());
        if (m_pConvolver->configure(2, 2, static_cast<uint32_t>(length), static_cast<uint32_t>(block),
                                    static_cast<uint32_t>(std::max(block, 64)), 8192, 0.5f) != 0)
            throw std::runtime_error("zita: configure failed");
        for (int channel = 0; channel < 2; ++channel)
            if (m_pConvolver->impdata_create(static_cast<uint32_t>(channel), static_cast<uint32_t>(channel), 1,
                                             const_cast<float*>(impulse[static_cast<std::size_t>(channel)].data()),
                                             0, length) != 0)
                throw std::runtime_error("zita: impulse not taken");
        if (m_pConvolver->start_process(0, SCHED_OTHER) != 0)
            throw std::runtime_error("zita: start failed");
        if (!WaitForWorkers())
        {
            // A worker may still start: the instance stays where it can find it.
            static_cast<void>(m_pConvolver.release());
            throw std::runtime_error("zita: a worker thread did not start within 60 s");
        }
    }

    ~ZitaBenchEngine() override
    {
        m_pConvolver->stop_process();
        // Every worker runs, so each was told to end; it leaves its level
        // promptly once it gets a CPU.
        for (Convlevel* level : Workers())
            while (Load(level->*Get(LevelState{})) != Get(IdleState{}) || Load(level->*Get(LevelThread{})) != 0)
                std::this_thread::sleep_for(kPollInterval);
        m_pConvolver->cleanup();
    }

    const char* GetName() const override { return "zita"; }
    int GetLatency() const override { return 0; }

    void Process(const float* const* input, float* const* output) override
    {
        const std::size_t bytes = static_cast<std::size_t>(m_iBlock) * sizeof(float);
        for (uint32_t channel = 0; channel < 2; ++channel)
            std::memcpy(m_pConvolver->inpdata(channel), input[channel], bytes);
        // Sync mode waits for the worker threads: deterministic offline runs.
        m_pConvolver->process(true);
        for (uint32_t channel = 0; channel < 2; ++channel)
            std::memcpy(output[channel], m_pConvolver->outdata(channel), bytes);
    }

private:
    template <typename T>
    static T Load(const volatile T& value)
    {
        return __atomic_load_n(&value, __ATOMIC_ACQUIRE);
    }

    // The levels start_process() gives a thread: all but the first when the
    // first level's partition is the quantum (that one runs in process()).
    std::vector<Convlevel*> Workers() const
    {
        const Convproc& convolver = *m_pConvolver;
        const uint32_t first = convolver.*Get(MinPart{}) == convolver.*Get(Quantum{}) ? 1 : 0;
        std::vector<Convlevel*> levels;
        for (uint32_t k = first; k < convolver.*Get(LevelCount{}); ++k)
            levels.push_back((convolver.*Get(Levels{}))[k]);
        return levels;
    }

    bool WaitForWorkers() const
    {
        const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
        for (Convlevel* level : Workers())
            while (Load(level->*Get(LevelState{})) != Get(RunningState{}))
            {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                std::this_thread::sleep_for(kPollInterval);
            }
        return true;
    }

    std::unique_ptr<Convproc> m_pConvolver;
    int m_iBlock;
};
} // namespace

std::unique_ptr<BenchEngine> CreateZitaEngine(const BenchSignal& impulse, int /*rate*/, int block)
{
    return std::make_unique<ZitaBenchEngine>(impulse, block);
}
