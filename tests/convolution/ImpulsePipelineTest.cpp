/*
 * Follows an impulse through the engine. SetImpulseResponse stores it, resampling it to the host
 * rate. ApplyParameterChanges prepares a processed impulse from the stored one and the current
 * settings. The next Process call adopts it, and only then can a new preparation start. A call to
 * Process with null buffers (the Adopt helper) performs the adoption and still returns
 * kQuorinInvalidArgument, which is why the tests expect that code. Internal state such as lengths,
 * split, dirty flags and gate state is read through CConvolverTestAccess.
 */
#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
// Gaussian noise whose level falls by 60 dB over decaySeconds.
Planar DecayingNoise(int channels, int rate, double decaySeconds, double lengthSeconds, uint32_t seed)
{
    // A fixed seed keeps every run's impulse identical, so the tolerances below hold run to run.
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, 0.3f);
    const int length = static_cast<int>(lengthSeconds * rate);
    // One generator runs across all channels in turn, so the channels get different noise of the
    // same length.
    Planar impulse(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(length)));
    for (std::vector<float>& channel : impulse)
        for (int i = 0; i < length; ++i)
            channel[static_cast<std::size_t>(i)] =
                gauss(random) * static_cast<float>(std::pow(10.0, -3.0 * i / (decaySeconds * rate)));
    return impulse;
}

// The output of fresh noise is the convolution with the processed impulse,
// delayed by the block size, on every channel.
void ExpectConvolvingWithProcessedImpulse(quorinIf* engine, int block)
{
    // An empty result means no prepared impulse is readable, for example after a refused
    // preparation.
    const Planar impulse = ReadProcessedImpulse(engine);
    ASSERT_FALSE(impulse.empty());
    const Planar input = RandomPlanar(2, 6000, 41);
    // The input goes in blocks of 300, not the engine block passed as `block`. The check therefore
    // covers host blocks that do not match the engine's.
    const Planar output = ProcessInBlocks(engine, input, {300});
    for (int channel = 0; channel < 2; ++channel)
    {
        // A mono processed impulse serves both channels. Otherwise each channel uses its own.
        const std::vector<float>& h = impulse[impulse.size() == 1 ? 0 : static_cast<std::size_t>(channel)];
        EXPECT_LT(RelativeConvolutionError(output[channel], input[channel], h, block), 1e-5) << "channel " << channel;
        // A non-zero peak keeps an all-zero output from passing the error check.
        EXPECT_GT(PeakOf(output[channel]), 0.0f);
    }
}

// Filled by RecordCall. It lets a test see how many times the preparation callback ran and on
// which thread.
struct CallbackRecord
{
    int calls = 0;
    std::thread::id thread;
};

// The user pointer must point to a CallbackRecord. The thread id is recorded so a test can show
// the callback ran on the caller's thread.
void RecordCall(void* user)
{
    CallbackRecord& record = *static_cast<CallbackRecord*>(user);
    ++record.calls;
    record.thread = std::this_thread::get_id();
}

class ImpulsePipelineTest : public testing::Test
{
protected:
    // Every test here starts from a 48 kHz stereo engine with 256-sample blocks and normalisation
    // off. ExpectConvolvingWithProcessedImpulse is called with that 256 as its delay.
    void SetUp() override
    {
        ASSERT_EQ(engine->Initialize(48000, 2, 256), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    }

    EngineHandle engine;
};
} // namespace

TEST_F(ImpulsePipelineTest, SetImpulseResponseStoresTheImpulse)
{
    // At the host rate the samples are stored as they are.
    const Planar stereo = RandomPlanar(2, 9000, 42);
    ASSERT_EQ(SetImpulse(engine.get(), stereo, 48000), kQuorinNoError);
    // At the host rate nothing is resampled. kQuorinIRLengthSec is then 9000 / 48000 = 0.1875 s.
    EXPECT_EQ(Access::IRLength(engine.get()), 9000);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE(std::equal(stereo[channel].begin(), stereo[channel].end(), Access::StoredChannel(engine.get(), channel)));
    EXPECT_FLOAT_EQ(engine->GetParameter(kQuorinIRLengthSec), 9000.0f / 48000.0f);

    // Another rate is converted, to the end of the impulse; one shorter than
    // the converter's look-ahead keeps at least that look-ahead.
    struct Case
    {
        int length;
        int rate;
        int shortest;
        int longest;
    };
    // The bounds follow from the rate ratio, give or take 2 samples. For example, 132300 samples
    // at 44100 Hz is 3 s, about 144000 at 48 kHz. Likewise 1000 at 96 kHz gives about 500, and
    // 4410 at 22050 Hz gives about 9600. Five samples at 44.1 kHz would scale to about 5.4, so the
    // wide 1 to 20 range allows for the look-ahead.
    const Case cases[] = {{132300, 44100, 143998, 144002},
                          {5, 44100, 1, 20},
                          {1000, 96000, 498, 502},
                          {4410, 22050, 9598, 9602}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " samples at " << c.rate);
        ASSERT_EQ(SetImpulse(engine.get(), RandomPlanar(2, c.length, 43), c.rate), kQuorinNoError);
        EXPECT_GE(Access::IRLength(engine.get()), c.shortest);
        EXPECT_LE(Access::IRLength(engine.get()), c.longest);
        // HasIR stays 1 across each replacement of an existing impulse.
        EXPECT_EQ(Access::HasIR(engine.get()), 1);
    }
}

// Refused impulses change nothing: the impulse stored before stays, and so
// do the settings that a new impulse would reset.
TEST_F(ImpulsePipelineTest, SetImpulseResponseRefusesBadArguments)
{
    const Planar stereo = RandomPlanar(2, 3000, 44);
    ASSERT_EQ(SetImpulse(engine.get(), stereo, 48000), kQuorinNoError);
    ASSERT_EQ(engine->SetStretchnPitch(1.2f, 1.1f, kIRPartEarly), kQuorinNoError);
    // The flags are taken after a valid impulse and a stretch change. A refused call must leave
    // them exactly as they are.
    const int flags = Access::DirtyFlags(engine.get());

    const float* channels[2] = {stereo[0].data(), stereo[1].data()};
    const float* withNull[2] = {stereo[0].data(), nullptr};
    struct Case
    {
        const char* name;
        const float** impulse;
        int length;
        int numChannels;
        int rate;
    };
    // The rate case is one past 500 times the host rate, 24,000,001 Hz. The last case asks for
    // more impulse channels than this two-channel engine has.
    const Case cases[] = {
        {"rate 0", channels, 3000, 2, 0},
        {"rate -1", channels, 3000, 2, -1},
        {"rate above 500 x host", channels, 3000, 2, 500 * 48000 + 1},
        {"null channel", withNull, 3000, 2, 48000},
        {"null impulse", nullptr, 3000, 2, 48000},
        {"no samples", channels, 0, 2, 48000},
        {"three channels", channels, 3000, 3, 48000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine->SetImpulseResponse(c.impulse, c.length, c.numChannels, c.rate), kQuorinInvalidArgument);
        EXPECT_EQ(Access::IRLength(engine.get()), 3000);
        EXPECT_EQ(Access::HasIR(engine.get()), 1);
        // Compared exactly with 1.2 because an accepted impulse would have reset it to 1.
        EXPECT_EQ(engine->GetParameter(kQuorinERStretch), 1.2f);
        EXPECT_EQ(Access::DirtyFlags(engine.get()), flags);
    }
    // At most 8 impulse channels, even on an engine with more.
    EngineHandle wide;
    ASSERT_EQ(wide->Initialize(48000, 9, 256), kQuorinNoError);
    // On the same nine-channel engine, nine impulse channels are refused but one is taken. The
    // limit is on the impulse, not on the engine.
    EXPECT_EQ(SetImpulse(wide.get(), RandomPlanar(9, 100, 45), 48000), kQuorinInvalidArgument);
    EXPECT_EQ(SetImpulse(wide.get(), RandomPlanar(1, 100, 45), 48000), kQuorinNoError);
    EngineHandle eight;
    ASSERT_EQ(eight->Initialize(48000, 8, 256), kQuorinNoError);
    EXPECT_EQ(SetImpulse(eight.get(), RandomPlanar(8, 100, 45), 48000), kQuorinNoError);
    // Eight channels is accepted and also prepares.
    EXPECT_EQ(eight->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);

    // 1 sample at 192 kHz on an 8 kHz engine still leaves samples to convolve.
    EngineHandle slow;
    ASSERT_EQ(slow->Initialize(8000, 1, 256), kQuorinNoError);
    // Going from 192 kHz to 8 kHz divides the length by 24, so one sample becomes 1/24 of a
    // sample. The stored length must still be at least 1.
    EXPECT_EQ(SetImpulse(slow.get(), Planar(1, std::vector<float>(1, 1.0f)), 192000), kQuorinNoError);
    EXPECT_GE(Access::IRLength(slow.get()), 1);
    EXPECT_EQ(slow->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
}

TEST_F(ImpulsePipelineTest, NewImpulseResetsItsSettings)
{
    ASSERT_EQ(SetImpulse(engine.get(), RandomPlanar(2, 3000, 45), 48000), kQuorinNoError);
    // The envelope and filter are made before the second impulse so the test can see which
    // survives it. The envelope's two points do (GetEnvelope returns 2). The filter is removed,
    // and its old handle is refused.
    _EnvelopePoint_ a{-3.0f, 0.1f};
    _EnvelopePoint_ b{-9.0f, 0.9f};
    _EnvelopePoint_* points[2] = {&a, &b};
    void* filter = nullptr;
    ASSERT_EQ(engine->SetEnvelope(points, 2), kQuorinNoError);
    ASSERT_EQ(engine->CreateFilter(&filter, kFilterPeak, kIRPartLate), kQuorinNoError);
    // These settings must come through the new impulse unchanged.
    const std::pair<int, float> kept[] = {
        {kQuorinMix, 0.4f},         {kQuorinNormalize, 1.0f},          {kQuorinDryOnly, 1.0f},
        {kQuorinBlockSize, 1024.0f}, {kQuorinProcessingRate, 24000.0f}, {kQuorinMonoInput, 1.0f}};
    // These settings are impulse-specific and are expected to return to defaults, except the
    // threshold value (see below).
    const std::pair<int, float> reset[] = {
        {kQuorinPreDelayMs, 120.0f}, {kQuorinReverse, 1.0f}, {kQuorinThresholdDb, -30.0f}, {kQuorinCrossfadeSec, 0.3f}};
    for (const auto& setting : kept)
        ASSERT_EQ(engine->SetParameter(setting.first, setting.second), kQuorinNoError);
    for (const auto& setting : reset)
        ASSERT_EQ(engine->SetParameter(setting.first, setting.second), kQuorinNoError);
    ASSERT_EQ(engine->SetStretchnPitch(1.5f, 1.5f, kIRPartEarly), kQuorinNoError);
    ASSERT_EQ(engine->SetStretchnPitch(0.5f, 0.6f, kIRPartLate), kQuorinNoError);

    ASSERT_EQ(SetImpulse(engine.get(), RandomPlanar(1, 2000, 46), 44100), kQuorinNoError);
    // Walks ids 6 to 9 (early and late stretch and pitch). It depends on the numbering pinned in
    // EngineProtocolTest.
    for (int id = kQuorinERStretch; id <= kQuorinLRPitch; ++id)
        EXPECT_EQ(engine->GetParameter(id), 1.0f) << id;
    EXPECT_EQ(engine->GetParameter(kQuorinPreDelayMs), 0.0f);
    EXPECT_EQ(engine->GetParameter(kQuorinReverse), 0.0f);
    // The -30 dB threshold value is kept, but trimming is switched off by the new impulse.
    EXPECT_EQ(Access::TrimOff(engine.get()), 1);
    EXPECT_FLOAT_EQ(engine->GetParameter(kQuorinThresholdDb), -30.0f);  // the threshold value stays
    // The crossfade falls back to 0.05 s, not the 0.3 s set above.
    EXPECT_FLOAT_EQ(engine->GetParameter(kQuorinCrossfadeSec), 0.05f);
    EXPECT_EQ(Access::NumFilters(engine.get()), 0);
    EXPECT_EQ(engine->SetFilterParameter(filter, 100.0f, 0.0f, 1.0f), kQuorinInvalidArgument);
    EXPECT_FLOAT_EQ(engine->GetParameter(kQuorinMix), 0.4f);
    EXPECT_EQ(engine->GetParameter(kQuorinNormalize), 1.0f);
    EXPECT_EQ(engine->GetParameter(kQuorinDryOnly), 1.0f);
    EXPECT_EQ(Access::RequestedBlockSize(engine.get()), 1024);
    EXPECT_EQ(Access::ProcRateRequested(engine.get()), 24000.0f);
    EXPECT_EQ(engine->GetParameter(kQuorinMonoInput), 1.0f);
    EXPECT_EQ(engine->GetEnvelope(nullptr), 2);
    EXPECT_EQ(Access::DirtyFlags(engine.get()), 0x3fd);
}

// The hand-over to Process: refused while nothing is stored or a prepared
// impulse waits, adopted by the next Process call, the callback called once.
TEST_F(ImpulsePipelineTest, PreparationAndAdoption)
{
    // With no impulse stored there is nothing to prepare, so the result is kQuorinNotReady rather
    // than an error about arguments.
    EXPECT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNotReady);

    const Planar impulse = DecayingNoise(2, 48000, 0.2, 0.3, 47);
    ASSERT_EQ(SetImpulse(engine.get(), impulse, 48000), kQuorinNoError);
    CallbackRecord record;
    // The callback runs once, synchronously, inside ApplyParameterChanges, on the calling thread.
    EXPECT_EQ(engine->ApplyParameterChanges(&RecordCall, &record), kQuorinNoError);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.thread, std::this_thread::get_id());
    EXPECT_EQ(Access::DirtyFlags(engine.get()), 0);
    // The gate stays pending until a Process call adopts the prepared impulse.
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kPending);

    // A second preparation before adoption is refused; the stages it marks
    // stay due, so the impulse cannot be read back until prepared again.
    EXPECT_EQ(engine->ApplyParameterChanges(&RecordCall, &record), kQuorinNotReady);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kPending);
    // The null buffers give kQuorinInvalidArgument, but the adoption happens first, as the gate
    // moving to kReady shows.
    EXPECT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kReady);
    EXPECT_TRUE(ReadProcessedImpulse(engine.get()).empty());

    // With the gate ready again, preparation is accepted and adopted, and the impulse can be read
    // back.
    ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
    EXPECT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    // At stretch and pitch 1 the processed impulse is the stored one.
    const Planar processed = ReadProcessedImpulse(engine.get());
    ASSERT_EQ(processed.size(), 2u);
    // Default settings neither trim nor stretch, so the lengths match sample for sample.
    ASSERT_EQ(processed[0].size(), impulse[0].size());
    for (int channel = 0; channel < 2; ++channel)
        for (std::size_t i = 0; i < impulse[0].size(); ++i)
            ASSERT_NEAR(processed[channel][i], impulse[channel][i], 1e-6f) << i;
    ExpectConvolvingWithProcessedImpulse(engine.get(), 256);
}

TEST_F(ImpulsePipelineTest, MonoImpulseConvolvesBothChannels)
{
    ASSERT_EQ(SetImpulse(engine.get(), DecayingNoise(1, 48000, 0.2, 0.3, 48), 48000), kQuorinNoError);
    // Only the late part is stretched, so the merge of the two parts is also exercised with a mono
    // impulse.
    ASSERT_EQ(engine->SetStretchnPitch(1.2f, 1.0f, kIRPartLate), kQuorinNoError);
    ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    // A one-channel impulse reports 1 here even on the stereo engine.
    EXPECT_EQ(engine->GetParameter(kQuorinNumIRChannels), 1.0f);
    ExpectConvolvingWithProcessedImpulse(engine.get(), 256);
}

// A lower processing rate: the impulse goes to that rate on the way.
TEST_F(ImpulsePipelineTest, PreparesForTheProcessingRate)
{
    ASSERT_EQ(SetImpulse(engine.get(), DecayingNoise(2, 48000, 0.3, 0.5, 49), 48000), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinProcessingRate, 24000.0f), kQuorinNoError);
    ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    EXPECT_EQ(engine->GetParameter(kQuorinProcessingRate), 24000.0f);
    // Half a second at 48 kHz is 24000 samples, and at the 24 kHz processing rate that becomes
    // about 12000.
    EXPECT_NEAR(engine->GetParameter(kQuorinProcessedLength), 12000.0f, 2.0f);
    int failures = 0;
    // ProcessInBlocks counts failing calls into `failures`. The peak shows the lower-rate path
    // still produces output.
    const Planar output = ProcessInBlocks(engine.get(), RandomPlanar(2, 8000, 50), {512}, &failures);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(PeakOf(output[0]), 0.01f);
}

// The gain target gives the loudest channel an energy of 0.5, by at most
// 6 dB, and leaves near-silent impulses alone.
TEST_F(ImpulsePipelineTest, NormalisationTarget)
{
    // Each pair is an energy of the loudest channel and its expected gain. The gain works out to
    // sqrt(0.5 / energy), held between 0.5 and 2. For example, 0.125 gives sqrt(4) = 2, and 2.0
    // gives sqrt(0.25) = 0.5. At 0.0011 the raw gain is about 21, held to 2. Energies of 0 and
    // 0.0009 are left at 1, so the cutoff lies between 0.0009 and 0.0011.
    const std::pair<double, float> cases[] = {{0.0, 1.0f},   {0.0009, 1.0f}, {0.0011, 2.0f},
                                              {0.125, 2.0f}, {0.5, 1.0f},    {2.0, 0.5f}};
    for (const auto& [energy, target] : cases)
    {
        SCOPED_TRACE(energy);
        // The loudest channel has the energy; the other one a quarter of it.
        Planar impulse(2, std::vector<float>(1000, 0.0f));
        // A single non-zero sample has energy equal to its square, so the channel energy is
        // exactly `energy`.
        impulse[0][10] = static_cast<float>(std::sqrt(energy));
        impulse[1][20] = static_cast<float>(std::sqrt(energy / 4));
        ASSERT_EQ(SetImpulse(engine.get(), impulse, 48000), kQuorinNoError);
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        EXPECT_NEAR(Access::TargetGain(engine.get()), target, 1e-5f);
        // Each preparation asks for a gain ramp towards the new target.
        EXPECT_EQ(Access::GainRamp(engine.get()), 1);
        // Adopting before the next round is needed. Otherwise the next preparation would be
        // refused with kQuorinNotReady.
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    }
}

// The split stays on the same sample of the stored impulse whatever the
// reversal and a new analysis in between; kQuorinSplit reads it as a
// share of the processed impulse, mirrored while reversed.
TEST_F(ImpulsePipelineTest, SplitBookkeeping)
{
    const Planar impulse = DecayingNoise(2, 48000, 0.5, 1.0, 51);
    ASSERT_EQ(SetImpulse(engine.get(), impulse, 48000), kQuorinNoError);
    // Every change is prepared and adopted at once, so the next SetParameter starts from an
    // adopted state.
    const auto prepare = [&]() {
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    };
    prepare();
    const int split = Access::Split(engine.get());
    const float length = static_cast<float>(Access::ProcessedLength(engine.get()));
    // The share is taken against the processed length. For example, a split at sample 12000 of
    // 48000 reads 0.25 forward and 0.75 reversed.
    const float forward = static_cast<float>(split) / length;
    const float mirrored = 1.0f - forward;
    EXPECT_NEAR(engine->GetParameter(kQuorinSplit), forward, 1e-6f);

    struct Step
    {
        int id;
        float value;
        float share;
    };
    // The -50 dB threshold trims the impulse and analyses it again, so that step is marked -1 and
    // skipped. Going back to -120 dB turns trimming off, and the original split must return,
    // mirrored because reversal is still on.
    const Step steps[] = {
        {kQuorinReverse, 1.0f, mirrored},        {kQuorinReverse, 0.0f, forward},
        {kQuorinReverse, 1.0f, mirrored},        {kQuorinThresholdDb, -50.0f, -1.0f},
        {kQuorinThresholdDb, -120.0f, mirrored}, {kQuorinReverse, 0.0f, forward},
        {kQuorinReverse, 1.0f, mirrored}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << step.id << " = " << step.value);
        ASSERT_EQ(engine->SetParameter(step.id, step.value), kQuorinNoError);
        prepare();
        if (step.share < 0.0f)
        {
            continue;  // trimmed: another analysis
        }
        // The split is kept in samples of the stored impulse, so reversal alone never moves it.
        EXPECT_EQ(Access::Split(engine.get()), split);
        EXPECT_NEAR(engine->GetParameter(kQuorinSplit), step.share, 1e-6f);
    }

    // Set and get agree, also through the early stretch.
    ASSERT_EQ(engine->SetStretchnPitch(1.5f, 1.0f, kIRPartEarly), kQuorinNoError);
    ASSERT_EQ(engine->SetStretchnPitch(1.5f, 1.0f, kIRPartLate), kQuorinNoError);
    prepare();
    // The share is written after the early stretch is in place and must read back the same. It is
    // held within 1e-4 because the split lands on whole samples.
    ASSERT_EQ(engine->SetParameter(kQuorinSplit, 0.3f), kQuorinNoError);
    prepare();
    EXPECT_NEAR(engine->GetParameter(kQuorinSplit), 0.3f, 1e-4f);
}

// With trimming on the adapted impulse starts later than the stored one; the
// merge still splits at the analysed sample. A late part at another pitch
// shows where the merge switches.
TEST_F(ImpulsePipelineTest, TrimmedImpulseSplitsAtTheAnalysedPoint)
{
    Planar impulse = DecayingNoise(2, 48000, 0.5, 1.0, 52);
    for (std::vector<float>& channel : impulse)
        channel.insert(channel.begin(), 3000, 0.0f);
    ASSERT_EQ(SetImpulse(engine.get(), impulse, 48000), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinThresholdDb, -50.0f), kQuorinNoError);
    // With no crossfade and the late part at pitch 0.5, the processed impulse leaves the adapted
    // samples abruptly where the merge switches.
    ASSERT_EQ(engine->SetParameter(kQuorinCrossfadeSec, 0.0f), kQuorinNoError);
    ASSERT_EQ(engine->SetStretchnPitch(1.0f, 0.5f, kIRPartLate), kQuorinNoError);
    ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);

    // AdaptedStart counts in stored-impulse samples. Subtracting it turns the split into an offset
    // within the processed impulse.
    const int start = Access::AdaptedStart(engine.get());
    const int split = Access::Split(engine.get()) - start;
    ASSERT_GT(start, 2000);
    ASSERT_GT(split, 100);
    const Planar processed = ReadProcessedImpulse(engine.get());
    ASSERT_FALSE(processed.empty());
    // The early part is the adapted impulse itself, up to the split.
    int firstDifference = -1;
    for (int i = 0; i < static_cast<int>(processed[0].size()) && firstDifference < 0; ++i)
        if (std::fabs(processed[0][static_cast<std::size_t>(i)] - impulse[0][static_cast<std::size_t>(start + i)]) > 1e-4f)
            firstDifference = i;
    EXPECT_GE(firstDifference, split);
    // The first mismatch must fall at the split or within 8 samples after it. It may come slightly
    // late where the repitched late part happens to match the early samples.
    EXPECT_LT(firstDifference, split + 8);
}

// The loader's calls in its order, on a 48 kHz engine with a 44.1 kHz
// impulse, each with the result the loader expects; then a settings-only pass.
TEST(ImpulsePipelineProductTest, TheLoadersSequence)
{
    EngineHandle engine;
    ASSERT_EQ(engine->Initialize(48000, 2, 512), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinBlockSize, 512.0f), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinMix, 1.0f), kQuorinNoError);
    ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 1.0f), kQuorinNoError);

    const double decaySeconds = 1.2;
    const Planar impulse = DecayingNoise(2, 44100, decaySeconds, 1.6, 53);
    const Planar input = RandomPlanar(2, 24000, 54);
    // The first pass loads the impulse. The 1.3 pass reuses the stored one and changes only
    // settings, as the loader does.
    for (const float stretch : {1.0f, 1.3f})
    {
        SCOPED_TRACE(stretch);
        if (stretch == 1.0f)
        {
            ASSERT_EQ(SetImpulse(engine.get(), impulse, 44100), kQuorinNoError);
        }
        // Filters are created each pass and destroyed after adoption. Each DestroyFilter must
        // clear the caller's handle.
        void* filters[4] = {};
        ASSERT_EQ(engine->CreateFilter(&filters[0], kFilterLowPass, kIRPartEarly), kQuorinNoError);
        ASSERT_EQ(engine->CreateFilter(&filters[1], kFilterHighPass, kIRPartEarly), kQuorinNoError);
        ASSERT_EQ(engine->CreateFilter(&filters[2], kFilterLowPass, kIRPartLate), kQuorinNoError);
        ASSERT_EQ(engine->CreateFilter(&filters[3], kFilterHighPass, kIRPartLate), kQuorinNoError);
        ASSERT_EQ(engine->SetFilterParameter(filters[0], 8000.0f, 0.0f, 0.7071f), kQuorinNoError);
        ASSERT_EQ(engine->SetFilterParameter(filters[1], 600.0f, 0.0f, 0.7071f), kQuorinNoError);
        ASSERT_EQ(engine->SetFilterParameter(filters[2], 8000.0f, 0.0f, 0.7071f), kQuorinNoError);
        ASSERT_EQ(engine->SetFilterParameter(filters[3], 600.0f, 0.0f, 0.7071f), kQuorinNoError);
        ASSERT_EQ(engine->SetStretchnPitch(stretch, 1.0f, kIRPartEarly), kQuorinNoError);
        ASSERT_EQ(engine->SetStretchnPitch(stretch, 1.0f, kIRPartLate), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinPreDelayMs, 20.0f), kQuorinNoError);
        ASSERT_EQ(engine->SetParameter(kQuorinReverse, 0.0f), kQuorinNoError);
        ASSERT_EQ(engine->ApplyParameterChanges(nullptr, nullptr), kQuorinNoError);
        ASSERT_EQ(engine->Process(nullptr, nullptr, 0), kQuorinInvalidArgument);
        for (void*& filter : filters)
        {
            EXPECT_EQ(engine->DestroyFilter(&filter), kQuorinNoError);
            EXPECT_EQ(filter, nullptr);
        }

        int failures = 0;
        // Host blocks of 480 against the 512 engine block, the same mismatch a real host can
        // produce.
        const Planar output = ProcessInBlocks(engine.get(), input, {480}, &failures);
        EXPECT_EQ(failures, 0);
        for (const std::vector<float>& channel : output)
            for (float y : channel)
                ASSERT_TRUE(std::isfinite(y));
        EXPECT_GT(PeakOf(output[0]), 0.01f);
        // The decay time scales with the stretch. At 1.3 the expected value is 1.3 × 1.2 = 1.56 s,
        // within 5%.
        EXPECT_NEAR(engine->GetParameter(kQuorinRT60), stretch * decaySeconds, 0.05 * stretch * decaySeconds);
    }
}
