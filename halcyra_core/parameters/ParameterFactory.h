#pragma once

#include "ParameterMapping.h"
#include "ParameterUnit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halcyra
{

/** A float parameter over range, spread by mapping and shown in unit. Text
    typed by the user is read as a plain value and clamped to the range. */
std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter (juce::String id,
                                                                      juce::String name,
                                                                      juce::Range<float> range,
                                                                      float defaultValue,
                                                                      ParameterMapping mapping,
                                                                      ParameterUnit unit);

std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter (juce::String id,
                                                                   juce::String name,
                                                                   juce::StringArray choices,
                                                                   int defaultIndex);

std::unique_ptr<juce::AudioParameterBool> createBoolParameter (juce::String id,
                                                               juce::String name,
                                                               bool defaultValue);

} // namespace halcyra
