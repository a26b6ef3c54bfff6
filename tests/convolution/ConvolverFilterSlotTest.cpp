/*
 * Tests the filter slots and the envelope of a convolution engine, which shape the impulse before
 * Process uses it. The fixture sets up a 48 kHz mono engine with block 512 and a 4800-sample
 * impulse. CreateFilter places filters into per-part slots, while SetFilterParameter,
 * DestroyFilter and SetEnvelope set dirty flags that PrepareAndAdopt applies and clears. The
 * processed impulse read back from the engine is compared with a standalone filter run over the
 * impulse, and with the envelope's piecewise-linear gain on an impulse of ones.
 */
#include "filter/CEqIf.h"
#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
class ConvolverFilterSlotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(engine->Initialize(48000, 1, 512), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
        // Loading an impulse also empties all filter slots, so each test starts without filters.
        ASSERT_EQ(SetImpulse(engine.get(), impulse, 48000), kQuorinNoError);
    }

    void PrepareAndAdopt()
    {
        // ApplyParameterChanges with null arguments prepares the processed impulse; Adopt then
        // makes it current, after which the dirty flags read 0.
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    }

    EngineHandle engine;
    const Planar impulse = RandomPlanar(1, 4800, 61);
};
} // namespace

TEST_F(ConvolverFilterSlotTest, TenSlotsPerPart)
{
    void* handle = nullptr;
    // Ten filters fill every early slot.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(engine->CreateFilter(&handle, kFilterPeak, kIRPartEarly), kQuorinNoError);
    // Preset to a known value so the refused call can be seen to leave it unwritten.
    void* refused = &handle;
    EXPECT_EQ(engine->CreateFilter(&refused, kFilterPeak, kIRPartEarly), kQuorinNotReady);
    EXPECT_EQ(refused, &handle);
    // The slot search comes before the type check.
    EXPECT_EQ(engine->CreateFilter(&refused, static_cast<_FilterTypes_>(6), kIRPartEarly), kQuorinNotReady);
    // The late part has room, so the same type is now refused as invalid.
    EXPECT_EQ(engine->CreateFilter(&refused, static_cast<_FilterTypes_>(6), kIRPartLate), kQuorinInvalidArgument);
    EXPECT_EQ(engine->CreateFilter(&refused, static_cast<_FilterTypes_>(-1), kIRPartLate), kQuorinInvalidArgument);
    // A valid type in the late part still fits, taking the count to 11.
    EXPECT_EQ(engine->CreateFilter(&handle, kFilterHighShelf, kIRPartLate), kQuorinNoError);
    EXPECT_EQ(Access::NumFilters(engine.get()), 11);

    // A new impulse empties all twenty slots.
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(engine->CreateFilter(&handle, kFilterBandPass, kIRPartLate), kQuorinNoError);
    EXPECT_EQ(Access::NumFilters(engine.get()), 20);
    // Reloading the impulse clears the slots; handle, from the last creation, is refused
    // afterwards.
    ASSERT_EQ(SetImpulse(engine.get(), impulse, 48000), kQuorinNoError);
    EXPECT_EQ(Access::NumFilters(engine.get()), 0);
    EXPECT_EQ(engine->SetFilterParameter(handle, 1000.0f, 0.0f, 1.0f), kQuorinInvalidArgument);
}

// Handles that name no filter of this engine: DestroyFilter nulls them and
// succeeds, the other operations refuse them.
TEST_F(ConvolverFilterSlotTest, UnknownHandles)
{
    void* destroyed = nullptr;
    ASSERT_EQ(engine->CreateFilter(&destroyed, kFilterLowPass, kIRPartEarly), kQuorinNoError);
    void* copy = destroyed;
    ASSERT_EQ(engine->DestroyFilter(&destroyed), kQuorinNoError);
    EXPECT_EQ(destroyed, nullptr);

    EngineHandle other;
    ASSERT_EQ(other->Initialize(48000, 1, 512), kQuorinNoError);
    void* foreign = nullptr;
    ASSERT_EQ(other->CreateFilter(&foreign, kFilterLowPass, kIRPartEarly), kQuorinNoError);
    int local = 0;

    // A destroyed handle, one from another engine, an address that was never a filter, and null.
    for (void* handle : {copy, foreign, static_cast<void*>(&local), static_cast<void*>(nullptr)})
    {
        float frequency = -1.0f;
        EXPECT_EQ(engine->SetFilterParameter(handle, 1000.0f, 0.0f, 1.0f), kQuorinInvalidArgument);
        EXPECT_EQ(engine->GetFilterParameter(handle, &frequency, nullptr, nullptr), kQuorinInvalidArgument);
        // The refused getter leaves frequency untouched.
        EXPECT_EQ(frequency, -1.0f);
        void* toDestroy = handle;
        EXPECT_EQ(engine->DestroyFilter(&toDestroy), kQuorinNoError);
        EXPECT_EQ(toDestroy, nullptr);
    }
    // Destroying other's handle through engine left other's filter in place.
    EXPECT_EQ(Access::NumFilters(other.get()), 1);
}

// Setting a filter marks its part's filtering and everything after it; the
// values reach the filter.
TEST_F(ConvolverFilterSlotTest, SettingsMarkTheirPart)
{
    void* early = nullptr;
    void* late = nullptr;
    ASSERT_EQ(engine->CreateFilter(&early, kFilterPeak, kIRPartEarly), kQuorinNoError);
    // Part value 5 is accepted here; its settings mark 0x020 where the early part marks 0x010.
    ASSERT_EQ(engine->CreateFilter(&late, kFilterPeak, static_cast<_IRPart_>(5)), kQuorinNoError);
    PrepareAndAdopt();
    // Preparation and adoption clear every flag.
    EXPECT_EQ(Access::DirtyFlags(engine.get()), 0);
    EXPECT_EQ(engine->SetFilterParameter(early, 1000.0f, 3.0f, 2.0f), kQuorinNoError);
    // 0x150 is the early part's bit 0x010 plus 0x040 and 0x100, which both parts set; 0x040 is
    // also the bit the envelope sets.
    EXPECT_EQ(Access::DirtyFlags(engine.get()), 0x150);
    PrepareAndAdopt();
    EXPECT_EQ(engine->SetFilterParameter(late, 2000.0f, -3.0f, 0.5f), kQuorinNoError);
    EXPECT_EQ(Access::DirtyFlags(engine.get()), 0x160);
    PrepareAndAdopt();
    EXPECT_EQ(engine->DestroyFilter(&late), kQuorinNoError);
    // Destroying a filter marks the same bits as setting it.
    EXPECT_EQ(Access::DirtyFlags(engine.get()), 0x160);

    // Applied by the preparation's run: the values it was computed from.
    float frequency = 0.0f, gain = 0.0f, q = 0.0f;
    EXPECT_EQ(engine->GetFilterParameter(early, &frequency, &gain, &q), kQuorinNoError);
    // Frequency is compared within 0.01 Hz while gain and Q must come back exactly.
    EXPECT_NEAR(frequency, 1000.0f, 0.01f);
    EXPECT_EQ(gain, 3.0f);
    EXPECT_EQ(q, 2.0f);
}

// The filters of both parts run over their sets: with equal filters on both
// and no stretch, the processed impulse is the filtered impulse.
TEST_F(ConvolverFilterSlotTest, FiltersShapeTheImpulse)
{
    void* handles[2] = {};
    ASSERT_EQ(engine->CreateFilter(&handles[0], kFilterLowPass, kIRPartEarly), kQuorinNoError);
    // One low-pass per part with the same settings, so both parts get identical filtering.
    ASSERT_EQ(engine->CreateFilter(&handles[1], kFilterLowPass, kIRPartLate), kQuorinNoError);
    for (void* handle : handles)
        ASSERT_EQ(engine->SetFilterParameter(handle, 2000.0f, 0.0f, 0.7071f), kQuorinNoError);
    PrepareAndAdopt();

    quorin::CEqIf* reference = nullptr;
    // A standalone low-pass with the same rate and settings, run in place over a copy of the
    // impulse, gives the expected result.
    ASSERT_EQ(quorin::CEqIf::CreateInstance(reference, 48000, 1, quorin::CEqIf::kLowPass), kQuorinNoError);
    reference->SetFilterParameter(2000.0f, 0.0f, 0.7071f);
    std::vector<float> expected = impulse[0];
    const float* in[1] = {expected.data()};
    float* out[1] = {expected.data()};
    reference->Process(in, out, static_cast<int>(expected.size()));
    quorin::CEqIf::DestroyInstance(reference);

    const Planar processed = ReadProcessedImpulse(engine.get());
    ASSERT_EQ(processed.size(), 1u);
    ASSERT_EQ(processed[0].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(processed[0][i], expected[i], 1e-5f) << i;
}

// Points are copied, sorted by position and limited to [0, 1]; the curve is
// linear in gain between them and leaves the impulse alone outside them.
TEST_F(ConvolverFilterSlotTest, Envelope)
{
    _EnvelopePoint_ late{-20.0f, 0.8f};
    _EnvelopePoint_ early{-6.0f, 0.2f};
    // Given out of order, 0.8 before 0.2, to show they are sorted; the trailing null is not
    // passed.
    _EnvelopePoint_* points[3] = {&late, &early, nullptr};
    EXPECT_EQ(engine->GetEnvelope(nullptr), 0);
    // One point is too few; the envelope stays empty.
    EXPECT_EQ(engine->SetEnvelope(points, 1), kQuorinInvalidArgument);
    EXPECT_EQ(engine->GetEnvelope(nullptr), 0);
    ASSERT_EQ(engine->SetEnvelope(points, 2), kQuorinNoError);
    EXPECT_EQ(Access::DirtyFlags(engine.get()) & 0x040, 0x040);

    _EnvelopePoint_ read[2] = {};
    _EnvelopePoint_* readPoints[2] = {&read[0], &read[1]};
    EXPECT_EQ(engine->GetEnvelope(nullptr), 2);
    EXPECT_EQ(engine->GetEnvelope(readPoints), 2);
    // Read back sorted: the point at 0.2 comes first.
    EXPECT_EQ(read[0].fPosition, 0.2f);
    EXPECT_EQ(read[0].fGainDb, -6.0f);
    EXPECT_EQ(read[1].fPosition, 0.8f);

    // An impulse of ones shows the curve.
    const int length = 10000;
    // Setting the impulse keeps the envelope, so the curve shows on this impulse.
    ASSERT_EQ(SetImpulse(engine.get(), Planar(1, std::vector<float>(length, 1.0f)), 48000), kQuorinNoError);
    PrepareAndAdopt();
    const Planar processed = ReadProcessedImpulse(engine.get());
    ASSERT_EQ(processed.size(), 1u);
    ASSERT_EQ(static_cast<int>(processed[0].size()), length);
    const double g0 = std::pow(10.0, -6.0 / 20.0);
    const double g1 = std::pow(10.0, -20.0 / 20.0);
    for (int i = 0; i < length; ++i)
    {
        double expected = 1.0;
        // Positions 0.2 and 0.8 of 10000 samples are samples 2000 and 8000; between them the gain
        // falls linearly, e.g. at 5000 it is 0.501 + 3000 × (0.1 − 0.501) / 6000 ≈ 0.30.
        if (i >= 2000 && i < 8000)
            expected = g0 + (i - 2000) * (g1 - g0) / 6000.0;
        ASSERT_NEAR(processed[0][static_cast<std::size_t>(i)], expected, 1e-5) << i;
    }
    // 10^(-6/20) ≈ 0.501 at the first point and 10^(-20/20) = 0.1 just before the second.
    EXPECT_NEAR(processed[0][2000], 0.501, 0.001);
    EXPECT_NEAR(processed[0][7999], 0.1, 0.001);

    // Fewer than two points keep the envelope; positions out of range are
    // limited and stay, with kQuorinInvalidArgument.
    EXPECT_EQ(engine->SetEnvelope(nullptr, 2), kQuorinInvalidArgument);
    EXPECT_EQ(engine->GetEnvelope(nullptr), 2);
    _EnvelopePoint_ a{0.0f, 1.5f};
    _EnvelopePoint_ b{-3.0f, 0.5f};
    _EnvelopePoint_ c{-6.0f, -0.25f};
    _EnvelopePoint_* unsorted[3] = {&a, &b, &c};
    // Positions 1.5 and -0.25 are out of range: the call returns kQuorinInvalidArgument yet keeps
    // all three points, limited to [0, 1].
    EXPECT_EQ(engine->SetEnvelope(unsorted, 3), kQuorinInvalidArgument);
    _EnvelopePoint_ three[3] = {};
    _EnvelopePoint_* threePoints[3] = {&three[0], &three[1], &three[2]};
    ASSERT_EQ(engine->GetEnvelope(threePoints), 3);
    // Sorted: c, limited from -0.25 to 0, comes first; a, limited from 1.5 to 1, comes last.
    EXPECT_EQ(three[0].fPosition, 0.0f);
    EXPECT_EQ(three[0].fGainDb, -6.0f);
    EXPECT_EQ(three[1].fPosition, 0.5f);
    EXPECT_EQ(three[2].fPosition, 1.0f);
    EXPECT_EQ(three[2].fGainDb, 0.0f);
}
