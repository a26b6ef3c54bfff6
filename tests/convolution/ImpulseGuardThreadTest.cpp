#include "support/ConvolutionTestSignals.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr float kStretches[] = {1.0f, 1.25f, 1.5f};

double SumOfMagnitudes(const std::vector<float>& h)
{
    double sum = 0.0;
    for (float x : h)
        sum += std::fabs(x);
    return sum;
}
} // namespace

// Run under ThreadSanitizer, with no lock outside the engine: one thread
// processes random blocks while another prepares new settings and adopts
// them. Nothing races, nothing crashes, and every output sample stays
// within what a convolution with the largest impulse and gain can give.
TEST(ImpulseGuardThreadTest, PreparationWhileProcessing)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(48000, 2, 256), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinMix, 1.0f), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 1.0f), kQuorinNoError);
    Planar impulse = RandomPlanar(2, 9600, 81);
    for (std::vector<float>& channel : impulse)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] *= 0.2f * std::exp(-0.0005f * static_cast<float>(i));
    ASSERT_EQ(SetImpulse(engine.get(), impulse, 48000), kQuorinNoError);

    // The largest sum of |h| over the impulses the loop can prepare.
    double largestSum = 0.0;
    for (const float stretch : kStretches)
    {
        ASSERT_EQ(engine->SetStretchnPitch(stretch, 1.0f, kIRPartEarly), kQuorinNoError);
        ASSERT_EQ(engine->SetStretchnPitch(stretch, 1.0f, kIRPartLate), kQuorinNoError);
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
        for (const std::vector<float>& channel : ReadProcessedImpulse(engine.get()))
            largestSum = std::max(largestSum, SumOfMagnitudes(channel));
    }
    const double bound = 2.0 * largestSum * 1.0 + 1e-4;  // gain at most 2, |x| at most 1

    std::atomic<bool> stop{false};
    std::atomic<long> outside{0};
    std::atomic<long> blocks{0};
    std::thread audio([&]() {
        std::mt19937 random(82);
        std::uniform_int_distribution<int> length(1, 1024);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        std::vector<float> left(1024);
        std::vector<float> right(1024);
        float* pointers[2] = {left.data(), right.data()};
        while (!stop.load())
        {
            const int n = length(random);
            for (int i = 0; i < n; ++i)
            {
                left[static_cast<std::size_t>(i)] = sample(random);
                right[static_cast<std::size_t>(i)] = sample(random);
            }
            engine->Process(const_cast<const float**>(pointers), pointers, n);
            for (int i = 0; i < n; ++i)
                for (const float y : {left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]})
                    if (!std::isfinite(y) || std::fabs(y) > bound)
                        ++outside;
            ++blocks;
        }
    });

    int prepared = 0;
    for (int pass = 0; pass < 9; ++pass)
    {
        const float stretch = kStretches[pass % 3];
        EXPECT_EQ(engine->SetStretchnPitch(stretch, 1.0f, kIRPartEarly), kQuorinNoError);
        EXPECT_EQ(engine->SetStretchnPitch(stretch, 1.0f, kIRPartLate), kQuorinNoError);
        const int result = engine->ApplyParameterChanges(nullptr, nullptr);
        // Refused only while the previous one waits for an adoption that the
        // audio thread had not made yet.
        EXPECT_TRUE(result == kQuorinNoError || result == kQuorinNotReady) << result;
        prepared += result == kQuorinNoError;
        // Adopts, or meets the audio thread inside Process and leaves the
        // adoption to it.
        const int adoption = engine->Process(nullptr, nullptr, 0);
        EXPECT_TRUE(adoption == kQuorinInvalidArgument || adoption == kQuorinNotReady) << adoption;
        const long seen = blocks.load();
        while (blocks.load() < seen + 20)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_GT(prepared, 0);
    EXPECT_EQ(outside.load(), 0);
}
