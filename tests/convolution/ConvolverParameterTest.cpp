/*
 * Checks the convolver's parameter interface against tables. Each SetParameter or SetStretchnPitch
 * row runs on its own freshly initialised engine and compares three things: the returned code, the
 * stage flags read through CConvolverTestAccess, and the value read back with GetParameter. The
 * fixture engine from SetUp serves the tests that read defaults, and the tests that chain several
 * calls on one instance. Rows that expect flags 0 after an accepted call show that Initialize
 * leaves no flags set, so each expected mask is exactly what that single call marked.
 */
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>

using Access = CConvolverTestAccess;

namespace
{
// Expected DirtyFlags masks. The split point and the crossfade share one mask, and the chained
// test expects the threshold, reverse and processing-rate masks combined by bitwise OR.
constexpr int kMarksSplitOrCrossfade = 0x140;
constexpr int kMarksReverse = 0x17e;
constexpr int kMarksThreshold = 0x37f;
constexpr int kMarksBlockSize = 0x1c0;
constexpr int kMarksProcessingRate = 0x17c;
constexpr int kMarksERStretch = 0x154;
constexpr int kMarksLRStretch = 0x168;

// Quiet NaN, used to check that block size, processing rate, stretch and pitch return
// kQuorinInvalidArgument for a non-number.
const float kNaN = std::nanf("");

class ConvolverParameterTest : public ::testing::Test
{
protected:
    // ASSERT_EQ inside SetUp stops the test before its body runs if Initialize fails, so no test
    // body sees an uninitialised engine.
    void SetUp() override { ASSERT_EQ(m_Engine->Initialize(44100, 2, 512), kQuorinNoError); }

    EngineHandle m_Engine;
};
} // namespace

// One row per call on a freshly initialised engine (44100 Hz, B = 512): the
// result, the stage flags it sets and the value read back.
TEST_F(ConvolverParameterTest, SetParameterTable)
{
    // readId is the ID passed to GetParameter after the call, and read is the value it must
    // return.
    struct Case
    {
        int id;
        float value;
        int result;
        int flags;
        int readId;
        float read;
    };
    // The rows show several patterns. Boolean parameters switch on only above 0.5: normalise reads
    // 0 at 0.5 and 1 at 0.6, dry-only reads 0 at 0.5, and mono input reads 1 at 0.7. A block size
    // of 512, or a rate of 44100, equals the value in force and marks nothing. The lowest rate is
    // 44100 / 8 = 5512.5, which is accepted, while 5512 is rejected. Unknown IDs read -1000, and
    // latency reads 512 / 44100, about 0.01161 s.
    const Case cases[] = {
        // split point: ignored outside 0..1
        {kQuorinSplit, 0.5f, kQuorinNoError, kMarksSplitOrCrossfade, kQuorinSplit, 0.0f},
        {kQuorinSplit, 1.2f, kQuorinNoError, 0, kQuorinSplit, 0.0f},
        {kQuorinSplit, -0.1f, kQuorinNoError, 0, kQuorinSplit, 0.0f},
        // mix and pre-delay are clamped
        {kQuorinMix, 1.7f, kQuorinNoError, 0, kQuorinMix, 1.0f},
        {kQuorinMix, -0.3f, kQuorinNoError, 0, kQuorinMix, 0.0f},
        {kQuorinMix, 0.25f, kQuorinNoError, 0, kQuorinMix, 0.25f},
        {kQuorinPreDelayMs, -5.0f, kQuorinNoError, 0, kQuorinPreDelayMs, 0.0f},
        {kQuorinPreDelayMs, 450.0f, kQuorinNoError, 0, kQuorinPreDelayMs, 300.0f},
        {kQuorinPreDelayMs, 20.0f, kQuorinNoError, 0, kQuorinPreDelayMs, 20.0f},
        // normalisation
        {kQuorinNormalize, 0.0f, kQuorinNoError, 0, kQuorinNormalize, 0.0f},
        {kQuorinNormalize, 0.5f, kQuorinNoError, 0, kQuorinNormalize, 0.0f},
        {kQuorinNormalize, 0.6f, kQuorinNoError, 0, kQuorinNormalize, 1.0f},
        // reverse: the state in force changes nothing
        {kQuorinReverse, 1.0f, kQuorinNoError, kMarksReverse, kQuorinReverse, 1.0f},
        {kQuorinReverse, 0.0f, kQuorinNoError, 0, kQuorinReverse, 0.0f},
        // threshold: off is the state of a new instance
        {kQuorinThresholdDb, -120.0f, kQuorinNoError, 0, kQuorinThresholdDb, -96.0f},
        {kQuorinThresholdDb, -96.0f, kQuorinNoError, 0, kQuorinThresholdDb, -96.0f},
        {kQuorinThresholdDb, -40.0f, kQuorinNoError, kMarksThreshold, kQuorinThresholdDb, -40.0f},
        {kQuorinThresholdDb, -95.0f, kQuorinNoError, kMarksThreshold, kQuorinThresholdDb, -95.0f},
        {kQuorinDryOnly, 1.0f, kQuorinNoError, 0, kQuorinDryOnly, 1.0f},
        {kQuorinDryOnly, 0.5f, kQuorinNoError, 0, kQuorinDryOnly, 0.0f},
        // block size: 1..16384; the size in force is read back
        {kQuorinBlockSize, 16384.0f, kQuorinNoError, kMarksBlockSize, kQuorinBlockSize, 512.0f},
        {kQuorinBlockSize, 16385.0f, kQuorinInvalidArgument, 0, kQuorinBlockSize, 512.0f},
        {kQuorinBlockSize, 512.0f, kQuorinNoError, 0, kQuorinBlockSize, 512.0f},
        {kQuorinBlockSize, 1.0f, kQuorinNoError, kMarksBlockSize, kQuorinBlockSize, 512.0f},
        {kQuorinBlockSize, 0.5f, kQuorinInvalidArgument, 0, kQuorinBlockSize, 512.0f},
        {kQuorinBlockSize, 0.0f, kQuorinInvalidArgument, 0, kQuorinBlockSize, 512.0f},
        {kQuorinBlockSize, -1.0f, kQuorinInvalidArgument, 0, kQuorinBlockSize, 512.0f},
        {kQuorinBlockSize, kNaN, kQuorinInvalidArgument, 0, kQuorinBlockSize, 512.0f},
        // processing rate: host / 8 .. host; the rate in force is read back
        {kQuorinProcessingRate, 22050.0f, kQuorinNoError, kMarksProcessingRate, kQuorinProcessingRate, 44100.0f},
        {kQuorinProcessingRate, 5512.5f, kQuorinNoError, kMarksProcessingRate, kQuorinProcessingRate, 44100.0f},
        {kQuorinProcessingRate, 44100.0f, kQuorinNoError, 0, kQuorinProcessingRate, 44100.0f},
        {kQuorinProcessingRate, 44101.0f, kQuorinInvalidArgument, 0, kQuorinProcessingRate, 44100.0f},
        {kQuorinProcessingRate, 5512.0f, kQuorinInvalidArgument, 0, kQuorinProcessingRate, 44100.0f},
        {kQuorinProcessingRate, 0.0f, kQuorinInvalidArgument, 0, kQuorinProcessingRate, 44100.0f},
        {kQuorinProcessingRate, -1.0f, kQuorinInvalidArgument, 0, kQuorinProcessingRate, 44100.0f},
        {kQuorinProcessingRate, kNaN, kQuorinInvalidArgument, 0, kQuorinProcessingRate, 44100.0f},
        {kQuorinMonoInput, 0.7f, kQuorinNoError, 0, kQuorinMonoInput, 1.0f},
        // crossfade: ignored outside 0..1
        {kQuorinCrossfadeSec, 0.2f, kQuorinNoError, kMarksSplitOrCrossfade, kQuorinCrossfadeSec, 0.2f},
        {kQuorinCrossfadeSec, -0.1f, kQuorinNoError, 0, kQuorinCrossfadeSec, 0.05f},
        {kQuorinCrossfadeSec, 1.2f, kQuorinNoError, 0, kQuorinCrossfadeSec, 0.05f},
        // IDs outside kQuorinSplit..kQuorinCrossfadeSec, the read-only ones included
        {kQuorinNumIRChannels + 1, 1.0f, kQuorinInvalidArgument, 0, kQuorinNumIRChannels + 1, -1000.0f},
        {kQuorinSplit - 1, 1.0f, kQuorinInvalidArgument, 0, kQuorinSplit - 1, -1000.0f},
        {0, 1.0f, kQuorinInvalidArgument, 0, 0, -1000.0f},
        {kQuorinLatencySec, 1.0f, kQuorinInvalidArgument, 0, kQuorinLatencySec, 512.0f / 44100.0f},
        {kQuorinNumIRChannels, 1.0f, kQuorinInvalidArgument, 0, kQuorinNumIRChannels, 0.0f},
        {kQuorinReserved0, 1.0f, kQuorinInvalidArgument, 0, kQuorinReserved0, 0.0f},
        {kQuorinReserved3 + 1, 1.0f, kQuorinInvalidArgument, 0, kQuorinReserved3 + 1, -1000.0f},
    };
    // A new engine per row keeps flags and stored values from one row out of the next. It is mono,
    // unlike the stereo fixture.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "SetParameter(" << c.id << ", " << c.value << ")");
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, 1, 512), kQuorinNoError);
        EXPECT_EQ(engine->SetParameter(c.id, c.value), c.result);
        EXPECT_EQ(Access::DirtyFlags(engine.get()), c.flags);
        // The tolerance is relative with an absolute floor. A 300 ms read back may differ by 0.03,
        // while a zero read back must be within 1e-7.
        EXPECT_NEAR(engine->GetParameter(c.readId), c.read, 1e-4f * std::fabs(c.read) + 1e-7f);
    }
}

// Defaults of a fixture engine: all length and RT60 readings are 0 before any impulse is loaded,
// stretch and pitch are 1, and unknown IDs such as 50, -1 and one past kQuorinReserved3 read
// -1000.
TEST_F(ConvolverParameterTest, GetParameterOfANewEngine)
{
    struct Case
    {
        int id;
        float value;
    };
    const Case cases[] = {
        {kQuorinLatencySec, 512.0f / 44100.0f},
        {kQuorinIRLengthSec, 0.0f},
        {kQuorinProcessedLengthSec, 0.0f},
        {kQuorinRT60, 0.0f},
        {kQuorinProcessedLength, 0.0f},
        {kQuorinERStretch, 1.0f},
        {kQuorinERPitch, 1.0f},
        {kQuorinLRStretch, 1.0f},
        {kQuorinLRPitch, 1.0f},
        {kQuorinProcessedLengthAlt, 0.0f},
        {kQuorinNumIRChannels, 0.0f},
        {50, -1000.0f},
        {kQuorinSplit, 0.0f},
        {kQuorinMix, 1.0f},
        {kQuorinPreDelayMs, 0.0f},
        {kQuorinNormalize, 1.0f},
        {kQuorinReverse, 0.0f},
        {kQuorinThresholdDb, -96.0f},
        {kQuorinDryOnly, 0.0f},
        {kQuorinBlockSize, 512.0f},
        {kQuorinProcessingRate, 44100.0f},
        {kQuorinMonoInput, 0.0f},
        {kQuorinCrossfadeSec, 0.05f},
        {kQuorinReserved0, 0.0f},
        {kQuorinReserved1, 0.0f},
        {kQuorinReserved3, 0.0f},
        {kQuorinReserved3 + 1, -1000.0f},
        {-1, -1000.0f},
    };
    // EXPECT_FLOAT_EQ allows four units in the last place, so the latency 512.0f / 44100.0f must
    // match the engine's own float result almost exactly.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m_Engine->GetParameter(c.id), c.value) << "GetParameter(" << c.id << ")";
}

// Three changes on one engine mark their three masks together. The requested rate of 22050 is held
// in ProcRateRequested while WasResampling stays 0, so the request is not yet in force.
TEST_F(ConvolverParameterTest, RepeatedSettingsMarkOnlyRealChanges)
{
    ASSERT_EQ(m_Engine->SetParameter(kQuorinThresholdDb, -40.0f), kQuorinNoError);
    ASSERT_EQ(m_Engine->SetParameter(kQuorinReverse, 1.0f), kQuorinNoError);
    ASSERT_EQ(m_Engine->SetParameter(kQuorinProcessingRate, 22050.0f), kQuorinNoError);
    EXPECT_EQ(Access::DirtyFlags(m_Engine.get()), kMarksThreshold | kMarksReverse | kMarksProcessingRate);
    EXPECT_EQ(Access::ProcRateRequested(m_Engine.get()), 22050.0f);
    EXPECT_EQ(Access::WasResampling(m_Engine.get()), 0);
    EXPECT_EQ(Access::TrimOff(m_Engine.get()), 0);

    // The same threshold again, and threshold off, seen from trimming on.
    const int before = Access::DirtyFlags(m_Engine.get());
    // Repeating the threshold and reverse values already set must leave the flags as they were.
    EXPECT_EQ(m_Engine->SetParameter(kQuorinThresholdDb, -40.0f), kQuorinNoError);
    EXPECT_EQ(m_Engine->SetParameter(kQuorinReverse, 1.0f), kQuorinNoError);
    EXPECT_EQ(Access::DirtyFlags(m_Engine.get()), before);
    // -100 lies below the -96 floor, so trimming is switched off (TrimOff becomes 1) and the
    // threshold reads back as -96.
    EXPECT_EQ(m_Engine->SetParameter(kQuorinThresholdDb, -100.0f), kQuorinNoError);
    EXPECT_EQ(Access::TrimOff(m_Engine.get()), 1);
    EXPECT_FLOAT_EQ(m_Engine->GetParameter(kQuorinThresholdDb), -96.0f);
}

// Normalisation is on by default, so setting 1 only confirms the on state, with GainRamp at 1. The
// gain is then forced to 0.37 to show that switching normalisation off sets unity gain
// immediately, with no ramp.
TEST_F(ConvolverParameterTest, NormalisationOffSetsUnityGainAtOnce)
{
    ASSERT_EQ(m_Engine->SetParameter(kQuorinNormalize, 1.0f), kQuorinNoError);
    EXPECT_EQ(Access::GainRamp(m_Engine.get()), 1);
    Access::SetGain(m_Engine.get(), 0.37f);
    ASSERT_EQ(m_Engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    EXPECT_EQ(Access::Gain(m_Engine.get()), 1.0f);
    EXPECT_EQ(m_Engine->GetParameter(kQuorinNormalize), 0.0f);
}

TEST_F(ConvolverParameterTest, SetStretchnPitchTable)
{
    // A row stores the arguments, the expected code and flags, and the stretch and pitch values
    // expected back for each part.
    struct Case
    {
        float stretch;
        float pitch;
        int part;
        int result;
        int flags;
        float er[2];  // read back as kQuorinERStretch, kQuorinERPitch
        float lr[2];  // read back as kQuorinLRStretch, kQuorinLRPitch
    };
    // Stretch 1.6, pitch 0.49 and NaN in either argument are rejected, and neither part changes.
    // The values 1.5, 0.5 and 1.2 are accepted. Part value 7 is not the late part and updates the
    // early part. Each accepted call marks only its own part's stretch mask.
    const Case cases[] = {
        {1.6f, 1.0f, kIRPartEarly, kQuorinInvalidArgument, 0, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {1.0f, 0.49f, kIRPartLate, kQuorinInvalidArgument, 0, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {kNaN, 1.0f, kIRPartEarly, kQuorinInvalidArgument, 0, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {1.0f, kNaN, kIRPartLate, kQuorinInvalidArgument, 0, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {1.5f, 0.5f, 7, kQuorinNoError, kMarksERStretch, {1.5f, 0.5f}, {1.0f, 1.0f}},  // not late: early
        {1.2f, 0.8f, kIRPartEarly, kQuorinNoError, kMarksERStretch, {1.2f, 0.8f}, {1.0f, 1.0f}},
        {0.5f, 1.5f, kIRPartLate, kQuorinNoError, kMarksLRStretch, {1.0f, 1.0f}, {0.5f, 1.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "SetStretchnPitch(" << c.stretch << ", " << c.pitch << ", " << c.part
                                        << ")");
        EngineHandle engine;
        ASSERT_EQ(engine->Initialize(44100, 2, 512), kQuorinNoError);
        // Casting the int to _IRPart_ lets the row with 7 pass a value outside the named parts.
        EXPECT_EQ(engine->SetStretchnPitch(c.stretch, c.pitch, static_cast<_IRPart_>(c.part)), c.result);
        EXPECT_EQ(Access::DirtyFlags(engine.get()), c.flags);
        // Exact comparison: accepted values are read back as stored, and the untouched part must
        // still read exactly 1.
        EXPECT_EQ(engine->GetParameter(kQuorinERStretch), c.er[0]);
        EXPECT_EQ(engine->GetParameter(kQuorinERPitch), c.er[1]);
        EXPECT_EQ(engine->GetParameter(kQuorinLRStretch), c.lr[0]);
        EXPECT_EQ(engine->GetParameter(kQuorinLRPitch), c.lr[1]);
    }
}
