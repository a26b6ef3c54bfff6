// The preparation threads: one pool for the process, started by the first
// preparation that shares work, joined when the last engine goes, and
// serving several engines' preparations at once.
#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include "engine/CFloatControl.h"
#include "engine/CPreparationWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
// A stretched preparation of `impulse`, adopted; the processed impulse.
Planar Prepare(quorinIf* engine, const Planar& impulse, float stretch)
{
    if (SetImpulse(engine, impulse, 48000) != kQuorinNoError ||
        engine->SetStretchnPitch(stretch, 1.0f, kIRPartEarly) != kQuorinNoError ||
        engine->SetStretchnPitch(stretch, 1.0f, kIRPartLate) != kQuorinNoError ||
        engine->ApplyParameterChanges(nullptr, nullptr) != kQuorinNoError)
        return {};
    Adopt(engine);
    return ReadProcessedImpulse(engine);
}

struct JobRecord
{
    std::atomic<int> calls[64];
    CFloatControl::Word words[64];
    std::thread::id threads[64];
};
} // namespace

TEST(PreparationWorkersTest, EveryJobRunsOnceUnderTheCallersFloatControl)
{
    CPreparationWorkers* pool = CPreparationWorkers::Acquire();
    ASSERT_NE(pool, nullptr);
    JobRecord record;
    for (std::atomic<int>& calls : record.calls)
        calls = 0;
    const auto sleep = [](void*, int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };

    // The workers start under the plain word (threads inherit their creator's)...
    const CFloatControl::Word plain = CFloatControl::Get();
    pool->Run(8, sleep, nullptr);
    // ...and run the next caller's jobs under that caller's word.
    {
        const CScopedFloatControl control(CFloatControl::WithFlushToZero(plain));
        const CFloatControl::Word callerWord = CFloatControl::Get();
        ASSERT_NE(callerWord, plain);
        pool->Run(64, [](void* context, int index) {
            JobRecord& r = *static_cast<JobRecord*>(context);
            r.words[index] = CFloatControl::Get();
            r.threads[index] = std::this_thread::get_id();
            r.calls[index].fetch_add(1);
            // Long enough for the workers to take their share.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }, &record);
        std::set<std::thread::id> threads;
        for (int index = 0; index < 64; ++index)
        {
            EXPECT_EQ(record.calls[index].load(), 1) << index;
            EXPECT_EQ(record.words[index], callerWord) << index;
            threads.insert(record.threads[index]);
        }
        EXPECT_EQ(threads.size() > 1, pool->GetNumThreads() > 1);
    }
    CPreparationWorkers::Release(pool);
    EXPECT_EQ(pool, nullptr);
}

TEST(PreparationWorkersTest, OnePoolStartedByThePreparationAndJoinedWithTheLastEngine)
{
    ASSERT_FALSE(CPreparationWorkers::Exists()) << "an engine of another test is still alive";
    {
        auto first = std::make_unique<EngineHandle>();
        EngineHandle second;
        CPreparationWorkers* pool = Access::Workers(first->get());
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(Access::Workers(second.get()), pool);
        // Creating engines starts no thread.
        EXPECT_EQ(pool->GetNumStartedWorkers(), 0);

        ASSERT_EQ((*first)->Initialize(48000, 2, 512), kQuorinNoError);
        ASSERT_FALSE(Prepare(first->get(), DecayingNoise(48000, 63), 1.5f).empty());
        EXPECT_EQ(pool->GetNumStartedWorkers(), pool->GetNumThreads() - 1);

        first.reset();
        EXPECT_TRUE(CPreparationWorkers::Exists());
    }
    EXPECT_FALSE(CPreparationWorkers::Exists());
}

// Run under ThreadSanitizer: two engines prepare at the same time on the one
// pool, and each gets what it gets alone.
TEST(PreparationWorkersTest, EnginesPrepareAtOnceOnTheSharedPool)
{
    const Planar impulses[2] = {DecayingNoise(36000, 64), DecayingNoise(30000, 65)};
    const float stretches[2] = {1.5f, 0.7f};
    Planar alone[2];
    for (int i = 0; i < 2; ++i)
    {
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(48000, 2, 512), kQuorinNoError);
        alone[i] = Prepare(engine.get(), impulses[i], stretches[i]);
        ASSERT_FALSE(alone[i].empty());
    }

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            EngineHandle engine;
            if (engine->Initialize(48000, 2, 512) != kQuorinNoError)
            {
                mismatches.fetch_add(1);
                return;
            }
            for (int round = 0; round < 3; ++round)
            {
                const Planar processed = Prepare(engine.get(), impulses[i], stretches[i]);
                bool same = processed.size() == alone[i].size();
                for (std::size_t c = 0; same && c < processed.size(); ++c)
                    same = processed[c] == alone[i][c];
                if (!same)
                    mismatches.fetch_add(1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
