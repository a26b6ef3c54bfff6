#include "parameters/ParameterFactory.h"
#include "common/CoreConstants.h"
#include "common/ProductInfo.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halcyra;

namespace
{

struct MappingCase
{
    const char* name;
    float (*function) (float, float, float);
    float start, end, input, expected, tolerance;
};

class MappingTest : public testing::TestWithParam<MappingCase> {};

TEST_P (MappingTest, MapsToTheExpectedValue)
{
    const auto& c = GetParam();
    EXPECT_NEAR (c.function (c.start, c.end, c.input), c.expected, c.tolerance) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Mappings, MappingTest, testing::Values (
    MappingCase { "synth map mid", synthFilterMapFunction, 10.0f, 22000.0f, 0.5f, 697.1875f, 1.0e-3f },
    MappingCase { "synth unmap mid", synthFilterUnmapFunction, 10.0f, 22000.0f, 697.1875f, 0.5f, 1.0e-6f },
    MappingCase { "synth unmap below", synthFilterUnmapFunction, 10.0f, 22000.0f, 5.0f, 0.0f, 0.0f },
    MappingCase { "synth unmap above", synthFilterUnmapFunction, 10.0f, 22000.0f, 30000.0f, 1.0f, 0.0f },
    MappingCase { "quadratic map mid", quadraticMapFunction, 0.05f, 5.0f, 0.5f, 1.2875f, 1.0e-6f },
    MappingCase { "quadratic map beyond", quadraticMapFunction, 0.05f, 5.0f, 1.2f, 5.0f, 0.0f },
    MappingCase { "quadratic unmap", quadraticUnMapFunction, 0.05f, 5.0f, 1.2875f, 0.5f, 1.0e-6f },
    MappingCase { "cubic map negative", cubicMapFunction, 2.0f, 8.0f, -0.5f, 2.0f, 0.0f },
    MappingCase { "cubic round trip", cubicUnMapFunction, 0.0f, 8.0f, 1.0f, 0.5f, 1.0e-6f },
    MappingCase { "linear map above", linearMapFunction, -12.0f, 12.0f, 1.5f, 12.0f, 0.0f },
    MappingCase { "linear unmap", linearUnMapFunction, -12.0f, 12.0f, 6.0f, 0.75f, 0.0f }));

struct TextCase
{
    ParameterUnit unit;
    float value;
    const char* expected;
};

class TextTest : public testing::TestWithParam<TextCase> {};

TEST_P (TextTest, TextFunctionShowsValue)
{
    const auto& c = GetParam();
    using TextFunction = juce::String (*) (float, int);
    const TextFunction functions[] = { parameterValueToText, parameterValueToDecibelText, parameterValueToSecondsText,
                                       parameterValueToMsText, parameterValueToHzText, parameterValueToPercentText,
                                       parameterValueToNormalisedPercentText, parameterValueToSemitonesText };
    EXPECT_EQ (functions[c.unit] (c.value, 0).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Texts, TextTest, testing::Values (
    TextCase { Plain, 3.9f, "3" },
    TextCase { Plain, -0.5f, "0" },
    TextCase { Decibel, -3.5f, "-3.5 dB" },
    TextCase { Decibel, -0.04f, "-0.0 dB" },
    TextCase { Decibel, -0.0f, "0.0 dB" },
    TextCase { Decibel, 10.0f, "10.0 dB" },
    TextCase { Seconds, 0.25f, "0.250 s" },
    TextCase { Seconds, 0.4999f, "0.500 s" },
    TextCase { Seconds, 0.5f, "0.50 s" },
    TextCase { Seconds, 0.999f, "1.00 s" },
    TextCase { Seconds, 1.0f, "1.0 s" },
    TextCase { Seconds, 2.5f, "2.5 s" },
    TextCase { Ms, 125.7f, "125 ms" },
    TextCase { Hz, 0.23f, "0.230 Hz" },
    TextCase { Hz, 0.999f, "0.999 Hz" },
    TextCase { Hz, 1.0f, "1.00 Hz" },
    TextCase { Hz, 4.999f, "5.00 Hz" },
    TextCase { Hz, 7.5f, "7.5 Hz" },
    TextCase { Hz, 9.96f, "10.0 Hz" },
    TextCase { Hz, 10.9f, "10 Hz" },
    TextCase { Hz, 697.1875f, "697 Hz" },
    TextCase { Percent, 50.0f, "50 %" },
    TextCase { NormalisedPercent, 0.5f, "50 %" },
    TextCase { NormalisedPercent, 0.999f, "99 %" },
    TextCase { NormalisedPercent, 1.0f, "100 %" },
    TextCase { Semitones, 0.7f, "0 semi" },
    TextCase { Semitones, 1.0f, "+1 semi" },
    TextCase { Semitones, -12.9f, "-12 semi" }));

TEST (ParameterFactory, UnitSelectsTheParametersText)
{
    // 500 over 0..1000 is exactly 0.5 normalised, so the text shows the unit alone.
    const std::pair<ParameterUnit, const char*> cases[] = {
        { Plain, "500" }, { Decibel, "500.0 dB" }, { Seconds, "500.0 s" }, { Ms, "500 ms" },
        { Hz, "500 Hz" }, { Percent, "500 %" }, { NormalisedPercent, "50000 %" }, { Semitones, "+500 semi" }
    };

    for (const auto& [unit, expected] : cases)
    {
        auto parameter = createContinuousParameter ("Id", "Id", { 0.0f, 1000.0f }, 500.0f, Linear, unit);
        EXPECT_EQ (parameter->getCurrentValueAsText().toStdString(), expected) << unit;
    }
}

TEST (ParameterFactory, ContinuousParameterCarriesRangeDefaultAndMapping)
{
    auto parameter = createContinuousParameter ("ProbeFrequency", "Frequency", { 10.0f, 22000.0f }, 697.1875f, SynthFilter, Hz);

    EXPECT_EQ (parameter->getParameterID(), "ProbeFrequency");
    EXPECT_EQ (parameter->getName (100), "Frequency");
    EXPECT_EQ (parameter->getLabel(), "");
    EXPECT_FLOAT_EQ (parameter->range.start, 10.0f);
    EXPECT_FLOAT_EQ (parameter->range.end, 22000.0f);
    EXPECT_FLOAT_EQ (parameter->range.interval, 0.0f);
    const juce::AudioProcessorParameter& base = *parameter;
    EXPECT_NEAR (base.getDefaultValue(), 0.5f, 1.0e-6f);
    EXPECT_NEAR (parameter->get(), 697.1875f, 1.0e-3f);
    EXPECT_EQ (parameter->getCurrentValueAsText(), "697 Hz");
}

TEST (ParameterFactory, TypedTextIsAPlainValueClampedToTheRange)
{
    auto parameter = createContinuousParameter (kParameter_GlobalMix, kParameter_GlobalMix, { 0.0f, 1.0f }, 1.0f, Linear, NormalisedPercent);

    const juce::AudioProcessorParameter& base = *parameter;
    EXPECT_FLOAT_EQ (base.getValueForText ("0.5"), 0.5f);
    EXPECT_FLOAT_EQ (base.getValueForText ("50"), 1.0f); // 50 is a plain value, not a percentage
}

TEST (ParameterFactory, ChoiceAndBoolParameters)
{
    auto choice = createChoiceParameter (kParameter_GlobalUISize, kParameter_GlobalUISize, { "Small", "Medium", "Large" }, 2);
    EXPECT_EQ (choice->getIndex(), 2);
    EXPECT_EQ (choice->choices, juce::StringArray ({ "Small", "Medium", "Large" }));
    EXPECT_EQ (choice->getCurrentValueAsText(), "Large");
    EXPECT_EQ (choice->getLabel(), "");

    auto toggle = createBoolParameter (kParameter_GlobalMixLock, kParameter_GlobalMixLock, false);
    EXPECT_FALSE (toggle->get());
    EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter&> (*toggle).getDefaultValue(), 0.0f);
    EXPECT_EQ (toggle->getLabel(), "");
}

struct VersionCase
{
    const char* text;
    int major, minor, patch;
};

class VersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P (VersionTest, SplitsVersionText)
{
    const auto& c = GetParam();
    ProductInfo info;
    info.setVersion (c.text);
    EXPECT_EQ (info.versionString, c.text);
    EXPECT_EQ (info.versionMajor, c.major);
    EXPECT_EQ (info.versionMinor, c.minor);
    EXPECT_EQ (info.versionPatch, c.patch);
}

INSTANTIATE_TEST_SUITE_P (Versions, VersionTest, testing::Values (
    VersionCase { "1.0.1", 1, 0, 1 },
    VersionCase { "2.10", 2, 10, 0 },
    VersionCase { "2.5", 2, 5, 0 },
    VersionCase { "1.x.3", 1, 0, 3 },
    VersionCase { "", 0, 0, 0 }));

} // namespace
