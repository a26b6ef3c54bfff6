// What a preparation may take over from the one before, and what makes its
// result independent of the thread that runs it.
#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include "engine/CConvolverSeam.h"
#include "engine/CFloatControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
constexpr int kRate = 48000;

// What the reverb module sets in one pass.
struct Pass
{
    float stretch = 1.3f;
    float lowPass = 8000.0f;
    float highPass = 600.0f;
    float preDelayMs = 20.0f;
    bool reverse = false;
    bool filters = true;
};

void InitializeLikeTheLoader(quorinIf* engine)
{
    ASSERT_EQ(engine->Initialize(kRate, 2, 512), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinBlockSize, 512.0f), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 1.0f), kQuorinNoError);
}

// One loader pass (filters made, set, used and destroyed again), adopted;
// returns the processed impulse. When the engine asks for its released
// impulse, `held` goes back (at 44.1 kHz) and `restores` counts it.
Planar RunPass(quorinIf* engine, const Pass& pass, const Planar* held = nullptr, int* restores = nullptr)
{
    void* filters[4] = {};
    const _FilterTypes_ types[4] = {kFilterLowPass, kFilterHighPass, kFilterLowPass, kFilterHighPass};
    const _IRPart_ parts[4] = {kIRPartEarly, kIRPartEarly, kIRPartLate, kIRPartLate};
    const float frequencies[4] = {pass.lowPass * 1.61f, pass.highPass * 0.75f, pass.lowPass, pass.highPass};
    for (int i = 0; i < (pass.filters ? 4 : 0); ++i)
    {
        EXPECT_EQ(engine->CreateFilter(&filters[i], types[i], parts[i]), kQuorinNoError);
        EXPECT_EQ(engine->SetFilterParameter(filters[i], frequencies[i], 0.0f, 0.0f), kQuorinNoError);
    }
    EXPECT_EQ(engine->SetStretchnPitch(pass.stretch, 1.0f, kIRPartEarly), kQuorinNoError);
    EXPECT_EQ(engine->SetStretchnPitch(pass.stretch, 1.0f, kIRPartLate), kQuorinNoError);
    EXPECT_EQ(engine->SetParameter(kQuorinPreDelayMs, pass.preDelayMs), kQuorinNoError);
    EXPECT_EQ(engine->SetParameter(kQuorinReverse, pass.reverse ? 1.0f : 0.0f), kQuorinNoError);
    int prepared = engine->ApplyParameterChanges(nullptr, nullptr);
    if (prepared == kQuorinImpulseNeeded && held != nullptr)
    {
        const float* channels[2] = {(*held)[0].data(), (*held)[1].data()};
        EXPECT_EQ(engine->RestoreImpulseResponse(channels, static_cast<int>((*held)[0].size()), 2, 44100),
                  kQuorinNoError);
        if (restores != nullptr)
            ++*restores;
        prepared = engine->ApplyParameterChanges(nullptr, nullptr);
    }
    EXPECT_EQ(prepared, kQuorinNoError);
    EXPECT_EQ(Adopt(engine), kQuorinInvalidArgument);
    // Read before the filters go: destroying them marks the impulse out of date.
    Planar processed = ReadProcessedImpulse(engine);
    for (void*& filter : filters)
        engine->DestroyFilter(&filter);
    return processed;
}

bool Identical(const Planar& a, const Planar& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t channel = 0; channel < a.size(); ++channel)
        if (a[channel].size() != b[channel].size() ||
            std::memcmp(a[channel].data(), b[channel].data(), a[channel].size() * sizeof(float)) != 0)
            return false;
    return true;
}

struct ReuseCase
{
    const char* name;
    Pass second;
    bool newImpulse;     // the same samples handed over again before the second pass
    long stretchRuns;    // after both passes
    bool needsImpulse;   // the second pass reads the stored impulse
};

void PrintTo(const ReuseCase& c, std::ostream* os)
{
    *os << c.name;
}

Pass With(void (*change)(Pass&))
{
    Pass pass;
    change(pass);
    return pass;
}

const ReuseCase kReuseCases[] = {
    {"Damping", With([](Pass& p) { p.lowPass = 3000.0f; p.highPass = 200.0f; }), false, 1, false},
    {"PreDelay", With([](Pass& p) { p.preDelayMs = 80.0f; }), false, 1, false},
    {"Size", With([](Pass& p) { p.stretch = 1.4f; }), false, 2, true},
    {"Reverse", With([](Pass& p) { p.reverse = true; }), false, 2, true},
    {"NewImpulse", Pass{}, true, 2, false},
};

class PreparationReuseTest : public testing::TestWithParam<ReuseCase>
{
};

// Two passes on one engine, the stored impulse released between them when
// `release` is set; the second gives exactly what a fresh engine gives.
void ExpectSecondPassAsFromAFreshEngine(const ReuseCase& c, bool release)
{
    const Planar impulse = DecayingNoise(kRate, 61);

    EngineHandle edited;
    InitializeLikeTheLoader(edited.get());
    ASSERT_EQ(SetImpulse(edited.get(), impulse, 44100), kQuorinNoError);
    RunPass(edited.get(), Pass{});
    if (release)
    {
        ASSERT_EQ(edited->ReleaseStoredImpulse(), kQuorinNoError);
        EXPECT_EQ(CConvolverSeam::GetMemoryUse(edited.get()).storedImpulse, 0);
    }
    if (c.newImpulse)
    {
        ASSERT_EQ(SetImpulse(edited.get(), impulse, 44100), kQuorinNoError);
    }
    int restores = 0;
    const Planar afterEdit = RunPass(edited.get(), c.second, &impulse, &restores);
    EXPECT_EQ(restores, release && c.needsImpulse ? 1 : 0);
    EXPECT_EQ(Access::StretchRuns(edited.get()), c.stretchRuns);

    EngineHandle fresh;
    InitializeLikeTheLoader(fresh.get());
    ASSERT_EQ(SetImpulse(fresh.get(), impulse, 44100), kQuorinNoError);
    const Planar expected = RunPass(fresh.get(), c.second);

    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(Identical(afterEdit, expected));
}
} // namespace

// A pass whose impulse, length adaptation, reversal and factors stay takes
// the stretched sets of the pass before instead of stretching again; any
// pass gives exactly what a fresh engine gives for the same settings.
TEST_P(PreparationReuseTest, SecondPassGivesWhatAFreshEngineGives)
{
    ExpectSecondPassAsFromAFreshEngine(GetParam(), false);
}

// With both parts stretched the kept sets stand in for the stored impulse,
// which the engine gives back on request; a pass that reads it asks for it
// again, and once it is back gives what a fresh engine gives.
TEST_P(PreparationReuseTest, SecondPassAfterTheStoredImpulseWasReleasedGivesWhatAFreshEngineGives)
{
    ExpectSecondPassAsFromAFreshEngine(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Edits, PreparationReuseTest, testing::ValuesIn(kReuseCases),
                         [](const testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.name); });

// The stored impulse goes only while kept sets serve both parts, and only
// the impulse it was made from comes back.
TEST(StoredImpulseReleaseTest, GoesOnlyWhileBothPartsAreStretchedAndTakesBackOnlyItsOwnImpulse)
{
    const Planar impulse = DecayingNoise(kRate, 63);
    EngineHandle engine;
    InitializeLikeTheLoader(engine.get());
    EXPECT_EQ(engine->ReleaseStoredImpulse(), kQuorinNotReady);
    ASSERT_EQ(SetImpulse(engine.get(), impulse, 44100), kQuorinNoError);

    Pass atSize;
    atSize.stretch = 1.0f;
    RunPass(engine.get(), atSize);
    EXPECT_EQ(engine->ReleaseStoredImpulse(), kQuorinNotReady);
    EXPECT_GT(CConvolverSeam::GetMemoryUse(engine.get()).storedImpulse, 0);

    RunPass(engine.get(), Pass{});
    // A threshold edit analyses the stored impulse again: it stays.
    ASSERT_EQ(engine->SetParameter(kQuorinThresholdDb, -60.0f), kQuorinNoError);
    EXPECT_EQ(engine->ReleaseStoredImpulse(), kQuorinNotReady);
    RunPass(engine.get(), Pass{});
    ASSERT_EQ(engine->ReleaseStoredImpulse(), kQuorinNoError);

    // Asked for, the engine changes nothing until its impulse is back.
    ASSERT_EQ(engine->SetParameter(kQuorinThresholdDb, -70.0f), kQuorinNoError);
    EXPECT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinImpulseNeeded);
    const Planar shorter = DecayingNoise(kRate / 2, 63);
    const float* channels[2] = {shorter[0].data(), shorter[1].data()};
    EXPECT_EQ(engine->RestoreImpulseResponse(channels, static_cast<int>(shorter[0].size()), 2, 44100),
              kQuorinInvalidArgument);
    EXPECT_EQ(engine->RestoreImpulseResponse(nullptr, static_cast<int>(impulse[0].size()), 2, 44100),
              kQuorinInvalidArgument);
    EXPECT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinImpulseNeeded);
    EXPECT_EQ(CConvolverSeam::GetMemoryUse(engine.get()).storedImpulse, 0);

    int restores = 0;
    RunPass(engine.get(), Pass{}, &impulse, &restores);
    EXPECT_EQ(restores, 1);
    EXPECT_GT(CConvolverSeam::GetMemoryUse(engine.get()).storedImpulse, 0);
}

// The host's render thread flushes denormals to zero, the loader thread does
// not; a pass must give the same impulse on either, and on whichever threads
// its jobs run.
TEST(PreparationFloatControlTest, SameImpulseWhetherTheCallerFlushesDenormalsOrNot)
{
    // Denormal samples where the impulse has died away, and a rate to
    // convert; no filters, whose offset would hide them.
    Planar impulse = DecayingNoise(kRate / 2, 62);
    for (std::vector<float>& channel : impulse)
        for (std::size_t i = channel.size() / 2; i < channel.size(); ++i)
            channel[i] = (i % 3 == 0 ? 1.0e-39f : -2.0e-40f);
    Pass pass;
    pass.stretch = 1.0f;
    pass.filters = false;

    const auto prepare = [&](bool flushDenormals) {
        Planar processed;
        std::thread caller([&] {
            const CFloatControl::Word plain = CFloatControl::Get();
            const CScopedFloatControl control(flushDenormals ? CFloatControl::WithFlushToZero(plain) : plain);
            EngineHandle engine;
            InitializeLikeTheLoader(engine.get());
            ASSERT_EQ(SetImpulse(engine.get(), impulse, 44100), kQuorinNoError);
            processed = RunPass(engine.get(), pass);
        });
        caller.join();
        return processed;
    };

    const Planar flushing = prepare(true);
    const Planar plain = prepare(false);
    ASSERT_FALSE(flushing.empty());
    EXPECT_TRUE(Identical(flushing, plain));
}
