#include "engine/quorinIf.h"
#include "support/AllocationFailer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
struct Step
{
    const char* name;
    std::function<int(quorinIf*&)> run;
};

struct Scenario
{
    const char* name;
    std::vector<Step> steps;
};

int Create(quorinIf*& engine)
{
    return quorinIf::CreateInstance(engine);
}
} // namespace

// For n = 1, 2, ... the n-th allocation (kit hook or nothrow new) fails. Every
// step reports 1000001 exactly when its allocation failed, nothing throws,
// and the engine recovers. Run under LeakSanitizer: no failure path leaks.
TEST(ConvolverOutOfMemoryTest, EveryAllocationFailureIsReported)
{
    const Scenario scenarios[] = {
        {"create and initialise",
         {{"CreateInstance", Create},
          {"Initialize stereo", [](quorinIf*& e) { return e->Initialize(44100, 2, 512); }}}},
        {"re-initialise with another and the same channel count",
         {{"CreateInstance", Create},
          {"Initialize stereo", [](quorinIf*& e) { return e->Initialize(44100, 2, 512); }},
          {"Initialize mono", [](quorinIf*& e) { return e->Initialize(48000, 1, 256); }},
          {"Initialize mono again", [](quorinIf*& e) { return e->Initialize(48000, 1, 4096); }}}},
    };

    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        bool completed = false;
        for (long failAt = 1; !completed; ++failAt)
        {
            ASSERT_LT(failAt, 1000) << "no run without failure";
            quorinIf* engine = nullptr;
            bool failed = false;
            {
                AllocationFailer failer(failAt);
                for (const Step& step : scenario.steps)
                {
                    SCOPED_TRACE(testing::Message() << "allocation " << failAt << " in " << step.name);
                    int result = -1;
                    EXPECT_NO_THROW(result = step.run(engine));
                    const bool failedHere = failer.HasFailed() && !failed;
                    failed = failer.HasFailed();
                    EXPECT_EQ(result, failedHere ? 1000001 : 0);
                    if (engine == nullptr)
                        break;
                }
                completed = !failer.HasFailed();
            }
            // Without failures the engine works again from whatever state the
            // failure left.
            if (engine != nullptr)
            {
                EXPECT_EQ(engine->Initialize(44100, 2, 512), 0) << "allocation " << failAt;
                EXPECT_EQ(quorinIf::DestroyInstance(engine), 0);
            }
        }
    }
}
