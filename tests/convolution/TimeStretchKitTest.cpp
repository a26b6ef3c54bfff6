#include "support/ConvolutionTestSignals.h"
#include "timestretch/CTimeStretchMC.h"
#include "timestretch/CTimeStretchMCIf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int kBlock = 256;
constexpr int kRate = 48000;

struct StretcherDeleter
{
    void operator()(CTimeStretchMCIf* stretcher) const { CTimeStretchMCIf::DestroyInstance(stretcher); }
};
using StretcherPtr = std::unique_ptr<CTimeStretchMCIf, StretcherDeleter>;

StretcherPtr MakeStretcher(int channels)
{
    CTimeStretchMCIf* stretcher = nullptr;
    EXPECT_EQ(CTimeStretchMCIf::CreateInstance(stretcher, kBlock, channels, kRate, CTimeStretchMCIf::kModeRealtime),
              kQuorinNoError);
    return StretcherPtr(stretcher);
}

struct StretchRun
{
    Planar output;
    long calls = 0;
    long shortCalls = 0;
    bool allBlocksWhole = true;  // every call returned kQuorinNoError or ended the flush
    bool flushEnded = false;
};

// One run as the engine makes it: blocks of what the kit asks for, the last
// one zero-padded, then the flush until it ends.
StretchRun Stretch(CTimeStretchMCIf& kit, const Planar& input, float stretch, float pitch)
{
    StretchRun run;
    const int channels = static_cast<int>(input.size());
    const long length = static_cast<long>(input[0].size());
    EXPECT_EQ(kit.SetStretchQPitchFactor(stretch, pitch, false), kQuorinNoError);
    const long shortBefore = static_cast<CTimeStretchMC&>(kit).GetNumShortCalls();
    Planar block(static_cast<std::size_t>(channels), std::vector<float>(kBlock, -9.0f));
    std::vector<float*> out;
    for (std::vector<float>& channel : block)
        out.push_back(channel.data());
    run.output.assign(static_cast<std::size_t>(channels), {});
    const auto take = [&](int result) {
        ++run.calls;
        run.allBlocksWhole =
            run.allBlocksWhole && (result == kQuorinNoError || result == CTimeStretchMCIf::kFlushComplete);
        for (int c = 0; c < channels; ++c)
        {
            // Exactly one block per call: every frame was written.
            for (float x : block[static_cast<std::size_t>(c)])
                run.allBlocksWhole = run.allBlocksWhole && x != -9.0f;
            run.output[static_cast<std::size_t>(c)].insert(run.output[static_cast<std::size_t>(c)].end(),
                                                           block[static_cast<std::size_t>(c)].begin(),
                                                           block[static_cast<std::size_t>(c)].end());
            std::fill(block[static_cast<std::size_t>(c)].begin(), block[static_cast<std::size_t>(c)].end(), -9.0f);
        }
    };

    long consumed = 0;
    int frames = kit.GetFramesNeeded();
    std::vector<const float*> in(static_cast<std::size_t>(channels));
    Planar last(static_cast<std::size_t>(channels));
    for (;;)
    {
        if (consumed + frames >= length)
        {
            for (int c = 0; c < channels; ++c)
            {
                last[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(frames), 0.0f);
                std::copy(input[static_cast<std::size_t>(c)].begin() + consumed, input[static_cast<std::size_t>(c)].end(),
                          last[static_cast<std::size_t>(c)].begin());
                in[static_cast<std::size_t>(c)] = last[static_cast<std::size_t>(c)].data();
            }
            take(kit.ProcessData(in.data(), frames, out.data()));
            break;
        }
        for (int c = 0; c < channels; ++c)
            in[static_cast<std::size_t>(c)] = input[static_cast<std::size_t>(c)].data() + consumed;
        take(kit.ProcessData(in.data(), frames, out.data()));
        consumed += frames;
        frames = kit.GetFramesNeeded();
    }
    for (int flush = 0; flush < 10000 && !run.flushEnded; ++flush)
    {
        const int result = kit.ProcessData(nullptr, 0, out.data());
        run.flushEnded = result == CTimeStretchMCIf::kFlushComplete;
        take(result);
    }
    run.shortCalls = static_cast<CTimeStretchMC&>(kit).GetNumShortCalls() - shortBefore;
    EXPECT_EQ(kit.Reset(), kQuorinNoError);
    return run;
}
} // namespace

// Every call gives exactly one block, the flush ends with kFlushComplete, and
// no call runs short while input remains, across the factors the engine uses.
// The output lasts about stretch times as long as the input.
TEST(TimeStretchKitTest, WholeBlocksAcrossTheFactors)
{
    StretcherPtr kit = MakeStretcher(2);
    Planar input = RandomPlanar(2, kRate, 11);
    for (std::vector<float>& channel : input)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] *= std::exp(-3.0f * static_cast<float>(i) / kRate);
    for (const float stretch : {0.5f, 1.0f, 1.5f})
        for (const float pitch : {0.5f, 1.0f, 1.5f})
        {
            SCOPED_TRACE(testing::Message() << "stretch " << stretch << ", pitch " << pitch);
            const StretchRun run = Stretch(*kit, input, stretch, pitch);
            EXPECT_TRUE(run.allBlocksWhole);
            EXPECT_TRUE(run.flushEnded);
            EXPECT_EQ(run.shortCalls, 0);
            // The flush's last block is silent; the content ends near stretch x length.
            long lastSound = 0;
            for (std::size_t i = 0; i < run.output[0].size(); ++i)
                if (std::fabs(run.output[0][i]) > 1e-6f)
                    lastSound = static_cast<long>(i);
            // (Within the library's analysis window, which pitch shifts widen.)
            EXPECT_NEAR(static_cast<double>(lastSound), stretch * kRate, 3000.0);
        }
}

// The output is aligned with the input at frame 0: a click at input frame
// t comes out at stretch x t, within 2 ms (3 ms at the shortest stretch,
// where the library's frames are placed less evenly).
TEST(TimeStretchKitTest, OutputStaysAligned)
{
    StretcherPtr kit = MakeStretcher(1);
    const std::pair<float, double> cases[] = {{0.5f, 0.003}, {0.75f, 0.002}, {1.25f, 0.002}, {1.5f, 0.002}};
    for (const auto& [stretch, toleranceSec] : cases)
        for (const int click : {12000, 12100, 12345})
        {
            SCOPED_TRACE(testing::Message() << "stretch " << stretch << ", click at " << click);
            Planar input(1, std::vector<float>(static_cast<std::size_t>(kRate), 0.0f));
            input[0][static_cast<std::size_t>(click)] = 1.0f;
            const StretchRun run = Stretch(*kit, input, stretch, 1.0f);
            const std::vector<float>& out = run.output[0];
            const long peak = std::max_element(out.begin(), out.end(),
                                               [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                              out.begin();
            EXPECT_NEAR(static_cast<double>(peak), stretch * click, toleranceSec * kRate);
        }
}

// A run after Reset repeats the one before exactly: stretching once and
// copying is the same as stretching twice with equal factors.
TEST(TimeStretchKitTest, RunAfterResetRepeatsExactly)
{
    const Planar input = RandomPlanar(2, kRate / 2, 12);
    for (const float pitch : {1.0f, 0.7f})
    {
        StretcherPtr kit = MakeStretcher(2);
        const StretchRun first = Stretch(*kit, input, 1.3f, pitch);
        const StretchRun second = Stretch(*kit, input, 1.3f, pitch);
        EXPECT_EQ(first.output, second.output) << "pitch " << pitch;
    }
}

TEST(TimeStretchKitTest, RefusesBadArguments)
{
    constexpr int kRealtime = CTimeStretchMCIf::kModeRealtime;
    CTimeStretchMCIf* kit = nullptr;
    EXPECT_EQ(CTimeStretchMCIf::CreateInstance(kit, kBlock, 49, kRate, kRealtime), kQuorinInvalidArgument);
    EXPECT_EQ(kit, nullptr);
    EXPECT_EQ(CTimeStretchMCIf::CreateInstance(kit, kBlock, 0, kRate, kRealtime), kQuorinInvalidArgument);
    EXPECT_EQ(CTimeStretchMCIf::CreateInstance(kit, 0, 2, kRate, kRealtime), kQuorinInvalidArgument);
    EXPECT_EQ(CTimeStretchMCIf::CreateInstance(kit, kBlock, 2, kRate, 1), kQuorinInvalidArgument);  // no such mode
    EXPECT_EQ(CTimeStretchMCIf::DestroyInstance(kit), kQuorinInvalidArgument);

    ASSERT_EQ(CTimeStretchMCIf::CreateInstance(kit, kBlock, 48, kRate, kRealtime), kQuorinNoError);
    float stretch = 0.1f;
    EXPECT_EQ(kit->SetStretchQPitchFactor(stretch, 0.5f, false), kQuorinInvalidArgument);
    stretch = 4.0f;
    EXPECT_EQ(kit->SetStretchQPitchFactor(stretch, 3.0f, false), kQuorinInvalidArgument);
    stretch = 1.25f;
    EXPECT_EQ(kit->SetStretchQPitchFactor(stretch, 1.0f, false), kQuorinNoError);
    EXPECT_EQ(stretch, 1.25f);
    EXPECT_GE(kit->GetFramesNeeded(), 1);
    EXPECT_EQ(kit->ProcessData(nullptr, 0, nullptr), kQuorinInvalidArgument);
    EXPECT_EQ(CTimeStretchMCIf::DestroyInstance(kit), kQuorinNoError);
    EXPECT_EQ(kit, nullptr);
}
