#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>

using Access = CConvolverTestAccess;

namespace
{
constexpr int kMarksSplitOrCrossfade = 0x140;
constexpr int kMarksReverse = 0x17e;
constexpr int kMarksThreshold = 0x37f;
constexpr int kMarksBlockSize = 0x1c0;
constexpr int kMarksProcessingRate = 0x17c;
constexpr int kMarksERStretch = 0x154;
constexpr int kMarksLRStretch = 0x168;

const float kNaN = std::nanf("");

class ConvolverParameterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_Engine->Initialize(44100, 2, 512), 0); }

    EngineHandle m_Engine;
};
} // namespace

// One row per call on a freshly initialised engine (44100 Hz, B = 512): the
// result, the stage flags it sets and the value read back.
TEST_F(ConvolverParameterTest, SetParameterTable)
{
    struct Case
    {
        int id;
        float value;
        int result;
        int flags;
        int readId;
        float read;
    };
    const Case cases[] = {
        // split point: ignored outside 0..1
        {101, 0.5f, 0, kMarksSplitOrCrossfade, 101, 0.0f},
        {101, 1.2f, 0, 0, 101, 0.0f},
        {101, -0.1f, 0, 0, 101, 0.0f},
        // mix and pre-delay are clamped
        {102, 1.7f, 0, 0, 102, 1.0f},
        {102, -0.3f, 0, 0, 102, 0.0f},
        {102, 0.25f, 0, 0, 102, 0.25f},
        {103, -5.0f, 0, 0, 103, 0.0f},
        {103, 450.0f, 0, 0, 103, 300.0f},
        {103, 20.0f, 0, 0, 103, 20.0f},
        // normalisation
        {104, 0.0f, 0, 0, 104, 0.0f},
        {104, 0.5f, 0, 0, 104, 0.0f},
        {104, 0.6f, 0, 0, 104, 1.0f},
        // reverse: the state in force changes nothing
        {105, 1.0f, 0, kMarksReverse, 105, 1.0f},
        {105, 0.0f, 0, 0, 105, 0.0f},
        // threshold: off is the state of a new instance
        {106, -120.0f, 0, 0, 106, -96.0f},
        {106, -96.0f, 0, 0, 106, -96.0f},
        {106, -40.0f, 0, kMarksThreshold, 106, -40.0f},
        {106, -95.0f, 0, kMarksThreshold, 106, -95.0f},
        {107, 1.0f, 0, 0, 107, 1.0f},
        {107, 0.5f, 0, 0, 107, 0.0f},
        // block size: 1..16384; the size in force is read back
        {108, 16384.0f, 0, kMarksBlockSize, 108, 512.0f},
        {108, 16385.0f, 5000003, 0, 108, 512.0f},
        {108, 512.0f, 0, 0, 108, 512.0f},
        {108, 1.0f, 0, kMarksBlockSize, 108, 512.0f},
        {108, 0.5f, 5000003, 0, 108, 512.0f},
        {108, 0.0f, 5000003, 0, 108, 512.0f},
        {108, -1.0f, 5000003, 0, 108, 512.0f},
        {108, kNaN, 5000003, 0, 108, 512.0f},
        // processing rate: host / 8 .. host; the rate in force is read back
        {109, 22050.0f, 0, kMarksProcessingRate, 109, 44100.0f},
        {109, 5512.5f, 0, kMarksProcessingRate, 109, 44100.0f},
        {109, 44100.0f, 0, 0, 109, 44100.0f},
        {109, 44101.0f, 5000003, 0, 109, 44100.0f},
        {109, 5512.0f, 5000003, 0, 109, 44100.0f},
        {109, 0.0f, 5000003, 0, 109, 44100.0f},
        {109, -1.0f, 5000003, 0, 109, 44100.0f},
        {109, kNaN, 5000003, 0, 109, 44100.0f},
        {110, 0.7f, 0, 0, 110, 1.0f},
        // crossfade: ignored outside 0..1
        {111, 0.2f, 0, kMarksSplitOrCrossfade, 111, 0.2f},
        {111, -0.1f, 0, 0, 111, 0.05f},
        {111, 1.2f, 0, 0, 111, 0.05f},
        // IDs outside 101..111, the read-only ones included
        {12, 1.0f, 5000003, 0, 12, -1000.0f},
        {100, 1.0f, 5000003, 0, 100, -1000.0f},
        {0, 1.0f, 5000003, 0, 0, -1000.0f},
        {1, 1.0f, 5000003, 0, 1, 512.0f / 44100.0f},
        {11, 1.0f, 5000003, 0, 11, 0.0f},
        {112, 1.0f, 5000003, 0, 112, 0.0f},
        {116, 1.0f, 5000003, 0, 116, -1000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "SetParameter(" << c.id << ", " << c.value << ")");
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, 1, 512), 0);
        EXPECT_EQ(engine->SetParameter(c.id, c.value), c.result);
        EXPECT_EQ(Access::DirtyFlags(engine.get()), c.flags);
        EXPECT_NEAR(engine->GetParameter(c.readId), c.read, 1e-4f * std::fabs(c.read) + 1e-7f);
    }
}

TEST_F(ConvolverParameterTest, GetParameterOfANewEngine)
{
    struct Case
    {
        int id;
        float value;
    };
    const Case cases[] = {
        {1, 512.0f / 44100.0f}, {2, 0.0f},    {3, 0.0f},    {4, 0.0f},      {5, 0.0f},      {6, 1.0f},
        {7, 1.0f},              {8, 1.0f},    {9, 1.0f},    {10, 0.0f},     {11, 0.0f},     {50, -1000.0f},
        {101, 0.0f},            {102, 1.0f},  {103, 0.0f},  {104, 1.0f},    {105, 0.0f},    {106, -96.0f},
        {107, 0.0f},            {108, 512.0f}, {109, 44100.0f}, {110, 0.0f}, {111, 0.05f},  {112, 0.0f},
        {113, 0.0f},            {115, 0.0f},  {116, -1000.0f}, {-1, -1000.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m_Engine->GetParameter(c.id), c.value) << "GetParameter(" << c.id << ")";
}

TEST_F(ConvolverParameterTest, RepeatedSettingsMarkOnlyRealChanges)
{
    ASSERT_EQ(m_Engine->SetParameter(106, -40.0f), 0);
    ASSERT_EQ(m_Engine->SetParameter(105, 1.0f), 0);
    ASSERT_EQ(m_Engine->SetParameter(109, 22050.0f), 0);
    EXPECT_EQ(Access::DirtyFlags(m_Engine.get()), kMarksThreshold | kMarksReverse | kMarksProcessingRate);
    EXPECT_EQ(Access::ProcRateRequested(m_Engine.get()), 22050.0f);
    EXPECT_EQ(Access::WasResampling(m_Engine.get()), 0);
    EXPECT_EQ(Access::TrimOff(m_Engine.get()), 0);

    // The same threshold again, and threshold off, seen from trimming on.
    const int before = Access::DirtyFlags(m_Engine.get());
    EXPECT_EQ(m_Engine->SetParameter(106, -40.0f), 0);
    EXPECT_EQ(m_Engine->SetParameter(105, 1.0f), 0);
    EXPECT_EQ(Access::DirtyFlags(m_Engine.get()), before);
    EXPECT_EQ(m_Engine->SetParameter(106, -100.0f), 0);
    EXPECT_EQ(Access::TrimOff(m_Engine.get()), 1);
    EXPECT_FLOAT_EQ(m_Engine->GetParameter(106), -96.0f);
}

TEST_F(ConvolverParameterTest, NormalisationOffSetsUnityGainAtOnce)
{
    ASSERT_EQ(m_Engine->SetParameter(104, 1.0f), 0);
    EXPECT_EQ(Access::GainRamp(m_Engine.get()), 1);
    Access::SetGain(m_Engine.get(), 0.37f);
    ASSERT_EQ(m_Engine->SetParameter(104, 0.0f), 0);
    EXPECT_EQ(Access::Gain(m_Engine.get()), 1.0f);
    EXPECT_EQ(m_Engine->GetParameter(104), 0.0f);
}

TEST_F(ConvolverParameterTest, SetStretchnPitchTable)
{
    struct Case
    {
        float stretch;
        float pitch;
        int part;
        int result;
        int flags;
        float er[2];  // stretch, pitch read back as IDs 6 and 7
        float lr[2];  // IDs 8 and 9
    };
    const Case cases[] = {
        {1.6f, 1.0f, 0, 5000003, 0, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {1.0f, 0.49f, 1, 5000003, 0, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {kNaN, 1.0f, 0, 5000003, 0, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {1.0f, kNaN, 1, 5000003, 0, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {1.5f, 0.5f, 7, 0, kMarksERStretch, {1.5f, 0.5f}, {1.0f, 1.0f}},
        {1.2f, 0.8f, 0, 0, kMarksERStretch, {1.2f, 0.8f}, {1.0f, 1.0f}},
        {0.5f, 1.5f, 1, 0, kMarksLRStretch, {1.0f, 1.0f}, {0.5f, 1.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "SetStretchnPitch(" << c.stretch << ", " << c.pitch << ", " << c.part
                                        << ")");
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, 2, 512), 0);
        EXPECT_EQ(engine->SetStretchnPitch(c.stretch, c.pitch, static_cast<_IRPart_>(c.part)), c.result);
        EXPECT_EQ(Access::DirtyFlags(engine.get()), c.flags);
        EXPECT_EQ(engine->GetParameter(6), c.er[0]);
        EXPECT_EQ(engine->GetParameter(7), c.er[1]);
        EXPECT_EQ(engine->GetParameter(8), c.lr[0]);
        EXPECT_EQ(engine->GetParameter(9), c.lr[1]);
    }
}
