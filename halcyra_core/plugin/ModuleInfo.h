#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace halcyra
{

/** A module's identity and the live values of its parameters. */
struct ModuleInfo
{
    /** Prefix of the module's parameter IDs and ID of its parameter group. */
    juce::String id;

    /** Name of the module's parameter group. */
    juce::String name;

    /** Unnormalised values of the module's parameters, in the order of its
        parameter list. Filled by the core once the parameter tree exists. */
    std::vector<std::atomic<float>*> parameterValues;
};

} // namespace halcyra
