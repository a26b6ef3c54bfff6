// What the reverb's settings do to the sound, heard through the built bundle:
// the impulse decay re-shapes the impulse, and at low host rates the filter
// cut-offs above half the rate stay harmless. Rendered offline, so that every
// block waits for the loader's pass and carries the current impulse.

#include "support/AudioTestUtilities.h"
#include "HostedParameterAccess.h"
#include "support/HostedPlugin.h"

#include "NuvraImpulses.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using halcyra::test::HostedPlugin;
using halcyra::test::noise;
using halcyra::test::normalisedMode;
using halcyra::test::setHostedParameter;
using halcyra::NuvraParameter;

namespace
{

constexpr int kRoomMedium = 16;
constexpr int kBlock = 512;

/** A noise burst of burstSeconds followed by silence up to totalSeconds,
    rendered in blocks; what came out. */
juce::AudioBuffer<float> renderBurst (HostedPlugin& plugin, double rate, double burstSeconds, double totalSeconds, int seed)
{
    const int burst = (int) std::lround (burstSeconds * rate);
    const int total = (int) std::lround (totalSeconds * rate);
    auto signal = noise (2, total, seed);
    signal.clear (burst, total - burst);
    for (int start = 0; start < total; start += kBlock)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, std::min (kBlock, total - start));
        plugin.process (block);
    }
    return signal;
}

double energy (const juce::AudioBuffer<float>& buffer, double rate, double fromSeconds, double toSeconds)
{
    const int from = (int) std::lround (fromSeconds * rate);
    const int to = std::min (buffer.getNumSamples(), (int) std::lround (toSeconds * rate));
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);
    return sum;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

constexpr double kDecayRate = 48000.0;

/** Late over early energy of a burst through the plug-in as it is, in dB:
    early is the first 0.3 s after the burst, late 0.6 s to 1.6 s. */
double lateToEarlyDb (HostedPlugin& plugin)
{
    const auto output = renderBurst (plugin, kDecayRate, 0.05, 1.8, 5);
    const double early = energy (output, kDecayRate, 0.05, 0.35);
    const double late = energy (output, kDecayRate, 0.65, 1.65);
    EXPECT_GT (early, 0.0) << "no reverb";
    return 10.0 * std::log10 ((late + 1.0e-30) / (early + 1.0e-30));
}

/** The same for "Room Medium" with the impulse decay set before the impulse
    loads. */
double lateToEarlyDb (float impulseDecay)
{
    HostedPlugin plugin (kDecayRate, kBlock);
    EXPECT_TRUE (plugin.isLoaded());
    if (! plugin.isLoaded())
        return 0.0;
    plugin.get().setNonRealtime (true);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::impulseDecay), impulseDecay);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (kRoomMedium));

    SCOPED_TRACE ("impulse decay " + juce::String (impulseDecay));
    return lateToEarlyDb (plugin);
}

} // namespace

TEST (ImpulseDecay, LateEnergyFallsWithTheSetting)
{
    const double full = lateToEarlyDb (1.0f);
    const double half = lateToEarlyDb (0.5f);
    const double none = lateToEarlyDb (0.0f);

    // Decay 1 leaves the impulse as it is; 0.5 glides to -18 dB over most of
    // it; 0 reaches silence within half a second.
    RecordProperty ("lateToEarlyDb", (juce::String (full) + " / " + juce::String (half) + " / " + juce::String (none)).toStdString());
    EXPECT_GT (full - half, 3.0) << "full " << full << " dB, half " << half << " dB";
    EXPECT_GT (half - none, 10.0) << "half " << half << " dB, none " << none << " dB";
}

//==============================================================================
// Turned while a convolution mode plays, the impulse decay has the impulse
// decoded again with the new ramp: the late energy follows the setting, as
// if it had been set before the impulse loaded.
struct DecayTurnCase
{
    const char* name;
    float from, to; // normalised
    double atLeastDb; // the change of the late-to-early ratio, in the setting's direction
};

void PrintTo (const DecayTurnCase& c, std::ostream* os) { *os << c.name; }

class ImpulseDecayTurned : public testing::TestWithParam<DecayTurnCase> {};

TEST_P (ImpulseDecayTurned, WhilePlayingReshapesTheImpulse)
{
    const auto& c = GetParam();
    HostedPlugin plugin (kDecayRate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    plugin.get().setNonRealtime (true);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::impulseDecay), c.from);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (kRoomMedium));
    const double before = lateToEarlyDb (plugin);

    // A steady input, the setting turned halfway through, then silence until
    // the old tail has rung out.
    constexpr int kBlocks = 60;
    for (int block = 0; block < kBlocks; ++block)
    {
        if (block == kBlocks / 2)
            setHostedParameter (plugin, parameterIdOf (NuvraParameter::impulseDecay), c.to);
        auto buffer = noise (2, kBlock, 100 + block);
        plugin.process (buffer);
    }
    renderBurst (plugin, kDecayRate, 0.0, 3.0, 0);

    const double after = lateToEarlyDb (plugin);
    const double change = c.to < c.from ? before - after : after - before;
    EXPECT_GT (change, c.atLeastDb) << "before " << before << " dB, after " << after << " dB";
    // Below -100 dB the late part is silence, whatever its exact level.
    EXPECT_NEAR (std::max (after, -100.0), std::max (lateToEarlyDb (c.to), -100.0), 1.0);
}

INSTANTIATE_TEST_SUITE_P (ImpulseDecay, ImpulseDecayTurned, testing::Values (
    DecayTurnCase { "FullToNone", 1.0f, 0.0f, 10.0 },
    DecayTurnCase { "FullToHalf", 1.0f, 0.5f, 3.0 },
    DecayTurnCase { "NoneToFull", 0.0f, 1.0f, 10.0 }),
    [] (const testing::TestParamInfo<DecayTurnCase>& param) { return std::string (param.param.name); });

//==============================================================================
struct LowRateCase
{
    double rate;
    int mode;
};

class LowRateFilters : public testing::TestWithParam<LowRateCase>
{
};

// At 22.05 kHz and 32 kHz the filter parameters reach 22 kHz and the
// impulse's filters 20 kHz, above half the rate: at the defaults and at both
// ends of the filters and the damping, the output stays finite.
TEST_P (LowRateFilters, OutputStaysFiniteAtTheFiltersExtremes)
{
    const auto c = GetParam();
    HostedPlugin plugin (c.rate, kBlock);
    ASSERT_TRUE (plugin.isLoaded());
    plugin.get().setNonRealtime (true);
    setHostedParameter (plugin, parameterIdOf (NuvraParameter::mode), normalisedMode (c.mode));

    struct Setting
    {
        const char* name;
        float hpf, lpf, damping, filterPreReverb; // normalised
    };
    const Setting settings[] = {
        { "defaults", 0.0f, 1.0f, 0.5f, 0.0f },
        { "top cut-offs, damping +1", 1.0f, 1.0f, 1.0f, 0.0f },
        { "top cut-offs before the reverb, damping -1", 1.0f, 1.0f, 0.0f, 1.0f },
        { "bottom cut-offs, damping -1", 0.0f, 0.0f, 0.0f, 0.0f },
    };
    int seed = 0;
    for (const auto& setting : settings)
    {
        SCOPED_TRACE (setting.name);
        setHostedParameter (plugin, parameterIdOf (NuvraParameter::hpf), setting.hpf);
        setHostedParameter (plugin, parameterIdOf (NuvraParameter::lpf), setting.lpf);
        setHostedParameter (plugin, parameterIdOf (NuvraParameter::damping), setting.damping);
        setHostedParameter (plugin, parameterIdOf (NuvraParameter::filterPreReverb), setting.filterPreReverb);
        const auto output = renderBurst (plugin, c.rate, 0.05, 0.4, ++seed);
        EXPECT_TRUE (allFinite (output));
    }
}

std::vector<LowRateCase> lowRateCases()
{
    std::vector<LowRateCase> cases;
    for (double rate : { 22050.0, 32000.0 })
        for (int mode = 0; mode < 23; ++mode)
            cases.push_back ({ rate, mode });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EveryMode, LowRateFilters, testing::ValuesIn (lowRateCases()),
                          [] (const testing::TestParamInfo<LowRateCase>& info)
                          {
                              return (halcyra::kNuvraImpulses[info.param.mode].removeCharacters (" ") + "_"
                                      + juce::String (juce::roundToInt (info.param.rate)) + "Hz")
                                  .toStdString();
                          });
