#pragma once

#include "NuvraParameters.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace halcyra::presets
{

/** One factory preset: the reverb mode it is made for and the parameters it
    moves away from their defaults, in plain units (dB, ms, Hz, a choice
    index, 0 or 1 for a switch). */
struct FactoryPreset
{
    struct Setting
    {
        /** A parameter of the core's, by its ID. */
        Setting (juce::String parameterId, float plainValue) : id (std::move (parameterId)), value (plainValue) {}

        Setting (NuvraParameter parameter, float plainValue) : Setting (parameterIdOf (parameter), plainValue) {}

        juce::String id;
        float value;
    };

    juce::String name; // the file name without its extension
    juce::String mode; // one of kNuvraImpulses
    std::vector<Setting> settings;
};

} // namespace halcyra::presets
