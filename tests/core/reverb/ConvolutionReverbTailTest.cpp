// The tail the loader reports for the host: known from the impulse file's
// header before any pass, and the pass's own figure once it has run.

#include "LoaderTestSupport.h"

#include "EmbeddedImpulses.h"

#include <algorithm>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

constexpr double kTinySeconds = TinyImpulseFiles::kNumFrames / (double) impulses::ImpulseFileWriter::kSampleRate;
constexpr double kLatencySeconds = 512.0 / 44100.0; // LoaderTest::prepare's block and rate

struct TailCase
{
    const char* name;
    float stretch;
    int preDelayMs;
};

void PrintTo (const TailCase& c, std::ostream* os) { *os << c.name; }

class LoaderTailTest : public LoaderTest, public testing::WithParamInterface<TailCase> {};

TEST_P (LoaderTailTest, IsKnownBeforeThePassAndUnchangedByIt)
{
    const auto& c = GetParam();
    constexpr int mode = 5;
    const double expected = kTinySeconds * std::max (1.0f, c.stretch) + c.preDelayMs * 0.001 + kLatencySeconds;

    createLoader();
    EXPECT_EQ (loader->getTailSeconds (mode, c.stretch, c.preDelayMs), 0.0) << "no engine yet";

    loader->getRequestedSettings().setStretch (c.stretch);
    loader->getRequestedSettings().setPreDelayMs (c.preDelayMs);
    ASSERT_TRUE (prepare());
    auto& held = holdPass (mode, "SetImpulseResponse");

    EXPECT_EQ (loader->getImpulseTailSeconds(), 0.0);
    EXPECT_NEAR (loader->getTailSeconds (mode, c.stretch, c.preDelayMs), expected, 1.0e-12);

    held.release();
    settle();
    EXPECT_NEAR (loader->getImpulseTailSeconds(), expected, 1.0e-12);
    EXPECT_EQ (loader->getTailSeconds (mode, c.stretch, c.preDelayMs), loader->getImpulseTailSeconds());

    // Other settings or another mode than the pass prepared: the header's figure.
    EXPECT_NEAR (loader->getTailSeconds (mode, 1.5f, 100), kTinySeconds * 1.5 + 0.1 + kLatencySeconds, 1.0e-12);
    EXPECT_EQ (loader->getTailSeconds (6, c.stretch, c.preDelayMs), loader->estimateTailSeconds (6, c.stretch, c.preDelayMs));
}

INSTANTIATE_TEST_SUITE_P (Settings, LoaderTailTest, testing::Values (
    TailCase { "Unstretched", 1.0f, 0 },
    TailCase { "StretchedWithPreDelay", 1.4f, 120 },
    TailCase { "ShrunkKeepsTheFullLength", 0.7f, 0 }),
    [] (const testing::TestParamInfo<TailCase>& param) { return std::string (param.param.name); });

TEST_F (LoaderTest, TheTailIsZeroForModesWithoutAFileOrOneNoFormatReads)
{
    files.spoil (7);
    ASSERT_TRUE (prepare());

    for (int mode : { -1, 0, 1, 7, 23 })
        EXPECT_EQ (loader->getTailSeconds (mode, 1.0f, 10), 0.0) << mode;
}

// The embedded files, decoded whole by a pass: each header's length is the
// decoded one, so the figure known at once is the pass's to the last bit.
TEST (LoaderTailOfEmbeddedImpulses, HeaderFigureEqualsThePassFigureForEveryMode)
{
    RecordingEngineFactory engines;
    ConvolutionReverb loader (engines.factory(), getEmbeddedImpulsesByMode (kLastEmbeddedImpulseMode + 1));
    ASSERT_TRUE (loader.replaceEngine (48000.0, 2, 512));
    loader.getRequestedSettings().setStretch (1.3f);
    loader.getRequestedSettings().setPreDelayMs (35);

    for (int mode = kFirstEmbeddedImpulseMode; mode <= kLastEmbeddedImpulseMode; ++mode)
    {
        const double beforePass = loader.getTailSeconds (mode, 1.3f, 35);
        EXPECT_GT (beforePass, 0.035) << mode;

        loader.queueImpulse (mode);
        ASSERT_TRUE (loader.waitUntilIdle (LoaderTest::kTimeoutMs)) << mode;
        EXPECT_EQ (loader.getImpulseTailSeconds(), beforePass) << mode;
    }
}

} // namespace
