#include "engine/quorinIf.h"
#include "support/AllocationFailer.h"

#include <gtest/gtest.h>

#include <cmath>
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
// step reports kQuorinOutOfMemory exactly when its allocation failed, nothing
// throws, and the engine recovers. Run under LeakSanitizer: no failure path
// leaks.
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
                    EXPECT_EQ(result, failedHere ? kQuorinOutOfMemory : 0);
                    if (engine == nullptr)
                        break;
                }
                completed = !failer.HasFailed();
            }
            // Without failures the engine works again from whatever state the
            // failure left.
            if (engine != nullptr)
            {
                EXPECT_EQ(engine->Initialize(44100, 2, 512), kQuorinNoError) << "allocation " << failAt;
                EXPECT_EQ(quorinIf::DestroyInstance(engine), kQuorinNoError);
            }
        }
    }
}

// For n = 1, 2, ... the n-th allocation of storing and preparing an impulse
// fails (through the kit hook or nothrow new): the step that meets it gives
// kQuorinOutOfMemory and leaves no impulse current, nothing throws, and the
// engine then stores and prepares as if nothing had happened. Run under
// LeakSanitizer: no failure path leaks.
TEST(ConvolverOutOfMemoryTest, ImpulsePreparationFailuresAreReported)
{
    const int rate = 44100;
    std::vector<float> left(4410);
    std::vector<float> right(4410);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin(0.01f * static_cast<float>(i)) * std::exp(-0.001f * static_cast<float>(i));
        right[i] = -0.5f * left[i];
    }
    const float* impulse[2] = {left.data(), right.data()};
    const std::vector<std::function<int(quorinIf*)>> steps = {
        [&](quorinIf* e) { return e->SetImpulseResponse(impulse, 4410, 2, rate); },
        [](quorinIf* e) {
            void* filter = nullptr;
            const int result = e->CreateFilter(&filter, kFilterLowPass, kIRPartLate);
            return result != kQuorinNoError ? result : e->SetFilterParameter(filter, 5000.0f, 0.0f, 0.7f);
        },
        [](quorinIf* e) { return e->SetStretchnPitch(1.2f, 1.0f, kIRPartLate); },
        [](quorinIf* e) { return e->ApplyParameterChanges(nullptr, nullptr); },
    };

    quorinIf* engine = nullptr;
    ASSERT_EQ(quorinIf::CreateInstance(engine), kQuorinNoError);
    ASSERT_EQ(engine->Initialize(48000, 2, 256), kQuorinNoError);
    bool completed = false;
    for (long failAt = 1; !completed; ++failAt)
    {
        ASSERT_LT(failAt, 1000) << "no run without failure";
        SCOPED_TRACE(testing::Message() << "allocation " << failAt);
        {
            AllocationFailer failer(failAt);
            for (const auto& step : steps)
            {
                int result = -1;
                EXPECT_NO_THROW(result = step(engine));
                if (failer.HasFailed())
                {
                    EXPECT_EQ(result, kQuorinOutOfMemory);
                    break;
                }
                EXPECT_EQ(result, kQuorinNoError);
            }
            completed = !failer.HasFailed();
        }
        if (!completed)
        {
            // Nothing current: Process stays silent.
            float buffer[2][64] = {};
            float* pointers[2] = {buffer[0], buffer[1]};
            buffer[0][0] = 1.0f;
            EXPECT_EQ(engine->Process(nullptr, nullptr, 0), kQuorinInvalidArgument);
            EXPECT_EQ(engine->Process(const_cast<const float**>(pointers), pointers, 64), kQuorinNotReady);
            EXPECT_EQ(buffer[0][0], 0.0f);
        }
        // The same again without failures works from whatever state was left.
        for (const auto& step : steps)
            ASSERT_EQ(step(engine), kQuorinNoError);
        ASSERT_EQ(engine->Process(nullptr, nullptr, 0), kQuorinInvalidArgument);
        int length = 0;
        int channels = 0;
        EXPECT_EQ(engine->GetProcessImpulseResponse(nullptr, &length, &channels), kQuorinInvalidArgument);
        EXPECT_GT(length, 4800);
    }
    EXPECT_EQ(quorinIf::DestroyInstance(engine), kQuorinNoError);
}
