#pragma once

#include "parameters/ParameterList.h"
#include "parameters/ParameterMapping.h"
#include "parameters/ParameterUnit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <memory>

namespace halcyra
{

/** The product's parameters, in the order the core registers them: the
    chain's modules in turn (input gain, reverb, EQ, width, output gain), each
    module's in the order of its list. Hosts, presets and saved states know
    them by their IDs, so the IDs, ranges and defaults never change. */
enum class NuvraParameter
{
    inputGain,

    mode,
    decay,
    impulseDecay,
    size,
    predelay,
    damping,
    pitch,
    fxPreReverb,
    fxMode,
    fxRate,
    fxDepth,
    distortion,
    hpf,
    lpf,
    filterPreReverb,

    eqFrequency1,
    eqGain1,
    eqFrequency2,
    eqGain2,
    eqFrequency3,
    eqGain3,

    widthAmount,

    outputGain
};

constexpr int kNumNuvraParameters = static_cast<int> (NuvraParameter::outputGain) + 1;

/** How one parameter is declared. */
struct NuvraParameterDeclaration
{
    enum class Kind
    {
        continuous,
        choice,
        boolean
    };

    NuvraParameter parameter;
    const char* id;
    const char* name;
    Kind kind;
    float minimum;      // continuous only
    float maximum;      // continuous only
    float defaultValue; // a plain value, the index of a choice, 0 or 1 for a boolean
    ParameterMapping mapping;
    ParameterUnit unit;
    const juce::StringArray* choices; // choice only
};

const NuvraParameterDeclaration& declarationOf (NuvraParameter parameter);

/** The parameter's ID. Built once on first use, so it can be compared and
    copied on the audio thread without allocating. */
const juce::String& parameterIdOf (NuvraParameter parameter);

/** A fresh parameter for the core's tree, as declared. */
std::unique_ptr<juce::RangedAudioParameter> createNuvraParameter (NuvraParameter parameter);

/** Fresh parameters from first to last, in declaration order: the list of the
    module that owns them. */
ParameterList createNuvraParameterList (NuvraParameter first, NuvraParameter last);

/** Where parameter sits in a list that starts with first. */
constexpr size_t positionInList (NuvraParameter first, NuvraParameter parameter)
{
    return static_cast<size_t> (static_cast<int> (parameter) - static_cast<int> (first));
}

constexpr NuvraParameter nuvraParameterAt (int index)
{
    return static_cast<NuvraParameter> (index);
}

} // namespace halcyra
