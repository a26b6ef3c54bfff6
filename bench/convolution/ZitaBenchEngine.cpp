// zita-convolver 4 with two paths (in 0 -> out 0, in 1 -> out 1), quantum =
// minpart = the host block, so a cycle's output already holds its input.
#include "BenchEngine.h"

#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sched.h>
#include <stdexcept>
#include <thread>

namespace
{
class ZitaBenchEngine : public BenchEngine
{
public:
    ZitaBenchEngine(const BenchSignal& impulse, int block)
        : m_iBlock(block)
    {
        const int length = static_cast<int>(impulse[0].size());
        // On a busy machine a late worker would otherwise make zita stop
        // processing altogether (wrong output, and a worker still running
        // when the instance is torn down).
        m_Convolver.set_options(Convproc::OPT_LATE_CONTIN);
        if (m_Convolver.configure(2, 2, static_cast<uint32_t>(length), static_cast<uint32_t>(block),
                                  static_cast<uint32_t>(std::max(block, 64)), 8192, 0.5f) != 0)
            throw std::runtime_error("zita: configure failed");
        for (int channel = 0; channel < 2; ++channel)
            if (m_Convolver.impdata_create(static_cast<uint32_t>(channel), static_cast<uint32_t>(channel), 1,
                                           const_cast<float*>(impulse[static_cast<std::size_t>(channel)].data()), 0,
                                           length) != 0)
                throw std::runtime_error("zita: impulse not taken");
        if (m_Convolver.start_process(0, SCHED_OTHER) != 0)
            throw std::runtime_error("zita: start failed");
    }

    ~ZitaBenchEngine() override
    {
        m_Convolver.stop_process();
        for (int wait = 0; wait < 1000 && !m_Convolver.check_stop(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_Convolver.cleanup();
    }

    const char* GetName() const override { return "zita"; }
    int GetLatency() const override { return 0; }

    void Process(const float* const* input, float* const* output) override
    {
        const std::size_t bytes = static_cast<std::size_t>(m_iBlock) * sizeof(float);
        for (uint32_t channel = 0; channel < 2; ++channel)
            std::memcpy(m_Convolver.inpdata(channel), input[channel], bytes);
        // Sync mode waits for the worker threads: deterministic offline runs.
        m_Convolver.process(true);
        for (uint32_t channel = 0; channel < 2; ++channel)
            std::memcpy(output[channel], m_Convolver.outdata(channel), bytes);
    }

private:
    Convproc m_Convolver;
    int m_iBlock;
};
} // namespace

std::unique_ptr<BenchEngine> CreateZitaEngine(const BenchSignal& impulse, int /*rate*/, int block)
{
    return std::make_unique<ZitaBenchEngine>(impulse, block);
}
