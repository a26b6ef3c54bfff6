/*
 * Builds JUCE float, choice and bool parameters from an id, a name and a few enum choices. For a
 * float parameter, the ParameterMapping picks a pair of conversion functions that
 * NormalisableRange uses to move between the 0-to-1 proportion and the plain range. The
 * ParameterUnit picks the function that turns a plain value into display text. Enum values outside
 * the listed cases fall back to the linear mapping and to plain text.
 */
#include "ParameterFactory.h"

namespace halcyra
{

namespace
{
    using ConversionFunction = float (*) (float, float, float);
    using TextFunction = juce::String (*) (float, int);

    // Map and unmap always come from the same case, so that each undoes the other over the range.
    struct MappingFunctions
    {
        ConversionFunction map;
        ConversionFunction unmap;
    };

    MappingFunctions mappingFunctions (ParameterMapping mapping)
    {
        switch (mapping)
        {
            // Over 0 to 100, proportion 0.5 maps to 0.5 * 0.5 * 100 = 25, and 25 unmaps to the
            // square root of 0.25, which is 0.5.
            case Quadratic:   return { quadraticMapFunction, quadraticUnMapFunction };
            case Cubic:       return { cubicMapFunction, cubicUnMapFunction };
            case SynthFilter: return { synthFilterMapFunction, synthFilterUnmapFunction };
            case Linear:
            default:          return { linearMapFunction, linearUnMapFunction };
        }
    }

    TextFunction textFunction (ParameterUnit unit)
    {
        switch (unit)
        {
            case Decibel:           return parameterValueToDecibelText;
            case Seconds:           return parameterValueToSecondsText;
            case Ms:                return parameterValueToMsText;
            case Hz:                return parameterValueToHzText;
            case Percent:           return parameterValueToPercentText;
            case NormalisedPercent: return parameterValueToNormalisedPercentText;
            case Semitones:         return parameterValueToSemitonesText;
            case Plain:
            default:                return parameterValueToText;
        }
    }
} // namespace

std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter (juce::String id,
                                                                      juce::String name,
                                                                      juce::Range<float> range,
                                                                      float defaultValue,
                                                                      ParameterMapping mapping,
                                                                      ParameterUnit unit)
{
    const auto functions = mappingFunctions (mapping);
    // No interval or snapping function is passed, so the range has no steps and HostStepSettler
    // leaves these parameters alone.
    juce::NormalisableRange<float> normalisableRange (range.getStart(),
                                                      range.getEnd(),
                                                      functions.map,
                                                      functions.unmap);

    // The text function is given the plain value, not the proportion; defaultValue is in plain
    // units as well.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id },
        name,
        normalisableRange,
        defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (textFunction (unit)));
}

std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter (juce::String id,
                                                                   juce::String name,
                                                                   juce::StringArray choices,
                                                                   int defaultIndex)
{
    // A choice range steps by whole indices, so HostStepSettler watches these parameters.
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id },
                                                         name,
                                                         choices,
                                                         defaultIndex);
}

std::unique_ptr<juce::AudioParameterBool> createBoolParameter (juce::String id,
                                                               juce::String name,
                                                               bool defaultValue)
{
    // A bool's range runs from 0 to 1 in steps of 1, so HostStepSettler watches it too.
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id }, name, defaultValue);
}

} // namespace halcyra

