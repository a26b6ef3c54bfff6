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
    Buffers(int channels, float value)
        : m_Data(channels, std::vector<float>(kMaxSamples + 8, value))
    {
        for (std::vector<float>& channel : m_Data)
            m_Pointers.push_back(channel.data());
    }
    float** get() { return m_Pointers.data(); }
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
    const Case cases[] = {
        {1, false, false, 5000002, 1},
        {64, false, false, 5000002, 64},
        {512, false, false, 5000002, 512},
        {1500, false, false, 5000002, 1500},
        {16384, false, false, 5000002, 16384},
        {0, false, false, 0, 0},
        {-3, false, false, 0, 0},
        {16385, false, false, 5000003, 0},
        {256, true, false, 5000003, 0},
        {256, false, true, 5000003, 0},
        {0, true, true, 5000003, 0},
    };
    for (int channels : {1, 2, 3})
    {
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, channels, 512), 0);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << c.numSamples << " samples");
            Buffers input(channels, 1.0f);
            Buffers output(channels, kSentinel);
            const int result = engine->Process(c.nullInput ? nullptr : input.input(),
                                               c.nullOutput ? nullptr : output.get(), c.numSamples);
            EXPECT_EQ(result, c.result);
            EXPECT_TRUE(output.AllEqual(0, c.zeros, 0.0f));
            EXPECT_TRUE(output.AllEqual(c.zeros, kMaxSamples + 8, kSentinel));
        }
    }
}

// Before Initialize no channel count is known: nothing may be written.
TEST(ConvolverLifecycleTest, UninitialisedEngineRefusesWork)
{
    EngineHandle engine;
    ASSERT_EQ(engine.GetCreationResult(), 0);
    Buffers input(2, 1.0f);
    Buffers output(2, kSentinel);
    EXPECT_EQ(engine->Process(input.input(), output.get(), 512), 5000002);
    EXPECT_TRUE(output.AllEqual(0, kMaxSamples + 8, kSentinel));

    const float* impulse[1] = {input.get()[0]};
    EXPECT_EQ(engine->SetImpulseResponse(impulse, 100, 1, 44100), 5000002);
    EXPECT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), 5000002);
    EXPECT_EQ(Access::DirtyFlags(engine.get()), 0);
    EXPECT_EQ(engine->Reset(), 0);

    // A failed Initialize leaves it uninitialised.
    EXPECT_EQ(engine->Initialize(0, 2, 512), 5000004);
    EXPECT_EQ(engine->Process(input.input(), output.get(), 512), 5000002);
    EXPECT_TRUE(output.AllEqual(0, kMaxSamples + 8, kSentinel));
}

TEST(ConvolverLifecycleTest, NoProcessedImpulseBeforePreparation)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(44100, 2, 512), 0);
    int length = -1;
    int channels = -1;
    EXPECT_EQ(engine->GetProcessImpulseResponse(nullptr, &length, &channels), 5000002);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(channels, -1);
}

TEST(ConvolverLifecycleTest, ResetKeepsParametersAndRestoresTheHeadStart)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(48000, 2, 1024), 0);
    const std::pair<int, float> settings[] = {{102, 0.3f}, {103, 50.0f}, {104, 0.0f}, {105, 1.0f}, {106, -40.0f},
                                              {107, 1.0f}, {108, 256.0f}, {109, 24000.0f}, {110, 1.0f}, {111, 0.2f}};
    for (const auto& setting : settings)
        ASSERT_EQ(engine->SetParameter(setting.first, setting.second), 0);
    ASSERT_EQ(engine->SetStretchnPitch(1.2f, 0.9f, kIRPartLate), 0);
    std::vector<float> before;
    for (int id = 1; id <= 115; ++id)
        before.push_back(engine->GetParameter(id));
    const int flags = Access::DirtyFlags(engine.get());

    Access::Disturb(engine.get());
    EXPECT_EQ(engine->Reset(), 0);

    std::vector<float> after;
    for (int id = 1; id <= 115; ++id)
        after.push_back(engine->GetParameter(id));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Access::DirtyFlags(engine.get()), flags);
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
    ASSERT_EQ(engine->Initialize(44100, 2, 4096), 0);
    Access::MakePending(engine.get(), 9);
    ASSERT_EQ(engine->Initialize(44100, 2, 64), 0);
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kNotReady);
    EXPECT_EQ(Access::NumPendingPartitions(engine.get()), 0);

    Buffers input(2, 1.0f);
    Buffers output(2, kSentinel);
    EXPECT_EQ(engine->Process(input.input(), output.get(), 64), 5000002);
    EXPECT_EQ(Access::NumActivePartitions(engine.get()), 0);
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kNotReady);
    EXPECT_TRUE(output.AllEqual(0, 64, 0.0f));
}

TEST(ConvolverLifecycleTest, DestroyInstance)
{
    quorinIf* engine = nullptr;
    EXPECT_EQ(quorinIf::DestroyInstance(engine), 5000003);

    ASSERT_EQ(quorinIf::CreateInstance(engine), 0);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->Initialize(44100, 2, 512), 0);
    EXPECT_EQ(quorinIf::DestroyInstance(engine), 0);
    EXPECT_EQ(engine, nullptr);
}
