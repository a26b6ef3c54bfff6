#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"
#include "timestretch/CTimeStretchMCIf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
Planar Constant(int channels, int length, float value)
{
    return Planar(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(length), value));
}

int ArgMax(const std::vector<float>& signal)
{
    return static_cast<int>(std::max_element(signal.begin(), signal.end(),
                                             [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                            signal.begin());
}

bool AllFinite(const Planar& set)
{
    for (const std::vector<float>& channel : set)
        for (float x : channel)
            if (!std::isfinite(x))
                return false;
    return true;
}

// A kit that misbehaves in one chosen way; otherwise it writes blocks of ones.
class FakeStretcher : public CTimeStretchMCIf
{
public:
    enum Fault
    {
        kEndlessFlush,      // never reports the end of the flush
        kFailingFactors,    // SetStretchQPitchFactor fails
        kNoFramesNeeded,    // GetFramesNeeded gives 0
        kFailingCall,       // the third ProcessData call fails
        kEndsAtOnce         // reports the end before any output
    };

    explicit FakeStretcher(Fault fault)
        : m_eFault(fault)
    {
    }

    int SetStretchQPitchFactor(float&, float, bool) override
    {
        return m_eFault == kFailingFactors ? kQuorinInvalidArgument : kQuorinNoError;
    }
    int GetFramesNeeded() override { return m_eFault == kNoFramesNeeded ? 0 : 300; }
    int ProcessData(const float* const*, int, float* const* output) override
    {
        ++m_lCalls;
        for (int channel = 0; channel < 2; ++channel)
            std::fill(output[channel], output[channel] + 256, 1.0f);
        if (m_eFault == kFailingCall && m_lCalls == 3)
            return kQuorinInvalidArgument;
        if (m_eFault == kEndsAtOnce)
            return kFlushComplete;
        return kQuorinNoError;
    }
    int Reset() override { return kQuorinNoError; }

private:
    const Fault m_eFault;
    long m_lCalls = 0;
};

class ImpulseStagesTest : public testing::Test
{
protected:
    // A stored impulse of `length` samples of `impulse` at the engine's rate.
    void Prepare(int rate, const Planar& impulse)
    {
        ASSERT_EQ(engine->Initialize(rate, static_cast<int>(impulse.size()), 512), kQuorinNoError);
        ASSERT_EQ(SetImpulse(engine.get(), impulse, rate), kQuorinNoError);
    }
    Planar WorkSet(int channels) const
    {
        return Constant(channels, Access::WorkLength(engine.get()), -7.0f);
    }

    EngineHandle engine;
};
} // namespace

// Fades of 88 samples in and 17640 out at 44.1 kHz, each placed by how far
// the range reaches past the impulse.
TEST_F(ImpulseStagesTest, LengthAdaptationFades)
{
    const int length = 44100;
    Prepare(44100, Constant(1, length, 1.0f));
    struct Case
    {
        int start;
        int end;
        int fadeInFrom;   // gain of dst[0] in 88ths; the fade-in runs to 87/88
        int fadeOutLast;  // gain of the last copied sample in 17640ths; -1: no fade-out
    };
    const Case cases[] = {{100, length + 20000, 0, -1}, {-40, length + 20000, 40, -1},
                          {-100, length - 1000, 88, 0}, {-100, length + 10, 88, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", end " << c.end);
        Planar dst = WorkSet(1);
        Access::AdaptLength(engine.get(), dst, c.start, c.end);
        const int copied = std::min(length, c.end) - std::max(c.start, 0);
        EXPECT_EQ(Access::AdaptedLength(engine.get()), copied);
        const std::vector<float>& x = dst[0];
        for (int i = 0; c.fadeInFrom + i < 88; ++i)
            ASSERT_EQ(x[static_cast<std::size_t>(i)], static_cast<float>(c.fadeInFrom + i) / 88.0f) << i;
        EXPECT_EQ(x[static_cast<std::size_t>(88 - c.fadeInFrom)], 1.0f);
        if (c.fadeOutLast >= 0)
        {
            for (int k = 0; c.fadeOutLast + k < 17640; k += 97)
                ASSERT_EQ(x[static_cast<std::size_t>(copied - 1 - k)], static_cast<float>(c.fadeOutLast + k) / 17640.0f) << k;
            EXPECT_EQ(x[static_cast<std::size_t>(copied - 1 - (17640 - c.fadeOutLast))], 1.0f);
        }
        else
        {
            EXPECT_EQ(x[static_cast<std::size_t>(copied - 1)], 1.0f);
        }
        EXPECT_TRUE(std::all_of(x.begin() + copied, x.end(), [](float v) { return v == 0.0f; }));
    }
}

// With trimming off the range lies past both fades: an exact copy.
TEST_F(ImpulseStagesTest, LengthAdaptationWithoutTrimmingCopies)
{
    const Planar impulse = RandomPlanar(2, 30000, 31);
    Prepare(44100, impulse);
    Planar dst = WorkSet(2);
    Access::AdaptLength(engine.get(), dst, -89, 30000 + 17641);
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_TRUE(std::equal(impulse[channel].begin(), impulse[channel].end(), dst[channel].begin()));
        EXPECT_TRUE(std::all_of(dst[channel].begin() + 30000, dst[channel].end(), [](float v) { return v == 0.0f; }));
    }
}

// The merge of an early set of ones with a late set of twos shows where
// each sample comes from and with what weight.
TEST_F(ImpulseStagesTest, MergeWindows)
{
    const int adapted = 4800;
    Prepare(48000, Constant(1, adapted, 1.0f));
    struct Case
    {
        float earlyStretch;
        float crossfadeSec;
        int split;
        int earlyEnd;    // early samples kept
        int lateFrom;    // first late sample after them
        int processed;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 1000, 1000, 1000, 4800},   // hard switch at the split
        {1.0f, 0.05f, 100, 1300, 1300, 4800},   // crossfade longer than the time before the split
        {1.5f, 0.0f, 1000, 1500, 1000, 5300},   // a stretched early part
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stretch " << c.earlyStretch << ", crossfade " << c.crossfadeSec);
        ASSERT_EQ(engine->SetStretchnPitch(c.earlyStretch, 1.0f, kIRPartEarly), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinCrossfadeSec, c.crossfadeSec), kQuorinNoError);
        Planar dst = WorkSet(1);
        const int work = Access::WorkLength(engine.get());
        Access::Merge(engine.get(), dst, Constant(1, work, 1.0f), Constant(1, work, 2.0f), adapted, c.split);
        EXPECT_EQ(Access::ProcessedLength(engine.get()), c.processed);
        const std::vector<float>& x = dst[0];
        if (c.crossfadeSec == 0.0f)
        {
            EXPECT_TRUE(std::all_of(x.begin(), x.begin() + c.earlyEnd, [](float v) { return v == 1.0f; }));
        }
        else
        {
            // w = cos^2 of the distance from the unclamped window start.
            const int crossfade = 2400;
            const int earlyRaw = static_cast<int>(static_cast<float>(c.split) - 1200.0f + 0.5f);
            for (int i = 0; i < c.earlyEnd; ++i)
            {
                const double g = std::cos((i - earlyRaw) * M_PI / 2 / crossfade);
                ASSERT_NEAR(x[static_cast<std::size_t>(i)], g * g + 2.0 * (1.0 - g * g), 1e-5) << i;
            }
            EXPECT_GT(x[0], 1.1f);
        }
        EXPECT_TRUE(std::all_of(x.begin() + c.earlyEnd, x.begin() + c.processed, [](float v) { return v == 2.0f; }));
        EXPECT_TRUE(std::all_of(x.begin() + c.processed, x.end(), [](float v) { return v == 0.0f; }));
    }
}

// Unstretched parts crossfade the impulse with itself: it comes back as it was.
TEST_F(ImpulseStagesTest, MergeOfEqualPartsReturnsThem)
{
    Prepare(48000, RandomPlanar(2, 4800, 32));
    const int work = Access::WorkLength(engine.get());
    Planar parts = RandomPlanar(2, work, 33);
    Planar dst = WorkSet(2);
    Access::Merge(engine.get(), dst, parts, parts, 4800, 2000);
    EXPECT_EQ(Access::ProcessedLength(engine.get()), 4800);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 4800; ++i)
            ASSERT_NEAR(dst[channel][i], parts[channel][i], 1e-6f) << i;
}

// A click at 0.5 s of a 5 s impulse lands at stretch x 0.5 s.
TEST_F(ImpulseStagesTest, StretchPlacesTheClick)
{
    const int rate = 48000;
    Planar impulse = Constant(1, 5 * rate, 0.0f);
    impulse[0][rate / 2] = 1.0f;
    Prepare(rate, impulse);
    ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    for (const float stretch : {0.75f, 1.5f})
    {
        SCOPED_TRACE(stretch);
        ASSERT_EQ(engine->SetStretchnPitch(stretch, 1.0f, kIRPartEarly), kQuorinNoError);
        ASSERT_EQ(engine->SetStretchnPitch(stretch, 1.0f, kIRPartLate), kQuorinNoError);
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
        const Planar processed = ReadProcessedImpulse(engine.get());
        ASSERT_FALSE(processed.empty());
        EXPECT_NEAR(ArgMax(processed[0]), stretch * rate / 2, 0.002 * rate);
        EXPECT_NEAR(processed[0].size(), stretch * Access::AdaptedLength(engine.get()), 0.01 * stretch * 5 * rate);
    }
}

// Strong stretching and pitching on a long and on a very short impulse: the
// kit's output past the end of a set is dropped (the address sanitizer
// checks that nothing is written outside).
TEST_F(ImpulseStagesTest, StretchWritesStayInsideTheSets)
{
    for (const int length : {2 * 48000, 5})
    {
        SCOPED_TRACE(length);
        Prepare(48000, RandomPlanar(2, length, 34));
        ASSERT_EQ(engine->SetStretchnPitch(1.5f, 0.5f, kIRPartEarly), kQuorinNoError);
        ASSERT_EQ(engine->SetStretchnPitch(1.5f, 1.5f, kIRPartLate), kQuorinNoError);
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
        const Planar processed = ReadProcessedImpulse(engine.get());
        ASSERT_FALSE(processed.empty());
        EXPECT_TRUE(AllFinite(processed));
    }
}

// A kit that fails, asks for nothing, ends before its output or never ends
// its flush: the preparation ends, and a failure adopts nothing.
TEST_F(ImpulseStagesTest, KitFaults)
{
    struct Case
    {
        FakeStretcher::Fault fault;
        int result;
    };
    const Case cases[] = {{FakeStretcher::kEndlessFlush, kQuorinNoError},
                          {FakeStretcher::kFailingFactors, kQuorinOutOfMemory},
                          {FakeStretcher::kNoFramesNeeded, kQuorinOutOfMemory},
                          {FakeStretcher::kFailingCall, kQuorinOutOfMemory},
                          {FakeStretcher::kEndsAtOnce, kQuorinOutOfMemory}};
    const Planar input = RandomPlanar(2, 1024, 36);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fault);
        Prepare(48000, RandomPlanar(2, 20000, 35));
        Access::ReplaceStretcher(engine.get(), new FakeStretcher(c.fault));
        ASSERT_EQ(engine->SetStretchnPitch(1.2f, 1.0f, kIRPartLate), kQuorinNoError);
        EXPECT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), c.result);
        EXPECT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
        int failures = 0;
        const Planar output = ProcessInBlocks(engine.get(), input, {512}, &failures);
        if (c.result != kQuorinNoError)
        {
            EXPECT_EQ(failures, 2);
            EXPECT_EQ(PeakOf(output[0]) + PeakOf(output[1]), 0.0f);
            // Without the kit the engine prepares again.
            ASSERT_EQ(engine->SetStretchnPitch(1.0f, 1.0f, kIRPartLate), kQuorinNoError);
            EXPECT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        }
        else
        {
            EXPECT_EQ(failures, 0);
        }
    }
}
