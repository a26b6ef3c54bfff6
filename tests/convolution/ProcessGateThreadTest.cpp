/*
 * Checks CProcessGate, which lets one processing caller in at a time and hands a preparation's
 * result to processing by publish and adopt. The first test walks its states: BeginPreparation
 * returns the state it found, Publish leaves the gate kPending, and an entered caller's
 * AdoptPending turns that into ready once, unless a BeginPreparation came in between. The second
 * test runs two processing threads against one preparing thread that rewrites a plain buffer
 * between BeginPreparation and Publish. It counts every way processing could see a half-written or
 * unpublished buffer.
 */
#include "engine/CProcessGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(ProcessGateTest, StateTransitions)
{
    CProcessGate gate;
    EXPECT_EQ(gate.GetState(), CProcessGate::kNotReady);

    // One caller at a time.
    ASSERT_TRUE(gate.Enter());
    // A second Enter before Leave is refused, even from the same thread that holds the gate.
    EXPECT_FALSE(gate.Enter());
    EXPECT_FALSE(gate.AdoptPending()); // nothing pending
    EXPECT_FALSE(gate.IsReady());
    gate.Leave();

    // A published impulse is adopted once.
    EXPECT_EQ(gate.BeginPreparation(), CProcessGate::kNotReady);
    gate.Publish();
    ASSERT_TRUE(gate.Enter());
    EXPECT_TRUE(gate.AdoptPending());
    EXPECT_FALSE(gate.AdoptPending());
    EXPECT_TRUE(gate.IsReady());
    gate.Leave();

    // A preparation begun after publishing cancels the adoption.
    EXPECT_EQ(gate.BeginPreparation(), CProcessGate::kReady);
    gate.Publish();
    // Returns kPending, the state it found; the publication it replaces is never adopted, so
    // IsReady stays false below.
    EXPECT_EQ(gate.BeginPreparation(), CProcessGate::kPending);
    ASSERT_TRUE(gate.Enter());
    EXPECT_FALSE(gate.AdoptPending());
    EXPECT_FALSE(gate.IsReady());
    gate.Leave();

    gate.SetNotReady();
    EXPECT_EQ(gate.GetState(), CProcessGate::kNotReady);
}

// Run under ThreadSanitizer: the shared buffer is plain data, so any access
// the gate fails to order is reported as a race.
TEST(ProcessGateThreadTest, ProcessNeverSeesAPreparationAtWork)
{
    constexpr int kGenerations = 1500;
    constexpr int kBufferLength = 256;
    constexpr int kProcessThreads = 2;

    CProcessGate gate;
    std::vector<int> buffer(kBufferLength, 0);
    std::atomic<bool> rewriting{false};
    std::atomic<bool> stop{false};
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> tornReads{0};
    std::atomic<int> adoptionsDuringRewrite{0};
    std::atomic<int> adoptions{0};
    std::atomic<long> reads{0};

    auto process = [&] {
        while (!stop.load())
        {
            CProcessGate::CScope scope(gate);
            if (!scope.IsEntered())
                continue;
            // Counts only processing threads; a nonzero value before the increment means Enter let
            // a second caller through.
            if (inside.fetch_add(1) != 0)
                overlaps.fetch_add(1);
            if (gate.AdoptPending())
            {
                adoptions.fetch_add(1);
                // rewriting is set only after BeginPreparation returns, so an adoption now would
                // be of a publication that preparation should have cancelled.
                if (rewriting.load())
                    adoptionsDuringRewrite.fetch_add(1);
            }
            if (gate.IsReady())
            {
                const int first = buffer[0];
                for (int i = 1; i < kBufferLength; ++i)
                    if (buffer[i] != first)
                    {
                        tornReads.fetch_add(1);
                        break;
                    }
                // Even an all-equal buffer counts as torn if read mid-rewrite: the test requires
                // IsReady to stay false from BeginPreparation until the next Publish is adopted.
                if (rewriting.load())
                    tornReads.fetch_add(1);
                reads.fetch_add(1);
            }
            inside.fetch_sub(1);
        }
    };

    auto prepare = [&] {
        for (int generation = 1; generation <= kGenerations; ++generation)
        {
            gate.BeginPreparation();
            rewriting.store(true);
            for (int i = 0; i < kBufferLength; ++i)
            {
                buffer[i] = generation;
                if (i == kBufferLength / 2)
                    std::this_thread::yield(); // widen the window for a torn read
            }
            rewriting.store(false);
            gate.Publish();
            // Give the process side a chance to adopt most generations.
            for (int spin = 0; spin < 10000 && gate.GetState() == CProcessGate::kPending; ++spin)
                std::this_thread::yield();
        }
        stop.store(true);
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kProcessThreads; ++t)
        threads.emplace_back(process);
    threads.emplace_back(prepare);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_EQ(adoptionsDuringRewrite.load(), 0);
    // Both counts must be positive, so that the zero fault counts above come from real adoptions
    // and reads.
    EXPECT_GT(adoptions.load(), 0);
    EXPECT_GT(reads.load(), 0);
}
