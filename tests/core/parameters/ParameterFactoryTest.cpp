/*
 * Checks the parameter factory against fixed numbers: the value-mapping curves and their inverses,
 * the text each unit shows, that a plain value set on a continuous parameter reads back as the
 * same text, and what the created choice, bool and continuous parameters carry. Most checks are
 * gtest parameterised tables, each row holding its inputs and the expected result. The last suite
 * checks how ProductInfo::setVersion splits version text.
 */
#include "parameters/ParameterFactory.h"
#include "common/CoreConstants.h"
#include "common/ProductInfo.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halcyra;

namespace
{

// One mapping call. The function is applied to (start, end, input) and must land within tolerance
// of expected; a tolerance of 0 demands the exact value, as for clamped results.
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
    // The row's name goes into the failure message because the suite is instantiated without a
    // name generator.
    EXPECT_NEAR (c.function (c.start, c.end, c.input), c.expected, c.tolerance) << c.name;
}

// The mid values follow the curves' shapes: quadratic 0.05 + (5 - 0.05) × 0.5² = 1.2875, cubic
// unmap of 1 over 0..8 is the cube root of 1/8 = 0.5, and linear unmap of 6 over -12..12 is 18 /
// 24 = 0.75. Inputs outside 0..1, and plain values outside the range, clamp to the ends.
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

// A unit, a plain value, and the exact text expected for it.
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
    // The array is indexed by ParameterUnit, so its order must follow that enum's enumerators; a
    // new unit needs its text function at the matching place.
    const TextFunction functions[] = { parameterValueToText, parameterValueToDecibelText, parameterValueToSecondsText,
                                       parameterValueToMsText, parameterValueToHzText, parameterValueToPercentText,
                                       parameterValueToNormalisedPercentText, parameterValueToSemitonesText };
    EXPECT_EQ (functions[c.unit] (c.value, 0).toStdString(), c.expected);
}

// Whole-number units truncate toward zero (3.9 shows 3, -0.5 shows 0, -12.9 shows -12), and
// Semitones put a + on positive values. Seconds show three decimals below 0.5, two below 1 and one
// from 1 up. Hz show three below 1, two below 5, one below 10 and none from 10 up. Rounding can
// carry a value into the next band's text: 0.4999 s shows 0.500 and 9.96 Hz shows 10.0.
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
    TextCase { Semitones, -12.9f, "-12 semi" },
    // Values a float's rounding away from a whole number show that number;
    // real fractions still truncate.
    TextCase { Plain, 2.9999998f, "3" },
    TextCase { Plain, 0.999f, "0" },
    TextCase { Plain, -2.9999998f, "-3" },
    TextCase { Ms, 29.999998f, "30 ms" },
    TextCase { Ms, 0.999f, "0 ms" },
    TextCase { Hz, 149.99995f, "150 Hz" },
    TextCase { Hz, 999.9998f, "1000 Hz" },
    TextCase { Hz, 11999.999f, "12000 Hz" },
    TextCase { Hz, 9.9999995f, "10 Hz" },
    TextCase { Hz, 149.99f, "149 Hz" },
    TextCase { Hz, 21999.9f, "21999 Hz" },
    TextCase { Percent, 49.999996f, "50 %" },
    TextCase { NormalisedPercent, 0.28999996f, "29 %" },
    TextCase { NormalisedPercent, -0.0099999905f, "-1 %" },
    TextCase { NormalisedPercent, 0.2899f, "28 %" },
    TextCase { Semitones, 4.9999995f, "+5 semi" },
    TextCase { Semitones, -4.9999995f, "-5 semi" },
    // Decibels and seconds round to their decimals anyway.
    TextCase { Decibel, -2.9999998f, "-3.0 dB" },
    TextCase { Seconds, 1.9999999f, "2.0 s" }));

// A range, mapping and unit for a created continuous parameter, with a plain value and the text it
// must read back as.
struct RoundTripCase
{
    juce::Range<float> range;
    ParameterMapping mapping;
    ParameterUnit unit;
    float value;
    const char* expected;
};

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

// A value set in plain units reaches the parameter through its normalised
// proportion, and its text through the proportion again, as a host or the
// editor's value box asks for it.
TEST_P (RoundTripTest, ShowsTheValueSet)
{
    const auto& c = GetParam();
    auto parameter = createContinuousParameter ("Id", "Id", c.range, c.range.getStart(), c.mapping, c.unit);
    *parameter = c.value;
    // The text comes from the stored normalised value, so the plain value is mapped and unmapped
    // before it is shown. A round trip that lands just under a whole number must still show that
    // number, as the near-whole text cases require.
    EXPECT_EQ (parameter->getCurrentValueAsText().toStdString(), c.expected);

    // Given as the default, the same value passes through the default's normalised value and must
    // give the same text.
    auto byDefault = createContinuousParameter ("Id", "Id", c.range, c.value, c.mapping, c.unit);
    EXPECT_EQ (byDefault->getCurrentValueAsText().toStdString(), c.expected) << "as the default";
}

// The product's ranges: the EQ's frequencies with their defaults, the reverb's
// filters as "Clean Hall" sets them, its predelay, damping and pitch.
INSTANTIATE_TEST_SUITE_P (ProductRanges, RoundTripTest, testing::Values (
    RoundTripCase { { 20.0f, 20000.0f }, SynthFilter, Hz, 150.0f, "150 Hz" },
    RoundTripCase { { 20.0f, 20000.0f }, SynthFilter, Hz, 1000.0f, "1000 Hz" },
    RoundTripCase { { 20.0f, 20000.0f }, SynthFilter, Hz, 3000.0f, "3000 Hz" },
    RoundTripCase { { 20.0f, 20000.0f }, SynthFilter, Hz, 836.0f, "836 Hz" },
    RoundTripCase { { 10.0f, 22000.0f }, SynthFilter, Hz, 120.0f, "120 Hz" },
    RoundTripCase { { 10.0f, 22000.0f }, SynthFilter, Hz, 12000.0f, "12000 Hz" },
    RoundTripCase { { 10.0f, 22000.0f }, SynthFilter, Hz, 960.0f, "960 Hz" },
    RoundTripCase { { 10.0f, 22000.0f }, SynthFilter, Hz, 10.9f, "10 Hz" },
    RoundTripCase { { 0.0f, 250.0f }, Linear, Ms, 127.0f, "127 ms" },
    RoundTripCase { { -1.0f, 1.0f }, Linear, NormalisedPercent, -0.01f, "-1 %" },
    RoundTripCase { { -1.0f, 1.0f }, Linear, NormalisedPercent, 0.29f, "29 %" },
    RoundTripCase { { 0.0f, 1.0f }, Linear, NormalisedPercent, 0.29f, "29 %" },
    RoundTripCase { { 0.0f, 1.0f }, Linear, NormalisedPercent, 0.999f, "99 %" },
    RoundTripCase { { -12.0f, 12.0f }, Linear, Semitones, 5.0f, "+5 semi" }));

TEST (ParameterFactory, EveryWholeValueOfTheProductsRangesReadsBackWhole)
{
    // Each product range, with the plain size of one unit of its text: 0.01 for NormalisedPercent,
    // where 0.29 shows 29 %.
    const struct
    {
        juce::Range<float> range;
        ParameterMapping mapping;
        ParameterUnit unit;
        float step; // the plain value of one unit of the text
        const char* suffix;
    } ranges[] = {
        { { 20.0f, 20000.0f }, SynthFilter, Hz, 1.0f, " Hz" },
        { { 10.0f, 22000.0f }, SynthFilter, Hz, 1.0f, " Hz" },
        { { 0.0f, 250.0f }, Linear, Ms, 1.0f, " ms" },
        { { -12.0f, 12.0f }, Linear, Semitones, 1.0f, " semi" },
        { { -1.0f, 1.0f }, Linear, NormalisedPercent, 0.01f, " %" },
        { { 0.0f, 1.0f }, Linear, NormalisedPercent, 0.01f, " %" },
    };

    for (const auto& c : ranges)
    {
        SCOPED_TRACE (juce::String (c.range.getStart()) + ".." + juce::String (c.range.getEnd()) + c.suffix);
        auto parameter = createContinuousParameter ("Id", "Id", c.range, c.range.getStart(), c.mapping, c.unit);
        int wrong = 0;

        // Steps through every whole text value from start / step to end / step, for example
        // -100..100 for NormalisedPercent over -1..1. The bounds are rounded so that float
        // division cannot drop an end.
        for (int whole = juce::roundToInt (c.range.getStart() / c.step); whole <= juce::roundToInt (c.range.getEnd() / c.step); ++whole)
        {
            *parameter = (float) whole * c.step;
            // Only positive Semitones carry a +; zero and negative values have none.
            const auto expected = (c.unit == Semitones && whole > 0 ? "+" : "") + juce::String (whole) + c.suffix;
            const auto text = parameter->getCurrentValueAsText();
            // Every wrong text is counted, but only the first three are reported, so a range that
            // is wrong throughout gives short output.
            if (text != expected && ++wrong <= 3)
                ADD_FAILURE() << text << " for " << expected;
        }

        EXPECT_EQ (wrong, 0);
    }
}

TEST (ParameterFactory, UnitSelectsTheParametersText)
{
    // 500 over 0..1000 is exactly 0.5 normalised, so the text shows the unit alone.
    const std::pair<ParameterUnit, const char*> cases[] = {
        { Plain, "500" }, { Decibel, "500.0 dB" }, { Seconds, "500.0 s" }, { Ms, "500 ms" },
        { Hz, "500 Hz" }, { Percent, "500 %" }, { NormalisedPercent, "50000 %" }, { Semitones, "+500 semi" }
    };

    // NormalisedPercent treats the plain value as a fraction, so 500 shows 50000 %, and Semitones
    // puts a + before it.
    for (const auto& [unit, expected] : cases)
    {
        auto parameter = createContinuousParameter ("Id", "Id", { 0.0f, 1000.0f }, 500.0f, Linear, unit);
        EXPECT_EQ (parameter->getCurrentValueAsText().toStdString(), expected) << unit;
    }
}

// The default 697.1875 over 10..22000 with SynthFilter is that curve's midpoint from the mapping
// cases. The normalised default is therefore 0.5, and the text truncates to 697 Hz.
TEST (ParameterFactory, ContinuousParameterCarriesRangeDefaultAndMapping)
{
    auto parameter = createContinuousParameter ("ProbeFrequency", "Frequency", { 10.0f, 22000.0f }, 697.1875f, SynthFilter, Hz);

    EXPECT_EQ (parameter->getParameterID(), "ProbeFrequency");
    EXPECT_EQ (parameter->getName (100), "Frequency");
    // The unit is part of the text, so the label stays empty.
    EXPECT_EQ (parameter->getLabel(), "");
    EXPECT_FLOAT_EQ (parameter->range.start, 10.0f);
    EXPECT_FLOAT_EQ (parameter->range.end, 22000.0f);
    // An interval of 0 leaves the range continuous.
    EXPECT_FLOAT_EQ (parameter->range.interval, 0.0f);
    // The default is read through the AudioProcessorParameter interface, which gives it in
    // normalised form.
    const juce::AudioProcessorParameter& base = *parameter;
    EXPECT_NEAR (base.getDefaultValue(), 0.5f, 1.0e-6f);
    EXPECT_NEAR (parameter->get(), 697.1875f, 1.0e-3f);
    EXPECT_EQ (parameter->getCurrentValueAsText(), "697 Hz");
}

TEST (ParameterFactory, TypedTextIsAPlainValueClampedToTheRange)
{
    auto parameter = createContinuousParameter (kParameter_GlobalMix, kParameter_GlobalMix, { 0.0f, 1.0f }, 1.0f, Linear, NormalisedPercent);

    const juce::AudioProcessorParameter& base = *parameter;
    // Typed 0.5 over 0..1 normalises to 0.5, while 50 clamps to the top of the range.
    EXPECT_FLOAT_EQ (base.getValueForText ("0.5"), 0.5f);
    EXPECT_FLOAT_EQ (base.getValueForText ("50"), 1.0f); // 50 is a plain value, not a percentage
}

TEST (ParameterFactory, ChoiceAndBoolParameters)
{
    // Index 2 selects the third choice, and its text is what the parameter shows.
    auto choice = createChoiceParameter (kParameter_GlobalUISize, kParameter_GlobalUISize, { "Small", "Medium", "Large" }, 2);
    EXPECT_EQ (choice->getIndex(), 2);
    EXPECT_EQ (choice->choices, juce::StringArray ({ "Small", "Medium", "Large" }));
    EXPECT_EQ (choice->getCurrentValueAsText(), "Large");
    EXPECT_EQ (choice->getLabel(), "");

    auto toggle = createBoolParameter (kParameter_GlobalMixLock, kParameter_GlobalMixLock, false);
    EXPECT_FALSE (toggle->get());
    // A false default normalises to 0.
    EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter&> (*toggle).getDefaultValue(), 0.0f);
    EXPECT_EQ (toggle->getLabel(), "");
}

// A version text and the three numbers setVersion is expected to split from it.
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
