// The loader with the real convolution engine and the embedded impulses.
// These tests need the engine's impulse preparation; until the engine has
// it, they skip.

#include "reverb/ConvolutionReverb.h"
#include "EmbeddedImpulses.h"
#include "engine/CConvolverSeam.h"
#include "vecf/vecPageAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace halcyra;

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlockSize = 512;

bool engineCanTakeAnImpulse()
{
    quorinIf* engine = nullptr;
    if (quorinIf::CreateInstance (engine) != kQuorinNoError)
        return false;

    engine->Initialize ((int) kRate, 2, kBlockSize);
    const float samples[4] = { 1.0f, 0.5f, 0.25f, 0.0f };
    const float* channels[] = { samples, samples };
    const int result = engine->SetImpulseResponse (channels, 4, 2, (int) kRate);
    quorinIf::DestroyInstance (engine);
    return result != kQuorinNotReady;
}

/** A loader on the real engine at 48 kHz, the impulse of one mode prepared
    with impulse decay 1, stretch 1 and pitch 1. */
class LoaderWithEngine
{
public:
    explicit LoaderWithEngine (int mode)
    {
        EXPECT_TRUE (loader.replaceEngine (kRate, 2, kBlockSize));

        auto& requested = loader.getRequestedSettings();
        requested.setImpulseDecay (1.0f);
        requested.setStretch (1.0f);
        requested.setPitch (1.0f);
        loader.queueImpulse (mode);
        EXPECT_TRUE (loader.waitUntilIdle (120000));

        // The test is the audio thread from here on.
        holdsBusy = loader.tryAcquireBusy();
    }

    ~LoaderWithEngine()
    {
        if (holdsBusy)
            loader.releaseBusy();
    }

    bool isReady() const { return holdsBusy && loader.getEngine() != nullptr; }
    quorinIf& engine() { return *loader.getEngine(); }

private:
    ConvolutionReverb loader { {}, getEmbeddedImpulsesByMode (kLastEmbeddedImpulseMode + 1) };
    bool holdsBusy = false;
};

class EngineTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (engineCanTakeAnImpulse()) << "the engine refuses an impulse (SetImpulseResponse returns "
                                                  "kQuorinNotReady or it cannot be created)";
    }
};

/** Target decay time of each mode in seconds; 0 for the modes judged by
    their shape, which only need a finite estimate above 0. */
float targetDecay (int mode)
{
    static const std::map<int, float> targets {
        { 2, 6.5f }, { 3, 0.0f }, { 4, 0.6f }, { 5, 0.0f }, { 6, 2.8f }, { 7, 3.0f }, { 8, 12.0f },
        { 9, 1.1f }, { 10, 0.0f }, { 11, 2.5f }, { 12, 4.5f }, { 13, 1.6f }, { 14, 2.2f }, { 15, 2.8f },
        { 16, 0.9f }, { 17, 0.45f }, { 18, 3.5f }, { 19, 4.0f }, { 20, 3.2f }, { 21, 2.5f }, { 22, 4.5f },
    };
    return targets.at (mode);
}

std::string modeName (const testing::TestParamInfo<int>& testParam)
{
    return "Mode" + std::to_string (testParam.param);
}

//==============================================================================
class EngineDecayEstimateTest : public EngineTest {};

TEST_P (EngineDecayEstimateTest, EstimateLiesInTheModesBand)
{
    const float target = targetDecay (GetParam());
    LoaderWithEngine prepared (GetParam());
    ASSERT_TRUE (prepared.isReady());

    const float estimate = prepared.engine().GetParameter (kQuorinRT60);
    ASSERT_TRUE (std::isfinite (estimate));

    if (target > 0.0f)
    {
        EXPECT_GE (estimate, 0.7f * target);
        EXPECT_LE (estimate, 1.3f * target);
    }
    else
    {
        EXPECT_GT (estimate, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, EngineDecayEstimateTest, testing::Range (2, 23), modeName);

//==============================================================================
class EngineConvolutionTest : public EngineTest {};

TEST_P (EngineConvolutionTest, AUnitImpulseComesOutFiniteAndNonZero)
{
    LoaderWithEngine prepared (GetParam());
    ASSERT_TRUE (prepared.isReady());

    juce::AudioBuffer<float> block (2, kBlockSize);
    bool anyOutput = false, allFinite = true;

    for (int b = 0; b < 16; ++b)
    {
        block.clear();
        if (b == 0)
        {
            block.setSample (0, 0, 1.0f);
            block.setSample (1, 0, 1.0f);
        }

        prepared.engine().Process (const_cast<const float**> (block.getArrayOfReadPointers()),
                                   const_cast<float**> (block.getArrayOfWritePointers()), kBlockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlockSize; ++i)
            {
                const float y = block.getSample (ch, i);
                allFinite = allFinite && std::isfinite (y);
                anyOutput = anyOutput || y != 0.0f;
            }
    }

    EXPECT_TRUE (allFinite);
    EXPECT_TRUE (anyOutput);
}

// Both formats, the longest and the shortest impulse, a shape mode.
INSTANTIATE_TEST_SUITE_P (Modes, EngineConvolutionTest, testing::Values (4, 5, 8, 17, 22), modeName);

//==============================================================================
// The engine's large buffers are mappings of their own (vecPageAllocator), so
// what an engine holds shows in the mapped bytes, and memory that stays
// behind after a switch would show there too.
TEST (LoaderMemory, ASwitchToASmallerModeGivesTheLargerOnesMemoryBack)
{
    ASSERT_TRUE (engineCanTakeAnImpulse());
    constexpr int hallLong = 8;
    constexpr int roomSmall = 17;

    ConvolutionReverb loader { {}, getEmbeddedImpulsesByMode (kLastEmbeddedImpulseMode + 1) };
    ASSERT_TRUE (loader.replaceEngine (kRate, 2, kBlockSize));
    auto& requested = loader.getRequestedSettings();
    requested.setImpulseDecay (1.0f);
    requested.setPitch (1.0f);

    CConvolverSeam::MemoryUse use;
    const auto mappedAfterPass = [&] (int mode, float stretch)
    {
        requested.setStretch (stretch);
        loader.queueImpulse (mode);
        EXPECT_TRUE (loader.waitUntilIdle (120000));
        use = CConvolverSeam::GetMemoryUse (loader.getEngine());
        return vecPageAllocator::GetMappedBytes();
    };

    const auto roomSmallAlone = mappedAfterPass (roomSmall, 1.0f);
    // A stretched pass: its kits and its kept sets come and go as well.
    const auto hallLongStretched = mappedAfterPass (hallLong, 1.5f);
    const auto stretchedUse = use;
    const auto hallLongAtSize = mappedAfterPass (hallLong, 1.0f);
    const auto atSizeUse = use;
    const auto roomSmallAgain = mappedAfterPass (roomSmall, 1.0f);

    // "Hall Long" at stretch 1.5 holds its longer layout and its stretched
    // set, which stands in for the stored impulse; at stretch 1 the stored
    // impulse is back and the set goes.
    EXPECT_EQ (stretchedUse.storedImpulse, 0);
    EXPECT_GT (stretchedUse.stretchedSets, 0);
    EXPECT_GT (atSizeUse.storedImpulse, 0);
    EXPECT_EQ (atSizeUse.stretchedSets, 0);
    EXPECT_GT (hallLongStretched, hallLongAtSize + 5000000u);
    EXPECT_GT (hallLongAtSize, roomSmallAlone + 40000000u);
    EXPECT_EQ (roomSmallAgain, roomSmallAlone);
}

} // namespace
