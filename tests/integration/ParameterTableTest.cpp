// Every parameter as a host sees it through the built bundle: position, ID,
// name, steps and value texts.

#include "support/HostedPlugin.h"
#include "TemporaryUserFolders.h"

#include <gtest/gtest.h>

#include <iterator>

using halcyra::test::HostedPlugin;
using halcyra::test::vst3IdFor;

namespace
{

constexpr int kContinuous = 0;

struct ParameterRow
{
    const char* id;
    const char* name;
    int steps; // kContinuous: no steps reported
    const char* textAtZero;
    const char* textAtOne;
    const char* textAtDefault;
};

// In the order the host lists them: the globals, then the groups "Input",
// "Nuvra", "EQ", "Width" and "Output".
const ParameterRow parameterTable[] = {
    { "GlobalUISize", "GlobalUISize", 3, "Small", "Large", "Small" },
    { "GlobalMixLock", "GlobalMixLock", 2, "Off", "On", "Off" },
    { "GlobalMix", "GlobalMix", kContinuous, "0 %", "100 %", "100 %" },
    { "GlobalBypass", "GlobalBypass", kContinuous, "0 %", "100 %", "0 %" },

    { "InputGain", "Gain", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },

    { "NuvraMode", "Mode", 23, "Matrix", "Spring 2", "Matrix" },
    { "NuvraDecay", "Decay", kContinuous, "0 %", "100 %", "50 %" },
    { "NuvraImpulseDecay", "Decay", kContinuous, "0 %", "100 %", "100 %" },
    { "NuvraSize", "Size", kContinuous, "0 %", "100 %", "50 %" },
    { "NuvraPredelay", "Predelay", kContinuous, "0 ms", "250 ms", "0 ms" },
    { "NuvraDamping", "Damping", kContinuous, "-100 %", "100 %", "0 %" },
    { "NuvraPitch", "Pitch", kContinuous, "-12 semi", "+12 semi", "0 semi" },
    { "NuvraFXPreReverb", "FXPreReverb", 2, "Off", "On", "Off" },
    { "NuvraFXMode", "FX Mode", 4, "Pitch", "Phaser", "Pitch" },
    { "NuvraFXRate", "FX Rate", kContinuous, "0.050 Hz", "5.0 Hz", "0.230 Hz" },
    { "NuvraFXDepth", "FX Depth", kContinuous, "0 %", "100 %", "0 %" },
    { "NuvraDistortion", "Distortion", kContinuous, "0 %", "100 %", "0 %" },
    { "NuvraHPF", "HPF", kContinuous, "10 Hz", "22000 Hz", "10 Hz" },
    { "NuvraLPF", "LPF", kContinuous, "10 Hz", "22000 Hz", "22000 Hz" },
    { "NuvraFilterPreReverb", "FilterPreReverb", 2, "Off", "On", "Off" },

    // The default's normalised value maps back to a hair below 150 and 1000 Hz
    // (149.99995 and 999.9998 in float), which the text takes for the whole number.
    { "EQFrequency1", "Freq1", kContinuous, "20 Hz", "20000 Hz", "150 Hz" },
    { "EQGain1", "Gain1", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },
    { "EQFrequency2", "Freq2", kContinuous, "20 Hz", "20000 Hz", "1000 Hz" },
    { "EQGain2", "Gain2", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },
    { "EQFrequency3", "Freq3", kContinuous, "20 Hz", "20000 Hz", "3000 Hz" },
    { "EQGain3", "Gain3", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },

    { "WidthAmount", "Amount", kContinuous, "0 %", "100 %", "100 %" },

    { "OutputGain", "Gain", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },
};

// The hosted text functions lock the message manager: this test runs on the
// message thread, as a host's editor would.
TEST (ParameterTable, EveryParameterAsTheHostSeesIt)
{
    // A first start: no stored UI size, no default preset.
    halcyra::test::TemporaryUserFolders::clearCurrent();

    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());

    const auto& parameters = plugin.get().getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (parameterTable)));

    for (int position = 0; position < parameters.size(); ++position)
    {
        const auto& expected = parameterTable[position];
        SCOPED_TRACE (expected.id);
        auto* parameter = parameters[position];

        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (vst3IdFor (expected.id)));

        EXPECT_EQ (parameter->getName (1024), juce::String (expected.name));
        EXPECT_EQ (parameter->getNumSteps(),
                   expected.steps == kContinuous ? juce::AudioProcessor::getDefaultNumParameterSteps() : expected.steps);
        EXPECT_TRUE (parameter->isAutomatable());

        EXPECT_EQ (parameter->getText (0.0f, 1024), juce::String (expected.textAtZero));
        EXPECT_EQ (parameter->getText (1.0f, 1024), juce::String (expected.textAtOne));
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 1024), juce::String (expected.textAtDefault));
    }
}

} // namespace
