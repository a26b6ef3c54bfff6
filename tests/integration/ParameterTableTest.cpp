// Every parameter as a host sees it through the built bundle: position, ID,
// name, steps and value texts.

#include "support/HostedPlugin.h"
#include "TemporaryUserFolders.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <iterator>

using halcyra::test::HostedPlugin;
using halcyra::test::vst3IdFor;
using halcyra::NuvraParameter;

namespace
{

constexpr int kContinuous = 0;

struct ParameterRow
{
    juce::String id;
    juce::String name;
    int steps; // kContinuous: no steps reported
    const char* textAtZero;
    const char* textAtOne;
    const char* textAtDefault;
};

// In the order the host lists them: the globals, then the groups "Input",
// "Nuvra", "EQ", "Width" and "Output".
const ParameterRow parameterTable[] = {
    { halcyra::kParameter_GlobalUISize, halcyra::kParameter_GlobalUISize, 3, "Small", "Large", "Small" },
    { halcyra::kParameter_GlobalMixLock, halcyra::kParameter_GlobalMixLock, 2, "Off", "On", "Off" },
    { halcyra::kParameter_GlobalMix, halcyra::kParameter_GlobalMix, kContinuous, "0 %", "100 %", "100 %" },
    { halcyra::kParameter_GlobalBypass, halcyra::kParameter_GlobalBypass, kContinuous, "0 %", "100 %", "0 %" },

    { parameterIdOf (NuvraParameter::inputGain), "Gain", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },

    { parameterIdOf (NuvraParameter::mode), "Mode", 23, "Matrix", "Spring 2", "Matrix" },
    { parameterIdOf (NuvraParameter::decay), "Decay", kContinuous, "0 %", "100 %", "50 %" },
    { parameterIdOf (NuvraParameter::impulseDecay), "Decay", kContinuous, "0 %", "100 %", "100 %" },
    { parameterIdOf (NuvraParameter::size), "Size", kContinuous, "0 %", "100 %", "50 %" },
    { parameterIdOf (NuvraParameter::predelay), "Predelay", kContinuous, "0 ms", "250 ms", "0 ms" },
    { parameterIdOf (NuvraParameter::damping), "Damping", kContinuous, "-100 %", "100 %", "0 %" },
    { parameterIdOf (NuvraParameter::pitch), "Pitch", kContinuous, "-12 semi", "+12 semi", "0 semi" },
    { parameterIdOf (NuvraParameter::fxPreReverb), "FXPreReverb", 2, "Off", "On", "Off" },
    { parameterIdOf (NuvraParameter::fxMode), "FX Mode", 4, "Pitch", "Phaser", "Pitch" },
    { parameterIdOf (NuvraParameter::fxRate), "FX Rate", kContinuous, "0.050 Hz", "5.0 Hz", "0.230 Hz" },
    { parameterIdOf (NuvraParameter::fxDepth), "FX Depth", kContinuous, "0 %", "100 %", "0 %" },
    { parameterIdOf (NuvraParameter::distortion), "Distortion", kContinuous, "0 %", "100 %", "0 %" },
    { parameterIdOf (NuvraParameter::hpf), "HPF", kContinuous, "10 Hz", "22000 Hz", "10 Hz" },
    { parameterIdOf (NuvraParameter::lpf), "LPF", kContinuous, "10 Hz", "22000 Hz", "22000 Hz" },
    { parameterIdOf (NuvraParameter::filterPreReverb), "FilterPreReverb", 2, "Off", "On", "Off" },

    // The default's normalised value maps back to a hair below 150 and 1000 Hz
    // (149.99995 and 999.9998 in float), which the text takes for the whole number.
    { parameterIdOf (NuvraParameter::eqFrequency1), "Freq1", kContinuous, "20 Hz", "20000 Hz", "150 Hz" },
    { parameterIdOf (NuvraParameter::eqGain1), "Gain1", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },
    { parameterIdOf (NuvraParameter::eqFrequency2), "Freq2", kContinuous, "20 Hz", "20000 Hz", "1000 Hz" },
    { parameterIdOf (NuvraParameter::eqGain2), "Gain2", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },
    { parameterIdOf (NuvraParameter::eqFrequency3), "Freq3", kContinuous, "20 Hz", "20000 Hz", "3000 Hz" },
    { parameterIdOf (NuvraParameter::eqGain3), "Gain3", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },

    { parameterIdOf (NuvraParameter::widthAmount), "Amount", kContinuous, "0 %", "100 %", "100 %" },

    { parameterIdOf (NuvraParameter::outputGain), "Gain", kContinuous, "-10.0 dB", "10.0 dB", "0.0 dB" },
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
