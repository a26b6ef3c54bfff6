/*
 * Tests how a convolution engine takes on a published impulse: LoadImpulse leaves it pending in a
 * gate, Adopt makes it current between blocks, and Process then convolves with it. The fixture
 * builds a 48 kHz stereo engine with a 128-sample block and compares fresh noise through it
 * against a direct convolution delayed by the engine block. Other cases check that refused loads,
 * oversized Process calls and re-initialisation leave the state as the test accessor reports it.
 * GetProcessImpulseResponse is checked to read the adopted impulse back, also while another thread
 * runs Process.
 */
#include "support/ConvolutionTestSignals.h"
#include "support/ConvolverTestAccess.h"
#include "support/EngineHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using Access = CConvolverTestAccess;

namespace
{
// Engine block size B; the convolution check expects the output delayed by this many samples.
constexpr int kBlock = 128;

class ConvolverAdoptionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(engine->Initialize(48000, 2, kBlock), kQuorinNoError);
        // Normalisation is set to 0 because the checks compare the output and the read-back with
        // the impulse exactly as loaded.
        ASSERT_EQ(engine->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    }

    // Fresh noise through the engine comes out convolved with `impulse`.
    void ExpectConvolvingWith(const Planar& impulse, int hostBlock, int engineBlock = kBlock)
    {
        // 8192 samples of seed 65 outlast the 5000-sample first impulse, so the whole impulse
        // takes part.
        const Planar input = RandomPlanar(2, 8192, 65);
        // The host pattern is one size repeated, and it may differ from engineBlock, as 77 and 100
        // do.
        const Planar output = ProcessInBlocks(engine.get(), input, {hostBlock});
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LT(RelativeConvolutionError(output[channel], input[channel], impulse[channel], engineBlock), 1e-5)
                << "channel " << channel;
    }

    EngineHandle engine;
    // Two impulses with different lengths and seeds, so a leftover of one shows up as error
    // against the other.
    const Planar first = RandomPlanar(2, 5000, 61);
    const Planar second = RandomPlanar(2, 700, 62);
};
} // namespace

// A new impulse becomes current between two blocks: the history restarts,
// the first B samples are silent and nothing of the old tail remains.
TEST_F(ConvolverAdoptionTest, NewImpulseRestartsTheHistory)
{
    ASSERT_EQ(LoadImpulse(engine.get(), first), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    // 3000 samples in host blocks of 100 fill the history with first's tail before the switch.
    ProcessInBlocks(engine.get(), RandomPlanar(2, 3000, 63), {100});

    ASSERT_EQ(LoadImpulse(engine.get(), second), kQuorinNoError);
    EXPECT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    // Fresh noise must match second alone within 1e-5, so any remains of first's tail in the
    // history would fail here.
    ExpectConvolvingWith(second, 100);
}

TEST_F(ConvolverAdoptionTest, SecondPublishBeforeAdoptionIsRefused)
{
    ASSERT_EQ(LoadImpulse(engine.get(), first), kQuorinNoError);
    // The gate still holds first, so the second publish is refused and the state stays kPending.
    EXPECT_EQ(LoadImpulse(engine.get(), second), kQuorinNotReady);
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kPending);

    // The first one is still the one adopted.
    EXPECT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    ExpectConvolvingWith(first, kBlock);
}

// Refused loads change nothing: the current impulse keeps playing.
TEST_F(ConvolverAdoptionTest, BadLoadsChangeNothing)
{
    ASSERT_EQ(LoadImpulse(engine.get(), first), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    const Planar three = RandomPlanar(3, 100, 67);
    // Three channels against a two-channel engine is refused.
    EXPECT_EQ(LoadImpulse(engine.get(), three), kQuorinInvalidArgument);
    const float* channels[2] = {first[0].data(), nullptr};
    // In turn: a null channel pointer, then zero length, then a null channel array; each must be
    // refused.
    EXPECT_EQ(CConvolverSeam::LoadProcessedImpulse(engine.get(), channels, 5000, 2), kQuorinInvalidArgument);
    channels[1] = first[1].data();
    EXPECT_EQ(CConvolverSeam::LoadProcessedImpulse(engine.get(), channels, 0, 2), kQuorinInvalidArgument);
    EXPECT_EQ(CConvolverSeam::LoadProcessedImpulse(engine.get(), nullptr, 5000, 2), kQuorinInvalidArgument);
    // After all refusals the gate is still kReady and the processed impulse is still first's 5000
    // samples.
    EXPECT_EQ(Access::GateState(engine.get()), CProcessGate::kReady);
    EXPECT_EQ(Access::ProcessedLength(engine.get()), 5000);
    ExpectConvolvingWith(first, 77);
}

// More than 16384 samples are refused before anything is read or written.
TEST_F(ConvolverAdoptionTest, OversizedCallLeavesTheBuffersAlone)
{
    ASSERT_EQ(LoadImpulse(engine.get(), first), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    // 16385 is one above the 16384 limit; every sample is 0.25 so any write is visible.
    Planar buffers(2, std::vector<float>(16385, 0.25f));
    float* pointers[2] = {buffers[0].data(), buffers[1].data()};
    EXPECT_EQ(engine->Process(const_cast<const float**>(pointers), pointers, 16385), kQuorinInvalidArgument);
    for (const std::vector<float>& channel : buffers)
        EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float x) { return x == 0.25f; }));
    // The refused call must not advance the block counter, which the test expects at 1.
    EXPECT_EQ(Access::BlockCounter(engine.get()), 1);
}

// The pending impulse was laid out for the old block size; a
// re-initialisation drops it instead of adopting it.
TEST_F(ConvolverAdoptionTest, ReinitialisationDropsThePendingImpulse)
{
    ASSERT_EQ(LoadImpulse(engine.get(), first), kQuorinNoError);
    // Re-initialising to block 2048 while first is still pending with a layout for block 128.
    ASSERT_EQ(engine->Initialize(48000, 2, 2048), kQuorinNoError);
    Planar buffers = RandomPlanar(2, 4096, 69);
    float* pointers[2] = {buffers[0].data(), buffers[1].data()};
    // With no impulse current, Process reports kQuorinNotReady and the checks below expect silence
    // in the in-place buffers.
    EXPECT_EQ(engine->Process(const_cast<const float**>(pointers), pointers, 4096), kQuorinNotReady);
    EXPECT_EQ(Access::NumActivePartitions(engine.get()), 0);
    EXPECT_EQ(PeakOf(buffers[0]) + PeakOf(buffers[1]), 0.0f);
    // And the engine works with the new block size afterwards.
    ASSERT_EQ(LoadImpulse(engine.get(), second), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    // The expected delay is now 2048, the new block size.
    ExpectConvolvingWith(second, 2048, 2048);
}

// GetProcessImpulseResponse gives back the impulse as Process uses it.
TEST_F(ConvolverAdoptionTest, ProcessedImpulseReadsBack)
{
    int length = -1;
    int channels = -1;
    EXPECT_EQ(engine->GetProcessImpulseResponse(nullptr, &length, &channels), kQuorinNotReady);

    struct Case
    {
        int numChannels;
        int length;
        int stored;
        bool cut;  // to the coverage of the layout for the stored length
    };
    // Stored 0 takes the layout from the length; 777 with 20000 stored keeps all samples; one
    // sample is the shortest impulse; 900 with only 400 stored is cut to that layout's coverage.
    const Case cases[] = {{2, 5000, 0, false}, {1, 777, 20000, false}, {2, 1, 0, false}, {2, 900, 400, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.numChannels << " channels, " << c.length << " samples");
        const int expectedLength = c.cut ? Access::LayoutCoverage(kBlock, c.stored, 48000.0f) : c.length;
        if (c.cut)
        {
            // Guards that the cut case really cuts.
            ASSERT_LT(expectedLength, c.length);
        }
        const Planar impulse = RandomPlanar(c.numChannels, c.length, 71);
        ASSERT_EQ(LoadImpulse(engine.get(), impulse, c.stored), kQuorinNoError);
        // The loaded impulse is pending, not current, so even the size query is refused.
        EXPECT_EQ(engine->GetProcessImpulseResponse(nullptr, &length, &channels), kQuorinNotReady);
        ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);

        // Null buffers ask for the sizes only: length and channels are filled but the call returns
        // kQuorinInvalidArgument.
        EXPECT_EQ(engine->GetProcessImpulseResponse(nullptr, &length, &channels), kQuorinInvalidArgument);
        EXPECT_EQ(length, expectedLength);
        EXPECT_EQ(channels, c.numChannels);

        // One extra sample per channel is preset to 9.0 as a sentinel against writes past length.
        Planar readBack(c.numChannels, std::vector<float>(expectedLength + 1, 9.0f));
        std::vector<float*> pointers;
        for (std::vector<float>& channel : readBack)
            pointers.push_back(channel.data());
        length = -1;
        channels = -1;
        ASSERT_EQ(engine->GetProcessImpulseResponse(pointers.data(), &length, &channels), kQuorinNoError);
        EXPECT_EQ(length, expectedLength);
        EXPECT_EQ(channels, c.numChannels);
        for (int channel = 0; channel < c.numChannels; ++channel)
        {
            const float peak = PeakOf(impulse[channel]);
            double worst = 0.0;
            for (int i = 0; i < expectedLength; ++i)
                worst = std::max(worst, std::fabs(static_cast<double>(readBack[channel][i]) - impulse[channel][i]));
            // Tolerance scales with each channel's peak: 1e-6 of its largest absolute sample.
            EXPECT_LE(worst, 1e-6 * peak) << "channel " << channel;
            EXPECT_EQ(readBack[channel][expectedLength], 9.0f);
        }
    }
}

// The read-back brings its own scratch and transforms: run under
// ThreadSanitizer, a call while Process loops on another thread is clean and
// neither side disturbs the other.
TEST_F(ConvolverAdoptionTest, ReadBackWhileProcessRuns)
{
    ASSERT_EQ(LoadImpulse(engine.get(), first), kQuorinNoError);
    ASSERT_EQ(Adopt(engine.get()), kQuorinInvalidArgument);
    const Planar input = RandomPlanar(2, 20 * kBlock, 72);

    // The output of an undisturbed run.
    EngineHandle alone;
    // A second engine with the same setup, impulse and input gives the reference output with no
    // concurrent read-back.
    ASSERT_EQ(alone->Initialize(48000, 2, kBlock), kQuorinNoError);
    ASSERT_EQ(alone->SetParameter(kQuorinNormalize, 0.0f), kQuorinNoError);
    ASSERT_EQ(LoadImpulse(alone.get(), first), kQuorinNoError);
    ASSERT_EQ(Adopt(alone.get()), kQuorinInvalidArgument);
    const Planar expected = ProcessInBlocks(alone.get(), input, {kBlock});

    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::atomic<int> rounds{0};
    std::thread audio([&] {
        // Runs until stop is set, but completes at least two rounds so the comparison happens even
        // if the reads finish first.
        while (!stop.load() || rounds.load() < 2)
        {
            // Reset empties the history so each pass can equal expected, which came from a fresh
            // engine.
            engine->Reset();
            if (ProcessInBlocks(engine.get(), input, {kBlock}) != expected)
                mismatches.fetch_add(1);
            rounds.fetch_add(1);
        }
    });
    Planar readBack(2, std::vector<float>(5000));
    float* pointers[2] = {readBack[0].data(), readBack[1].data()};
    int length = 0;
    int channels = 0;
    int readFailures = 0;
    // Twenty read-backs; a failed call and each sample more than 1e-5 off first both count as
    // failures.
    for (int call = 0; call < 20; ++call)
    {
        if (engine->GetProcessImpulseResponse(pointers, &length, &channels) != kQuorinNoError)
            ++readFailures;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 5000; ++i)
                readFailures += std::fabs(readBack[channel][i] - first[channel][i]) > 1e-5f;
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(readFailures, 0);
    EXPECT_EQ(mismatches.load(), 0);
}
