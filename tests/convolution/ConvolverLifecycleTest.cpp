/*
 * Exercises the engine's life from creation to destruction: Process before and after Initialize,
 * Process without an impulse, Reset, re-initialisation over a staged impulse, and DestroyInstance.
 * Output buffers are prefilled with a sentinel, so each test can tell exactly which samples a call
 * wrote. Private state is read through CConvolverTestAccess to check that rings, counters and the
 * process gate return to their starting values.
 */
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
constexpr int kMaxSamples = 16384;
constexpr float kSentinel = 0.625f;

// Planar buffers with room past the block, prefilled with a sentinel.
class Buffers
{
public:
    // Each channel holds kMaxSamples + 8 samples, so even a maximal block leaves a tail that must
    // keep the fill value if a call stays in bounds.
    Buffers(int channels, float value)
        : m_Data(channels, std::vector<float>(kMaxSamples + 8, value))
    {
        for (std::vector<float>& channel : m_Data)
            m_Pointers.push_back(channel.data());
    }
    float** get() { return m_Pointers.data(); }
    // float** does not convert implicitly to const float**, hence the cast for the input side of
    // Process.
    const float** input() { return const_cast<const float**>(m_Pointers.data()); }
    // Samples [from, to) of every channel equal value.
    bool AllEqual(int from, int to, float value) const
    {
        for (const std::vector<float>& channel : m_Data)
            if (!std::all_of(channel.begin() + from, channel.begin() + to, [value](float x) { return x == value; }))
                return false;
        return true;
    }

private:
    std::vector<std::vector<float>> m_Data;
    std::vector<float*> m_Pointers;
};
} // namespace

TEST(ConvolverLifecycleTest, ProcessWithoutImpulseGivesSilence)
{
    struct Case
    {
        int numSamples;
        bool nullInput;
        bool nullOutput;
        int result;
        int zeros;  // samples of every channel set to zero; the rest stays untouched
    };
    // Without an impulse, a valid call returns kQuorinNotReady yet zeroes exactly numSamples
    // samples per channel, and zero or negative counts succeed and write nothing. Counts above
    // 16384 or a null buffer are rejected before anything is written, and the last row shows that
    // null buffers are refused even when there are no samples.
    const Case cases[] = {
        {1, false, false, kQuorinNotReady, 1},
        {64, false, false, kQuorinNotReady, 64},
        {512, false, false, kQuorinNotReady, 512},
        {1500, false, false, kQuorinNotReady, 1500},
        {16384, false, false, kQuorinNotReady, 16384},
        {0, false, false, kQuorinNoError, 0},
        {-3, false, false, kQuorinNoError, 0},
        {16385, false, false, kQuorinInvalidArgument, 0},
        {256, true, false, kQuorinInvalidArgument, 0},
        {256, false, true, kQuorinInvalidArgument, 0},
        {0, true, true, kQuorinInvalidArgument, 0},
    };
    for (int channels : {1, 2, 3})
    {
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, channels, 512), kQuorinNoError);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << c.numSamples << " samples");
            Buffers input(channels, 1.0f);
            Buffers output(channels, kSentinel);
            const int result = engine->Process(c.nullInput ? nullptr : input.input(),
                                               c.nullOutput ? nullptr : output.get(), c.numSamples);
            EXPECT_EQ(result, c.result);
            EXPECT_TRUE(output.AllEqual(0, c.zeros, 0.0f));
            // Sentinels past the zeroed range prove that Process writes no further than
            // numSamples.
            EXPECT_TRUE(output.AllEqual(c.zeros, kMaxSamples + 8, kSentinel));
        }
    }
}

// Before Initialize no channel count is known: nothing may be written.
TEST(ConvolverLifecycleTest, UninitialisedEngineRefusesWork)
{
    EngineHandle engine;
    ASSERT_EQ(engine.GetCreationResult(), kQuorinNoError);
    Buffers input(2, 1.0f);
    Buffers output(2, kSentinel);
    EXPECT_EQ(engine->Process(input.input(), output.get(), 512), kQuorinNotReady);
    EXPECT_TRUE(output.AllEqual(0, kMaxSamples + 8, kSentinel));

    const float* impulse[1] = {input.get()[0]};
    EXPECT_EQ(engine->SetImpulseResponse(impulse, 100, 1, 44100), kQuorinNotReady);
    // Refusing the parameter application also leaves the dirty flags at zero, and Reset is
    // accepted even on an uninitialised engine.
    EXPECT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNotReady);
    EXPECT_EQ(Access::DirtyFlags(engine.get()), 0);
    EXPECT_EQ(engine->Reset(), kQuorinNoError);

    // A failed Initialize leaves it uninitialised.
    EXPECT_EQ(engine->Initialize(0, 2, 512), kQuorinInvalidSampleRate);
    EXPECT_EQ(engine->Process(input.input(), output.get(), 512), kQuorinNotReady);
    EXPECT_TRUE(output.AllEqual(0, kMaxSamples + 8, kSentinel));
}

TEST(ConvolverLifecycleTest, NoProcessedImpulseBeforePreparation)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(44100, 2, 512), kQuorinNoError);
    int length = -1;
    int channels = -1;
    EXPECT_EQ(engine->GetProcessImpulseResponse(nullptr, &length, &channels), kQuorinNotReady);
    // A refused query leaves both out-parameters at their -1 starting values.
    EXPECT_EQ(length, -1);
    EXPECT_EQ(channels, -1);
}

TEST(ConvolverLifecycleTest, ResetKeepsParametersAndRestoresTheHeadStart)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(48000, 2, 1024), kQuorinNoError);
    const std::pair<int, float> settings[] = {
        {kQuorinMix, 0.3f},         {kQuorinPreDelayMs, 50.0f},        {kQuorinNormalize, 0.0f},
        {kQuorinReverse, 1.0f},     {kQuorinThresholdDb, -40.0f},      {kQuorinDryOnly, 1.0f},
        {kQuorinBlockSize, 256.0f}, {kQuorinProcessingRate, 24000.0f}, {kQuorinMonoInput, 1.0f},
        {kQuorinCrossfadeSec, 0.2f}};
    for (const auto& setting : settings)
        ASSERT_EQ(engine->SetParameter(setting.first, setting.second), kQuorinNoError);
    ASSERT_EQ(engine->SetStretchnPitch(1.2f, 0.9f, kIRPartLate), kQuorinNoError);
    std::vector<float> before;
    // Every parameter from kQuorinLatencySec through kQuorinReserved3 is read back, so Reset must
    // leave each one unchanged, derived values included.
    for (int id = kQuorinLatencySec; id <= kQuorinReserved3; ++id)
        before.push_back(engine->GetParameter(id));
    const int flags = Access::DirtyFlags(engine.get());

    // Disturb alters engine state, so the checks below show Reset restoring that state rather than
    // finding it untouched.
    Access::Disturb(engine.get());
    EXPECT_EQ(engine->Reset(), kQuorinNoError);

    std::vector<float> after;
    for (int id = kQuorinLatencySec; id <= kQuorinReserved3; ++id)
        after.push_back(engine->GetParameter(id));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Access::DirtyFlags(engine.get()), flags);
    // After Reset the block counter is 1, and each output ring again holds 1024 samples, the block
    // applied by Initialize. The requested 256 is not applied by Reset.
    EXPECT_EQ(Access::BlockCounter(engine.get()), 1);
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE(channel);
        EXPECT_EQ(Access::OutRing(engine.get(), channel)->GetFillLevel(), 1024u);
        EXPECT_EQ(Access::InRing(engine.get(), channel)->GetFillLevel(), 0u);
        EXPECT_EQ(Access::DryRing(engine.get(), channel)->GetFillLevel(), 0u);
        EXPECT_EQ(Access::CarryCount(engine.get(), channel), 0);
        EXPECT_EQ(Access::OutAccumSample(engine.get(), channel, 7), 0.0f);
    }
}

// A prepared impulse still waiting for adoption has the layout of the old
// block size; a re-initialisation must drop it.
TEST(ConvolverLifecycleTest, ReinitialisationDropsAPendingImpulse)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(44100, 2, 4096), kQuorinNoError);
    // Stages a pending impulse laid out for the 4096-sample block before the block shrinks to 64.
    Access::MakePending(engine.get(), 9);
    ASSERT_EQ(engine->Initialize(44100, 2, 64), kQuorinNoError);
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kNotReady);
    EXPECT_EQ(Access::NumPendingPartitions(engine.get()), 0);

    Buffers input(2, 1.0f);
    Buffers output(2, kSentinel);
    // With the staged impulse dropped, Process has nothing to adopt: it reports kQuorinNotReady,
    // activates no partition, keeps the gate not ready and writes silence.
    EXPECT_EQ(engine->Process(input.input(), output.get(), 64), kQuorinNotReady);
    EXPECT_EQ(Access::NumActivePartitions(engine.get()), 0);
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kNotReady);
    EXPECT_TRUE(output.AllEqual(0, 64, 0.0f));
}

TEST(ConvolverLifecycleTest, DestroyInstance)
{
    quorinIf* engine = nullptr;
    // Destroying a null pointer is refused with kQuorinInvalidArgument.
    EXPECT_EQ(quorinIf::DestroyInstance(engine), kQuorinInvalidArgument);

    ASSERT_EQ(quorinIf::CreateInstance(engine), kQuorinNoError);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->Initialize(44100, 2, 512), kQuorinNoError);
    EXPECT_EQ(quorinIf::DestroyInstance(engine), kQuorinNoError);
    // DestroyInstance takes the pointer by reference and nulls it, so the caller keeps no dangling
    // handle.
    EXPECT_EQ(engine, nullptr);
}
