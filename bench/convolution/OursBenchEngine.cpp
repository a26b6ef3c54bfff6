// The engine as the product configures it, with the impulse loaded through
// the internal seam (already processed, at the processing rate).
#include "BenchEngine.h"

#include "engine/CConvolverSeam.h"
#include "engine/quorinIf.h"
#include "vecf/CvecfPlanCache.h"

#include <cstring>
#include <stdexcept>

namespace
{
// Drives the product engine through quorinIf. The shared plan cache's planner is switched only
// while the engine is set up, because its transforms take their plans then. Process copies the
// input into the output and then runs in place.
class OursBenchEngine : public BenchEngine
{
public:
    OursBenchEngine(const BenchSignal& impulse, int rate, int block, CvecfPlanCache::Planner planner)
        : m_iBlock(block)
        , m_pName(planner == CvecfPlanCache::Planner::kMeasured    ? "ours-measured"
                  : planner == CvecfPlanCache::Planner::kEstimated ? "ours-estimated"
                                                                   : "ours")
    {
        // The engine takes its transforms' plans while it is set up.
        CvecfPlanCache& plans = CvecfPlanCache::GetInstance();
        // The planner is restored even when set-up fails, because the throw comes only after
        // SetPlanner(previous). Engines created later therefore still see the cache's earlier
        // setting.
        const CvecfPlanCache::Planner previous = plans.GetPlanner();
        plans.SetPlanner(planner);
        const bool ready = SetUp(impulse, rate, block);
        plans.SetPlanner(previous);
        if (!ready)
            throw std::runtime_error("ours: set-up failed");
    }

    ~OursBenchEngine() override { quorinIf::DestroyInstance(m_pEngine); }

    const char* GetName() const override { return m_pName; }
    // Reports one host block of latency rather than querying the engine.
    int GetLatency() const override { return m_iBlock; }
    long GetSpectraBytes() const override { return CConvolverSeam::GetSpectraBytes(m_pEngine); }

    void Process(const float* const* input, float* const* output) override
    {
        // Works in place, as in the product.
        const std::size_t bytes = static_cast<std::size_t>(m_iBlock) * sizeof(float);
        // The output pointers serve as both source and destination, so the caller's input arrays
        // are never written.
        float* buffers[2] = {output[0], output[1]};
        std::memcpy(buffers[0], input[0], bytes);
        std::memcpy(buffers[1], input[1], bytes);
        m_pEngine->Process(const_cast<const float**>(buffers), buffers, m_iBlock);
    }

private:
    bool SetUp(const BenchSignal& impulse, int rate, int block)
    {
        // The chain short-circuits, so the first call that fails makes set-up return false.
        // Normalize is 0 so the impulse, which is loaded already processed, is left as given.
        if (quorinIf::CreateInstance(m_pEngine) != kQuorinNoError ||
            m_pEngine->Initialize(rate, 2, block) != kQuorinNoError ||
            m_pEngine->SetParameter(kQuorinBlockSize, static_cast<float>(block)) != kQuorinNoError ||
            m_pEngine->SetParameter(kQuorinMix, 1.0f) != kQuorinNoError ||
            m_pEngine->SetParameter(kQuorinNormalize, 0.0f) != kQuorinNoError)
            return false;
        // Channel 0's size gives the length for both channels.
        const float* channels[2] = {impulse[0].data(), impulse[1].data()};
        // A zero-frame Process with null buffers must answer kQuorinInvalidArgument.
        // PreparationBench makes the same call as the adoption step, so only that answer counts as
        // ready.
        return CConvolverSeam::LoadProcessedImpulse(m_pEngine, channels, static_cast<int>(impulse[0].size()), 2) ==
                   kQuorinNoError &&
               m_pEngine->Process(nullptr, nullptr, 0) == kQuorinInvalidArgument;
    }

    // Stays nullptr until CreateInstance fills it in.
    quorinIf* m_pEngine = nullptr;
    int m_iBlock;
    const char* m_pName;
};
} // namespace

// The embedded planner, named plain "ours".
std::unique_ptr<BenchEngine> CreateOursEngine(const BenchSignal& impulse, int rate, int block)
{
    return std::make_unique<OursBenchEngine>(impulse, rate, block, CvecfPlanCache::Planner::kEmbedded);
}

// Estimated plans, named "ours-estimated".
std::unique_ptr<BenchEngine> CreateOursEstimatedEngine(const BenchSignal& impulse, int rate, int block)
{
    return std::make_unique<OursBenchEngine>(impulse, rate, block, CvecfPlanCache::Planner::kEstimated);
}

// Measured plans, named "ours-measured".
std::unique_ptr<BenchEngine> CreateOursMeasuredEngine(const BenchSignal& impulse, int rate, int block)
{
    return std::make_unique<OursBenchEngine>(impulse, rate, block, CvecfPlanCache::Planner::kMeasured);
}
