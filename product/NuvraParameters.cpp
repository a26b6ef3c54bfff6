/*
 * Declares each product parameter once, in a constexpr table that follows the parameter
 * enumeration, and turns those declarations into JUCE parameters. The continuous, choice and
 * boolean helpers fill in the fields their kind does not use. A static_assert proves the table
 * matches the enumeration, so every lookup indexes the table by the enum value alone.
 * createNuvraParameter picks a factory by kind, and createNuvraParameterList builds one module's
 * inclusive run of parameters.
 */
#include "NuvraParameters.h"

#include "NuvraImpulses.h"

#include "parameters/ParameterFactory.h"
#include "effects/ModulationTargets.h"

#include <array>

namespace halcyra
{

namespace
{
    using Kind = NuvraParameterDeclaration::Kind;
    using P = NuvraParameter;

    // Choice names by index. The fxMode declaration takes its default index from the integer value
    // of ModulationEffectType::pitch, so that value picks the default name here.
    const juce::StringArray kFXModes { "Pitch", "Chorus", "Flanger", "Phaser" };

    // Fills minimum and maximum for choices and booleans; createNuvraParameter never reads them
    // for those kinds.
    constexpr float kNoRange = 0.0f;

    constexpr NuvraParameterDeclaration continuous (P p, const char* id, const char* name, float minimum, float maximum,
                                                    float defaultValue, ParameterMapping mapping, ParameterUnit unit)
    {
        return { p, id, name, Kind::continuous, minimum, maximum, defaultValue, mapping, unit, nullptr };
    }

    // The default index is stored as a float and cast back to int when the parameter is made. The
    // list is held by pointer, so it must outlive the table; both lists used here are
    // namespace-scope objects.
    constexpr NuvraParameterDeclaration choice (P p, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        return { p, id, name, Kind::choice, kNoRange, kNoRange, static_cast<float> (defaultIndex), Linear, Plain, &choices };
    }

    // A boolean's default is stored as exactly 1.0 or 0.0, which createNuvraParameter tests
    // against zero.
    constexpr NuvraParameterDeclaration boolean (P p, const char* id, const char* name, bool defaultValue)
    {
        return { p, id, name, Kind::boolean, kNoRange, kNoRange, defaultValue ? 1.0f : 0.0f, Linear, Plain, nullptr };
    }

    // Row i must declare enumerator i. The IDs are what hosts and saved states store.
    constexpr NuvraParameterDeclaration kDeclarations[] {
        continuous (P::inputGain, "InputGain", "Gain", -10.0f, 10.0f, 0.0f, Linear, Decibel),

        choice (P::mode, "NuvraMode", "Mode", kNuvraImpulses, kMatrixMode),
        continuous (P::decay, "NuvraDecay", "Decay", 0.0f, 1.0f, 0.5f, Linear, NormalisedPercent),
        continuous (P::impulseDecay, "NuvraImpulseDecay", "Decay", 0.0f, 1.0f, 1.0f, Linear, NormalisedPercent),
        continuous (P::size, "NuvraSize", "Size", 0.0f, 1.0f, 0.5f, Linear, NormalisedPercent),
        continuous (P::predelay, "NuvraPredelay", "Predelay", 0.0f, 250.0f, 0.0f, Linear, Ms),
        continuous (P::damping, "NuvraDamping", "Damping", -1.0f, 1.0f, 0.0f, Linear, NormalisedPercent),
        continuous (P::pitch, "NuvraPitch", "Pitch", -12.0f, 12.0f, 0.0f, Linear, Semitones),
        boolean (P::fxPreReverb, "NuvraFXPreReverb", "FXPreReverb", false),
        choice (P::fxMode, "NuvraFXMode", "FX Mode", kFXModes, static_cast<int> (ModulationEffectType::pitch)),
        continuous (P::fxRate, "NuvraFXRate", "FX Rate", 0.05f, 5.0f, 0.23f, Quadratic, Hz),
        continuous (P::fxDepth, "NuvraFXDepth", "FX Depth", 0.0f, 1.0f, 0.0f, Linear, NormalisedPercent),
        continuous (P::distortion, "NuvraDistortion", "Distortion", 0.0f, 1.0f, 0.0f, Linear, NormalisedPercent),
        continuous (P::hpf, "NuvraHPF", "HPF", 10.0f, 22000.0f, 10.0f, SynthFilter, Hz),
        continuous (P::lpf, "NuvraLPF", "LPF", 10.0f, 22000.0f, 22000.0f, SynthFilter, Hz),
        boolean (P::filterPreReverb, "NuvraFilterPreReverb", "FilterPreReverb", false),

        continuous (P::eqFrequency1, "EQFrequency1", "Freq1", 20.0f, 20000.0f, 150.0f, SynthFilter, Hz),
        continuous (P::eqGain1, "EQGain1", "Gain1", -10.0f, 10.0f, 0.0f, Linear, Decibel),
        continuous (P::eqFrequency2, "EQFrequency2", "Freq2", 20.0f, 20000.0f, 1000.0f, SynthFilter, Hz),
        continuous (P::eqGain2, "EQGain2", "Gain2", -10.0f, 10.0f, 0.0f, Linear, Decibel),
        continuous (P::eqFrequency3, "EQFrequency3", "Freq3", 20.0f, 20000.0f, 3000.0f, SynthFilter, Hz),
        continuous (P::eqGain3, "EQGain3", "Gain3", -10.0f, 10.0f, 0.0f, Linear, Decibel),

        continuous (P::widthAmount, "WidthAmount", "Amount", 0.0f, 1.0f, 1.0f, Linear, NormalisedPercent),

        continuous (P::outputGain, "OutputGain", "Gain", -10.0f, 10.0f, 0.0f, Linear, Decibel),
    };

    // Stops at the first row whose parameter differs from the enumerator at its index. For
    // example, swapping the decay and impulseDecay rows fails at index 2. The final count check
    // catches a table shorter than the enumeration's 24 values.
    constexpr bool declaredInOrder()
    {
        int index = 0;
        for (const auto& declaration : kDeclarations)
            if (declaration.parameter != nuvraParameterAt (index++))
                return false;

        return index == kNumNuvraParameters;
    }

    // A misordered, missing or extra row fails the build instead of giving a wrong lookup at run
    // time.
    static_assert (declaredInOrder(), "one declaration per parameter, in the order of the enumeration");
} // namespace

const NuvraParameterDeclaration& declarationOf (NuvraParameter parameter)
{
    // Valid only for values inside the enumeration; there is no bounds check.
    return kDeclarations[static_cast<size_t> (parameter)];
}

const juce::String& parameterIdOf (NuvraParameter parameter)
{
    // A function-local static, so its juce::String copies are made once, on the first call, with
    // thread-safe initialisation. Later calls only index the array.
    static const auto ids = []
    {
        std::array<juce::String, kNumNuvraParameters> result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = kDeclarations[i].id;
        return result;
    }();

    // The reference stays valid for the rest of the program.
    return ids[static_cast<size_t> (parameter)];
}

std::unique_ptr<juce::RangedAudioParameter> createNuvraParameter (NuvraParameter parameter)
{
    const auto& d = declarationOf (parameter);
    const auto& id = parameterIdOf (parameter);

    switch (d.kind)
    {
        // Every choice row sets choices, so the dereference relies on the kind matching the helper
        // that built the row.
        case Kind::choice:  return createChoiceParameter (id, d.name, *d.choices, static_cast<int> (d.defaultValue));
        case Kind::boolean: return createBoolParameter (id, d.name, d.defaultValue != 0.0f);
        case Kind::continuous:
        // Any unknown kind falls through to a continuous parameter.
        default:            return createContinuousParameter (id, d.name, { d.minimum, d.maximum }, d.defaultValue, d.mapping, d.unit);
    }
}

ParameterList createNuvraParameterList (NuvraParameter first, NuvraParameter last)
{
    ParameterList list;
    // The range is inclusive and follows the enumeration. For example, eqFrequency1 to eqGain3
    // runs over indices 16 to 21 and gives six parameters; a first after last gives an empty list.
    for (int i = static_cast<int> (first); i <= static_cast<int> (last); ++i)
        list.add (createNuvraParameter (nuvraParameterAt (i)));

    return list;
}

} // namespace halcyra
