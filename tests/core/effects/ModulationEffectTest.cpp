/*
 * Runs the four modulation effect classes as typed tests and compares them with the per-sample
 * EffectModel. The tests also cover mono blocks, refusal of over-long blocks, wet-mix timing,
 * delay-time ranges, reset and the per-type target table. makeEffect prepares each effect and sets
 * the phaser's stages. setTargets then precedes process, whose last argument is how many wet-mix
 * steps the call takes.
 */
#include "EffectModel.h"
#include "core/dsp/DspTestSignals.h"

#include "effects/ChorusEffect.h"
#include "effects/FlangerEffect.h"
#include "effects/PhaserEffect.h"
#include "effects/PitchEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

using namespace halcyra;

namespace
{

constexpr double sampleRate = 44100.0;

// Any type other than the first three maps to phaser.
template <typename Effect>
constexpr ModulationEffectType typeOf()
{
    if constexpr (std::is_same_v<Effect, PitchEffect>)
        return ModulationEffectType::pitch;
    else if constexpr (std::is_same_v<Effect, ChorusEffect>)
        return ModulationEffectType::chorus;
    else if constexpr (std::is_same_v<Effect, FlangerEffect>)
        return ModulationEffectType::flanger;
    else
        return ModulationEffectType::phaser;
}

/** An effect prepared and configured as the reverb module does it. */
template <typename Effect>
std::unique_ptr<Effect> makeEffect (int maxBlockSize)
{
    auto effect = std::make_unique<Effect>();
    effect->prepare (sampleRate, maxBlockSize);
    // Only PhaserEffect has setStages. Other types skip this call at compile time.
    if constexpr (std::is_same_v<Effect, PhaserEffect>)
        effect->setStages (kPhaserStages);
    return effect;
}

struct Stereo
{
    std::vector<float> left, right;
    // Exact comparison: both channels must match bit for bit.
    bool operator== (const Stereo& other) const { return left == other.left && right == other.right; }
};

// Consecutive seeds give the two channels different noise, scaled by 0.5.
Stereo noiseBlock (int n, uint32_t seed) { return { dsptest::noise (n, seed, 0.5f), dsptest::noise (n, seed + 1, 0.5f) }; }

template <typename Effect>
void run (Effect& effect, Stereo& block, int mixSteps)
{
    // The whole block is processed in one call with the caller's wet-mix step count.
    effect.process (block.left.data(), block.right.data(), static_cast<int> (block.left.size()), mixSteps);
}

template <typename Effect>
class ModulationEffectTest : public testing::Test
{
protected:
    static constexpr ModulationEffectType type = typeOf<Effect>();

    // Default rate 0.7 and depth 0.6, used wherever a test only needs a working effect.
    static ModulationTargets targets (float rate = 0.7f, float depth = 0.6f)
    {
        return modulationTargetsFor (type, rate, depth);
    }
};

using Effects = testing::Types<PitchEffect, ChorusEffect, FlangerEffect, PhaserEffect>;
TYPED_TEST_SUITE (ModulationEffectTest, Effects);

TYPED_TEST (ModulationEffectTest, MatchesTheModelWhileRateAndDepthMove)
{
    constexpr int maxBlockSize = 1024;
    auto effect = makeEffect<TypeParam> (maxBlockSize);
    effectmodel::EffectModel model (TestFixture::type, sampleRate);
    // Always set, but only the phaser case of wet() reads stages.
    model.setStages (kPhaserStages);

    auto signal = noiseBlock (4096, 21);
    std::vector<double> expectedLeft (signal.left.begin(), signal.left.end());
    std::vector<double> expectedRight (signal.right.begin(), signal.right.end());

    // Uneven blocks, each with new targets, so every ramp restarts mid-way.
    // Rates well above the parameter's range sweep through whole cycles, and
    // a spread of a quarter cycle tells the right channel from the left.
    const int blockSizes[] { 256, 1000, 17, 1024, 800, 999 };
    size_t begin = 0;
    // The sizes add up to 4096, the signal length, as the check after the loop confirms.
    for (size_t b = 0; b < std::size (blockSizes); ++b)
    {
        // Rate climbs from 2 to 32 Hz while depth falls from 1.0 to 0.25 across the six blocks.
        auto targets = TestFixture::targets (2.0f + 6.0f * static_cast<float> (b), 1.0f - 0.15f * static_cast<float> (b));
        targets.spread = 0.25f;
        effect->setTargets (targets);
        model.setTargets (targets);

        const int n = blockSizes[b];
        // Both sides step the wet mix 1024 times per call, even for the 17-sample block.
        effect->process (signal.left.data() + begin, signal.right.data() + begin, n, maxBlockSize);
        model.processBlock (expectedLeft, &expectedRight, begin, n, maxBlockSize);
        begin += static_cast<size_t> (n);
    }
    ASSERT_EQ (begin, signal.left.size());

    for (size_t i = 0; i < begin; ++i)
    {
        // Audio is compared to 1e-4. The control path matches the model's float rounding, so read
        // positions agree exactly.
        ASSERT_NEAR (signal.left[i], expectedLeft[i], 1e-4) << "left " << i;
        ASSERT_NEAR (signal.right[i], expectedRight[i], 1e-4) << "right " << i;
    }
}

TYPED_TEST (ModulationEffectTest, MonoBlockRunsTheLeftChannelAlone)
{
    auto stereo = makeEffect<TypeParam> (512);
    auto mono = makeEffect<TypeParam> (512);
    stereo->setTargets (TestFixture::targets());
    mono->setTargets (TestFixture::targets());

    auto block = noiseBlock (512, 3);
    auto left = block.left;
    run (*stereo, block, 512);
    // A null right channel means mono. Its left output must equal the stereo effect's left output
    // exactly.
    mono->process (left.data(), nullptr, 512, 512);

    EXPECT_EQ (left, block.left);
}

TYPED_TEST (ModulationEffectTest, LongBlocksAreLeftUnchangedAndAdvanceNothing)
{
    struct Case
    {
        const char* name;
        int maxBlockSize;
        int numSamples;
    };
    // TypeParam::maxBlockSize is the effect's own limit, separate from the size given to prepare.
    // Each case goes past one of the two limits.
    const Case cases[] {
        { "longer than the work arrays", 20000, 20000 },
        { "one over the work arrays", 20000, TypeParam::maxBlockSize + 1 },
        { "longer than the prepared maximum", 512, 513 },
    };

    for (const auto& c : cases)
    {
        auto effect = makeEffect<TypeParam> (c.maxBlockSize);
        auto twin = makeEffect<TypeParam> (c.maxBlockSize);
        effect->setTargets (TestFixture::targets());
        twin->setTargets (TestFixture::targets());

        auto longBlock = noiseBlock (c.numSamples, 8);
        const auto original = longBlock;
        run (*effect, longBlock, c.maxBlockSize);
        EXPECT_TRUE (longBlock == original) << c.name;

        // The refused block left every state as it was.
        auto next = noiseBlock (256, 9);
        // The twin never saw the long block. Equal outputs on the next block show the refused call
        // left every state as it was.
        auto twinNext = next;
        run (*effect, next, c.maxBlockSize);
        run (*twin, twinNext, c.maxBlockSize);
        EXPECT_TRUE (next == twinNext) << c.name;
    }

    // The longest accepted block is processed.
    auto effect = makeEffect<TypeParam> (20000);
    effect->setTargets (TestFixture::targets());
    // Exactly the effect's own limit is accepted and changes the signal.
    auto block = noiseBlock (TypeParam::maxBlockSize, 8);
    const auto original = block;
    run (*effect, block, 20000);
    EXPECT_FALSE (block == original);
}

TYPED_TEST (ModulationEffectTest, WetMixIsWholeUntilTargetsArriveThenHalfFromTheFirstSample)
{
    // Before any target every smoother sits at 0 and the wet mix at 1.
    auto untouched = makeEffect<TypeParam> (512);
    auto wholeWet = makeEffect<TypeParam> (512);
    // Targets of all zeros with wet mix 1 must behave exactly like an effect that was never given
    // targets.
    wholeWet->setTargets ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f });

    auto a = noiseBlock (512, 4);
    auto b = a;
    run (*untouched, a, 512);
    run (*wholeWet, b, 512);
    EXPECT_TRUE (a == b);

    // The first wet mix is taken at once: half wet, half dry from sample 0.
    auto full = makeEffect<TypeParam> (512);
    auto half = makeEffect<TypeParam> (512);
    auto targets = TestFixture::targets();
    // The default targets carry wet mix 0.5, as the table test checks. The full effect gets 1.0.
    half->setTargets (targets);
    targets.wetMix = 1.0f;
    full->setTargets (targets);

    const auto dry = noiseBlock (512, 5);
    auto wet = dry;
    auto mixed = dry;
    run (*full, wet, 512);
    run (*half, mixed, 512);
    for (size_t i = 0; i < dry.left.size(); ++i)
    {
        // The 50/50 blend holds from sample 0, so the first wet-mix target is taken at once
        // without a ramp.
        ASSERT_NEAR (mixed.left[i], 0.5f * wet.left[i] + 0.5f * dry.left[i], 1e-6f) << i;
        ASSERT_NEAR (mixed.right[i], 0.5f * wet.right[i] + 0.5f * dry.right[i], 1e-6f) << i;
    }
}

TYPED_TEST (ModulationEffectTest, WetMixStepsAsManySamplesAsTheCallerSays)
{
    // A change of wet mix ramps over 661 samples at 44.1 kHz. Stepping the
    // 512 samples of the owner's buffer per 64-sample block, it has landed
    // by the third block after the change; stepping 64, by the twelfth.
    struct Case
    {
        int mixSteps;
        int firstDryBlock;
    };
    // With 512 steps per call, block 2 reads steps 513–576, still ramping, and block 3 starts past
    // 661. With 64 steps, block 11 reads 641–704 and block 12 starts at 705.
    for (const Case c : { Case { 512, 3 }, Case { 64, 12 } })
    {
        auto effect = makeEffect<TypeParam> (512);
        auto targets = TestFixture::targets();
        effect->setTargets (targets);
        auto block = noiseBlock (64, 6);
        // The first target is taken at once, so the ramp to 0 starts from 0.5.
        run (*effect, block, c.mixSteps);

        targets.wetMix = 0.0f;
        effect->setTargets (targets);
        for (int b = 1; b <= c.firstDryBlock; ++b)
        {
            const auto dry = noiseBlock (64, 10 + static_cast<uint32_t> (b));
            block = dry;
            run (*effect, block, c.mixSteps);
            // Blocks before firstDryBlock still carry some wet signal; firstDryBlock must equal
            // the dry input exactly.
            EXPECT_EQ (block == dry, b == c.firstDryBlock) << "steps " << c.mixSteps << ", block " << b;
        }
    }
}

/** min and max of the delay times over two whole cycles at 5 Hz. */
template <typename Effect>
std::pair<float, float> delayTimeSpan (ModulationEffectType type)
{
    auto effect = makeEffect<Effect> (1024);
    effect->setTargets (modulationTargetsFor (type, 5.0f, 1.0f));

    // Starting outside the range means the first block's values replace both.
    float lowest = 1.0f, highest = 0.0f;
    std::vector<float> block (1024, 0.0f);
    // 18 × 1024 = 18432 samples, about 2.09 cycles at 5 Hz, since one cycle is 8820 samples.
    for (int b = 0; b < 18; ++b)
    {
        effect->process (block.data(), nullptr, 1024, 1024);
        const auto [low, high] = std::minmax_element (effect->getDelayTimes(), effect->getDelayTimes() + 1024);
        lowest = std::min (lowest, *low);
        highest = std::max (highest, *high);
    }
    return { lowest, highest };
}

TEST (ModulationEffect, FullDepthSpansTheDelayTimes)
{
    struct Case
    {
        const char* name;
        std::pair<float, float> span;
        float lowest, highest;
    };
    // The bounds follow the formulas in EffectModel::wet with the table's bases at depth 1. The
    // phaser has no delay times and is left out.
    const Case cases[] {
        { "Pitch", delayTimeSpan<PitchEffect> (ModulationEffectType::pitch), 0.0085f, 0.0235f },
        { "Chorus", delayTimeSpan<ChorusEffect> (ModulationEffectType::chorus), 0.001f, 0.029f },
        { "Flanger", delayTimeSpan<FlangerEffect> (ModulationEffectType::flanger), 0.001f, 0.011f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (c.span.first, c.lowest, 1e-6f) << c.name;
        EXPECT_NEAR (c.span.second, c.highest, 1e-6f) << c.name;
    }
}

template <typename Effect>
double peakAfterReset (ModulationEffectType type, bool withReset)
{
    auto effect = makeEffect<Effect> (2048);
    effect->setTargets (modulationTargetsFor (type, 1.0f, 0.5f));
    auto loud = noiseBlock (2048, 7);
    // The loud block fills the delay lines, so without a reset their echoes spill into the silent
    // block.
    run (*effect, loud, 2048);

    if (withReset)
    {
        effect->reset();
        // Targets are set again after the reset, as for a new effect.
        effect->setTargets (modulationTargetsFor (type, 1.0f, 0.5f));
    }

    Stereo silence { std::vector<float> (2048, 0.0f), std::vector<float> (2048, 0.0f) };
    run (*effect, silence, 2048);
    return std::max (dsptest::peak (silence.left, 0, 2048), dsptest::peak (silence.right, 0, 2048));
}

TEST (ModulationEffect, ResetSilencesTheDelayLines)
{
    struct Case
    {
        const char* name;
        double (*peak) (ModulationEffectType, bool);
        ModulationEffectType type;
    };
    const Case cases[] {
        { "Pitch", peakAfterReset<PitchEffect>, ModulationEffectType::pitch },
        { "Chorus", peakAfterReset<ChorusEffect>, ModulationEffectType::chorus },
        { "Flanger", peakAfterReset<FlangerEffect>, ModulationEffectType::flanger },
    };

    // Only the DC blockers' small remainders are left after a reset.
    for (const auto& c : cases)
    {
        EXPECT_GT (c.peak (c.type, false), 0.2) << c.name;
        // 0.2 and 0.03 separate the echoes of the loud noise from the small remainders left after
        // a reset.
        EXPECT_LT (c.peak (c.type, true), 0.03) << c.name;
    }
}

TEST (ModulationEffect, TargetsFollowTheEffectTable)
{
    struct Case
    {
        ModulationEffectType type;
        float base, feedback;
    };
    // Base is a delay in seconds for the delay effects and a centre frequency in Hz for the
    // phaser.
    const Case cases[] {
        { ModulationEffectType::pitch, 0.015f, 0.0f },
        { ModulationEffectType::chorus, 0.015f, 0.0f },
        { ModulationEffectType::flanger, 0.001f, 0.4f },
        { ModulationEffectType::phaser, 909.0f, 0.65f },
    };

    for (const auto& c : cases)
    {
        const auto t = modulationTargetsFor (c.type, 0.23f, 0.7f);
        SCOPED_TRACE (static_cast<int> (c.type));
        EXPECT_EQ (t.base, c.base);
        EXPECT_EQ (t.feedback, c.feedback);
        EXPECT_EQ (t.rate, 0.23f);
        EXPECT_EQ (t.depth, 0.7f);
        EXPECT_EQ (t.spread, 1.0f);
        EXPECT_EQ (t.wetMix, 0.5f);
    }
    // makeEffect gives the phaser this stage count, and the model uses it too.
    EXPECT_EQ (kPhaserStages, 8);
}

} // namespace
